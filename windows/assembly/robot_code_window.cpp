/*
 * Builds the robot control code window and produces a page's motion program as text.
 * SinglePageRobotCode refreshes the labels, clears the text box and runs GenerateRobotCode on the
 * project and tile library for the chosen page. It reports progress through PageProgress over the
 * window's bar adapter, and the resulting lines land joined in the text box. SaveCode reads the
 * lines back from the text box through codeLines(), so any edits made there are what gets saved.
 */
#include "windows/assembly/robot_code_window.h"

#include "output/robot_code.h"
#include "windows/widgets/named_controls.h"
#include "windows/widgets/window_context.h"
#include "windows/widgets/window_support.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

// The controls are built with the named-control builders.
using namespace named_controls;

namespace {

// The core sets the bar's maximum to the page's cell count, which is zero or negative
// for a page beyond the mosaic; a QProgressBar would take that as its minimum too and
// keep it for every later run, so the maximum is held at one or more.
class PageProgress final : public Progress {
public:
    // Forwards every call to the window's own progress adapter; only setMaximum changes the value
    // it passes.
    explicit PageProgress(Progress& bar) : m_bar(bar) {}
    // For example, a maximum of -5 becomes 1, while 40 passes through unchanged.
    void setMaximum(int maximum) override { m_bar.setMaximum(std::max(1, maximum)); }
    void setValue(int value) override { m_bar.setValue(value); }
    int value() const override { return m_bar.value(); }

private:
    Progress& m_bar;
};

// The first row is selected so the list shows one choice, and the height is capped at 72 pixels.
QListWidget* infoList(const char* name, const QStringList& items)
{
    auto* l = new QListWidget;
    l->setObjectName(QLatin1String(name));
    l->addItems(items);
    l->setCurrentRow(0);
    // Only informative: the generator knows one robot and one feeder.
    l->setEnabled(false);
    l->setMaximumHeight(72);
    return l;
}

} // namespace

Tfrobotcode::Tfrobotcode(WindowContext& app) : QWidget(nullptr, Qt::Window), m_app(app)
{
    NameWindow(this, "frobotcode", QStringLiteral("Robot Control Code Generator"));

    auto* info = named(new QGroupBox(QStringLiteral("Mosaic Info")), "gb_mosaicinfo");
    m_horizontalCount = label("lb_hcount", QStringLiteral("Horizontal Tile Count :"));
    m_verticalCount = label("lb_vcount", QStringLiteral("Vertical Tile Count :"));
    m_mosaicSize = label("lb_mosaicsize", QStringLiteral("Mosaic size:"));
    auto* infoLayout = new QVBoxLayout(info);
    infoLayout->addWidget(m_horizontalCount);
    infoLayout->addWidget(m_verticalCount);
    infoLayout->addWidget(m_mosaicSize);

    auto* setup = named(new QGroupBox(QStringLiteral("Page Setup")), "gb_pagesetup");
    // Page setup defaults to 10 by 10 cells, within 1 to 100.
    m_cellsH = spinBox("sb_hcount", 1, 100, 10);
    m_cellsV = spinBox("sb_vcount", 1, 100, 10);
    m_pageCount = label("lb_pagecount", QStringLiteral("Total Page Count"));
    auto* setupLayout = new QGridLayout(setup);
    labelledRow(setupLayout, 0, "lb_hcountcaption", QStringLiteral("Horz Tile Count per page"), m_cellsH);
    labelledRow(setupLayout, 1, "lb_vcountcaption", QStringLiteral("Vert Tile Count per page"), m_cellsV);
    setupLayout->addWidget(m_pageCount, 2, 0, 1, 2);

    auto* robot = named(new QGroupBox(QStringLiteral("Robot Info")), "gb_robotinfo");
    m_robotType = infoList("lb_robottype", {QStringLiteral("TSL Mosaic Robot - Mark 1 - Single picker"),
                                            QStringLiteral("TSL Mosaic Robot - Mark 1 - 2x picker"),
                                            QStringLiteral("TSL Mosaic Robot - Mark 1 - 4x picker")});
    m_feederType = infoList("lb_feedertype", {QStringLiteral("Standard Pallet 100- C2020 T1616   "),
                                              QStringLiteral("Standard Pallet 100- C2020 T1818 ")});
    auto* robotLayout = new QVBoxLayout(robot);
    robotLayout->addWidget(label("lb_robottypecaption", QStringLiteral("Robot Type")));
    robotLayout->addWidget(m_robotType);
    robotLayout->addWidget(label("lb_feedertypecaption", QStringLiteral("Feeder Type")));
    robotLayout->addWidget(m_feederType);

    m_pageX = spinBox("sb_pagex", 0, 100, 0);
    m_pageY = spinBox("sb_pagey", 0, 100, 0);
    auto* generate = named(new QPushButton(QStringLiteral("Single Page Robot Code")), "bt_singlepage");
    auto* pageRow = new QGridLayout;
    labelledRow(pageRow, 0, "lb_pagex", QStringLiteral("PageID X"), m_pageX);
    labelledRow(pageRow, 1, "lb_pagey", QStringLiteral("PageID Y"), m_pageY);
    pageRow->addWidget(generate, 2, 0, 1, 2);

    auto* left = new QVBoxLayout;
    left->addWidget(info);
    left->addWidget(setup);
    left->addWidget(robot);
    left->addLayout(pageRow);
    left->addStretch();

    m_code = named(new QPlainTextEdit, "mm_code");
    // Lines are not wrapped, so each line of the text box is one program line.
    m_code->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_lines = label("lb_lines", QStringLiteral("Lines:"));
    m_progressBar = named(new QProgressBar, "pb_progress");
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    auto* save = named(new QPushButton(QStringLiteral("Save Code")), "bt_savecode");
    auto* exit = named(new QPushButton(QStringLiteral("Exit")), "bt_exit");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_lines);
    buttons->addWidget(m_progressBar, 1);
    buttons->addWidget(save);
    buttons->addWidget(exit);
    auto* right = new QVBoxLayout;
    right->addWidget(m_code, 1);
    right->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    setFixedSize(732, 508);

    // This adapter outlives each generation; PageProgress wraps it anew for every run.
    m_progress = std::make_unique<ProgressBarProgress>(m_progressBar);
    connect(generate, &QPushButton::clicked, this, &Tfrobotcode::SinglePageRobotCode);
    connect(save, &QPushButton::clicked, this, &Tfrobotcode::SaveCode);
    // Exit only closes the window.
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
}

Tfrobotcode::~Tfrobotcode() = default;

void Tfrobotcode::RefreshLabels()
{
    // The core computes the four texts from the project and the page-setup values.
    const RobotInfo info = RobotInfoLabels(m_app.ws().mproject, m_cellsH->value(), m_cellsV->value());
    m_horizontalCount->setText(info.horizontalCount);
    m_verticalCount->setText(info.verticalCount);
    m_mosaicSize->setText(info.mosaicSize);
    m_pageCount->setText(info.pageCount);
}

void Tfrobotcode::SinglePageRobotCode()
{
    // The generation pumps events after every placed tile, so a second click could
    // start another one over it.
    WindowContext::LongCommand command(m_app);
    if (command.refused()) return;
    // Labels are refreshed first so the page count matches the setup the code is generated for.
    RefreshLabels();
    Workspace& ws = m_app.ws();
    // The old program is cleared before generation, so the box stays empty while the generation
    // runs.
    m_code->clear();
    PageProgress progress(*m_progress);
    // The page is given by its PageID X and Y and its cells per page; the core reads the project
    // and tile library for it.
    const QStringList lines = GenerateRobotCode(
        ws.mproject, ws.mtilelib,
        RobotCodePage{
            .x = m_pageX->value(), .y = m_pageY->value(), .cellsH = m_cellsH->value(), .cellsV = m_cellsV->value()},
        &progress, m_app.platform());
    // Lines are joined with a single newline, the same character codeLines() splits on.
    m_code->setPlainText(lines.join(QLatin1Char('\n')));
    m_progressBar->setValue(0);
    // The count is of the generated lines, not of the text box after any later edits.
    m_lines->setText(QStringLiteral("Lines: %1").arg(lines.size()));
}

QStringList Tfrobotcode::codeLines() const
{
    const QString text = m_code->toPlainText();
    // Splitting an empty text would give one empty line, so an empty box yields an empty list
    // instead.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void Tfrobotcode::SaveCode()
{
    const Workspace& ws = m_app.ws();
    const QString root = ws.mproject.cfg.RootPath.get();
    // The dialog proposes a file in the project's root path if it names an existing folder,
    // otherwise in the projects folder.
    const QString folder = !root.isEmpty() && QFileInfo(root).isDir() ? root : ws.folders.projectsFolder;
    // The proposed name comes from the current PageID X and Y, which may differ from the page the
    // code was generated for.
    const QString proposed = QDir(folder).filePath(RobotCodeFileName(m_pageX->value(), m_pageY->value()));
    const QString file = m_app.dialogs().getSaveFileName(
        this, QStringLiteral("Save Code"), proposed, ToQtFilter(QStringLiteral("txt|*.txt")), QStringLiteral("txt"));
    // An empty result writes nothing.
    if (file.isEmpty()) return;
    // Any failure of the write is shown as an error; success shows nothing.
    if (Status st = SaveRobotCode(codeLines(), file); !st)
        m_app.message(MessageKind::Error, st.error(), MessageButtons::OK);
}
