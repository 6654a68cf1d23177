/*
 * Shows the whole mosaic picture in a top-level "Monitor" window, with a button panel and progress
 * bar above it and a viewing-distance panel and status bar below it. OverviewRepaint renders the
 * workspace's overviewImage in final draw mode and reports through a ProgressBarProgress wrapped
 * around the bar. OverviewFromMainView instead derives overviewImage from the main window's
 * current picture. Both paths overwrite that shared workspace image, put a deep copy of it into
 * the PictureView and pass it to the viewing panel. Rendering needs a finished tile search and no
 * other long command running, and "Save Picture" writes whatever copy the view holds.
 */
#include "app/overview_window.h"

#include "app/app_context.h"
#include "app/main_window.h"
#include "app/viewing_distance_panel.h"
#include "app/window_support.h"
#include "imaging/bitmap_ops.h"
#include "imaging/picture_io.h"
#include "render/overview.h"
#include "render/working_views.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

// Qt::Window with no parent makes this a top-level window, and the stay-on-top hint keeps it above
// the main window.
Tfoverview::Tfoverview(AppContext& app) : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), m_app(app)
{
    setObjectName(QStringLiteral("foverview"));
    setWindowTitle(QStringLiteral("Monitor"));

    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(49);
    auto* repaint = new QPushButton(QStringLiteral("RePaint"));
    repaint->setObjectName(QStringLiteral("Button1"));
    auto* save = new QPushButton(QStringLiteral("Save Picture"));
    save->setObjectName(QStringLiteral("Button2"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("Button3"));
    m_progressBar = new QProgressBar;
    m_progressBar->setObjectName(QStringLiteral("Overview_pbar1"));
    // The range is 0 to 100 and the bar's own text is hidden, because LB_Progress carries the
    // stage text instead.
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    m_progressLabel = new QLabel(QStringLiteral("Progress"));
    m_progressLabel->setObjectName(QStringLiteral("LB_Progress"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(repaint);
    row->addWidget(save);
    row->addWidget(close);
    // A stretch factor of 1 gives the bar all the spare width of the fixed-height panel.
    row->addWidget(m_progressBar, 1);
    row->addWidget(m_progressLabel);

    m_picture = new PictureView;
    m_picture->setObjectName(QStringLiteral("Img_overview"));
    auto* status = new QStatusBar;
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(m_picture, 1);
    m_viewing = new ViewingDistancePanel;
    layout->addWidget(m_viewing);
    layout->addWidget(status);
    resize(640, 480);

    // The progress object wraps the bar created above, and progress() hands out this same object
    // so other code can report through this window's bar.
    m_progress = std::make_unique<ProgressBarProgress>(m_progressBar);
    connect(repaint, &QPushButton::clicked, this, &Tfoverview::OverviewRepaint);
    connect(save, &QPushButton::clicked, this, &Tfoverview::Button2Click);
    connect(close, &QPushButton::clicked, this, &Tfoverview::Button3Click);
}

Tfoverview::~Tfoverview() = default;

Progress* Tfoverview::progress()
{
    return m_progress.get();
}

// Returns the copy last given to the view, which does not follow later changes to
// ws.overviewImage.
const QImage& Tfoverview::shownPicture() const
{
    return m_picture->picture();
}

void Tfoverview::showOver(QWidget* over)
{
    // A window of its own (not a child of the main window), so that it stays above
    // every other window while a project opens.
    CentreWindow(this, over);
    show();
    raise();
}

void Tfoverview::OverviewRepaint()
{
    Workspace& ws = m_app.ws();
    // Without a finished search there is nothing to draw, so the click does nothing and shows no
    // message.
    if (!ws.mproject.cfg.searchDone) return;
    AppContext::LongCommand command(m_app);
    // A click while any long command runs, including this one, is refused with a beep by
    // LongCommand and does nothing.
    if (command.refused()) return;
    // drawMode stays at kDrawFinal after the call returns.
    drawMode = kDrawFinal;
    m_progressLabel->setText(QStringLiteral("Draw Start..."));
    const Status st = RenderOverview(ws, ws.overviewImage, m_progress.get());
    m_progressLabel->setText(QStringLiteral("Draw Done"));
    // The bar is reset after every render, including one that fails.
    m_progressBar->setValue(0);
    // The view and the viewing panel are updated even after a failed render, and the error message
    // comes last.
    m_picture->setPicture(ws.overviewImage.copy());
    m_viewing->showProject(ws, ws.overviewImage);
    if (!st) m_app.message(MessageKind::Error, st.error(), MessageButtons::OK);
}

void Tfoverview::OverviewFromMainView()
{
    Workspace& ws = m_app.ws();
    // When the main window does not exist yet, a null image is used instead. The conditional
    // yields a temporary bound to the const reference, so it lives until the function returns.
    // Unlike OverviewRepaint, this path takes no LongCommand and checks no search flag.
    const QImage& view = m_app.Form1 ? m_app.Form1->Image1() : QImage();
    // A null view is given an empty size rather than being asked for its own.
    ws.overviewImage = OverviewFromView(view, view.isNull() ? QSizeF() : view.deviceIndependentSize());
    m_progressLabel->setText(QStringLiteral("Draw Done"));
    m_picture->setPicture(ws.overviewImage.copy());
    m_viewing->showProject(ws, ws.overviewImage);
}

void Tfoverview::Button2Click()
{
    const Workspace& ws = m_app.ws();
    const QString root = ws.mproject.cfg.RootPath.get();
    // The project's RootPath is used only when it names an existing folder; an empty or missing
    // root falls back to the projects folder.
    const QString folder = !root.isEmpty() && QFileInfo(root).isDir() ? root : ws.folders.projectsFolder;
    const QString file = m_app.dialogs().getSaveFileName(this, QStringLiteral("Save Picture"), folder,
                                                         ToQtFilter(QStringLiteral("jpg|*.jpg|bmp|*.bmp|png|*.png")),
                                                         QStringLiteral("jpg"));
    // A cancelled dialog returns an empty name, and nothing is saved.
    if (file.isEmpty()) return;
    if (Status st = SavePicture(m_picture->picture(), file); !st)
        m_app.message(MessageKind::Error, st.error(), MessageButtons::OK);
}

void Tfoverview::Button3Click()
{
    // Nothing here sets WA_DeleteOnClose, so close() only hides the window and showOver can show
    // it again.
    close();
}
