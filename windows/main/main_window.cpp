/*
 * The main window holds the menus, a tabbed command panel and a scrollable view of the workspace's
 * main picture. Most commands forward to callbacks in the window context's command table, each
 * checked for being set before it is called. Zoom changes from the scale slider, Ctrl+wheel,
 * Ctrl+0, Ctrl+1 and fit-on-open all go through setViewZoom or onScaleChanged, which keep one
 * picture point fixed under an anchor. Space+drag or a middle-button drag scrolls the picture.
 * SelectMode, PenMode and PenTile are references into the shared main-view state. Clicks on the
 * picture become cell coordinates passed to the select or paint callback. Closing asks about
 * unsaved changes and ends the application.
 */
#include "windows/main/main_window.h"

#include "engine/data_folders.h"
#include "imaging/picture_io.h"
#include "platform/number_format.h"
#include "platform/version.h"
#include "render/mosaic_views.h"
#include "render/project_folder.h"
#include "render/working_views.h"
#include "windows/main/command_icons.h"
#include "windows/main/print_export_dialog.h"
#include "windows/widgets/mosaic_image_view.h"
#include "windows/widgets/named_controls.h"
#include "windows/widgets/window_context.h"
#include "windows/widgets/window_support.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using named_controls::named;

namespace {

// The scale bar holds hundredths of its position, so that its start position of
// 94.13953399658203 is kept to the hundredth.
constexpr int kScaleBarMin = 10 * 100;
// Together with the minimum this gives slider values 1000..40000, the same zoom range 0.1..4.0 as
// kMinZoom and kMaxZoom.
constexpr int kScaleBarMax = 400 * 100;
constexpr int kScaleBarStart = 9414;
// Lower bound for setViewZoom and for fitZoom. Wheel zoom also stops at the fit zoom.
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 4.0;
// One wheel notch zooms by this factor.
constexpr double kWheelZoomStep = 1.25;

// Shown by projectRendered whenever a command needs a rendered project.
const char* const kNotRendered = "Mosaic project not rendered yet!";

} // namespace

// The edit-mode members are references into app.mainView, so any window sharing that state sees
// mode changes made here.
TForm1::TForm1(WindowContext& app)
    : SelectMode(app.mainView.SelectMode), PenMode(app.mainView.PenMode), PenTile(app.mainView.PenTile), m_app(app)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quillary " QUILLARY_VERSION));
    setWindowIcon(ApplicationIcon());

    buildMenus();
    QWidget* topPanel = buildTopPanel();

    const ScrolledImageView imageView = MakeScrolledImageView(m_app.mainView.picture, "Image1", "ScrollBox1");
    m_view = imageView.view;
    m_scrollBox = imageView.box;
    // The mouse button is ignored here; every press the filter does not treat as a pan reaches the
    // select or pen handling.
    connect(m_view, &MosaicImageView::pressed, this, [this](QPointF p, Qt::MouseButton) { onImagePressed(p); });
    // The view takes the keyboard when clicked so that Space + drag pans there instead
    // of pressing a focused button.
    m_view->setFocusPolicy(Qt::ClickFocus);
    // The view and its viewport share one filter, so wheel, key and pan handling works over the
    // picture and over the empty area around it.
    m_view->installEventFilter(this);
    m_scrollBox->setFrameShape(QFrame::StyledPanel);
    m_scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollBox->viewport()->installEventFilter(this);
    setAcceptDrops(true);

    auto* fit = new QAction(this);
    fit->setObjectName(QStringLiteral("act_fitwindow"));
    fit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(fit, &QAction::triggered, this, &TForm1::fitToWindow);
    auto* actual = new QAction(this);
    actual->setObjectName(QStringLiteral("act_actualsize"));
    actual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    connect(actual, &QAction::triggered, this, &TForm1::actualSize);
    // Actions added to the window make Ctrl+0 and Ctrl+1 work while it is active, without a menu
    // entry.
    addActions({fit, actual});

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(topPanel);
    layout->addWidget(m_scrollBox, 1);
    setCentralWidget(central);
    buildStatusBar();

    // The designed size, or less on a small screen (or a large display scale), so that
    // the whole window with its title bar is on the screen.
    QSize size(1049, 659);
    // Leaves 16 x 48 pixels for the frame and title bar. On a 1280 x 680 available area the window
    // becomes 1049 x 632.
    if (const QScreen* s = screen()) size = size.boundedTo(s->availableGeometry().size() - QSize(16, 48));
    resize(size);
    CentreWindow(this);

    // The creation handler.
    Workspace& w = ws();
    // The display scale is stored before the data folders are set up and is stored again before
    // each new project.
    w.screenScale = static_cast<float>(devicePixelRatioF());
    const AppOptions& o = m_app.options();
    // A failure is reported, but the window is still built.
    if (Status st = InitDataFolders(w, o.executableFolder, o.documentsFolder); !st)
        m_app.message(MessageKind::Error, st.error(), MessageButtons::OK);
    // Only a first argument naming an existing file is kept. It is stored as pending, not opened
    // during construction.
    if (!o.arguments.isEmpty() && QFileInfo(o.arguments.first()).isFile()) {
        m_pendingProject = o.arguments.first();
        m_hasPendingProject = true;
    }
}

TForm1::~TForm1() = default;

Workspace& TForm1::ws()
{
    return m_app.ws();
}

// The shared picture the view displays. Drawing into it shows only after ShowMosaicImage.
QImage& TForm1::Image1()
{
    return m_app.mainView.picture;
}

void TForm1::ShowMosaicImage()
{
    m_view->refresh();
}

Progress* TForm1::mainProgress()
{
    return m_progress.get();
}

QProgressBar* TForm1::progressBar()
{
    return m_progressBar;
}

double TForm1::zoom() const
{
    return m_view->zoom();
}

// The slider position in its own units: a value of 9414 reads 94.14, which is zoom 0.9414.
double TForm1::scalePosition() const
{
    return m_scaleBar->value() / 100.0;
}

QString TForm1::HomePage()
{
    return QStringLiteral("https://quillary.invalid/");
}

// The glyph arrives as an int and is cast back to CommandGlyph. The button is added to the page's
// layout when the page has one and is returned so callers can keep it, as they do for Select and
// Pen.
QToolButton* TForm1::addCommand(QWidget* page, const char* objectName, const QString& caption, int glyph,
                                void (TForm1::*slot)())
{
    auto* b = new QToolButton(page);
    b->setObjectName(QLatin1String(objectName));
    b->setText(caption);
    b->setIcon(CommandIcon(static_cast<CommandGlyph>(glyph)));
    b->setIconSize(QSize(kCommandIconSize, kCommandIconSize));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    connect(b, &QToolButton::clicked, this, slot);
    if (page->layout()) page->layout()->addWidget(b);
    return b;
}

void TForm1::buildMenus()
{
    auto add = [this](QMenu* menu, const char* name, const QString& text, CommandGlyph glyph, void (TForm1::*slot)(),
                      QKeySequence::StandardKey key = QKeySequence::UnknownKey) {
        QAction* a = menu->addAction(CommandIcon(glyph), text);
        a->setObjectName(QLatin1String(name));
        if (key != QKeySequence::UnknownKey) a->setShortcut(QKeySequence(key));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* project = menuBar()->addMenu(QStringLiteral("Mosaic Project"));
    project->setObjectName(QStringLiteral("MI_project"));
    add(project, "MI_newmosaic", QStringLiteral("New Mosaic"), CommandGlyph::NewProject, &TForm1::NewMosaic,
        QKeySequence::New);
    add(project, "MI_openproject", QStringLiteral("Open Project"), CommandGlyph::OpenProject, &TForm1::OpenProject,
        QKeySequence::Open);
    add(project, "MI_saveproject", QStringLiteral("Save Project"), CommandGlyph::SaveProject, &TForm1::SaveProject,
        QKeySequence::Save);
    add(project, "MI_savepic", QStringLiteral("Save Picture"), CommandGlyph::SavePicture, &TForm1::MI_savepicClick);
    project->addSeparator();
    add(project, "MI_exit", QStringLiteral("Exit"), CommandGlyph::Exit, &TForm1::ExitApplication, QKeySequence::Quit);

    QMenu* library = menuBar()->addMenu(QStringLiteral("Photo Library"));
    library->setObjectName(QStringLiteral("MI_library"));
    add(library, "MI_managelib", QStringLiteral("Manage Lib"), CommandGlyph::Library, &TForm1::ManageLib);

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("MI_help"));
    add(help, "MI_website", QStringLiteral("Website Home"), CommandGlyph::Website, &TForm1::WebsiteHome);
    add(help, "MI_manual", QStringLiteral("User Manual"), CommandGlyph::Help, &TForm1::UserManual,
        QKeySequence::HelpContents);
    add(help, "MI_about", QStringLiteral("About"), CommandGlyph::About, &TForm1::About);
}

QWidget* TForm1::buildTopPanel()
{
    auto* panel = named(new QWidget(this), "TopPanel");
    // Children of the panel are positioned by fixed geometry, not by a layout, so the panel needs
    // a fixed height.
    panel->setFixedHeight(89);

    m_tabs = named(new QTabWidget(panel), "TabControl1");
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->setGeometry(8, 4, 753, 69 + 12);

    auto page = [this](const char* name, const QString& caption) {
        auto* w = new QWidget;
        w->setObjectName(QLatin1String(name));
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(2, 1, 2, 1);
        l->setSpacing(2);
        m_tabs->addTab(w, caption);
        return w;
    };
    using G = CommandGlyph;
    QWidget* project = page("tab_project", QStringLiteral("Project"));
    addCommand(project, "bt_new", QStringLiteral("New"), int(G::NewProject), &TForm1::NewMosaic);
    addCommand(project, "bt_open", QStringLiteral("Open"), int(G::OpenProject), &TForm1::OpenProject);
    addCommand(project, "bt_save", QStringLiteral("Save"), int(G::SaveProject), &TForm1::SaveProject);
    addCommand(project, "bt_savepic", QStringLiteral("Save Pic"), int(G::SavePicture), &TForm1::MI_savepicClick);
    addCommand(project, "bt_printexport", QStringLiteral("Export for Print..."), int(G::SavePicture),
               &TForm1::ExportForPrint);
    addCommand(project, "bt_help", QStringLiteral("Help"), int(G::Help), &TForm1::UserManual);
    // The stretch after the last button keeps the buttons packed to the left of each page.
    static_cast<QHBoxLayout*>(project->layout())->addStretch();

    QWidget* view = page("tab_view", QStringLiteral("View"));
    addCommand(view, "bt_tilepic", QStringLiteral("Tile Pic"), int(G::TilePicture), &TForm1::TilePic);
    addCommand(view, "bt_tilecolor", QStringLiteral("Tile Color"), int(G::TileColor), &TForm1::TileColor);
    addCommand(view, "bt_sourcecolor", QStringLiteral("Source Color"), int(G::SourceColor), &TForm1::SourceColor);
    addCommand(view, "bt_tileidcolor", QStringLiteral("Tile ID with Color"), int(G::TileIdWithColor),
               &TForm1::TileIdWithColor);
    addCommand(view, "bt_tileidnocolor", QStringLiteral("Tile ID without Color"), int(G::TileIdWithoutColor),
               &TForm1::TileIdWithoutColor);
    {
        auto* box = new QWidget(view);
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(2, 0, 2, 0);
        l->setSpacing(1);
        auto* label = named(new QLabel(QStringLiteral("ID Text Height"), box), "lb_idtextheight");
        m_idTextHeight = named(new QLineEdit(QStringLiteral("18"), box), "ed_idtextheight");
        m_idTextHeight->setFixedWidth(80);
        l->addWidget(label);
        l->addWidget(m_idTextHeight);
        view->layout()->addWidget(box);
    }
    addCommand(view, "bt_showoverview", QStringLiteral("Show Overview"), int(G::Overview), &TForm1::ShowOverview)
        ->setVisible(false);
    static_cast<QHBoxLayout*>(view->layout())->addStretch();

    QWidget* edit = page("tab_edit", QStringLiteral("Edit"));
    m_selectButton = addCommand(edit, "bt_select", QStringLiteral("Select"), int(G::Select), &TForm1::Select);
    m_penButton = addCommand(edit, "bt_pen", QStringLiteral("Pen"), int(G::Pen), &TForm1::Pen);
    // Clicking a checkable button toggles it by itself. ShowEditModes then sets the check state
    // from the mode flags, so the buttons follow the flags.
    m_selectButton->setCheckable(true);
    m_penButton->setCheckable(true);
    addCommand(edit, "bt_groutcolor", QStringLiteral("Grout Color"), int(G::GroutColor), &TForm1::GroutColor);
    addCommand(edit, "bt_tilestat", QStringLiteral("Tile Stastics"), int(G::Statistics), &TForm1::TileStatistics);
    static_cast<QHBoxLayout*>(edit->layout())->addStretch();

    QWidget* manual = page("tab_manual", QStringLiteral("Manual Assemble"));
    addCommand(manual, "bt_workplan", QStringLiteral("Work Plan"), int(G::WorkPlan), &TForm1::WorkPlan);
    addCommand(manual, "bt_colorgroupplan", QStringLiteral("Color Group Plan"), int(G::WorkPlan),
               &TForm1::ColorGroupPlan);
    static_cast<QHBoxLayout*>(manual->layout())->addStretch();

    QWidget* robotic = page("tab_robotic", QStringLiteral("Robotic Assemble"));
    addCommand(robotic, "bt_robotcode", QStringLiteral("Control Code Generator"), int(G::RobotCode),
               &TForm1::ControlCodeGenerator);
    static_cast<QHBoxLayout*>(robotic->layout())->addStretch();

    QWidget* info = page("tab_projectinfo", QStringLiteral("Project Info"));
    addCommand(info, "bt_projectinfo", QStringLiteral("Project Info"), int(G::ProjectInfo), &TForm1::ProjectInfo);
    addCommand(info, "bt_showfolder", QStringLiteral("Show Project Folder"), int(G::ProjectFolder),
               &TForm1::ShowProjectFolder);
    static_cast<QHBoxLayout*>(info->layout())->addStretch();

    // The pages of the assembly outputs and the working views are complete but not
    // offered in the default layout.
    m_tabs->setTabVisible(m_tabs->indexOf(view), false);
    m_tabs->setTabVisible(m_tabs->indexOf(manual), false);
    m_tabs->setTabVisible(m_tabs->indexOf(robotic), false);
    // The first visible page is shown first.
    m_tabs->setCurrentWidget(project);

    auto* posCard = named(new QToolButton(panel), "bt_poscard");
    posCard->setText(QStringLiteral("Pos Card"));
    posCard->setIcon(CommandIcon(G::PosCard));
    posCard->setIconSize(QSize(kCommandIconSize, kCommandIconSize));
    posCard->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    posCard->setGeometry(990, 32, 50, 40);
    // The Pos Card button sits at a fixed position beside the tabs and starts hidden.
    posCard->setVisible(false);
    connect(posCard, &QToolButton::clicked, this, &TForm1::PosCard);

    m_scaleLabel = named(new QLabel(QStringLiteral("Scale: 1"), panel), "lb_scale");
    m_scaleLabel->setGeometry(768, 8, 209, 20);
    m_scaleBar = named(new QSlider(Qt::Horizontal, panel), "tb_scale");
    m_scaleBar->setGeometry(768, 32, 209, 24);
    m_scaleBar->setRange(kScaleBarMin, kScaleBarMax);
    // One arrow-key step of 100 changes zoom by 0.01, and a page step of 1000 by 0.1.
    m_scaleBar->setSingleStep(100);
    m_scaleBar->setPageStep(1000);
    // The start position does not zoom: the picture starts at 1.0 and the label says so
    // until the bar is moved.
    m_scaleBar->setValue(kScaleBarStart);
    // Connected only after the start value is set, so that value does not call onScaleChanged and
    // the view keeps its initial zoom.
    connect(m_scaleBar, &QSlider::valueChanged, this, &TForm1::onScaleChanged);
    return panel;
}

void TForm1::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    auto* label = named(new QLabel(QStringLiteral("Progress")), "lb_progress");
    label->setFixedWidth(120);
    m_progressBar = named(new QProgressBar, "ProgressBar1");
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    m_progressBar->setMaximumHeight(14);
    bar->addWidget(label);
    bar->addWidget(m_progressBar, 1);
    // Wraps the status-bar bar; mainProgress hands it to long commands.
    m_progress = std::make_unique<ProgressBarProgress>(m_progressBar);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The base class shows the window first, so the callback runs with the window visible.
    if (m_app.commands.mainWindowShown) m_app.commands.mainWindowShown();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!MayDiscardChanges()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    // The other windows are hidden, not closed; the program ends with this one.
    if (event->isAccepted()) QCoreApplication::quit();
}

bool TForm1::projectRendered()
{
    // Returns true silently for a rendered project. Otherwise the user is told and the caller
    // skips its command.
    if (ws().mproject.Rendered) return true;
    m_app.message(MessageKind::Information, QString::fromLatin1(kNotRendered), MessageButtons::OK);
    return false;
}

bool TForm1::OpenMosaicProject(const QString& path)
{
    WindowContext::LongCommand command(m_app);
    if (command.refused()) return false;
    const WindowCommands& c = m_app.commands;
    // A monitor is used only when both its begin and end callbacks are set; otherwise progress
    // goes to the status bar. When begun, the end callback runs before any error box, with the
    // outcome.
    const bool monitored = c.beginProjectOpening && c.endProjectOpening;
    Progress* progress = monitored ? c.beginProjectOpening() : mainProgress();
    const Status st = ::OpenMosaicProject(ws(), path, Image1(), progress);
    // The view is refreshed whether or not opening succeeded, and a failure also resets the
    // progress to 0.
    ShowMosaicImage();
    if (!st) SetProgress(progress, 0);
    if (monitored) c.endProjectOpening(st.ok());
    if (!st) {
        m_app.message(MessageKind::Error, st.error(), MessageButtons::OK);
        return false;
    }
    // The path is recorded as the project's file only after a successful open, and the window is
    // then shown and fitted.
    m_app.projectSaved(path);
    MosaicReady();
    return true;
}

void TForm1::ShowViewMode(int drawMode)
{
    WindowContext::LongCommand command(m_app);
    if (command.refused()) return;
    // Draws at the project's preview scale. The view is refreshed before an error is shown.
    const Status st = Draw_MosaicToView(ws(), drawMode, Image1(), ws().mproject.cfg.PreviewScale, nullptr);
    ShowMosaicImage();
    if (!st) m_app.message(MessageKind::Error, st.error(), MessageButtons::OK);
}

void TForm1::onScaleChanged(int hundredths)
{
    // The slider value is divided twice by 100: 9414 becomes position 94.14 and zoom 0.9414.
    const double z = hundredths / 100.0 / 100.0;
    m_scaleLabel->setText(QStringLiteral("Scale: ") + FormatFixed(z, 2, 4));
    const QSize viewport = m_scrollBox->viewport()->size();
    const QPointF centre(viewport.width() / 2.0, viewport.height() / 2.0);
    // The picture point under the viewport centre is found at the old zoom and scrolled back to
    // the centre at the new zoom. With a viewport width of 800, scroll 0 and zoom 1, the point is
    // x = 400; at zoom 2 the scroll becomes 400.
    const QPointF picturePoint =
        (QPointF(m_scrollBox->horizontalScrollBar()->value(), m_scrollBox->verticalScrollBar()->value()) + centre) /
        m_view->zoom();
    m_view->setZoom(z);
    m_scrollBox->horizontalScrollBar()->setValue(qRound(picturePoint.x() * z - centre.x()));
    m_scrollBox->verticalScrollBar()->setValue(qRound(picturePoint.y() * z - centre.y()));
}

void TForm1::setViewZoom(double zoom, const QPoint* anchor)
{
    // The zoom is first clamped to 0.1..4.0. Without an anchor, the viewport centre stays fixed.
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    const QSize viewport = m_scrollBox->viewport()->size();
    const QPointF at = anchor ? QPointF(*anchor) : QPointF(viewport.width() / 2.0, viewport.height() / 2.0);
    QScrollBar* h = m_scrollBox->horizontalScrollBar();
    QScrollBar* v = m_scrollBox->verticalScrollBar();
    const QPointF picturePoint = (QPointF(h->value(), v->value()) + at) / m_view->zoom();
    {
        // The slider is moved with its signals blocked, so onScaleChanged does not zoom again from
        // the rounded value. Zoom 1.25 sets the slider to 12500.
        const QSignalBlocker quiet(m_scaleBar);
        m_scaleBar->setValue(qRound(zoom * 100 * 100));
    }
    m_scaleLabel->setText(QStringLiteral("Scale: ") + FormatFixed(zoom, 2, 4));
    m_view->setZoom(zoom);
    h->setValue(qRound(picturePoint.x() * zoom - at.x()));
    v->setValue(qRound(picturePoint.y() * zoom - at.y()));
}

double TForm1::fitZoom() const
{
    // Returns the largest zoom at which the whole picture fits, never above 1, so small pictures
    // are not enlarged. It returns 1 when the picture or viewport is empty. A 2000 x 1000 picture
    // in an 800 x 600 viewport gives min(0.4, 0.6) = 0.4.
    const QSizeF picture = m_view->logicalSize();
    const QSize viewport = m_scrollBox->viewport()->size();
    if (picture.isEmpty() || viewport.isEmpty()) return 1.0;
    const double fit = std::min(viewport.width() / picture.width(), viewport.height() / picture.height());
    return std::clamp(fit, kMinZoom, 1.0);
}

void TForm1::fitToWindow()
{
    setViewZoom(fitZoom());
    // After fitting, the view scrolls to the top-left corner, which shows the whole picture unless
    // the 0.1 floor left it larger than the viewport.
    m_scrollBox->horizontalScrollBar()->setValue(0);
    m_scrollBox->verticalScrollBar()->setValue(0);
}

void TForm1::actualSize()
{
    setViewZoom(1.0);
}

void TForm1::MosaicReady()
{
    // Shows a hidden window first, so fitZoom measures a laid-out viewport.
    if (!isVisible()) show();
    fitToWindow();
    raise();
    activateWindow();
}

void TForm1::ShowEditModes()
{
    m_selectButton->setChecked(SelectMode);
    m_penButton->setChecked(PenMode);
    // When both flags are set, the Select cursor wins.
    if (SelectMode)
        m_view->setCursor(Qt::PointingHandCursor);
    else if (PenMode)
        m_view->setCursor(Qt::CrossCursor);
    else
        m_view->unsetCursor();
}

void TForm1::UpdateTitle()
{
    const QString product = QStringLiteral("Quillary " QUILLARY_VERSION);
    const QString file = m_app.projectFile();
    setWindowFilePath(file);
    // Only the product name is shown until there is a file or a change. Qt replaces "[*]" with its
    // modified marker while setWindowModified is true.
    if (file.isEmpty() && !m_app.projectModified())
        setWindowTitle(product);
    else
        setWindowTitle(m_app.projectName() + QStringLiteral("[*] - ") + product);
    setWindowModified(m_app.projectModified());
}

bool TForm1::MayDiscardChanges()
{
    if (!m_app.projectModified()) return true;
    const SaveChangesAnswer a =
        m_app.askSaveChanges(QStringLiteral("Save changes to \"%1\"?").arg(m_app.projectName()));
    // Discard proceeds and any answer other than Save stops. Save proceeds only if the save
    // callback exists and reports success.
    if (a == SaveChangesAnswer::Discard) return true;
    if (a != SaveChangesAnswer::Save) return false;
    return m_app.commands.saveProjectAndWait && m_app.commands.saveProjectAndWait();
}

void TForm1::NewProjectWithPhoto(const QString& photo)
{
    if (!MayDiscardChanges()) return;
    // The display scale is refreshed, since the window may have moved to another screen.
    ws().screenScale = static_cast<float>(devicePixelRatioF());
    if (m_app.commands.newProjectWithPhoto) m_app.commands.newProjectWithPhoto(photo);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view && watched != m_scrollBox->viewport()) return QMainWindow::eventFilter(watched, event);
    QWidget* viewport = m_scrollBox->viewport();
    switch (event->type()) {
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Without Ctrl the wheel scrolls normally. A zero vertical delta is consumed without
        // zooming.
        if (!(wheel->modifiers() & Qt::ControlModifier)) break;
        const int delta = wheel->angleDelta().y();
        if (delta == 0) return true;
        // The wheel position is mapped into viewport coordinates because the event may come from
        // the view itself.
        const QPoint at = static_cast<QWidget*>(watched)->mapTo(viewport, wheel->position().toPoint());
        const double lowest = std::min(fitZoom(), 1.0);
        // Each 120 units of delta is one notch. +120 multiplies zoom by 1.25 and -240 divides it
        // by 1.5625, within the fit zoom and 4.0.
        const double z = std::clamp(m_view->zoom() * std::pow(kWheelZoomStep, delta / 120.0), lowest, kMaxZoom);
        setViewZoom(z, &at);
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Space) break;
        // Auto-repeats are ignored, so holding Space keeps the flag set. Both press and release of
        // Space are consumed, so a focused button does not react.
        if (!key->isAutoRepeat()) m_spaceHeld = event->type() == QEvent::KeyPress;
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool pan = mouse->button() == Qt::MiddleButton || (mouse->button() == Qt::LeftButton && m_spaceHeld);
        if (!pan) break;
        m_panning = true;
        // Global positions are used because scrolling moves the view under the cursor, which would
        // shift widget-local coordinates during the drag.
        m_panStart = mouse->globalPosition().toPoint();
        m_panScroll = QPoint(m_scrollBox->horizontalScrollBar()->value(), m_scrollBox->verticalScrollBar()->value());
        m_view->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_panning) break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint moved = mouse->globalPosition().toPoint() - m_panStart;
        // Scrolling follows the mouse: moving it 50 pixels right lowers the horizontal scroll by
        // 50.
        m_scrollBox->horizontalScrollBar()->setValue(m_panScroll.x() - moved.x());
        m_scrollBox->verticalScrollBar()->setValue(m_panScroll.y() - moved.y());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_panning) break;
        m_panning = false;
        // The cursor returns to the one for the current edit mode.
        ShowEditModes();
        return true;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedPhotos(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event)
{
    const QStringList photos = DroppedPhotos(event->mimeData());
    if (photos.isEmpty()) return;
    event->acceptProposedAction();
    // Only the first dropped photo is used, and it starts a new project.
    NewProjectWithPhoto(photos.first());
}

void TForm1::onImagePressed(QPointF position)
{
    const auto hit = [&] {
        // Cell_GetIdByMouse uses the preview scale, the same scale ShowViewMode draws at. A
        // negative X means the click hit no cell.
        return ws().mproject.Cell_GetIdByMouse(static_cast<float>(position.x()), static_cast<float>(position.y()),
                                               static_cast<float>(ws().mproject.cfg.PreviewScale));
    };
    if (SelectMode) {
        const TPoint cell = hit();
        if (cell.X >= 0 && m_app.commands.selectCell) m_app.commands.selectCell(cell);
    } else if (PenMode) {
        const TPoint cell = hit();
        // Painting also requires a chosen tile, PenTile >= 0.
        if (cell.X >= 0 && PenTile >= 0 && m_app.commands.paintCell) m_app.commands.paintCell(cell, PenTile);
    }
}

// --- Project commands ---------------------------------------------------------------

void TForm1::NewMosaic()
{
    if (!MayDiscardChanges()) return;
    ws().screenScale = static_cast<float>(devicePixelRatioF());
    if (m_app.commands.showNewProject) m_app.commands.showNewProject();
}

void TForm1::OpenProject()
{
    if (!MayDiscardChanges()) return;
    const QString file = m_app.dialogs().getOpenFileName(this, QStringLiteral("Open Project"),
                                                         DialogStartFolder(ws().folders.projectsFolder),
                                                         ToQtFilter(QStringLiteral("Mosaic Project|*.prj")));
    // A cancelled dialog or a path that is not an existing file does nothing.
    if (file.isEmpty() || !QFileInfo(file).isFile()) return;
    OpenMosaicProject(file);
}

void TForm1::SaveProject()
{
    if (m_app.commands.showSaveProject) m_app.commands.showSaveProject();
}

void TForm1::savePicture(const QString& caption, const QString& filter)
{
    // The dialog suggests "Untitled" and adds "jpg" when no suffix is typed.
    const QString file = m_app.dialogs().getSaveFileName(this, caption, QStringLiteral("Untitled"), ToQtFilter(filter),
                                                         QStringLiteral("jpg"));
    if (file.isEmpty()) return;
    if (Status st = SavePicture(Image1(), file); !st) m_app.message(MessageKind::Error, st.error(), MessageButtons::OK);
}

void TForm1::MI_savepicClick()
{
    savePicture(QStringLiteral("Save Picture"), QStringLiteral("JPG|*.jpg|Bitmap |*.bmp|PNG |*.png"));
}

void TForm1::ExportForPrint()
{
    if (projectRendered()) ShowPrintExport(m_app, this);
}

void TForm1::ExitApplication()
{
    // Goes through closeEvent, so unsaved changes are asked about and the application then quits.
    close();
}

void TForm1::ManageLib()
{
    if (m_app.commands.manageLibraries) m_app.commands.manageLibraries();
}

void TForm1::WebsiteHome()
{
    m_app.shellOpen(HomePage());
}

void TForm1::UserManual()
{
    const QString manual = ws().folders.DataRoot + QStringLiteral("/QLYhelp.pdf");
    if (!QFileInfo::exists(manual)) {
        m_app.message(MessageKind::Information,
                      QStringLiteral("The user manual is missing: it was expected at %1. Restarting Quillary "
                                     "installs it again.")
                          .arg(QDir::toNativeSeparators(manual)),
                      MessageButtons::OK);
        return;
    }
    // The manual exists here, but no program opened it, so its location is shown instead.
    if (!m_app.tryShellOpen(manual))
        m_app.message(MessageKind::Information,
                      QStringLiteral("No program to show PDF files was found. The user manual is at %1.")
                          .arg(QDir::toNativeSeparators(manual)),
                      MessageButtons::OK);
}

void TForm1::About()
{
    if (m_app.commands.showAbout) m_app.commands.showAbout();
}

// --- View commands ------------------------------------------------------------------

void TForm1::TilePic()
{
    ShowViewMode(kDrawFinal);
}

void TForm1::TileColor()
{
    ShowViewMode(kDrawTileColor);
}

void TForm1::SourceColor()
{
    ShowViewMode(kDrawSourceColor);
}

bool TForm1::readIdTextHeight()
{
    double value = 0;
    const QString text = m_idTextHeight->text();
    // Any value that parses is stored, with no range check. An error leaves the last height in
    // place and skips drawing.
    if (!ParseUserNumber(text, value)) {
        m_app.message(MessageKind::Error, QStringLiteral("'%1' is not a valid floating point value").arg(text),
                      MessageButtons::OK);
        return false;
    }
    ws().workplanCfg.IDTextHeight = static_cast<float>(value);
    return true;
}

void TForm1::TileIdWithColor()
{
    if (readIdTextHeight()) ShowViewMode(kDrawTileIdColor);
}

void TForm1::TileIdWithoutColor()
{
    if (readIdTextHeight()) ShowViewMode(kDrawTileIdPlain);
}

void TForm1::ShowOverview()
{
    if (m_app.commands.showOverview) m_app.commands.showOverview();
}

// --- Edit and output commands (the windows belong to the tools) ----------------------

void TForm1::Select()
{
    // SelectMode is only ever set, never cleared, here. ShowEditModes runs either way to undo the
    // button's own toggle when the project is not rendered.
    if (projectRendered()) {
        SelectMode = true;
        if (m_app.commands.showTilePicker) m_app.commands.showTilePicker();
    }
    ShowEditModes();
}

void TForm1::Pen()
{
    if (projectRendered()) {
        if (m_app.commands.showTilePen) m_app.commands.showTilePen();
        PenMode = true;
    }
    ShowEditModes();
}

void TForm1::GroutColor()
{
    if (projectRendered() && m_app.commands.showGroutColor) m_app.commands.showGroutColor();
}

void TForm1::TileStatistics()
{
    if (projectRendered() && m_app.commands.showTileStatistics) m_app.commands.showTileStatistics();
}

void TForm1::WorkPlan()
{
    if (projectRendered() && m_app.commands.showWorkPlan) m_app.commands.showWorkPlan();
}

void TForm1::ColorGroupPlan()
{
    if (projectRendered() && m_app.commands.showColorGroupPlan) m_app.commands.showColorGroupPlan();
}

void TForm1::ControlCodeGenerator()
{
    if (projectRendered() && m_app.commands.showRobotCode) m_app.commands.showRobotCode();
}

void TForm1::PosCard()
{
    if (m_app.commands.showPosCard) m_app.commands.showPosCard();
}

void TForm1::ProjectInfo()
{
    if (m_app.commands.showProjectInfo) m_app.commands.showProjectInfo();
}

void TForm1::ShowProjectFolder()
{
    const QString root = ws().mproject.cfg.RootPath.get();
    // Falls back to the data root when the project has no root path or the folder no longer
    // exists.
    if (!root.isEmpty() && QFileInfo(root).isDir())
        m_app.shellOpen(root);
    else
        m_app.shellOpen(ws().folders.DataRoot);
}
