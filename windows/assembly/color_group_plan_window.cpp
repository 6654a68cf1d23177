/*
 * Builds the colour-group work plan window and turns its controls into a WorkplanGroupSettings
 * value for the output core to draw from. Preview and Output all both refresh the info labels
 * first. They then pass the current settings, the window's page image and a progress adapter
 * around its bar to the core. Afterwards they reset the bar and redraw the scrolled view of that
 * image, which shows whatever the last preview or output left in it.
 */
#include "windows/assembly/color_group_plan_window.h"

#include "windows/widgets/mosaic_image_view.h"
#include "windows/widgets/named_controls.h"
#include "windows/widgets/window_context.h"
#include "windows/widgets/window_support.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

// The controls are built with the named-control builders.
using namespace named_controls;

// The window has no parent and asks to stay above other windows, so it stays in view over the main
// window.
Tfworkplan::Tfworkplan(WindowContext& app) : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), m_app(app)
{
    NameWindow(this, "fworkplan", QStringLiteral("Mosaic Workplan Generator"));

    auto* info = named(new QGroupBox(QStringLiteral("Mosaic Info")), "gb_mosaicinfo");
    m_horizontalCount = label("lb_hcount", QStringLiteral("Horizontal Tile Count :"));
    m_verticalCount = label("lb_vcount", QStringLiteral("Vertical Tile Count :"));
    m_mosaicSize = label("lb_mosaicsize", QStringLiteral("Mosaic size:"));
    m_mosaicSize->setWordWrap(true);
    auto* infoLayout = new QVBoxLayout(info);
    infoLayout->addWidget(m_horizontalCount);
    infoLayout->addWidget(m_verticalCount);
    infoLayout->addWidget(m_mosaicSize);

    // Cells per page default to 24 by 24 and range from 1 to 100, so these boxes never hand the
    // core a zero page dimension.
    m_cellsH = spinBox("sb_hcount", 1, 100, 24);
    m_cellsV = spinBox("sb_vcount", 1, 100, 24);
    m_pageCount = label("lb_pagecount", QStringLiteral("Total Page Count"));
    auto* cells = new QGridLayout;
    labelledRow(cells, 0, "lb_hcountcaption", QStringLiteral("Horz Tile Count per page"), m_cellsH);
    labelledRow(cells, 1, "lb_vcountcaption", QStringLiteral("Vert Tile Count per page"), m_cellsV);
    cells->addWidget(m_pageCount, 2, 0, 1, 2);

    // The shared helper builds the page-size group box, and m_pageSizes keeps the pixel lookup
    // that settings() reads.
    m_pageSizes = pageSizeChoice(this);
    QGroupBox* sizes = m_pageSizes.box;

    m_groupSize = spinBox("sb_groupsize", 1, 100, 10);
    m_fill = named(new QCheckBox(QStringLiteral("Fill cell with tile Color ")), "cb_fillcolor");
    m_fill->setChecked(true);
    m_textSize = spinBox("sb_textsize", 1, 100, 18);
    m_pageX = spinBox("sb_pagex", 0, 100, 0);
    m_pageY = spinBox("sb_pagey", 0, 100, 0);
    auto* guide = new QGridLayout;
    labelledRow(guide, 0, "lb_groupsize", QStringLiteral("Color Count division"), m_groupSize);
    guide->addWidget(m_fill, 1, 0, 1, 2);
    labelledRow(guide, 2, "lb_textsize", QStringLiteral("TileID Text Size"), m_textSize);
    labelledRow(guide, 3, "lb_pagex", QStringLiteral("PageID X"), m_pageX);
    labelledRow(guide, 4, "lb_pagey", QStringLiteral("PageID Y"), m_pageY);

    auto* preview = button("bt_preview", QStringLiteral("Preview"));
    auto* outputAll = button("bt_outputall", QStringLiteral("Output all"));
    auto* tileCounter = button("bt_tilecounter", QStringLiteral("Tile Counter"));
    m_progressBar = named(new QProgressBar, "pb_progress");
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);

    auto* side = named(new QWidget, "pn_settings");
    side->setFixedWidth(270);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(6, 6, 6, 6);
    sideLayout->addWidget(info);
    sideLayout->addLayout(cells);
    sideLayout->addWidget(sizes);
    sideLayout->addLayout(guide);
    sideLayout->addWidget(preview);
    sideLayout->addWidget(outputAll);
    sideLayout->addWidget(tileCounter);
    sideLayout->addWidget(m_progressBar);
    sideLayout->addStretch();

    // The view is bound to m_page, so drawing into that image and calling refresh() is all it
    // takes to update the display.
    m_pageView = MakeScrolledImageView(m_page, "img_page", "sb_page");

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(side);
    layout->addWidget(m_pageView.box, 1);
    setFixedSize(892, 613);

    // One adapter is owned here and reused for every run, and each run sets the bar back to zero
    // afterwards.
    m_progress = std::make_unique<ProgressBarProgress>(m_progressBar);
    // Changing either cells-per-page box recomputes the page count label at once.
    connect(m_cellsH, &QSpinBox::valueChanged, this, &Tfworkplan::RefreshLabels);
    connect(m_cellsV, &QSpinBox::valueChanged, this, &Tfworkplan::RefreshLabels);
    connect(preview, &QPushButton::clicked, this, &Tfworkplan::Preview);
    connect(outputAll, &QPushButton::clicked, this, &Tfworkplan::OutputAll);
    connect(tileCounter, &QPushButton::clicked, this, &Tfworkplan::TileCounter);
}

Tfworkplan::~Tfworkplan() = default;

WorkplanGroupSettings Tfworkplan::settings() const
{
    // This is a snapshot of the controls at call time; PageID X and Y are not part of it and are
    // passed to the preview separately.
    WorkplanGroupSettings s;
    s.cellsH = m_cellsH->value();
    s.cellsV = m_cellsV->value();
    s.groupSize = m_groupSize->value();
    s.pagePx = m_pageSizes.pixels();
    s.fontSize = m_textSize->value();
    s.fill = m_fill->isChecked();
    return s;
}

void Tfworkplan::RefreshLabels()
{
    // All four texts come from the core, computed from the current project and the two
    // cells-per-page values.
    const WorkplanGroupInfo info = WorkplanGroupLabels(m_app.ws().mproject, m_cellsH->value(), m_cellsV->value());
    m_horizontalCount->setText(info.horizontalCount);
    m_verticalCount->setText(info.verticalCount);
    m_mosaicSize->setText(info.mosaicSize);
    m_pageCount->setText(info.pageCount);
}

void Tfworkplan::Preview()
{
    // While another long command holds the context, this one is refused and returns at once.
    WindowContext::LongCommand command(m_app);
    if (command.refused()) return;
    RefreshLabels();
    DrawWorkplanGroupPreview(m_app.ws(), m_page, m_pageX->value(), m_pageY->value(), settings(), m_progress.get());
    m_progressBar->setValue(0);
    m_pageView.view->refresh();
}

void Tfworkplan::OutputAll()
{
    WindowContext::LongCommand command(m_app);
    if (command.refused()) return;
    const Workspace& ws = m_app.ws();
    const QString root = ws.mproject.cfg.RootPath.get();
    // The dialog starts in the project's root path if it names an existing folder, otherwise in
    // the projects folder.
    const QString start = !root.isEmpty() && QFileInfo(root).isDir() ? root : ws.folders.projectsFolder;
    const QString file = m_app.dialogs().getSaveFileName(
        this, QStringLiteral("Output all"), start, ToQtFilter(QStringLiteral("jpg|*.jpg")), QStringLiteral("jpg"));
    // An empty result writes nothing and leaves the labels untouched.
    if (file.isEmpty()) return;
    RefreshLabels();
    const QFileInfo chosen(file);
    // The chosen file's folder and name are passed separately, and the core writes the group pages
    // from them.
    const Result<QStringList> written = OutputAllWorkplanGroups(m_app.ws(), m_page, chosen.absolutePath(),
                                                                chosen.fileName(), settings(), m_progress.get());
    m_progressBar->setValue(0);
    m_pageView.view->refresh();
    // The bar and view are reset before an error is shown, so a failure still leaves the last
    // drawn page visible.
    if (!written) m_app.message(MessageKind::Error, written.error(), MessageButtons::OK);
}

void Tfworkplan::TileCounter()
{
    // With no handler registered, the button does nothing.
    if (m_app.commands.showTileCounter) m_app.commands.showTileCounter();
}
