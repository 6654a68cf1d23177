/*
 * Builds the work plan window, which cuts the mosaic into a grid of pages and draws their guide
 * pictures into one shared page image shown in a zoomable view. Both commands first push the
 * form's values into the workspace's work plan settings through RefreshWorkplanCfg. They then size
 * the page image from those settings in preparePage, and only then draw. The order matters because
 * the page size comes from the settings just written. A parse failure in any text field stops the
 * command with an error box before anything is drawn.
 */
#include "windows/assembly/work_plan_window.h"

#include "output/work_plan.h"
#include "platform/number_format.h"
#include "windows/widgets/mosaic_image_view.h"
#include "windows/widgets/named_controls.h"
#include "windows/widgets/text_spin_box.h"
#include "windows/widgets/window_context.h"
#include "windows/widgets/window_support.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

// The controls are built with the named-control builders.
using namespace named_controls;

// Unlike the colour-group window, this one is not kept on top and may be resized.
Tfworkplan2::Tfworkplan2(WindowContext& app) : QWidget(nullptr, Qt::Window), m_app(app)
{
    NameWindow(this, "fworkplan2", QStringLiteral("Work Plan Generator"));

    auto* project = named(new QGroupBox(QStringLiteral("Project Info")), "gb_projectinfo");
    m_sizeLabel = label("lb_mosaicsize", QStringLiteral("Mosaic Size:"));
    m_sizeLabel->setWordWrap(true);
    (new QVBoxLayout(project))->addWidget(m_sizeLabel);

    // Page counts start at 1: a count of 0 would make the page width a division by zero.
    m_pagesH = spinBox("sb_hpagecount", 1, 100, 3);
    m_pagesV = spinBox("sb_vpagecount", 1, 100, 3);
    auto* counts = new QGridLayout;
    labelledRow(counts, 0, "lb_hpagecount", QStringLiteral("Horizontal Page Count"), m_pagesH);
    labelledRow(counts, 1, "lb_vpagecount", QStringLiteral("Vertical Page Count"), m_pagesV);

    m_pageSizes = pageSizeChoice(this);
    QGroupBox* sizes = m_pageSizes.box;

    auto* guide = named(new QGroupBox(QStringLiteral("Guide text and color")), "gb_guide");
    m_fill = named(new QCheckBox(QStringLiteral("Fill cell with tile Color ")), "cb_fillcolor");
    m_fill->setChecked(true);
    // The text size is read from the box's text, not its value, and RefreshWorkplanCfg parses it
    // as a user number.
    m_textSize = named(new TextSpinBox, "sb_textsize");
    m_textSize->setRange(1, 100);
    m_textSize->setValue(18);
    // Up to 20 colours per page by default.
    m_colorCount = spinBox("sb_colorcount", 1, 100, 20);
    auto* guideLayout = new QGridLayout(guide);
    guideLayout->addWidget(m_fill, 0, 0, 1, 2);
    labelledRow(guideLayout, 1, "lb_textsize", QStringLiteral("TileID Text Size"), m_textSize);
    labelledRow(guideLayout, 2, "lb_colorcount", QStringLiteral("Max Color Count Per Page:"), m_colorCount);
    // The longest caption of the form keeps its width; the fields give way.
    if (auto* longest = guide->findChild<QLabel*>(QStringLiteral("lb_colorcount")))
        longest->setMinimumWidth(longest->sizeHint().width());

    auto* onePage = named(new QPushButton(QStringLiteral("One Page")), "bt_onepage");
    // The page numbers are free text and are checked only when One Page runs.
    m_pageX = named(new QLineEdit(QStringLiteral("0")), "ed_pagex");
    m_pageY = named(new QLineEdit(QStringLiteral("0")), "ed_pagey");
    auto* pageRow = new QHBoxLayout;
    pageRow->addWidget(onePage);
    pageRow->addWidget(label("lb_pagex", QStringLiteral("X")));
    pageRow->addWidget(m_pageX);
    pageRow->addWidget(label("lb_pagey", QStringLiteral("Y")));
    pageRow->addWidget(m_pageY);

    m_progressBar = named(new QProgressBar, "pb_progress");
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    auto* outputAll = named(new QPushButton(QStringLiteral("Output All Page")), "bt_outputall");

    auto* side = named(new QWidget, "pn_settings");
    side->setFixedWidth(260);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(6, 6, 6, 6);
    sideLayout->addWidget(project);
    sideLayout->addLayout(counts);
    sideLayout->addWidget(sizes);
    sideLayout->addWidget(guide);
    sideLayout->addLayout(pageRow);
    sideLayout->addWidget(m_progressBar);
    sideLayout->addWidget(outputAll);
    sideLayout->addStretch();

    auto* top = named(new QWidget, "pn_top");
    m_scaleBar = named(new QSlider(Qt::Horizontal), "tb_scale");
    // The slider works in hundredths: positions 10 to 100 give zoom 0.10 to 1.00.
    m_scaleBar->setRange(10, 100);
    m_scaleBar->setValue(100);
    m_scaleBar->setFixedWidth(209);
    // The starting label matches the starting position of 100, which is zoom 1.
    m_scaleLabel = label("lb_scale", QStringLiteral("Scale: 1"));
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(6, 4, 6, 4);
    topLayout->addWidget(m_scaleBar);
    topLayout->addWidget(m_scaleLabel);
    topLayout->addStretch();

    m_pageView = MakeScrolledImageView(m_page, "img_page", "sb_page");

    auto* client = new QVBoxLayout;
    client->setSpacing(0);
    client->addWidget(top);
    client->addWidget(m_pageView.box, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(side);
    layout->addLayout(client, 1);
    resize(798, 624);

    m_progress = std::make_unique<ProgressBarProgress>(m_progressBar);
    connect(onePage, &QPushButton::clicked, this, &Tfworkplan2::OnePage);
    connect(outputAll, &QPushButton::clicked, this, &Tfworkplan2::OutputAllPage);
    connect(m_scaleBar, &QSlider::valueChanged, this, &Tfworkplan2::onScaleChanged);
}

Tfworkplan2::~Tfworkplan2() = default;

// Reports the view's current zoom, which onScaleChanged sets.
double Tfworkplan2::zoom() const
{
    return m_pageView.view->zoom();
}

// The page size in pixels from the page-size choice, as passed to the settings.
int Tfworkplan2::pagePixels() const
{
    return m_pageSizes.pixels();
}

// Returns false, after an error box, only when the text size cannot be parsed; the size label is
// updated even then.
bool Tfworkplan2::RefreshWorkplanCfg()
{
    Workspace& ws = m_app.ws();
    m_sizeLabel->setText(WorkplanSizeLabel(ws.mproject));
    double textSize = 0;
    if (!ParseUserNumber(m_textSize->text(), textSize)) {
        m_app.message(MessageKind::Error,
                      QStringLiteral("'%1' is not a valid floating point value").arg(m_textSize->text()),
                      MessageButtons::OK);
        return false;
    }
    // An out-of-range size is pulled into the box's range, so 250 becomes 100 and 0.5 becomes 1.
    // The workspace-level RefreshWorkplanCfg, called with leading colons, then stores the
    // settings.
    textSize = std::clamp(textSize, m_textSize->minimum(), m_textSize->maximum());
    ::RefreshWorkplanCfg(ws, m_pagesH->value(), m_pagesV->value(), pagePixels(), textSize, m_colorCount->value());
    return true;
}

// Surrounding spaces are ignored, so " 3 " reads as 3. On failure, value keeps its old content and
// an error box names the raw text.
bool Tfworkplan2::readInteger(const QLineEdit* box, int& value)
{
    bool ok = false;
    const int v = box->text().trimmed().toInt(&ok);
    if (!ok) {
        m_app.message(MessageKind::Error, QStringLiteral("'%1' is not a valid integer value").arg(box->text()),
                      MessageButtons::OK);
        return false;
    }
    value = v;
    return true;
}

void Tfworkplan2::preparePage()
{
    // One bitmap for every page: made once per page size and cleared for each page.
    const TworkplanCfg& w = m_app.ws().workplanCfg;
    // The image is reallocated only when the page size or format changed; otherwise the old one is
    // reused.
    if (m_page.width() != w.PageWidthPx || m_page.height() != w.PageHeightPx ||
        m_page.format() != QImage::Format_ARGB32_Premultiplied)
        m_page = QImage(w.PageWidthPx, w.PageHeightPx, QImage::Format_ARGB32_Premultiplied);
    // Each command starts from a white page.
    m_page.fill(Qt::white);
    m_pageView.view->refresh();
}

void Tfworkplan2::OnePage()
{
    WindowContext::LongCommand command(m_app);
    if (command.refused()) return;
    // The settings are written before the page numbers are read, so a bad page number still leaves
    // the new settings in the workspace.
    if (!RefreshWorkplanCfg()) return;
    int x = 0, y = 0;
    if (!readInteger(m_pageX, x) || !readInteger(m_pageY, y)) return;
    Workspace& ws = m_app.ws();
    preparePage();
    // The typed X and Y go through WorkplanOnePage, and the drawing uses the page it returns.
    const TPoint page = WorkplanOnePage(ws.workplanCfg, x, y);
    const Status st = DrawWorkplanPage(ws, m_page, page.X, page.Y, m_fill->isChecked(), m_progress.get());
    // The bar is reset before any error box, and the view is redrawn whatever the outcome.
    m_progressBar->setValue(0);
    m_pageView.view->refresh();
    if (!st) m_app.message(MessageKind::Error, st.error(), MessageButtons::OK);
}

void Tfworkplan2::OutputAllPage()
{
    WindowContext::LongCommand command(m_app);
    if (command.refused()) return;
    if (!RefreshWorkplanCfg()) return;
    Workspace& ws = m_app.ws();
    const QString root = ws.mproject.cfg.RootPath.get();
    const QString start = !root.isEmpty() && QFileInfo(root).isDir() ? root : ws.folders.projectsFolder;
    // Only a folder is asked for, starting at the project's root path when it is an existing
    // folder, otherwise at the projects folder.
    const QString folder = m_app.dialogs().getExistingDirectory(this, QStringLiteral("picker"), start);
    // An empty result ends the command before the page image is touched.
    if (folder.isEmpty()) return;
    preparePage();
    const Result<QStringList> written =
        OutputAllWorkplanPages(ws, m_page, folder, m_fill->isChecked(), m_progress.get());
    m_progressBar->setValue(0);
    m_pageView.view->refresh();
    if (!written) m_app.message(MessageKind::Error, written.error(), MessageButtons::OK);
}

void Tfworkplan2::onScaleChanged(int position)
{
    // For example, position 55 gives zoom 0.55, which is shown in the label and applied to the
    // view.
    const double z = position / 100.0;
    m_scaleLabel->setText(QStringLiteral("Scale: ") + FormatFixed(z, 2, 4));
    m_pageView.view->setZoom(z);
}
