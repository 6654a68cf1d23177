// The main window driven as a user would: commands before and after a project is open,
// opening saved and broken project folders, view modes, zoom, picture export and the
// click routing of the editing tools.

#include "engine/data_folders.h"
#include "imaging/picture_io.h"
#include "tests/support/file_bytes.h"
#include "tests/windows/support/scripted_platform.h"
#include "tests/windows/support/window_driving.h"
#include "tests/windows/support/window_fixtures.h"
#include "windows/main/about_window.h"
#include "windows/main/main_window.h"
#include "windows/main/overview_window.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <cstdlib>

namespace {

bool Near(QRgb a, QRgb b, int tolerance = 2)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A whole application with its windows, the main window on screen.
struct Running {
    TestApp t;
    explicit Running(const QStringList& arguments = {}) : t(arguments)
    {
        // The main window pointer that form() returns is only set by createWindows, so this must
        // come before any use of form().
        t.app().createWindows();
        // The window is shown and the event loop is allowed to run, so clicks and geometry checks
        // act on a window that is really on screen.
        ShowAndWait(form());
    }
    TForm1* form() { return t.app().Form1; }
    Workspace& ws() { return t.ws(); }
    // Every file a test writes (projects, pictures, broken copies) goes under this scratch
    // documents folder, so each Running gets its own.
    QString docs(const QString& name) const { return t.documents.filePath(name); }

    // Saves the fixture project into documents/<name> and returns its Mosaic.Prj.
    QString savedProject(const QString& name = QStringLiteral("saved"))
    {
        // An empty string means the fixture project was saved. A failure is only warned about, so
        // the later exists and Rendered checks are the ones that fail and point at the cause.
        const QString e = SaveFixtureProject(docs(name), docs(QStringLiteral("scratch")));
        if (!e.isEmpty()) qWarning("%s", qPrintable(e));
        // The path is returned even when saving failed, so the caller's QFileInfo::exists check is
        // what catches a missing file.
        return docs(name) + QStringLiteral("/Mosaic.Prj");
    }
    // "Open" with the dialog answered by `file`.
    void openThroughDialog(const QString& file)
    {
        // The answer must be queued before the click, because the open command asks the dialog
        // synchronously inside the click.
        t.dialogs.answer(file);
        ClickButton(form(), "bt_open");
    }
    void showPage(const char* page)
    {
        auto* tabs = Control<QTabWidget>(form(), "TabControl1");
        QWidget* w = Control(form(), page);
        // View, Manual Assemble and Robotic Assemble start hidden (see layoutAsAtStart), so the
        // page is made visible before it is made current; that lets ClickButton reach the buttons
        // on it.
        tabs->setTabVisible(tabs->indexOf(w), true);
        tabs->setCurrentWidget(w);
    }
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Checks the window exactly as it is built, before any project is opened.
    void layoutAsAtStart()
    {
        Running r;
        TForm1* f = r.form();
        QCOMPARE(f->windowTitle(), QString("Quillary 19.61"));
        auto* tabs = Control<QTabWidget>(f, "TabControl1");
        QVERIFY(tabs);
        QStringList captions;
        QList<bool> visible;
        for (int i = 0; i < tabs->count(); ++i) {
            captions << tabs->tabText(i);
            visible << tabs->isTabVisible(i);
        }
        QCOMPARE(captions,
                 (QStringList{"Project", "View", "Edit", "Manual Assemble", "Robotic Assemble", "Project Info"}));
        // Only Project, Edit and Project Info are shown at start; the other three pages appear
        // only through showPage or project commands.
        QCOMPARE(visible, (QList<bool>{true, false, true, false, false, true}));
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(!Control<QToolButton>(f, "bt_showoverview")->isVisibleTo(f));
        QVERIFY(!Control<QToolButton>(f, "bt_poscard")->isVisibleTo(f));
        QCOMPARE(Control<QToolButton>(f, "bt_select")->iconSize(), QSize(32, 32));
        QCOMPARE(Control<QLabel>(f, "lb_scale")->text(), QString("Scale: 1"));
        // The scale bar's position and the zoom are separate values: the position here is 94.14
        // while the zoom is exactly 1.
        QCOMPARE(f->scalePosition(), 94.14);
        QCOMPARE(f->zoom(), 1.0);
        QCOMPARE(Control<QLineEdit>(f, "ed_idtextheight")->text(), QString("18"));
        auto* box = Control<QScrollArea>(f, "ScrollBox1");
        QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(Control<QLabel>(f, "lb_progress")->text(), QString("Progress"));
        QCOMPARE(f->progressBar()->value(), 0);
        QVERIFY(f->findChild<QAction*>("MI_newmosaic")->shortcut() == QKeySequence(QKeySequence::New));
        QVERIFY(f->findChild<QAction*>("MI_exit")->shortcut() == QKeySequence(QKeySequence::Quit));
        // The creation handler made the user's data folders.
        QVERIFY(QFileInfo(r.ws().folders.projectsFolder).isDir());
        QVERIFY(!r.form()->hasPendingProject());
        QVERIFY(r.t.messages.shown.isEmpty());
    }

    // Without a rendered project, every tool that needs cells must stop with one information box
    // and call none of its window hooks.
    void guardedCommandsBeforeRenderingOpenNothing()
    {
        Running r;
        QStringList called;
        WindowCommands& c = r.t.app().commands;
        // Each hook is replaced by a recorder, so a guard that leaked through would show up in
        // `called` and no real window would open.
        c.showTilePicker = [&] { called << "picker"; };
        c.showTilePen = [&] { called << "pen"; };
        c.showGroutColor = [&] { called << "grout"; };
        c.showTileStatistics = [&] { called << "statistics"; };
        c.showWorkPlan = [&] { called << "workplan"; };
        c.showRobotCode = [&] { called << "robot"; };
        c.showProjectInfo = [&] { called << "info"; };
        // The picker and pen sit on the manual page and the work plan and robot code on the
        // robotic page, both hidden at start, so they are shown first.
        r.showPage("tab_manual");
        r.showPage("tab_robotic");
        const char* guarded[] = {"bt_select", "bt_pen", "bt_groutcolor", "bt_tilestat", "bt_workplan", "bt_robotcode"};
        for (const char* name : guarded) {
            // The list is cleared for each button, so every guarded button is shown to raise
            // exactly one message of its own.
            r.t.messages.shown.clear();
            QVERIFY2(ClickButton(r.form(), name), name);
            QCOMPARE(r.t.messages.shown.size(), 1);
            QCOMPARE(r.t.messages.shown[0].text, QString("Mosaic project not rendered yet!"));
            QCOMPARE(r.t.messages.shown[0].kind, MessageKind::Information);
            QCOMPARE(r.t.messages.shown[0].buttons, MessageButtons::OK);
        }
        // Besides no hook having run, neither SelectMode nor PenMode may be switched on by a
        // refused click.
        QVERIFY(called.isEmpty());
        QVERIFY(!r.form()->SelectMode);
        QVERIFY(!r.form()->PenMode);

        // Not guarded: they work before any rendering.
        r.t.messages.shown.clear();
        // Project info and show folder need no rendering; the folder opened is DataRoot while no
        // project is open.
        QVERIFY(ClickButton(r.form(), "bt_projectinfo"));
        QCOMPARE(called, QStringList{"info"});
        QVERIFY(ClickButton(r.form(), "bt_showfolder"));
        QCOMPARE(r.t.shell.opened, QStringList{r.ws().folders.DataRoot});
        QVERIFY(r.t.messages.shown.isEmpty());
    }

    // The full path from the Open dialog to a rendered mosaic, with the overview window shown
    // beside it.
    void openingASavedProjectRendersItAndShowsTheOverview()
    {
        Running r;
        const QString prj = r.savedProject();
        QVERIFY(QFileInfo::exists(prj));
        r.openThroughDialog(prj);

        // The dialog must be asked exactly once, for a .prj file, starting in the projects folder.
        QCOMPARE(r.t.dialogs.asked.size(), 1);
        QCOMPARE(r.t.dialogs.asked[0].kind, QString("open"));
        QCOMPARE(r.t.dialogs.asked[0].filter, QString("Mosaic Project (*.prj)"));
        QCOMPARE(r.t.dialogs.asked[0].folder, r.ws().folders.projectsFolder);
        QVERIFY2(r.t.messages.shown.isEmpty(), qPrintable(r.t.messages.texts().join("; ")));
        QVERIFY(r.ws().mproject.Rendered);
        // The fixture library holds three tiles.
        QCOMPARE(r.ws().mtilelib.Count, 3);

        const QImage& view = r.form()->Image1();
        QCOMPARE(view.deviceIndependentSize().toSize(), QSize(80, 80));
        // Each fixture cell is 20 pixels wide in an 80-pixel view. Sampling at x * 20 + 10 hits
        // the middle of each cell, away from any gap or edge, so the colour read is the tile's
        // own.
        for (int y = 0; y < kFixtureCells; ++y)
            for (int x = 0; x < kFixtureCells; ++x) {
                const QRgb expected = FixtureTileAt(x, y) == 0 ? kFixtureRed : kFixtureGreen;
                const QRgb got = view.pixel(x * 20 + 10, y * 20 + 10);
                QVERIFY2(Near(got, expected), qPrintable(QString("cell %1,%2: %3").arg(x).arg(y).arg(got, 8, 16)));
            }
        // At zoom 1 the image control has the picture's own size.
        QCOMPARE(Control(r.form(), "Image1")->size(), QSize(80, 80));

        Tfoverview* overview = r.t.app().foverview;
        QVERIFY(overview->isVisible());
        QCOMPARE(overview->drawMode, 50);
        QCOMPARE(overview->shownPicture().size(), QSize(2048, 2048));
        // The overview's picture is 2048 square; (100, 100) falls in the fixture's red top-left
        // tile.
        QVERIFY(Near(overview->shownPicture().pixel(100, 100), kFixtureRed));
        QCOMPARE(Control<QLabel>(overview, "LB_Progress")->text(), QString("Draw Done"));
        QCOMPARE(Control<QProgressBar>(overview, "Overview_pbar1")->value(), 0);

        // The guarded commands are unlocked.
        int pickers = 0;
        // Once the project is rendered, the select command calls the picker hook and turns on
        // select mode with no message.
        r.t.app().commands.showTilePicker = [&] { ++pickers; };
        QVERIFY(ClickButton(r.form(), "bt_select"));
        QCOMPARE(pickers, 1);
        QVERIFY(r.form()->SelectMode);
        QVERIFY(r.t.messages.shown.isEmpty());
        // The project now lives in its folder.
        QVERIFY(ClickButton(r.form(), "bt_showfolder"));
        // Canonical paths are compared so that a symlinked temporary folder or a differently
        // written separator does not make the same folder look different.
        QCOMPARE(QFileInfo(r.t.shell.opened.last()).canonicalFilePath(),
                 QFileInfo(r.docs("saved")).canonicalFilePath());
    }

    void cancellingOrAVanishedFileOpensNothing()
    {
        Running r;
        // An empty answer stands for a cancelled dialog. The second call names a file that was
        // never written; both must leave everything as it was and raise no message.
        r.openThroughDialog(QString());
        r.openThroughDialog(r.docs("gone/Mosaic.Prj"));
        QVERIFY(!r.ws().mproject.Rendered);
        QVERIFY(r.form()->Image1().isNull());
        QVERIFY(!r.t.app().foverview->isVisible());
        QVERIFY(r.t.messages.shown.isEmpty());
    }

    // Each broken folder must raise one error naming the bad file and leave the project that was
    // already open as it was.
    void brokenProjectFoldersAreReportedAndChangeNothing()
    {
        struct Case {
            const char* name;
            const char* file;
            bool remove; // else cut to a few bytes
            const char* inMessage;
        };
        const Case cases[] = {
            {"no imagelib.dat", "imagelib.dat", true, "imagelib.dat"},
            {"no mainimage.jpg", "mainimage.jpg", true, "mainimage.jpg"},
            {"corrupt Mosaic.Prj", "Mosaic.Prj", false, "Mosaic.Prj"},
        };
        // A fresh application per case, so messages and state from one case can't mask another.
        for (const Case& c : cases) {
            Running r;
            // A good project first, so that "nothing changed" can be seen.
            r.openThroughDialog(r.savedProject(QStringLiteral("good")));
            QVERIFY(r.ws().mproject.Rendered);
            // copy() keeps the picture as it was now, so a later redraw can't change the
            // reference.
            const QImage before = r.form()->Image1().copy();
            // The whole configuration is taken as raw bytes and compared byte for byte after the
            // failed open, so any field the loader touched would show.
            const QByteArray cfgBefore(reinterpret_cast<const char*>(&r.ws().mproject.cfg), sizeof(TprojectCFG));
            const QString libRoot = r.ws().mtilelib.rootPath();

            const QString bad = r.savedProject(QStringLiteral("bad"));
            const QString target = r.docs("bad/") + c.file;
            if (c.remove)
                QVERIFY(QFile::remove(target));
            else
                QVERIFY(WriteAll(target, ReadFileBytes(target).left(40)));
            // The overview is hidden first, so finding it hidden afterwards proves the failed open
            // did not show it again.
            r.t.app().foverview->hide();
            r.openThroughDialog(bad);

            QVERIFY2(r.t.messages.shown.size() == 1, c.name);
            QCOMPARE(r.t.messages.shown[0].kind, MessageKind::Error);
            QVERIFY2(r.t.messages.shown[0].text.contains(c.inMessage), qPrintable(r.t.messages.shown[0].text));
            QVERIFY2(r.ws().mproject.Rendered, c.name);
            QVERIFY2(r.form()->Image1() == before, c.name);
            QVERIFY2(QByteArray(reinterpret_cast<const char*>(&r.ws().mproject.cfg), sizeof(TprojectCFG)) == cfgBefore,
                     c.name);
            // Even the library root stays the good project's, so a half-loaded library from the
            // bad folder would be caught.
            QCOMPARE(r.ws().mtilelib.rootPath(), libRoot);
            QVERIFY2(!r.t.app().foverview->isVisible(), c.name);
        }
    }

    // Each view-mode button redraws the picture, and returning to tile pictures gives back the
    // first colours.
    void viewModesRedrawTheMosaic()
    {
        Running r;
        r.openThroughDialog(r.savedProject());
        r.showPage("tab_view");
        // The tile-picture view is the starting point; its colour at (10, 10), inside the first
        // cell, is kept to compare with at the end.
        const QImage final = r.form()->Image1().copy();
        const QRgb cellColour = final.pixel(10, 10);

        QVERIFY(ClickButton(r.form(), "bt_sourcecolor"));
        const QImage source = r.form()->Image1().copy();
        QVERIFY(source != final);
        // The fixture's measured source colour for the first cell is mid grey, within Near's
        // tolerance.
        QVERIFY2(Near(source.pixel(10, 10), 0xFF808080), "source colour is the measured grey");

        QVERIFY(ClickButton(r.form(), "bt_tilecolor"));
        const QImage tile = r.form()->Image1().copy();
        QVERIFY(tile != source);

        QVERIFY(ClickButton(r.form(), "bt_tilepic"));
        QVERIFY(Near(r.form()->Image1().pixel(10, 10), cellColour));
        QVERIFY(r.t.messages.shown.isEmpty());
        // Switching modes redraws the picture but leaves the zoom at 1.
        QCOMPARE(r.form()->zoom(), 1.0);
    }

    // Both tile ID views read the text height field before drawing, and a value that can't be read
    // stops the drawing.
    void tileIdViewsReadTheTextHeight()
    {
        Running r;
        r.openThroughDialog(r.savedProject());
        r.showPage("tab_view");
        auto* height = Control<QLineEdit>(r.form(), "ed_idtextheight");
        const QImage before = r.form()->Image1().copy();

        height->clear();
        // The field is cleared before typing, so the whole text is "abc" and not "18abc".
        QTest::keyClicks(height, "abc");
        QVERIFY(ClickButton(r.form(), "bt_tileidcolor"));
        QCOMPARE(r.t.messages.shown.size(), 1);
        QCOMPARE(r.t.messages.shown[0].kind, MessageKind::Error);
        QVERIFY(r.t.messages.shown[0].text.contains("abc"));
        // A text that can't be read leaves the stored height at its default of 18, and the picture
        // is not drawn again.
        QCOMPARE(r.ws().workplanCfg.IDTextHeight, 18.0f);
        QVERIFY2(r.form()->Image1() == before, "not redrawn");

        height->clear();
        QTest::keyClicks(height, "9");
        QVERIFY(ClickButton(r.form(), "bt_tileidnocolor"));
        QCOMPARE(r.ws().workplanCfg.IDTextHeight, 9.0f);
        const QImage plain = r.form()->Image1().copy();
        QVERIFY(plain != before);
        // (3, 3) lies in the first cell; in mode 31 it stays white because no tile colour is drawn
        // under the ID.
        QVERIFY2(Near(plain.pixel(3, 3), 0xFFFFFFFF), "mode 31 has no tile colour");

        QVERIFY(ClickButton(r.form(), "bt_tileidcolor"));
        QVERIFY(r.form()->Image1() != plain);
        // A valid height of 9 raises no new message, so the count stays at the one from "abc".
        QCOMPARE(r.t.messages.shown.size(), 1);
    }

    // The scale bar only resizes the image control; the picture itself is never drawn again.
    void theScaleBarZoomsWithoutDrawingAgain()
    {
        Running r;
        r.openThroughDialog(r.savedProject());
        // QImage's cacheKey changes when a new picture is drawn, so an unchanged key shows that
        // zooming resized the control only.
        const qint64 key = r.form()->Image1().cacheKey();
        auto* bar = Control<QSlider>(r.form(), "tb_scale");
        bar->setFocus();
        // Home moves the bar to its lowest position, 10, which is a zoom of 0.10; the 80-pixel
        // picture then shows at 80 × 0.1 = 8 pixels.
        QTest::keyClick(bar, Qt::Key_Home);
        QCOMPARE(r.form()->scalePosition(), 10.0);
        QCOMPARE(Control<QLabel>(r.form(), "lb_scale")->text(), QString("Scale: 0.10"));
        QCOMPARE(r.form()->zoom(), 0.1);
        QCOMPARE(r.form()->Image1().cacheKey(), key);
        QCOMPARE(Control(r.form(), "Image1")->size(), QSize(8, 8));

        // The bar reaches 400 %, for looking at single tiles.
        QTest::keyClick(bar, Qt::Key_End);
        QCOMPARE(Control<QLabel>(r.form(), "lb_scale")->text(), QString("Scale: 4.00"));
        QCOMPARE(r.form()->Image1().cacheKey(), key);
        // At the top of the bar, 80 × 4 = 320 pixels, still from the same picture.
        QCOMPARE(Control(r.form(), "Image1")->size(), QSize(320, 320));
        // A bar value of 10000 is a zoom of 1.00, back to 80 × 80.
        bar->setValue(10000);
        QCOMPARE(Control<QLabel>(r.form(), "lb_scale")->text(), QString("Scale: 1.00"));
        QCOMPARE(r.form()->Image1().cacheKey(), key);
        QCOMPARE(Control(r.form(), "Image1")->size(), QSize(80, 80));
    }

    // Save Picture writes the current view in the format its file name asks for and reports a name
    // no codec knows.
    void savePictureWritesWhatTheViewShows()
    {
        Running r;
        r.openThroughDialog(r.savedProject());
        // Clearing the record of the open dialog makes index 0 below the first save.
        r.t.dialogs.asked.clear();
        const QString name = r.docs("mine");
        // The name has no suffix, and the dialog's default suffix is jpg, so the file must appear
        // as mine.jpg.
        r.t.dialogs.answer(name);
        QVERIFY(ClickButton(r.form(), "bt_savepic"));
        QCOMPARE(r.t.dialogs.asked.size(), 1);
        QCOMPARE(r.t.dialogs.asked[0].folder, QString("Untitled"));
        QCOMPARE(r.t.dialogs.asked[0].suffix, QString("jpg"));
        QCOMPARE(r.t.dialogs.asked[0].filter, QString("JPG (*.jpg);;Bitmap (*.bmp);;PNG (*.png)"));
        QVERIFY(QFileInfo::exists(name + ".jpg"));
        Result<QImage> saved = LoadPicture(name + ".jpg");
        QVERIFY(saved.ok());
        // The saved file decodes to the same size as the view's picture.
        QCOMPARE(saved->size(), r.form()->Image1().size());
        // The first bytes are checked so that the format comes from the content written and not
        // only from the file name.
        QVERIFY(ReadFileBytes(name + ".jpg").startsWith("\xFF\xD8"));

        // A ".png" name writes PNG.
        r.t.dialogs.answer(r.docs("other.png"));
        QVERIFY(ClickButton(r.form(), "bt_savepic"));
        QCOMPARE(r.t.dialogs.asked[1].caption, QString("Save Picture"));
        QCOMPARE(r.t.dialogs.asked[1].filter, QString("JPG (*.jpg);;Bitmap (*.bmp);;PNG (*.png)"));
        QVERIFY(ReadFileBytes(r.docs("other.png")).startsWith("\x89PNG"));

        // The menu item is the same command; cancelling writes nothing.
        QVERIFY(TriggerMenuItem(r.form(), "MI_savepic"));
        // The menu item asked a third dialog; with no answer queued, that dialog is cancelled, and
        // no message is raised.
        QCOMPARE(r.t.dialogs.asked.size(), 3);
        QVERIFY(r.t.messages.shown.isEmpty());

        // A name the codecs do not know is reported.
        r.t.dialogs.answer(r.docs("picture.xyz"));
        QVERIFY(ClickButton(r.form(), "bt_savepic"));
        QCOMPARE(r.t.messages.shown.size(), 1);
        QCOMPARE(r.t.messages.shown[0].kind, MessageKind::Error);
        // No file is left behind for the unknown suffix.
        QVERIFY(!QFileInfo::exists(r.docs("picture.xyz")));
    }

    // A click on the mosaic turns widget pixels into picture pixels with the zoom, then into a
    // cell, and goes to select before pen.
    void clicksOnTheMosaicGoToTheToolsInTheImagesOwnUnits()
    {
        Running r;
        r.openThroughDialog(r.savedProject());
        QList<TPoint> selected;
        QList<QPair<TPoint, int>> painted;
        WindowCommands& c = r.t.app().commands;
        // Recorders stand in for the real tools, so the cell and tile each tool receives can be
        // read back.
        c.selectCell = [&](TPoint p) { selected << p; };
        c.paintCell = [&](TPoint p, int tile) { painted << qMakePair(p, tile); };
        QWidget* image = Control(r.form(), "Image1");

        // With neither select nor pen mode on, a click reaches no tool.
        QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(30, 50));
        QVERIFY(selected.isEmpty() && painted.isEmpty());

        r.form()->PenMode = true;
        r.form()->PenTile = 2;
        // At zoom 1 with 20-pixel cells, (30, 50) lies in column 30 / 20 = 1 and row 50 / 20 = 2,
        // so cell (1, 2) is painted with tile 2.
        QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(30, 50));
        QCOMPARE(painted.size(), 1);
        QCOMPARE(painted[0].first.X, 1);
        QCOMPARE(painted[0].first.Y, 2);
        QCOMPARE(painted[0].second, 2);
        r.form()->PenTile = -1;
        // With no pen tile chosen and the right button, nothing more is painted.
        QTest::mouseClick(image, Qt::RightButton, {}, QPoint(30, 50));
        QCOMPARE(painted.size(), 1);

        // Select takes precedence over the pen; the zoom does not change the cell found.
        QVERIFY(ClickButton(r.form(), "bt_select"));
        auto* bar = Control<QSlider>(r.form(), "tb_scale");
        // 5000 is a zoom of 0.5, so the 80-pixel picture shows at 40 × 40.
        bar->setValue(5000);
        QCOMPARE(image->size(), QSize(40, 40));
        // (35, 5) at zoom 0.5 is picture pixel (70, 10), which is column 70 / 20 = 3 and row 0.
        // Select receives it and the pen gets nothing.
        QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(35, 5));
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected[0].X, 3);
        QCOMPARE(selected[0].Y, 0);
        QCOMPARE(painted.size(), 1);
    }

    // A command that needs the application while another long command holds it is refused with a
    // beep and does nothing.
    void aLongCommandIsNotStartedTwice()
    {
        Running r;
        r.openThroughDialog(r.savedProject());
        r.showPage("tab_view");
        const QImage before = r.form()->Image1().copy();
        {
            // The guard held in this block stands for a long command already running. It is not
            // refused itself, because nothing else holds the application.
            AppContext::LongCommand running(r.t.app());
            QVERIFY(!running.refused());
            QVERIFY(ClickButton(r.form(), "bt_sourcecolor"));
            QVERIFY2(r.form()->Image1() == before, "refused while another command runs");
            // The refused view change beeps once and leaves the picture as it was.
            QCOMPARE(r.t.shell.beeps, 1);
            // Opening a project is refused the same way and reports it by returning false.
            QVERIFY(!r.form()->OpenMosaicProject(r.docs("saved/Mosaic.Prj")));
        }
        // The guard is released at the end of the block, so the same click now redraws.
        QVERIFY(ClickButton(r.form(), "bt_sourcecolor"));
        QVERIFY(r.form()->Image1() != before);
    }

    // The help button and the manual item open the manual from the data root; the website item and
    // the about box's homepage button open the site.
    void helpAndLinks()
    {
        Running r;
        // A file that starts like a PDF is put at the manual's path, so the manual exists to be
        // opened.
        QVERIFY(WriteAll(r.ws().folders.DataRoot + "/QLYhelp.pdf", "%PDF-1.4\n"));
        QVERIFY(ClickButton(r.form(), "bt_help"));
        QVERIFY(TriggerMenuItem(r.form(), "MI_manual"));
        QVERIFY(TriggerMenuItem(r.form(), "MI_website"));
        const QString manual = r.ws().folders.DataRoot + "/QLYhelp.pdf";
        // The help button and the menu item both open the same manual file, then the website item
        // opens the site.
        QCOMPARE(r.t.shell.opened, (QStringList{manual, manual, "https://quillary.invalid/"}));
        QVERIFY(TriggerMenuItem(r.form(), "MI_about"));
        QWidget* about = r.t.app().fabout;
        QVERIFY(about->isVisible());
        QCOMPARE(about->windowTitle(), QString("About"));
        QVERIFY(Control<QLabel>(about, "lb_product")->font().pointSize() == 32);
        QCOMPARE(Control<QLabel>(about, "lb_version")->text(), QString("19.61"));
        QCOMPARE(Control<QLabel>(about, "lb_releasedate")->text(), QString("Release Date: FEB 2020 "));
        QVERIFY(ClickButton(about, "bt_homepage"));
        QCOMPARE(r.t.shell.opened.last(), QString("https://quillary.invalid/"));
        QVERIFY(ClickButton(about, "bt_close"));
        QVERIFY(!about->isVisible());
    }

    void newAndSaveGoToTheirWindowsAndExitCloses()
    {
        Running r;
        QStringList called;
        r.t.app().commands.showNewProject = [&] { called << "new"; };
        r.t.app().commands.showSaveProject = [&] { called << "save"; };
        // A scale unlike the screen's, so that the new command resetting it to the window's device
        // pixel ratio can be seen.
        r.ws().screenScale = 3.0f;
        QVERIFY(ClickButton(r.form(), "bt_new"));
        QCOMPARE(r.ws().screenScale, float(r.form()->devicePixelRatioF()));
        QVERIFY(TriggerMenuItem(r.form(), "MI_saveproject"));
        // The new and save commands go only to their own hooks, in the order clicked.
        QCOMPARE(called, (QStringList{"new", "save"}));
        QVERIFY(TriggerMenuItem(r.form(), "MI_exit"));
        // Exit closes the main window.
        QVERIFY(!r.form()->isVisible());
    }

    // A command-line argument becomes the pending project only when it names an existing file.
    void theFirstArgumentNamesAPendingProject()
    {
        // The temporary folder and its file are removed when dir leaves scope.
        QTemporaryDir dir;
        const QString file = dir.filePath("Mosaic.Prj");
        // The file only has to exist; its content is not read when it is marked as pending.
        QVERIFY(WriteAll(file, "x"));
        {
            // The inner block destroys this application before the loop builds the next one.
            TestApp t({file});
            t.app().createWindows();
            QVERIFY(t.app().Form1->hasPendingProject());
            QCOMPARE(t.app().Form1->pendingProjectPath(), file);
        }
        // A missing file, a folder and no argument at all must each leave no pending project and
        // raise no message.
        for (const QStringList& args :
             {QStringList{dir.filePath("missing.prj")}, QStringList{dir.path()}, QStringList{}}) {
            TestApp t(args);
            t.app().createWindows();
            QVERIFY(!t.app().Form1->hasPendingProject());
            QVERIFY(t.messages.shown.isEmpty());
        }
    }

    // The start hook runs on every showing of the main window, not only the first.
    void everyShowingCallsTheStartHook()
    {
        TestApp t;
        int shown = 0;
        // The hook must be set before createWindows, so that it is in place for the first showing.
        t.app().commands.mainWindowShown = [&] { ++shown; };
        t.app().createWindows();
        QVERIFY(ShowAndWait(t.app().Form1));
        t.app().Form1->hide();
        t.app().Form1->show();
        // Show, hide, then show again gives two calls.
        QCOMPARE(shown, 2);
    }

    // A data folder that cannot be made raises one error, and the windows are still created.
    void aDataFolderThatCannotBeMadeIsReportedAndStartUpGoesOn()
    {
        TestApp t;
        // A file where the data root should be.
        QVERIFY(WriteAll(t.documents.filePath("Quillary"), "in the way"));
        t.app().createWindows();
        QVERIFY(t.app().Form1);
        QCOMPARE(t.messages.shown.size(), 1);
        QCOMPARE(t.messages.shown[0].kind, MessageKind::Error);
        // Start-up continued past the error: both the main window and the overview exist.
        QVERIFY(t.app().foverview);
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
