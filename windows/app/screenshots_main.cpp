// Build-time tool: pictures of the application's windows for the user manual.
//
//   quillary-screenshots <output folder>
//
// Runs the real windows off screen in a temporary documents folder with the embedded
// sample content installed, makes a small mosaic from a sample photo, and saves every
// window as "<output folder>/<name>.png". The manual is typeset after this tool ran, so
// the tool's own content has no manual; a placeholder stands in for it.

#include "imaging/fonts.h"
#include "platform/file_io.h"
#include "windows/app/app_context.h"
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
#include "windows/main/main_window.h"
#include "windows/main/overview_window.h"
#include "windows/main/project_info_window.h"
#include "windows/main/save_project_window.h"
#include "windows/main/start_screen.h"
#include "windows/new_project/new_project_window.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Answers every box with its first button and says what it was asked.
class LoggingMessages final : public UserMessages {
public:
    // Each box is logged to stderr and counted; a Yes/No box gets Yes and any other gets OK, so
    // the run never waits for a user.
    MessageAnswer show(MessageKind, const QString& text, MessageButtons buttons) override
    {
        std::fprintf(stderr, "quillary-screenshots: message \"%s\"\n", text.toLocal8Bit().constData());
        ++count;
        return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::OK;
    }
    int count = 0;
};

class QuietShell final : public Shell {
public:
    // Opening files and beeping do nothing, so the run needs no desktop.
    void ShellOpen(const QString&) override {}
    void Beep() override {}
};

class FixedClock final : public Clock {
public:
    // A fixed time keeps any date or time drawn in the windows the same on every run.
    QDateTime now() const override { return QDateTime(QDate(2020, 2, 5), QTime(9, 7, 3)); }
};

// The sample photo of the screenshots: always the same one.
class FixedRandom final : public RandomSource {
public:
    // A fixed sequence from 2: Random(5) gives 2, then 3, 4, 0; Random(0) and Random(1) give 0
    // without advancing, so each run makes the same choices and uses the same sample photo.
    int Random(int n) override { return n <= 1 ? 0 : m_next++ % n; }
    void seed(std::uint32_t) override {}

private:
    int m_next = 2;
};

// Counts windows not pictured; any count above zero makes the tool exit with 1.
int failedPictures = 0;

// A window that cannot be pictured fails the tool, so the manual never lacks a picture
// silently; a message box on the way is only reported.
bool grabInto(QWidget* window, const QString& folder, const QString& name)
{
    if (!window) {
        ++failedPictures;
        return false;
    }
    // Pending events are processed first, so layouts and repaints from the last calls are done
    // before grabbing.
    QCoreApplication::processEvents();
    const QImage picture = window->grab().toImage();
    const bool ok = !picture.isNull() && picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    if (!ok) {
        ++failedPictures;
        std::fprintf(stderr, "quillary-screenshots: %s could not be written\n", qPrintable(name));
    }
    return ok;
}

void typeInto(QSpinBox* field, int value)
{
    // A spin box that findChild did not find is skipped.
    if (field) field->setValue(value);
}

} // namespace

int main(int argc, char** argv)
{
    // Off-screen rendering is chosen only when no platform was given, and before QApplication is
    // built, since it picks its platform at construction.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    RegisterBundledFonts();
    const QStringList args = QCoreApplication::arguments().mid(1);
    // Exit code 2 is for wrong usage; 1 is for an output folder that cannot be created.
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: quillary-screenshots <output folder>\n");
        return 2;
    }
    const QString out = args[0];
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "quillary-screenshots: cannot create %s\n", qPrintable(out));
        return 1;
    }

    // Declared before the context, both temporary folders outlive it and are removed when main
    // returns.
    QTemporaryDir documents, program;
    LoggingMessages messages;
    QuietShell shell;
    FixedClock clock;
    FixedRandom random;
    AppOptions options;
    // The executable folder is an empty temporary folder, so nothing beside the real program is
    // used.
    options.executableFolder = program.path();
    options.documentsFolder = documents.path();
    options.resourceRoot = QStringLiteral(":/content");
    options.messages = &messages;
    options.shell = &shell;
    options.clock = &clock;
    // The manual is the one resource this tool cannot have; its placeholder keeps the
    // installation from asking for it.
    const QString dataRoot = QDir(documents.path()).filePath(QStringLiteral("Quillary"));
    // Any failure preparing the placeholder ends the tool with 1 before a window is made.
    if (!QDir().mkpath(dataRoot) ||
        !writeFileAtomically(QDir(dataRoot).filePath(QStringLiteral("QLYhelp.pdf")), QByteArray("%PDF-")).ok())
        return 1;

    AppContext app(std::move(options));
    app.createWindows();
    // The fixed random source is given to the workspace after the windows exist and before any
    // mosaic is made.
    app.ws().setRandom(random);
    TForm1* form = app.Form1;
    form->show();
    QCoreApplication::processEvents();
    grabInto(app.fstartscreen, out, QStringLiteral("start_screen"));
    app.fstartscreen->close();

    TfnewprojectADV* np = app.fnewprojectADV;
    form->NewMosaic();
    // The spin boxes sbhcc and sbvcc are set to 40 and 30 before the pages are pictured.
    typeInto(np->findChild<QSpinBox*>(QStringLiteral("sbhcc")), 40);
    typeInto(np->findChild<QSpinBox*>(QStringLiteral("sbvcc")), 30);
    auto* tabs = np->findChild<QTabWidget*>(QStringLiteral("TabControl1"));
    const char* const pages[] = {"new_project_main_image", "new_project_photo_lib",    "new_project_size_pattern",
                                 "new_project_crop",       "new_project_cell_preview", "new_project_render_option",
                                 "new_project_priority"};
    for (int i = 0; i < 7; ++i) {
        // The cell preview page, index 4, is drawn with PreviewPipeline(0) before it is grabbed.
        if (i == 4) np->PreviewPipeline(0);
        if (i == 6) {
            // The priority page, index 6, is made visible and redrawn only for its picture, and is
            // hidden again after the loop.
            tabs->setTabVisible(6, true);
            np->RedrawPriority();
        }
        tabs->setCurrentIndex(i);
        grabInto(np, out, QLatin1String(pages[i]));
    }
    tabs->setTabVisible(6, false);
    // The render option page, index 5, is made current before the color range viewer is opened
    // from it.
    tabs->setCurrentIndex(5);
    np->ShowColorRange();
    grabInto(app.fColorRangeViewer, out, QStringLiteral("color_range_viewer"));
    app.fColorRangeViewer->hide();
    // The mosaic made here is the one shown in the main window picture and in all editing and
    // assembly windows below.
    np->CreateMosaicClick();
    np->hide();
    grabInto(form, out, QStringLiteral("main_window"));

    form->ShowOverview();
    app.foverview->OverviewRepaint();
    grabInto(app.foverview, out, QStringLiteral("overview"));
    app.foverview->hide();

    form->ManageLib();
    app.fBrowseImglib->ShowLibrary(0);
    // The first row of the first list found in the browser is selected, so library 0 shows a
    // chosen entry.
    if (auto* list = app.fBrowseImglib->findChild<QListWidget*>()) list->setCurrentRow(0);
    grabInto(app.fBrowseImglib, out, QStringLiteral("library_browser"));
    app.fBrowseImglib->hide();
    app.ftilelibeditor->FillTileList();
    app.ftilelibeditor->show();
    app.ftilelibeditor->ShowColorRange();
    grabInto(app.ftilelibeditor, out, QStringLiteral("library_editor"));
    // The crop editor opens on tile 0 while the library editor is still shown; both are hidden
    // afterwards.
    app.fCellImageEdit->OpenTile(0);
    grabInto(app.fCellImageEdit, out, QStringLiteral("crop_editor"));
    app.fCellImageEdit->hide();
    app.ftilelibeditor->hide();
    app.FnewImglib->ShowForNewLibrary(QStringLiteral("New Photo Lib"));
    grabInto(app.FnewImglib, out, QStringLiteral("new_library"));
    app.FnewImglib->hide();

    // The editing tools and the assembly material, on the mosaic just made.
    form->Select();
    app.fCellEditor->SelectCell(12, 10);
    grabInto(app.fCellEditor, out, QStringLiteral("tile_picker"));
    app.fCellEditor->hide();
    form->Pen();
    // Clicking tile 3 fills the pen preview with its color card and also sets the main window's
    // pen tile.
    app.ftilepen->PenItemClick(3);
    grabInto(app.ftilepen, out, QStringLiteral("tile_pen"));
    app.ftilepen->hide();
    form->GroutColor();
    grabInto(app.fChangeGrout, out, QStringLiteral("grout_color"));
    app.fChangeGrout->hide();
    form->TileStatistics();
    grabInto(app.ftilecount, out, QStringLiteral("tile_statistics"));
    app.ftilecount->hide();
    form->WorkPlan();
    app.fworkplan2->OnePage();
    grabInto(app.fworkplan2, out, QStringLiteral("work_plan"));
    app.fworkplan2->hide();
    form->ColorGroupPlan();
    app.fworkplan->Preview();
    grabInto(app.fworkplan, out, QStringLiteral("color_group_plan"));
    app.fworkplan->hide();
    form->ControlCodeGenerator();
    app.frobotcode->SinglePageRobotCode();
    grabInto(app.frobotcode, out, QStringLiteral("robot_code"));
    app.frobotcode->hide();
    form->PosCard();
    grabInto(app.fPosCard, out, QStringLiteral("guide_card"));
    app.fPosCard->hide();

    form->SaveProject();
    app.fSaveProject->SuggestFolder();
    grabInto(app.fSaveProject, out, QStringLiteral("save_project"));
    app.fSaveProject->hide();
    form->ProjectInfo();
    grabInto(app.fprojectInfo, out, QStringLiteral("project_info"));
    app.fprojectInfo->hide();
    // Exit 0 only when every window was pictured; message boxes along the way do not count as
    // failures.
    return failedPictures == 0 ? 0 : 1;
}
