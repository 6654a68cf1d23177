#pragma once
// What every window receives: the one workspace, the Qt platform services, the main
// view's picture and editing modes, and the commands through which a window asks for
// another window. Windows know no other window's class; the application (windows/app)
// derives AppContext from this, creates the windows and fills the commands. Tests build
// their own application with scripted messages and dialogs.

#include "engine/workspace.h"
#include "platform/result.h"
#include "windows/widgets/qt_platform.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

struct AppOptions {
    QString executableFolder; // the program folder (Data/ beside it is read)
    QString documentsFolder;  // the user's documents folder (Quillary/ is created in it)
    QString resourceRoot;     // embedded content, ":/content" in the application
    QStringList arguments;    // command-line arguments after the program name
    // Replacements for tests; null means the Qt implementation.
    UserMessages* messages = nullptr;
    FileDialogs* dialogs = nullptr;
    Shell* shell = nullptr;
    Clock* clock = nullptr;
    // The first-show steps of the main window (start screen, sample content, the
    // command-line project or a sample photo); tests of other windows leave them out.
    bool runFirstShowSteps = true;
};

// The pictures of the colour range viewer: the library's hue wheel and three wheels,
// then the project's (null when the layout is stale).
struct ColorRangeCharts {
    QImage libraryHueWheel, libraryWheels, projectHueWheel, projectWheels;
};

// The one way a window reaches another: it calls a command, which the application sets
// when it creates the windows. A command left empty means the window behind it does
// not exist (tests leave some out) and the call does nothing more.
struct WindowCommands {
    // The main window's commands (the main window does its own part first: the
    // rendered-project guard, SelectMode / PenMode, screenScale).
    std::function<void()> showNewProject;     // "New Mosaic" / "New"
    std::function<void()> showSaveProject;    // "Save Project" / "Save"
    std::function<void()> showTilePicker;     // "Select": set the picker's ready flag, show it
    std::function<void()> showTilePen;        // "Pen": fill the pen's tile list, show it
    std::function<void()> showGroutColor;     // "Grout Color": picker to BgColor, labels, show
    std::function<void()> showTileStatistics; // "Tile Stastics": fill the list, show
    std::function<void()> showWorkPlan;       // "Work Plan": show Tfworkplan2
    std::function<void()> showRobotCode;      // "Control Code Generator": labels, show
    std::function<void()> showPosCard;        // "Pos Card"
    std::function<void()> showColorGroupPlan; // "Color Group Plan": labels, show Tfworkplan
    std::function<void()> showTileCounter;    // Tfworkplan's "Tile Counter": statistics as last filled
    std::function<void()> showProjectInfo;    // "Project Info": fill the text, show
    std::function<void()> showOverview;       // "Show Overview"
    std::function<void()> showAbout;          // "About"
    std::function<void()> manageLibraries;    // "Manage Lib": fill the browser's lists, show it
    // Opening a saved project: the overview shown as the progress monitor; returns its
    // progress. The end call gets whether the project opened: the overview then shows
    // the main picture, or hides again when it was hidden before.
    std::function<Progress*()> beginProjectOpening;
    std::function<void(bool opened)> endProjectOpening;
    // A click on the mosaic in SelectMode: the cell found by Cell_GetIdByMouse (column or
    // add-on index in X, row or -1 in Y), never a negative X.
    std::function<void(TPoint cell)> selectCell;
    // A click on the mosaic in PenMode: the cell as above and the pen tile (>= 0).
    std::function<void(TPoint cell, int tile)> paintCell;
    // The main picture was drawn into: the main window shows it again at its zoom.
    std::function<void()> showMainPicture;

    // The library windows.
    std::function<void(const QString& name)> showNewLibrary; // the new-library window with a suggested name
    std::function<void()> showLibraryEditor;                 // fill the tile library editor, show it
    std::function<void()> refreshLibraryBrowser;             // the browser's lists filled again
    std::function<void()> hideLibraryBrowser;
    std::function<void(int tile)> editTilePicture; // the crop editor on a tile of the browsed library
    // A library was created: refill the new-project window's library lists.
    std::function<void()> refreshLibraryLists;
    // The colour range viewer with `charts`, shown centred on `over`.
    std::function<void(const ColorRangeCharts& charts, QWidget* over)> showColorRange;

    // The tile statistics window's "Render Mosaic": the new-project workflow's
    // CreateMosaic with the window's settings (size update, colour reading, search,
    // drawing into the main picture) reporting on `progress`, ItemEnable kept as it is.
    // Called without a LongCommand held, so the implementation takes its own. A failure
    // is returned, and shown by the caller when it needsShowing() (a refusal to start
    // while another command runs has been shown already).
    std::function<Status(Progress* progress)> renderMosaic;
    // Every showing of the main window (the first-show steps of the application start
    // keep their own once-only flags).
    std::function<void()> mainWindowShown;

    // SelectMode or PenMode changed: the main window shows the mode on its buttons and
    // its cursor.
    std::function<void()> editModesChanged;
    // The project's file or its unsaved-changes mark changed: the main window's title.
    std::function<void()> projectStateChanged;
    // A mosaic was created or opened: the main window fits it to its view and comes to
    // the front.
    std::function<void()> mosaicReady;
    // The save window shown and waited for (its own event loop); true when the project
    // was saved, false when the user cancelled or the save failed.
    std::function<bool()> saveProjectAndWait;
    // A short note in the main window's status area ("Project saved in ...").
    std::function<void(const QString& text)> showStatus;
    // A photo dropped on a window: a new project with it as the main image.
    std::function<void(const QString& photo)> newProjectWithPhoto;
};

// The main window's picture and the editing modes its clicks follow, kept here so that
// the windows that draw into the picture or end a mode need not know the main window.
struct MainView {
    // "Image1": its bitmap carries the display scale as device pixel ratio. Windows draw
    // into it (Draw_MosaicToView, Draw_FinalMosaic_OneCell) and then call
    // WindowContext::showMainPicture().
    QImage picture;
    // The main window's progress bar, for long operations started from other windows
    // (null until the main window exists).
    Progress* progress = nullptr;
    // The main window, the parent the secondary windows are shown over.
    QPointer<QWidget> window;
    // Click routing for the editing tools.
    bool SelectMode = false;
    bool PenMode = false;
    int PenTile = 0;
};

class WindowContext {
public:
    explicit WindowContext(AppOptions options);
    virtual ~WindowContext();
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;

    const AppOptions& options() const { return m_options; }
    Workspace& ws() { return *m_ws; }
    const Platform& platform() const { return m_ws->platform; }
    FileDialogs& dialogs() { return *m_dialogs; }
    MessageAnswer message(MessageKind kind, const QString& text, MessageButtons buttons)
    {
        return ShowMessage(m_ws->platform, kind, text, buttons);
    }
    void shellOpen(const QString& target)
    {
        if (m_ws->platform.shell) m_ws->platform.shell->ShellOpen(target);
    }
    // The same, telling whether the system took it (a shell that cannot tell is trusted).
    bool tryShellOpen(const QString& target);
    // "Save changes to ...?" with Save, Discard and Cancel (Discard without anyone to ask).
    SaveChangesAnswer askSaveChanges(const QString& text);

    WindowCommands commands;
    MainView mainView;
    // The main window, null before it exists.
    QWidget* mainWindow() const { return mainView.window; }
    // The main picture shown again after drawing into it.
    void showMainPicture()
    {
        if (commands.showMainPicture) commands.showMainPicture();
    }

    // Long commands (opening a project, drawing a view, adding photos) run inside event
    // handlers that pump events, so a second click could start the same command over
    // the one in progress. A command holds a LongCommand while it runs; one that finds
    // another running is refused (with a beep) and does nothing.
    class LongCommand {
    public:
        explicit LongCommand(WindowContext& app);
        ~LongCommand();
        LongCommand(const LongCommand&) = delete;
        LongCommand& operator=(const LongCommand&) = delete;
        bool refused() const { return !m_owner; }

    private:
        WindowContext& m_app;
        bool m_owner;
    };
    bool busy() const { return m_busy; }

    // Unsaved work: set by every change to the mosaic (creating, picking, painting, the
    // grout colour, rendering again), cleared by saving and opening. The project file is
    // the last one saved or opened (empty for a project never saved).
    bool projectModified() const { return m_modified; }
    void setProjectModified(bool modified = true);
    QString projectFile() const { return m_projectFile; }
    void projectSaved(const QString& projectFile);
    // The project's name for titles and questions: the saved folder's name, or "Untitled".
    QString projectName() const;

private:
    AppOptions m_options;
    QtEventPump m_events;
    QtMessages m_qtMessages;
    QtShell m_qtShell;
    QtFileDialogs m_qtDialogs;
    FileDialogs* m_dialogs;
    std::unique_ptr<Workspace> m_ws;
    bool m_busy = false;
    bool m_modified = false;
    QString m_projectFile;
};
