// The robot control code window driven as a user would: opened from the main window's
// hidden "Control Code Generator", generating one page, saving it, a page beyond the
// mosaic and a second click while a generation runs.

#include "tests/windows/support/assembly_fixtures.h"
#include "tests/windows/support/scripted_platform.h"
#include "tests/windows/support/window_driving.h"
#include "windows/assembly/robot_code_window.h"
#include "windows/main/main_window.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace {

// The application with its windows, the main window on screen, and a project of
// `cols` x `rows` cells of 20 units (centres 10, 30, ...) over `tiles` tiles.
struct Running {
    // A fresh application per test: its windows, its workspace and the scripted dialogs, messages,
    // shell, clock and documents folder that the tests read back.
    TestApp t;
    // The windows must exist before the main window is shown, and the grid is laid before tiles
    // and the rendered flag are set. Cells are 20 units, so 48 x 30 cells give a 960 x 600 mosaic.
    Running(int cols, int rows, int tiles)
    {
        t.app().createWindows();
        ShowAndWait(t.app().Form1);
        LayGridProject(t.ws(), cols, rows, 20);
        ColourTiles(t.ws(), tiles);
        MarkRendered(t.ws());
    }
    Tfrobotcode* window() { return t.app().frobotcode; }
    // Cells is indexed row first, so cell(x, y) reads Cells[y][x].
    TCell& cell(int x, int y) { return t.ws().mproject.Cells[y][x]; }
    // Controls are found by object name in the robot window, as are those of the next two helpers.
    QString label(const char* name) { return Control<QLabel>(window(), name)->text(); }
    QSpinBox* box(const char* name) { return Control<QSpinBox>(window(), name); }
    QString code() { return Control<QPlainTextEdit>(window(), "mm_code")->toPlainText(); }
    // "Control Code Generator" on the main window's hidden "Robotic Assemble" page.
    void openFromMainWindow()
    {
        // The Robotic Assemble page is hidden, so its tab is made visible before it is made
        // current. Only then is the Control Code Generator button clicked.
        TForm1* f = t.app().Form1;
        auto* tabs = Control<QTabWidget>(f, "TabControl1");
        QWidget* page = Control(f, "tab_robotic");
        tabs->setTabVisible(tabs->indexOf(page), true);
        tabs->setCurrentWidget(page);
        ClickButton(f, "bt_robotcode");
    }
};

QStringList GoldenLines()
{
    // The golden file holds CRLF line endings and is read as Latin-1 bytes.
    const QString golden = QFINDTESTDATA("../output/golden/robot_two_tiles.txt");
    QString text = QString::fromLatin1(ReadFileBytes(golden));
    // One trailing CRLF is dropped so the split yields no empty last line. For example,
    // "a\r\nb\r\n" gives ["a", "b"], not ["a", "b", ""].
    if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

} // namespace

class RobotCodeWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The window has a fixed size, since its minimum equals its maximum. Each spin box is checked
    // against its range and default. Group titles and button captions are checked, and both lists
    // are shown disabled with their first row chosen.
    void theWindowAsLaidOut()
    {
        Running r(2, 1, 2);
        Tfrobotcode* w = r.window();
        QCOMPARE(w->windowTitle(), QString("Robot Control Code Generator"));
        QCOMPARE(w->size(), QSize(732, 508));
        QCOMPARE(w->minimumSize(), w->maximumSize());
        struct Case {
            const char* name;
            int minimum, maximum, value;
        };
        const Case boxes[] = {
            {"sb_hcount", 1, 100, 10}, {"sb_vcount", 1, 100, 10}, {"sb_pagex", 0, 100, 0}, {"sb_pagey", 0, 100, 0}};
        for (const Case& c : boxes) {
            QSpinBox* s = r.box(c.name);
            QVERIFY2(s, c.name);
            QCOMPARE(s->minimum(), c.minimum);
            QCOMPARE(s->maximum(), c.maximum);
            QCOMPARE(s->value(), c.value);
        }
        QCOMPARE(Control<QGroupBox>(w, "gb_mosaicinfo")->title(), QString("Mosaic Info"));
        QCOMPARE(Control<QGroupBox>(w, "gb_pagesetup")->title(), QString("Page Setup"));
        QCOMPARE(Control<QGroupBox>(w, "gb_robotinfo")->title(), QString("Robot Info"));
        QCOMPARE(r.label("lb_pagecount"), QString("Total Page Count"));
        QCOMPARE(r.label("lb_lines"), QString("Lines:"));
        QCOMPARE(Control<QAbstractButton>(w, "bt_singlepage")->text(), QString("Single Page Robot Code"));
        QCOMPARE(Control<QAbstractButton>(w, "bt_savecode")->text(), QString("Save Code"));
        QCOMPARE(Control<QAbstractButton>(w, "bt_exit")->text(), QString("Exit"));

        // Collects a list's item texts in row order.
        auto items = [&](const char* name) {
            auto* list = Control<QListWidget>(w, name);
            QStringList texts;
            for (int i = 0; i < list->count(); ++i)
                texts << list->item(i)->text();
            return texts;
        };
        QCOMPARE(items("lb_robottype"),
                 (QStringList{"TSL Mosaic Robot - Mark 1 - Single picker", "TSL Mosaic Robot - Mark 1 - 2x picker",
                              "TSL Mosaic Robot - Mark 1 - 4x picker"}));
        // The feeder names keep their trailing spaces; the comparison is exact.
        QCOMPARE(items("lb_feedertype"),
                 (QStringList{"Standard Pallet 100- C2020 T1616   ", "Standard Pallet 100- C2020 T1818 "}));
        for (const char* name : {"lb_robottype", "lb_feedertype"}) {
            auto* list = Control<QListWidget>(w, name);
            QVERIFY2(!list->isEnabled(), name);
            QCOMPARE(list->currentRow(), 0);
        }
    }

    // The 48 x 30 mosaic at the default 10 x 10 tiles per page needs 5 x 3 pages, rounded up from
    // 4.8 x 3. Setting 24 tiles across gives 48 / 24 = 2 across, so 2 x 3 = 6 after reopening.
    void openingFromTheMainWindowRefreshesTheLabels()
    {
        Running r(48, 30, 2);
        r.openFromMainWindow();
        Tfrobotcode* w = r.window();
        QVERIFY(w->isVisible());
        // The window opens as a child of the main window.
        QCOMPARE(w->parentWidget(), static_cast<QWidget*>(r.t.app().Form1));
        QCOMPARE(r.label("lb_hcount"), QString("Horizontal Tile Count :48"));
        QCOMPARE(r.label("lb_vcount"), QString("Vertical Tile Count :30"));
        QCOMPARE(r.label("lb_mosaicsize"), QString("Mosaic size: 960.00 x 600.00pixel"));
        QCOMPARE(r.label("lb_pagecount"), QString("Page count: 5 x 3 = 15"));

        // The page-setup boxes alone do not refresh the labels; the next opening does.
        r.box("sb_hcount")->setValue(24);
        QCOMPARE(r.label("lb_pagecount"), QString("Page count: 5 x 3 = 15"));
        QVERIFY(ClickButton(w, "bt_exit"));
        QVERIFY(!w->isVisible());
        r.openFromMainWindow();
        QVERIFY(w->isVisible());
        QCOMPARE(r.label("lb_pagecount"), QString("Page count: 2 x 3 = 6"));
        QVERIFY(r.t.messages.shown.isEmpty());
    }

    // Cell (0,0) gets tile 1 and cell (1,0) tile 0, so the 2 x 1 mosaic fits one page. The output
    // must match the golden program line for line. Afterwards the progress bar is back at 0, and
    // no beep is heard.
    void onePageOfTwoTilesGivesTheExampleProgram()
    {
        Running r(2, 1, 2);
        r.cell(0, 0).TileID = 1;
        r.cell(1, 0).TileID = 0;
        ShowAndWait(r.window());
        QVERIFY(ClickButton(r.window(), "bt_singlepage"));

        const QStringList golden = GoldenLines();
        // Checking the count first makes a short or damaged golden file fail clearly before the
        // line comparison.
        QCOMPARE(golden.size(), 41);
        QCOMPARE(r.window()->codeLines(), golden);
        QCOMPARE(r.label("lb_lines"), QString("Lines: 41"));
        QCOMPARE(Control<QProgressBar>(r.window(), "pb_progress")->value(), 0);
        // Every generation refreshes the labels.
        QCOMPARE(r.label("lb_pagecount"), QString("Page count: 1 x 1 = 1"));
        QCOMPARE(r.t.shell.beeps, 0);
    }

    // RootPath points at an existing project folder, so the save dialog starts at its Robot_X0Y0
    // entry. That name comes from page boxes still at 0, 0.
    void saveCodeWritesAsciiLinesEndingInCrLf()
    {
        Running r(2, 1, 2);
        r.cell(0, 0).TileID = 1;
        r.cell(1, 0).TileID = 0;
        const QString project = r.t.documents.filePath("project");
        QVERIFY(QDir().mkpath(project));
        r.t.ws().mproject.cfg.RootPath.set(project);
        ShowAndWait(r.window());
        QVERIFY(ClickButton(r.window(), "bt_singlepage"));

        // A name typed without an extension gets ".txt".
        r.t.dialogs.answer(project + "/page");
        QVERIFY(ClickButton(r.window(), "bt_savecode"));
        QCOMPARE(r.t.dialogs.asked.size(), 1);
        const ScriptedDialogs::Asked& asked = r.t.dialogs.asked[0];
        QCOMPARE(asked.kind, QString("save"));
        QCOMPARE(asked.folder, QDir(project).filePath("Robot_X0Y0"));
        QCOMPARE(asked.filter, QString("txt (*.txt)"));
        QCOMPARE(asked.suffix, QString("txt"));
        const QByteArray written = ReadFileBytes(project + "/page.txt");
        QCOMPARE(written, ReadFileBytes(QFINDTESTDATA("../output/golden/robot_two_tiles.txt")));
        // Both counts are 41, so every line ends in CRLF and no bare LF is written.
        QCOMPARE(written.count("\r\n"), 41);
        QCOMPARE(written.count('\n'), 41);

        // What the text box holds is what is written, edits included; an existing file
        // is replaced.
        Control<QPlainTextEdit>(r.window(), "mm_code")->setPlainText("g0 X1.00 Y2.00\n(** edited **)");
        r.t.dialogs.answer(project + "/page.txt");
        QVERIFY(ClickButton(r.window(), "bt_savecode"));
        QCOMPARE(ReadFileBytes(project + "/page.txt"), QByteArray("g0 X1.00 Y2.00\r\n(** edited **)\r\n"));

        // Cancel writes nothing.
        QVERIFY(QFile::remove(project + "/page.txt"));
        QVERIFY(ClickButton(r.window(), "bt_savecode"));
        QCOMPARE(FileNamesIn(project), QStringList());
        QVERIFY(r.t.messages.shown.isEmpty());
    }

    // The RootPath folder was never created, so the dialog falls back to the projects folder. The
    // suggested name follows the page boxes, here X3Y1. Saving needs no generated code first.
    void saveCodeStartsInTheProjectsFolderWithoutAProjectFolder()
    {
        Running r(2, 1, 2);
        r.t.ws().mproject.cfg.RootPath.set(r.t.documents.filePath("never-saved"));
        r.box("sb_pagex")->setValue(3);
        r.box("sb_pagey")->setValue(1);
        QVERIFY(ClickButton(r.window(), "bt_savecode"));
        QCOMPARE(r.t.dialogs.asked.size(), 1);
        QCOMPARE(r.t.dialogs.asked[0].folder, QDir(r.t.ws().folders.projectsFolder).filePath("Robot_X3Y1"));
    }

    // A 4 x 4 mosaic at 2 x 2 tiles per page makes 2 x 2 = 4 pages, so page X5 lies outside it.
    // The program is a header, four lines for each of the three tiles (all with count 0) and two
    // closing lines: 1 + 12 + 2 = 15. It ends by moving to the origin.
    void aPageBeyondTheMosaicListsEveryFeederWithCountZero()
    {
        Running r(4, 4, 3);
        r.cell(0, 0).TileID = 1;
        ShowAndWait(r.window());
        r.box("sb_hcount")->setValue(2);
        r.box("sb_vcount")->setValue(2);
        r.box("sb_pagex")->setValue(5);
        QVERIFY(ClickButton(r.window(), "bt_singlepage"));
        const QStringList lines = r.window()->codeLines();
        QCOMPARE(lines.first(), QString("(** Page X5Y0  **)"));
        QCOMPARE(lines.count("(***Tile count: 0  ***)"), 3);
        QCOMPARE(lines.size(), 1 + 3 * 4 + 2);
        QCOMPARE(lines.last(), QString("g0 X0.00 Y0.00"));
        QCOMPARE(r.label("lb_lines"), QString("Lines: 15"));
        QCOMPARE(r.label("lb_pagecount"), QString("Page count: 2 x 2 = 4"));

        // The empty page leaves the bar as it was for the next page.
        auto* bar = Control<QProgressBar>(r.window(), "pb_progress");
        QCOMPARE(bar->minimum(), 0);
        QVERIFY(bar->maximum() >= 1);
        // Page X0Y0 covers four cells, so the bar's maximum becomes 4. Cell (0,0) is the only cell
        // given a tile, since LayGridProject leaves the rest at -1, so exactly one tile section
        // counts 1.
        r.box("sb_pagex")->setValue(0);
        QVERIFY(ClickButton(r.window(), "bt_singlepage"));
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 4);
        QCOMPARE(r.window()->codeLines().count("(***Tile count: 1  ***)"), 1);
    }

    // All 100 cells hold tile 0, giving 100 placements. While they run, events are processed, so
    // the valueChanged handler can click again at 40 from inside the first generation. That nested
    // click is refused with one beep. The result is still a single page with one count of 100, and
    // the app is no longer busy afterwards.
    void aSecondClickWhileAPageIsGeneratedIsRefused()
    {
        Running r(10, 10, 1);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                r.cell(x, y).TileID = 0;
        ShowAndWait(r.window());
        auto* bar = Control<QProgressBar>(r.window(), "pb_progress");
        int clicksDuring = 0;
        // The user clicks again while the bar moves (events run between placements).
        QMetaObject::Connection c = connect(bar, &QProgressBar::valueChanged, this, [&](int v) {
            if (v == 40 && clicksDuring == 0) {
                ++clicksDuring;
                ClickButton(r.window(), "bt_singlepage");
            }
        });
        QVERIFY(ClickButton(r.window(), "bt_singlepage"));
        disconnect(c);
        QCOMPARE(clicksDuring, 1);
        QCOMPARE(r.t.shell.beeps, 1);
        const QStringList lines = r.window()->codeLines();
        QCOMPARE(lines.count("(** Page X0Y0  **)"), 1);
        QCOMPARE(lines.count("(***Tile count: 100  ***)"), 1);
        QCOMPARE(r.label("lb_lines"), QString("Lines: %1").arg(lines.size()));
        QVERIFY(!r.t.app().busy());

        // Once it has finished, the next click generates again.
        QVERIFY(ClickButton(r.window(), "bt_singlepage"));
        QCOMPARE(r.t.shell.beeps, 1);
        QCOMPARE(r.window()->codeLines(), lines);
    }
};

// The moc include is needed because the test class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(RobotCodeWindowTest)
#include "robot_code_window_test.moc"
