#pragma once
// The running application: the window context every window receives, plus every
// window, created once at start in a fixed order and kept until the process ends
// (windows are shown, hidden and refilled, never destroyed). Only the application
// knows the windows' classes: it creates them and fills the WindowCommands through
// which they reach one another.

#include "windows/widgets/window_context.h"

#include <QObject>
#include <QPointer>

#include <vector>

class TForm1;
class TFnewImglib;
class TfBrowseImglib;
class Tfoverview;
class TfSaveProject;
class TfCellEditor;
class TfPosCard;
class TfCellImageEdit;
class Tfrobotcode;
class Tfworkplan;
class TfChangeGrout;
class Tftilepen;
class TfprojectInfo;
class Tfabout;
class Tfstartscreen;
class Tftilecount;
class TfnewprojectADV;
class Tfworkplan2;
class Tftilelibeditor;
class TfColorRangeViewer;
class Tfunzipper;

class AppContext : public WindowContext {
public:
    explicit AppContext(AppOptions options);
    ~AppContext() override;

    // Creates every window in the start order, the main window first, and connects their
    // commands. The context owns them and deletes them, last created first, when it is
    // destroyed.
    void createWindows();

    // The windows (null until createWindows), named as the system names them.
    TForm1* Form1 = nullptr;
    TFnewImglib* FnewImglib = nullptr;
    TfBrowseImglib* fBrowseImglib = nullptr;
    Tfoverview* foverview = nullptr;
    TfSaveProject* fSaveProject = nullptr;
    TfCellEditor* fCellEditor = nullptr;
    TfPosCard* fPosCard = nullptr;
    TfCellImageEdit* fCellImageEdit = nullptr;
    Tfrobotcode* frobotcode = nullptr;
    Tfworkplan* fworkplan = nullptr;
    TfChangeGrout* fChangeGrout = nullptr;
    Tftilepen* ftilepen = nullptr;
    TfprojectInfo* fprojectInfo = nullptr;
    Tfabout* fabout = nullptr;
    Tfstartscreen* fstartscreen = nullptr;
    Tftilecount* ftilecount = nullptr;
    TfnewprojectADV* fnewprojectADV = nullptr;
    Tfworkplan2* fworkplan2 = nullptr;
    Tftilelibeditor* ftilelibeditor = nullptr;
    TfColorRangeViewer* fColorRangeViewer = nullptr;
    Tfunzipper* funzipper = nullptr;

private:
    template <typename W> W* own(W* window)
    {
        m_windows.emplace_back(window);
        return window;
    }
    void connectMainWindow();
    void connectLibraryWindows();
    void connectEditingWindows();
    void connectAssemblyWindows();

    std::vector<QPointer<QObject>> m_windows;
};
