/*
 * Creates the application's windows once, owns them, and fills the WindowCommands table with
 * lambdas that reach them, so a window calls a command rather than another window's class.
 * createWindows must run before any command is used: each lambda captures the context and
 * dereferences window pointers that stay null until then. Windows are kept in a guarded-pointer
 * list in creation order and deleted in reverse when the context goes.
 */
#include "windows/app/app_context.h"

#include "render/mosaic_workflow.h"
#include "render/working_views.h"
#include "windows/app/start_up.h"
#include "windows/assembly/color_group_plan_window.h"
#include "windows/assembly/guide_card_window.h"
#include "windows/assembly/robot_code_window.h"
#include "windows/assembly/work_plan_window.h"
#include "windows/editing/grout_color_window.h"
#include "windows/editing/tile_pen_window.h"
#include "windows/editing/tile_picker_window.h"
#include "windows/editing/tile_statistics_window.h"
#include "windows/libraries/browse_library_window.h"
#include "windows/libraries/color_range_viewer.h"
#include "windows/libraries/new_library_window.h"
#include "windows/libraries/tile_crop_editor.h"
#include "windows/libraries/tile_library_editor.h"
#include "windows/main/about_window.h"
#include "windows/main/main_window.h"
#include "windows/main/overview_window.h"
#include "windows/main/package_extract_window.h"
#include "windows/main/project_info_window.h"
#include "windows/main/save_project_window.h"
#include "windows/main/start_screen.h"
#include "windows/new_project/new_project_window.h"
#include "windows/widgets/window_support.h"

#include <QStatusBar>

#include <memory>

AppContext::AppContext(AppOptions options) : WindowContext(std::move(options)) {}

AppContext::~AppContext()
{
    // Windows shown with the main window as parent are its children and go with it;
    // the guarded pointers see that, so nothing is deleted twice.
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
        delete it->data();
    m_windows.clear();
}

void AppContext::createWindows()
{
    // A second call returns at once, so windows are created only once and commands are never
    // connected twice.
    if (Form1) return;
    // The main window comes first: the connect functions read Form1, and most other windows are
    // shown over it.
    Form1 = own(new TForm1(*this));                         //  1
    FnewImglib = own(new TFnewImglib(*this));               //  2
    fBrowseImglib = own(new TfBrowseImglib(*this));         //  3
    foverview = own(new Tfoverview(*this));                 //  4
    fSaveProject = own(new TfSaveProject(*this));           //  5
    fCellEditor = own(new TfCellEditor(*this));             //  6
    fPosCard = own(new TfPosCard(*this));                   //  7
    fCellImageEdit = own(new TfCellImageEdit(*this));       //  8
    frobotcode = own(new Tfrobotcode(*this));               //  9
    fworkplan = own(new Tfworkplan(*this));                 // 10
    fChangeGrout = own(new TfChangeGrout(*this));           // 11
    ftilepen = own(new Tftilepen(*this));                   // 12
    fprojectInfo = own(new TfprojectInfo(*this));           // 13
    fabout = own(new Tfabout(*this));                       // 14
    fstartscreen = own(new Tfstartscreen(*this));           // 15
    ftilecount = own(new Tftilecount(*this));               // 16
    fnewprojectADV = own(new TfnewprojectADV(*this));       // 17
    fworkplan2 = own(new Tfworkplan2(*this));               // 18
    ftilelibeditor = own(new Tftilelibeditor(*this));       // 19
    fColorRangeViewer = own(new TfColorRangeViewer(*this)); // 20
    funzipper = own(new Tfunzipper(*this));                 // 21

    // Connecting only after every window exists lets any lambda refer to any window.
    connectMainWindow();
    connectLibraryWindows();
    connectEditingWindows();
    connectAssemblyWindows();
}

void AppContext::connectMainWindow()
{
    // The main view takes the main window and its progress bar; renderMosaic later passes
    // mainView.picture to RenderMosaicAgain.
    mainView.window = Form1;
    mainView.progress = Form1->mainProgress();
    funzipper->setStartScreen(fstartscreen);
    commands.showMainPicture = [this] { Form1->ShowMosaicImage(); };
    commands.showNewProject = [this] {
        // A start with a project on the command line leaves the window unfilled; it is
        // filled the first time it is needed.
        fnewprojectADV->InitNewProjectWindow();
        fnewprojectADV->showOver(Form1);
    };
    commands.showSaveProject = [this] { fSaveProject->showOver(Form1); };
    commands.saveProjectAndWait = [this] { return fSaveProject->saveAndWait(Form1); };
    commands.editModesChanged = [this] { Form1->ShowEditModes(); };
    commands.projectStateChanged = [this] { Form1->UpdateTitle(); };
    commands.mosaicReady = [this] { Form1->MosaicReady(); };
    // The status text stays for 10000 ms, ten seconds, unless replaced sooner.
    commands.showStatus = [this](const QString& text) { Form1->statusBar()->showMessage(text, 10000); };
    // The same first two steps as showNewProject, then the given photo is loaded as the main
    // image.
    commands.newProjectWithPhoto = [this](const QString& photo) {
        fnewprojectADV->InitNewProjectWindow();
        fnewprojectADV->showOver(Form1);
        fnewprojectADV->LoadMainImage(photo);
    };
    commands.showProjectInfo = [this] { fprojectInfo->showOver(Form1); };
    commands.showOverview = [this] { foverview->showOver(Form1); };
    commands.showAbout = [this] { fabout->showOver(Form1); };
    commands.beginProjectOpening = [this] { return foverview->beginProjectOpening(Form1); };
    commands.endProjectOpening = [this](bool opened) { foverview->endProjectOpening(opened); };
    // The statistics window renders the current project again with its own layout and
    // options (an opened project has no photo for the new-project window to crop).
    commands.renderMosaic = [this](Progress* progress) {
        LongCommand busy(*this);
        // While another long command runs, nothing is rendered and Status::alreadyShown() is
        // returned.
        if (busy.refused()) return Status::alreadyShown();
        Status st = RenderMosaicAgain(ws(), mainView.picture, progress);
        // The main picture is shown again whether or not the render succeeded; only success marks
        // the project modified.
        showMainPicture();
        if (st) setProjectModified();
        return st;
    };
    if (options().runFirstShowSteps) {
        // Held by a shared pointer, so every copy of the command shares one FirstShowFlags that
        // lasts across calls; without the option the command stays unset.
        auto flags = std::make_shared<FirstShowFlags>();
        commands.mainWindowShown = [this, flags] { RunFirstShowSteps(*this, *flags); };
    }
}

void AppContext::connectLibraryWindows()
{
    commands.manageLibraries = [this] {
        // The browser's lists are filled again each time it opens, so libraries added or removed
        // since then appear.
        fBrowseImglib->FillLists();
        fBrowseImglib->showOver(Form1);
    };
    commands.showNewLibrary = [this](const QString& name) { FnewImglib->ShowForNewLibrary(name); };
    commands.showLibraryEditor = [this] {
        // The tile list is refilled before showing, so it reflects the current library.
        ftilelibeditor->FillTileList();
        ShowWithParent(ftilelibeditor, Form1);
    };
    commands.refreshLibraryBrowser = [this] { fBrowseImglib->FillLists(); };
    commands.hideLibraryBrowser = [this] { fBrowseImglib->hide(); };
    commands.editTilePicture = [this](int tile) { fCellImageEdit->OpenTile(tile); };
    commands.refreshLibraryLists = [this] { fnewprojectADV->RefreshLibraryLists(); };
    commands.showColorRange = [this](const ColorRangeCharts& c, QWidget* over) {
        fColorRangeViewer->SetCharts(c.libraryHueWheel, c.libraryWheels, c.projectHueWheel, c.projectWheels);
        fColorRangeViewer->showOver(over);
    };
}

void AppContext::connectEditingWindows()
{
    commands.showTilePicker = [this] {
        fCellEditor->setReady(true);
        ShowToolWindow(fCellEditor, Form1);
    };
    commands.showTilePen = [this] {
        // Filled before showing, so its rows match the workspace library at that moment.
        ftilepen->FillPenList();
        ShowToolWindow(ftilepen, Form1);
    };
    commands.showGroutColor = [this] {
        // The grout window starts on the current background color from the workspace options.
        fChangeGrout->setPickedColor(ws().moptions.BgColor);
        fChangeGrout->RefreshGroutLabels();
        ShowToolWindow(fChangeGrout, Form1);
    };
    commands.showTileStatistics = [this] {
        ftilecount->FillList();
        ShowToolWindow(ftilecount, Form1);
    };
    commands.selectCell = [this](TPoint cell) { fCellEditor->SelectCell(cell.X, cell.Y); };
    // Painting a cell goes through the tile pen window, which runs it as a long command.
    commands.paintCell = [this](TPoint cell, int tile) { ftilepen->PaintCell(cell.X, cell.Y, tile); };
}

void AppContext::connectAssemblyWindows()
{
    commands.showWorkPlan = [this] { ShowWithParent(fworkplan2, Form1); };
    commands.showRobotCode = [this] {
        frobotcode->RefreshLabels();
        ShowWithParent(frobotcode, Form1);
    };
    commands.showPosCard = [this] { ShowWithParent(fPosCard, Form1); };
    commands.showColorGroupPlan = [this] {
        fworkplan->RefreshLabels();
        ShowWithParent(fworkplan, Form1);
    };
    // Unlike showTileStatistics, this shows the counter without filling its list again.
    commands.showTileCounter = [this] { ftilecount->showWithoutRefill(); };
}
