/*
 * Shows the project's photo and its mosaic as seen from a distance the user picks, with a score
 * for how close they look. The slider's integer position maps logarithmically to metres in
 * distance(). showProject prepares the picture pair and the printed width once per project and
 * fills the summary; showDistance, run when the slider settles, filters both pictures for the
 * current distance, scores them and shows them side by side. m_pair and m_printWidthMm are the
 * state these two methods share: while the pair is empty, showDistance shows only the distance and
 * a placeholder score.
 */
#include "windows/main/viewing_distance_panel.h"

#include "engine/workspace.h"
#include "windows/widgets/picture_view.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QSlider>

#include <cmath>

namespace {
// The slider runs in steps on a logarithmic scale, so that near distances, where the
// look changes fastest, get as much travel as far ones.
constexpr int kSteps = 1000;
} // namespace

ViewingDistancePanel::ViewingDistancePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pn_viewingDistance"));
    // Any system other than metric counts as imperial.
    m_imperial = QLocale().measurementSystem() != QLocale::MetricSystem;
    auto* caption = new QLabel(QStringLiteral("Viewing distance"));
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("tb_viewingDistance"));
    m_slider->setRange(0, kSteps);
    m_slider->setPageStep(kSteps / 20);
    // Each distance is a new filtering of both pictures: one when the hand lets go.
    m_slider->setTracking(false);
    // 2 m to start: a usual distance from a picture on a wall.
    m_slider->setValue(int(std::lround(std::log(2.0 / kNearestM) / std::log(kFarthestM / kNearestM) * kSteps)));
    m_distanceLabel = new QLabel;
    m_distanceLabel->setObjectName(QStringLiteral("lb_viewingDistance"));
    m_distanceLabel->setMinimumWidth(60);
    m_scoreLabel = new QLabel;
    m_scoreLabel->setObjectName(QStringLiteral("lb_viewingScore"));
    m_summaryLabel = new QLabel;
    m_summaryLabel->setObjectName(QStringLiteral("lb_viewingSummary"));
    m_summaryLabel->setWordWrap(true);
    m_view = new PictureView;
    m_view->setObjectName(QStringLiteral("Img_viewingDistance"));
    m_view->setMinimumHeight(160);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->addWidget(caption, 0, 0);
    grid->addWidget(m_slider, 0, 1);
    grid->addWidget(m_distanceLabel, 0, 2);
    grid->addWidget(m_view, 1, 0, 1, 3);
    grid->addWidget(m_scoreLabel, 2, 0, 1, 3);
    grid->addWidget(m_summaryLabel, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    // With tracking off, valueChanged fires when the handle is released, on key steps and on
    // setValue, not during a drag.
    connect(m_slider, &QSlider::valueChanged, this, &ViewingDistancePanel::showDistance);
    // Fills the distance label before any project is shown; the empty pair gives the "no mosaic
    // yet" state.
    showDistance();
}

double ViewingDistancePanel::distance() const
{
    // Position 0 gives 0.3 m and position 1000 gives 20 m. Position 500 gives 0.3 * sqrt(66.7),
    // about 2.45 m.
    return kNearestM * std::pow(kFarthestM / kNearestM, double(m_slider->value()) / kSteps);
}

void ViewingDistancePanel::showProject(const Workspace& ws, const QImage& mosaic)
{
    const TprojectCFG& cfg = ws.mproject.cfg;
    m_printWidthMm = ProjectPrintWidthMm(cfg);
    // Writing the test as !(width > 0) also rejects a NaN width.
    if (ws.fullSizeImage.isNull() || mosaic.isNull() || !(m_printWidthMm > 0)) {
        m_pair = {};
        m_summaryLabel->clear();
        showDistance();
        return;
    }
    QImage plain = mosaic;
    // A copy, so the caller's image keeps its own device pixel ratio while the pair is built from
    // a ratio of 1.
    plain.setDevicePixelRatio(1.0);
    m_pair = PrepareViewingPair(ws.fullSizeImage, plain);
    // The curve is measured once per project, not per distance; the empty braces pass default
    // options.
    const ViewingCurve curve = MeasureViewingCurve(m_pair, m_printWidthMm, ProjectCellWidthMm(cfg, m_printWidthMm), {});
    m_summaryLabel->setText(ViewingSummaryText(curve, m_imperial));
    showDistance();
}

void ViewingDistancePanel::showDistance()
{
    const double d = distance();
    m_distanceLabel->setText(DistanceText(d, m_imperial));
    if (m_pair.photo.isNull()) {
        m_score = 0;
        m_scoreLabel->setText(QStringLiteral("Score: no mosaic yet"));
        m_view->setPicture(QImage());
        return;
    }
    const OpponentPicture photo = SeenFromDistance(m_pair.photo, m_printWidthMm, d);
    const OpponentPicture mosaic = SeenFromDistance(m_pair.mosaic, m_printWidthMm, d);
    // Kept in m_score so that score() returns the value shown.
    m_score = MeanDeltaE76(photo, mosaic);
    m_scoreLabel->setText(
        QStringLiteral("Score %1 from %2: %3")
            .arg(QString::number(m_score, 'f', 1), DistanceText(d, m_imperial), ViewingScoreBand(m_score)));
    m_view->setPicture(SideBySide(SeenPictureToImage(photo), SeenPictureToImage(mosaic), QSize(480, 480)));
}
