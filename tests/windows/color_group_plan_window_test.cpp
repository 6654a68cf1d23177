// The colour-group work plan window driven as a user would: opened from the main
// window's hidden "Color Group Plan", labels that follow the cells-per-page boxes, the
// preview, a page beyond the last, every page of every group written, and the tile
// counter.

#include "tests/windows/support/assembly_fixtures.h"
#include "tests/windows/support/scripted_platform.h"
#include "tests/windows/support/window_driving.h"
#include "windows/assembly/color_group_plan_window.h"
#include "windows/editing/tile_statistics_window.h"
#include "windows/main/main_window.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace {

// A mosaic of 30 x 20 cells of 10 units over 25 tiles, cell (x, y) holding tile
// (x + y) % 25; not yet rendered.
struct Running {
    TestApp t;
    Running()
    {
        t.app().createWindows();
        // The main window is shown before the grid is laid, so the project below is the one the
        // plan window sees.
        ShowAndWait(t.app().Form1);
        LayGridProject(t.ws(), 30, 20, 10);
        ColourTiles(t.ws(), 25);
        // Cells are indexed row first. The tile numbers run diagonally, so every page and every
        // group of ten tiles holds some cells.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                t.ws().mproject.Cells[y][x].TileID = (x + y) % 25;
    }
    Tfworkplan* window() { return t.app().fworkplan; }
    QString label(const char* name) { return Control<QLabel>(window(), name)->text(); }
    QSpinBox* box(const char* name) { return Control<QSpinBox>(window(), name); }
    // "Color Group Plan" on the main window's hidden "Manual Assemble" page.
    void openFromMainWindow()
    {
        TForm1* f = t.app().Form1;
        auto* tabs = Control<QTabWidget>(f, "TabControl1");
        QWidget* page = Control(f, "tab_manual");
        // The "Manual Assemble" page is hidden in normal use. It is made visible and current so
        // that its button can be clicked.
        tabs->setTabVisible(tabs->indexOf(page), true);
        tabs->setCurrentWidget(page);
        ClickButton(f, "bt_colorgroupplan");
    }
};

} // namespace

class ColorGroupPlanWindowTest : public QObject {
    Q_OBJECT
private slots:
    void theWindowAsLaidOut()
    {
        Running r;
        Tfworkplan* w = r.window();
        QCOMPARE(w->windowTitle(), QString("Mosaic Workplan Generator"));
        QCOMPARE(w->size(), QSize(892, 613));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        struct Case {
            const char* name;
            int minimum, maximum, value;
        };
        // Each spin box with its expected minimum, maximum and starting value.
        const Case boxes[] = {{"sb_hcount", 1, 100, 24},   {"sb_vcount", 1, 100, 24}, {"sb_groupsize", 1, 100, 10},
                              {"sb_textsize", 1, 100, 18}, {"sb_pagex", 0, 100, 0},   {"sb_pagey", 0, 100, 0}};
        for (const Case& c : boxes) {
            QSpinBox* s = r.box(c.name);
            QVERIFY2(s, c.name);
            QCOMPARE(s->minimum(), c.minimum);
            QCOMPARE(s->maximum(), c.maximum);
            QCOMPARE(s->value(), c.value);
        }
        QCOMPARE(Control<QGroupBox>(w, "gb_mosaicinfo")->title(), QString("Mosaic Info"));
        QCOMPARE(Control<QGroupBox>(w, "gb_pagesize")->title(), QString("Page Size in Pixel"));
        QVERIFY(Control<QRadioButton>(w, "rb_1000")->isChecked());
        QCOMPARE(Control<QRadioButton>(w, "rb_4000")->text(), QString("4000x4000"));
        QCOMPARE(Control<QCheckBox>(w, "cb_fillcolor")->text(), QString("Fill cell with tile Color "));
        QVERIFY(Control<QCheckBox>(w, "cb_fillcolor")->isChecked());
        QCOMPARE(r.label("lb_pagecount"), QString("Total Page Count"));
        QCOMPARE(Control<QAbstractButton>(w, "bt_preview")->text(), QString("Preview"));
        QCOMPARE(Control<QAbstractButton>(w, "bt_outputall")->text(), QString("Output all"));
        QCOMPARE(Control<QAbstractButton>(w, "bt_tilecounter")->text(), QString("Tile Counter"));
        QCOMPARE(Control<QProgressBar>(w, "pb_progress")->value(), 0);
        QVERIFY(Control<QScrollArea>(w, "sb_page"));
        // No page is drawn until Preview or Output all is used.
        QVERIFY(w->pagePicture().isNull());
    }

    void colorGroupPlanInTheMainWindowWaitsForARenderingThenShowsTheLabels()
    {
        Running r;
        r.openFromMainWindow();
        // Opening before rendering shows this one message and leaves the window hidden.
        QCOMPARE(r.t.messages.texts(), QStringList{"Mosaic project not rendered yet!"});
        QVERIFY(!r.window()->isVisible());

        MarkRendered(r.t.ws());
        r.openFromMainWindow();
        QVERIFY(r.window()->isVisible());
        // Once the project is rendered, the window opens as a child of the main window, and its
        // labels are filled from the project.
        QCOMPARE(r.window()->parentWidget(), static_cast<QWidget*>(r.t.app().Form1));
        QCOMPARE(r.label("lb_hcount"), QString("Horizontal Tile Count :30"));
        QCOMPARE(r.label("lb_vcount"), QString("Vertical Tile Count :20"));
        // 30 x 20 cells of 10 units each give 300 x 200.
        QCOMPARE(r.label("lb_mosaicsize"), QString("Mosaic size: 300.00 x 200.00pixel"));
        // With 24 cells per page each way, ceil(30 / 24) = 2 page columns and ceil(20 / 24) = 1
        // page row.
        QCOMPARE(r.label("lb_pagecount"), QString("Page count: 2 x 1 = 2"));
        // The second, successful open added no message.
        QCOMPARE(r.t.messages.shown.size(), 1);
    }

    void theCellsPerPageBoxesRefreshTheLabels()
    {
        Running r;
        ShowAndWait(r.window());
        r.box("sb_hcount")->setValue(10);
        // 10 cells per page across gives ceil(30 / 10) = 3 page columns.
        QCOMPARE(r.label("lb_pagecount"), QString("Page count: 3 x 1 = 3"));
        r.box("sb_vcount")->setValue(7);
        // 7 cells per page down gives ceil(20 / 7) = 3 page rows, so 3 x 3 = 9 pages.
        QCOMPARE(r.label("lb_pagecount"), QString("Page count: 3 x 3 = 9"));
        QCOMPARE(r.label("lb_hcount"), QString("Horizontal Tile Count :30"));
        // The other boxes leave them alone.
        r.t.ws().mproject.cfg.Hcc = 12;
        r.box("sb_groupsize")->setValue(5);
        QCOMPARE(r.label("lb_hcount"), QString("Horizontal Tile Count :30"));
    }

    void previewDrawsThePageWithEveryTileNumber()
    {
        Running r;
        ShowAndWait(r.window());
        QVERIFY(ClickButton(r.window(), "bt_preview"));
        // 24 x 20 cells fitted into 1000 x 1000.
        const QImage& page = r.window()->pagePicture();
        // Page 0 holds 24 columns and all 20 rows, so at width 1000 its height is 1000 * 20 / 24 =
        // 833.
        QCOMPARE(page.size(), QSize(1000, 833));
        QCOMPARE(Control(r.window(), "img_page")->size(), QSize(1000, 833));
        // Previewing also fills the page-count label.
        QCOMPARE(r.label("lb_pagecount"), QString("Page count: 2 x 1 = 2"));
        // The progress bar is back at 0 once the preview is done.
        QCOMPARE(Control<QProgressBar>(r.window(), "pb_progress")->value(), 0);
        // The numbers are sized in pixels of a cell's output size (10 here): at 18 they
        // cover the cells. At 4 the first cell shows its tile's colour round its number.
        const QImage large = page.copy();
        r.box("sb_textsize")->setValue(4);
        QVERIFY(ClickButton(r.window(), "bt_preview"));
        QVERIFY(r.window()->pagePicture() != large);
        // Each cell is about 1000 / 24 = 41.7 pixels wide, so (4, 4) lies in cell (0, 0), which
        // holds tile 0. Its colour is matched within 8 per channel.
        const QRgb corner = r.window()->pagePicture().pixel(4, 4);
        const TAlphaColor tile0 = FixtureTileColor(0);
        QVERIFY2(std::abs(qRed(corner) - qRed(tile0)) < 8 && std::abs(qGreen(corner) - qGreen(tile0)) < 8 &&
                     std::abs(qBlue(corner) - qBlue(tile0)) < 8,
                 qPrintable(QString::number(corner, 16)));
        // Without fill the cell is white.
        QCheckBox* fill = Control<QCheckBox>(r.window(), "cb_fillcolor");
        // The click lands at x = 8, near the box's left end, and unchecks the box.
        QTest::mouseClick(fill, Qt::LeftButton, {}, QPoint(8, fill->height() / 2));
        QVERIFY(ClickButton(r.window(), "bt_preview"));
        QCOMPARE(r.window()->pagePicture().pixel(4, 4), 0xFFFFFFFFu);

        // The last page column holds only the remaining six columns.
        r.box("sb_pagex")->setValue(1);
        QVERIFY(ClickButton(r.window(), "bt_preview"));
        // Page column 1 holds columns 24 to 29, six columns over 20 rows. Fitted into 1000 x 1000
        // this gives 1000 * 6 / 20 = 300 by 1000.
        QCOMPARE(r.window()->pagePicture().size(), QSize(300, 1000));
    }

    void previewOfAPageBeyondTheLastDrawsNothing()
    {
        Running r;
        ShowAndWait(r.window());
        QVERIFY(ClickButton(r.window(), "bt_preview"));
        QVERIFY(!r.window()->pagePicture().isNull());
        // Page column 2 would start at column 48, past the 30 columns, so no picture is drawn and
        // the page control shrinks to 0 x 0.
        r.box("sb_pagex")->setValue(2);
        QVERIFY(ClickButton(r.window(), "bt_preview"));
        QVERIFY(r.window()->pagePicture().isNull());
        QCOMPARE(Control(r.window(), "img_page")->size(), QSize(0, 0));
        r.box("sb_pagex")->setValue(0);
        // Page row 1 would start at row 24, past the 20 rows, which likewise draws nothing and
        // shows no message.
        r.box("sb_pagey")->setValue(1);
        QVERIFY(ClickButton(r.window(), "bt_preview"));
        QVERIFY(r.window()->pagePicture().isNull());
        QVERIFY(r.t.messages.shown.isEmpty());
    }

    void outputAllWritesEveryPageOfEveryGroup()
    {
        Running r;
        const QString out = r.t.documents.filePath("groups");
        QVERIFY(QDir().mkpath(out));
        ShowAndWait(r.window());

        // Cancel: nothing is written.
        QVERIFY(ClickButton(r.window(), "bt_outputall"));
        QCOMPARE(r.t.dialogs.asked.size(), 1);
        QCOMPARE(r.t.dialogs.asked[0].kind, QString("save"));
        QCOMPARE(r.t.dialogs.asked[0].folder, r.t.ws().folders.projectsFolder);
        QCOMPARE(r.label("lb_pagecount"), QString("Total Page Count"));

        // With a file name queued, the next save dialog returns it.
        r.t.dialogs.answer(QDir(out).filePath("plan.jpg"));
        QVERIFY(ClickButton(r.window(), "bt_outputall"));
        QVERIFY2(r.t.messages.shown.isEmpty(), qPrintable(r.t.messages.texts().join("; ")));
        QStringList expected;
        // Groups of 10 over tiles 0 to 24 give three groups. Each has two pages, and each file
        // name adds the page and group to the full chosen name.
        for (const char* group : {"0to9", "10to19", "20to29"})
            for (int j = 0; j < 2; ++j)
                expected << QStringLiteral("plan.jpg_Page X%1Y0_Color %2.jpg").arg(j).arg(QLatin1String(group));
        // Sorted because comparing two string lists depends on their order.
        expected.sort();
        QCOMPARE(FileNamesIn(out), expected);
        QCOMPARE(r.label("lb_pagecount"), QString("Page count: 2 x 1 = 2"));
        for (const QString& name : expected) {
            const QImage written(QDir(out).filePath(name));
            // Pages are written at the same sizes the preview drew: 1000 x 833 for page column 0
            // and 300 x 1000 for column 1.
            QCOMPARE(written.size(), name.contains("X0") ? QSize(1000, 833) : QSize(300, 1000));
        }
        // Group 20to29 holds tiles 20..24 only: cell (0, 0) (tile 0) is left white, cell
        // (20, 0) is drawn.
        const QImage last(QDir(out).filePath("plan.jpg_Page X0Y0_Color 20to29.jpg"));
        // Near-white is tested with a margin of 245 per channel, since the pages are written as
        // JPEG.
        const QRgb empty = last.pixel(3, 3);
        QVERIFY(qRed(empty) > 245 && qGreen(empty) > 245 && qBlue(empty) > 245);
        // Cell 20 starts at x = 20 * 1000 / 24 = 833 in integer division; 836 lies inside it, and
        // the cell holds tile (20 + 0) % 25 = 20.
        const QRgb drawn = last.pixel(20 * 1000 / 24 + 3, 3);
        QVERIFY(!(qRed(drawn) > 245 && qGreen(drawn) > 245 && qBlue(drawn) > 245));
        // The bar is reset to 0 after output.
        QCOMPARE(Control<QProgressBar>(r.window(), "pb_progress")->value(), 0);
    }

    void tileCounterShowsTheStatisticsWindowAsLastFilled()
    {
        Running r;
        MarkRendered(r.t.ws());
        ShowAndWait(r.window());
        Tftilecount* statistics = r.t.app().ftilecount;
        QVERIFY(!statistics->isVisible());
        // The statistics window is shown as it was left.
        QVERIFY(ClickButton(r.window(), "bt_tilecounter"));
        QVERIFY(statistics->isVisible());
        // Not filled again: the list was never filled (filling it would also ask for
        // the tiles' pictures, which these tiles have not got).
        QVERIFY(statistics->statistics().empty());
        QVERIFY(r.t.messages.shown.isEmpty());
    }

    void tileCounterWithoutAStatisticsWindowDoesNothing()
    {
        Running r;
        ShowAndWait(r.window());
        // With the command cleared, the button shows nothing.
        r.t.app().commands.showTileCounter = nullptr;
        QVERIFY(ClickButton(r.window(), "bt_tilecounter"));
        QVERIFY(!r.t.app().ftilecount->isVisible());
        int shown = 0;
        // A replacement command is called once per click.
        r.t.app().commands.showTileCounter = [&] { ++shown; };
        QVERIFY(ClickButton(r.window(), "bt_tilecounter"));
        QCOMPARE(shown, 1);
        QVERIFY(r.t.messages.shown.isEmpty());
    }
};

QTEST_MAIN(ColorGroupPlanWindowTest)
#include "color_group_plan_window_test.moc"
