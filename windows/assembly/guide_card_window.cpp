/*
 * Builds the position guide card window and, on Start Output, gathers its circle options into
 * GuideCardOptions for the guide card output. The result picks what follows. An unsaved-project
 * message appears as information with OK and Cancel, and any other error as an error box. An empty
 * folder ends silently; otherwise a yes/no question offers to open the written folder.
 */
#include "windows/assembly/guide_card_window.h"

#include "output/guide_cards.h"
#include "windows/widgets/color_button.h"
#include "windows/widgets/named_controls.h"
#include "windows/widgets/window_context.h"
#include "windows/widgets/window_support.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

// The controls are built with the named-control builders.
using namespace named_controls;

TfPosCard::TfPosCard(WindowContext& app) : QWidget(nullptr, Qt::Window), m_app(app)
{
    NameWindow(this, "fPosCard", QStringLiteral("Position Guide Card"));

    auto* size = named(new QGroupBox(QStringLiteral("Card Size")), "gb_cardsize");
    m_card4x6 = named(new QRadioButton(QStringLiteral("4x6 Inch")), "rb_4x6");
    // 4x6 is the only enabled size, so it starts checked.
    m_card4x6->setChecked(true);
    // No layout exists for the smaller card.
    m_card4x5 = named(new QRadioButton(QStringLiteral("4x5 Inch")), "rb_4x5");
    m_card4x5->setEnabled(false);
    auto* sizeLayout = new QHBoxLayout(size);
    sizeLayout->addWidget(m_card4x6);
    sizeLayout->addWidget(m_card4x5);

    m_count = spinBox("sb_count", 1, 5, 2);
    m_radius = spinBox("sb_radius", 20, 100, 50);
    m_lineSize = spinBox("sb_linesize", 1, 10, 5);
    m_color = named(new ColorButton(0xFF00FF00), "cp_color");
    auto* grid = new QGridLayout;
    labelledRow(grid, 0, "lb_count", QStringLiteral("Position Indicator count"), m_count);
    labelledRow(grid, 1, "lb_radius", QStringLiteral("Indicator Radius"), m_radius);
    labelledRow(grid, 2, "lb_linesize", QStringLiteral("Indicator Line Size"), m_lineSize);
    labelledRow(grid, 3, "lb_color", QStringLiteral("Position Indicator Color"), m_color);

    m_progressLabel = label("lb_progress", QStringLiteral("Progress"));
    auto* start = named(new QPushButton(QStringLiteral("Start Output")), "bt_start");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(size);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(m_progressLabel);
    layout->addWidget(start);
    // The window is only resized, not fixed, so the user can enlarge it.
    resize(353, 327);

    connect(start, &QPushButton::clicked, this, &TfPosCard::StartOutput);
}

void TfPosCard::StartOutput()
{
    // The cards pump events once per tile, so a second click could start them again.
    WindowContext::LongCommand command(m_app);
    if (command.refused()) return;
    // The card size is not passed on; the radio buttons only show the single size.
    GuideCardOptions options;
    options.count = m_count->value();
    options.radius = m_radius->value();
    options.lineSize = m_lineSize->value();
    options.color = m_color->color();
    // Progress is reported only to the label; no bar is passed.
    ProgressBarProgress progress(nullptr, m_progressLabel);
    const Result<GuideCardSummary> done = OutputGuideCards(m_app.ws(), options, &progress, m_app.platform());
    if (!done) {
        // The unsaved-project case is told apart only by comparing the error text with
        // GuideCardUnsavedText(), and the box's answer is not used.
        if (done.error() == GuideCardUnsavedText())
            m_app.message(MessageKind::Information, done.error(), MessageButtons::OKCancel);
        else
            m_app.message(MessageKind::Error, done.error(), MessageButtons::OK);
        return;
    }
    // An empty library writes nothing and asks nothing.
    if (done->folder.isEmpty()) return;
    // Only a Yes answer opens the folder in the system shell.
    if (m_app.message(MessageKind::Information, GuideCardFinishedText(), MessageButtons::YesNo) == MessageAnswer::Yes)
        m_app.shellOpen(done->folder);
}
