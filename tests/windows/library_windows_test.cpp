// The library windows driven as a user would: browsing libraries, creating one, adding
// photos in the editor, its colour range, opening the crop editor, and showing similar
// photos to remove some.

#include "imaging/picture_io.h"
#include "render/color_charts.h"
#include "tests/windows/support/scripted_platform.h"
#include "tests/windows/support/window_driving.h"
#include "tests/windows/support/window_fixtures.h"
#include "tilelib/tilelib.h"
#include "windows/libraries/browse_library_window.h"
#include "windows/libraries/color_range_viewer.h"
#include "windows/libraries/new_library_window.h"
#include "windows/libraries/tile_crop_editor.h"
#include "windows/libraries/tile_library_editor.h"
#include "windows/main/main_window.h"
#include "windows/widgets/picture_view.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Shared setup for each test: the TestApp comes first, then every window is created and the main
// form is shown and waited for, because browseTo drives the main form's menu and needs it on
// screen.
struct Running {
    TestApp t;
    Running()
    {
        t.app().createWindows();
        ShowAndWait(t.app().Form1);
    }
    AppContext& app() { return t.app(); }
    Workspace& ws() { return t.ws(); }
    QString userLib(const QString& name) const
    {
        // Joins a name onto the workspace's user library folder without creating anything; the
        // tests pass the result to WriteFixtureLibrary or compare it with paths the windows
        // report.
        return QDir(t.context->ws().folders.userLibraryFolder).filePath(name);
    }
    QString docs(const QString& name) const { return t.documents.filePath(name); }

    // "Manage Lib", then a click on the library called `name`.
    bool browseTo(const QString& name)
    {
        // The menu item opens the library browser with its list filled, so the list must be looked
        // up after this call and not before.
        TriggerMenuItem(app().Form1, "MI_managelib");
        auto* list = Control<QListWidget>(app().fBrowseImglib, "lb_imgliblist");
        const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
        // Exactly one match is required: a missing name or two libraries sharing a display name
        // return false and fail the calling QVERIFY, instead of clicking some other row.
        if (found.size() != 1) return false;
        // A real click at the centre of the item's rectangle, in viewport coordinates, so the
        // browser reacts through its own mouse handling, as with a user, and not through a
        // programmatic current-item change.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
        return true;
    }
    QString label(QWidget* w, const char* name) { return Control<QLabel>(w, name)->text(); }
};

QStringList Entries(const QString& folder)
{
    // Names without "." and "..", sorted so comparisons do not depend on the order the file system
    // returns; a folder that does not exist gives an empty list.
    QStringList e = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    e.sort();
    return e;
}

} // namespace

// Each private slot is one QtTest case; every case that needs windows builds its own Running, so
// no window or workspace state carries over from one case to the next.
class LibraryWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void theBrowserShowsALibrarysSettings()
    {
        Running r;
        LibraryFixtureOptions options;
        options.name = "Garden";
        // WriteFixtureLibrary returns an error text that is empty on success, and QVERIFY2 prints
        // it on failure; options.name sets the displayed name "Garden" while the folder itself is
        // "garden".
        QString e = WriteFixtureLibrary(
            r.userLib("garden"), {{"a.png", 0xFFFF0000, {}}, {"b.png", 0xFF00FF00, {}}, {"c.png", 0xFF0000FF, {}}},
            options);
        QVERIFY2(e.isEmpty(), qPrintable(e));
        TfBrowseImglib* browser = r.app().fBrowseImglib;
        QVERIFY(r.browseTo("Garden"));
        QVERIFY(browser->isVisible());
        QCOMPARE(browser->windowTitle(), QString("Photo Library"));
        QCOMPARE(r.label(browser, "lb_libname"), QString("Tile Lib Name: Garden"));
        QCOMPARE(r.label(browser, "lb_libpath"), "Tile Lib path: " + r.userLib("garden"));
        QCOMPARE(r.label(browser, "lb_tilecount"), QString("Tile Count: 3"));
        QCOMPARE(r.label(browser, "lb_tilesize"), QString("Tile Size: 8.50x8.50 mm"));
        QCOMPARE(r.ws().mbrowselib.Count, 3);
        // The browser reports the folder that was actually loaded, which the second half of this
        // test relies on to show that a failed load leaves it unchanged.
        QCOMPARE(browser->selectedFolder(), r.userLib("garden"));
        QVERIFY(!Control<PictureView>(browser, "img_preview")->picture().isNull());
        QVERIFY(r.t.messages.shown.isEmpty());

        // A library whose catalogue is cut short: reported, and nothing changes.
        options.name = "Broken";
        e = WriteFixtureLibrary(r.userLib("broken"), {{"x.png", 0xFF000000, {}}}, options);
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QFile cat(GetTilelibFileName(r.userLib("broken")));
        QVERIFY(cat.open(QIODevice::ReadWrite));
        // Cutting the catalogue to 900 bytes makes it end early, so reading it fails partway
        // through.
        QVERIFY(cat.resize(900));
        cat.close();
        QVERIFY(r.browseTo("Broken"));
        // Exactly one Error message, and it names the catalogue file.
        QCOMPARE(r.t.messages.shown.size(), 1);
        QCOMPARE(r.t.messages.shown[0].kind, MessageKind::Error);
        QVERIFY(r.t.messages.shown[0].text.contains("imagelib.dat"));
        // After the failed load the count, selected folder and name label still describe Garden,
        // so the broken catalogue must not replace mbrowselib or the labels before it has been
        // read in full.
        QCOMPARE(r.ws().mbrowselib.Count, 3);
        QCOMPARE(browser->selectedFolder(), r.userLib("garden"));
        QCOMPARE(r.label(browser, "lb_libname"), QString("Tile Lib Name: Garden"));
    }

    void aLibraryIsNotLoadedWhileALongCommandRuns()
    {
        Running r;
        const QString e =
            WriteFixtureLibrary(r.userLib("garden"), {{"a.png", 0xFFFF0000, {}}, {"b.png", 0xFF00FF00, {}}});
        QVERIFY2(e.isEmpty(), qPrintable(e));
        {
            // As while "Add Photos" fills mbrowselib and lets events run.
            AppContext::LongCommand adding(r.app());
            // While the LongCommand guard is alive, picking a library loads nothing: mbrowselib
            // stays empty, no folder is selected and exactly one beep is counted. "Fixture" is the
            // name the fixture writes when no options are given.
            QVERIFY(r.browseTo("Fixture"));
            QCOMPARE(r.ws().mbrowselib.Count, 0);
            QCOMPARE(r.app().fBrowseImglib->selectedFolder(), QString());
            QCOMPARE(r.t.shell.beeps, 1);
        }
        // Once the guard has left its scope, the same click loads both tiles.
        QVERIFY(r.browseTo("Fixture"));
        QCOMPARE(r.ws().mbrowselib.Count, 2);
    }

    void theTileSizeTextNamesTheUnit()
    {
        // The third argument picks the unit suffix: 2 gives mm, 1 gives inch and 0 gives none.
        // Both sizes always show two decimals, so 100.0f prints as "100.00".
        QCOMPARE(TileSizeText(8.5f, 8.5f, 2), QString("Tile Size: 8.50x8.50 mm"));
        QCOMPARE(TileSizeText(2.0f, 1.5f, 1), QString("Tile Size: 2.00x1.50 inch"));
        QCOMPARE(TileSizeText(2.0f, 1.5f, 0), QString("Tile Size: 2.00x1.50"));
        QCOMPARE(TileSizeText(12.25f, 100.0f, 2), QString("Tile Size: 12.25x100.00 mm"));
    }

    void manageNeedsALibraryAndOpensTheEditor()
    {
        Running r;
        TfBrowseImglib* browser = r.app().fBrowseImglib;
        TriggerMenuItem(r.app().Form1, "MI_managelib");
        // With nothing chosen, Manage shows one OKCancel message and leaves the editor hidden.
        QVERIFY(ClickButton(browser, "bt_manage"));
        QCOMPARE(r.t.messages.texts(), QStringList{"Please choose a image library first."});
        QCOMPARE(r.t.messages.shown[0].buttons, MessageButtons::OKCancel);
        QVERIFY(!r.app().ftilelibeditor->isVisible());

        const QString e =
            WriteFixtureLibrary(r.userLib("garden"), {{"a.png", 0xFFFF0000, {}}, {"b.png", 0xFF00FF00, {}}});
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QVERIFY(r.browseTo("Fixture"));
        QVERIFY(ClickButton(browser, "bt_manage"));
        QVERIFY(r.app().ftilelibeditor->isVisible());
        QCOMPARE(r.app().ftilelibeditor->windowTitle(), QString("Edit Image Library"));
        // The editor opens on the library chosen in the browser, with one row for each of its two
        // tiles, and the browser hides.
        QCOMPARE(r.app().ftilelibeditor->tileList()->topLevelItemCount(), 2);
        QVERIFY(!browser->isVisible());
        // Still one message in total, so a successful Manage adds none.
        QCOMPARE(r.t.messages.shown.size(), 1);
    }

    void theSizeTextFollowsTheBoxes()
    {
        Running r;
        TFnewImglib* w = r.app().FnewImglib;
        QCOMPARE(w->windowTitle(), QString("Create New Image Lib"));
        QCOMPARE(r.label(w, "lb_cellsize"), QString("Printed Cell Size"));
        QCOMPARE(Control<QLineEdit>(w, "ed_libname")->text(), QString("Untitled Image Lib"));
        auto* width = Control<QSpinBox>(w, "sb_width");
        auto* height = Control<QSpinBox>(w, "sb_height");
        auto* ppi = Control<QDoubleSpinBox>(w, "sb_ppi");
        // Defaults are 400 x 400 px at 200 ppi; width is capped at 800 and ppi at 600.
        QCOMPARE(width->value(), 400);
        QCOMPARE(height->value(), 400);
        QCOMPARE(ppi->value(), 200.0);
        QCOMPARE(width->maximum(), 800);
        QCOMPARE(ppi->maximum(), 600.0);
        ShowAndWait(w);
        // Setting a QSpinBox to the value it already holds emits no change, so the width is moved
        // away and back to force the label to be recomputed.
        width->setValue(401);
        width->setValue(400);
        // Worked values: 400 px / 200 ppi = 2.00 inch, and 2.00 x 25.4 = 50.80 mm.
        QCOMPARE(r.label(w, "lb_cellsize"), QString("Printed Cell Size :2.00 x 2.00 Inch  or  50.80 x 50.80 mm"));
        height->setValue(100);
        // 100 px / 200 ppi = 0.50 inch = 12.70 mm, while the width side stays 2.00 inch.
        QCOMPARE(r.label(w, "lb_cellsize"), QString("Printed Cell Size :2.00 x 0.50 Inch  or  50.80 x 12.70 mm"));
        ppi->setValue(0);
        // A ppi of 0 shows this text in place of sizes, so no division by zero takes place.
        QCOMPARE(r.label(w, "lb_cellsize"), QString("Printed Cell Size : PPI must be more than 0"));
    }

    void theFolderIsSuggestedOnEveryKeyRelease()
    {
        Running r;
        r.t.clock.time = QDateTime(QDate(2019, 4, 26), QTime(1, 24, 2));
        TFnewImglib* w = r.app().FnewImglib;
        ShowAndWait(w);
        auto* name = Control<QLineEdit>(w, "ed_libname");
        auto* folder = Control<QLineEdit>(w, "ed_folder");
        // Nothing is suggested until a key is released in the name field.
        QCOMPARE(folder->text(), QString());
        name->clear();
        QTest::keyClicks(name, "flowers");
        // The suggestion is the user library folder joined with the name followed by the clock's
        // year, month, day, hour, minute and second, joined by "-" with no zero padding.
        QCOMPARE(folder->text(), r.userLib("flowers2019-4-26-1-24-2"));
        r.t.clock.time = QDateTime(QDate(2021, 12, 31), QTime(23, 5, 9));
        // Every key release recomputes the suggestion from the whole name and the current clock,
        // so the extra "s" and the new time both appear in the result.
        QTest::keyClicks(name, "s");
        QCOMPARE(folder->text(), r.userLib("flowerss2021-12-31-23-5-9"));
    }

    void theFolderChooserStartsInTheLibraryFolder()
    {
        Running r;
        TFnewImglib* w = r.app().FnewImglib;
        // One answer is queued for the folder dialog; the dialog records each request it receives
        // in asked.
        r.t.dialogs.answer(r.docs("chosen"));
        QVERIFY(ClickButton(w, "bt_select"));
        QCOMPARE(r.t.dialogs.asked.size(), 1);
        QCOMPARE(r.t.dialogs.asked[0].kind, QString("folder"));
        QCOMPARE(r.t.dialogs.asked[0].caption, QString("Select"));
        // The chooser starts in the workspace's user library folder.
        QCOMPARE(r.t.dialogs.asked[0].folder, r.ws().folders.userLibraryFolder);
        QCOMPARE(Control<QLineEdit>(w, "ed_folder")->text(), r.docs("chosen"));
        // No answer is left in the queue, so this second dialog counts as cancelled.
        QVERIFY(ClickButton(w, "bt_select")); // cancelled: the field stays
        QCOMPARE(Control<QLineEdit>(w, "ed_folder")->text(), r.docs("chosen"));
    }

    void creatingIsRefusedWithoutNameFolderOrEmptyFolder()
    {
        Running r;
        TFnewImglib* w = r.app().FnewImglib;
        auto* name = Control<QLineEdit>(w, "ed_libname");
        auto* folder = Control<QLineEdit>(w, "ed_folder");
        name->clear();
        // An empty name is refused first, with an OKCancel message.
        QVERIFY(ClickButton(w, "bt_ok"));
        folder->clear();
        // Typing releases keys, which fills ed_folder with a suggestion (as the test above shows),
        // so the earlier clear is undone and the folder must be cleared again.
        QTest::keyClicks(name, "x");
        folder->clear();
        QVERIFY(ClickButton(w, "bt_ok"));
        QCOMPARE(r.t.messages.texts(), (QStringList{"Please give your image lib a NAME!",
                                                    "Please select a folder to store your image lib!"}));
        QCOMPARE(r.t.messages.shown[0].buttons, MessageButtons::OKCancel);
        // The missing folder is reported as an Error, unlike the empty name.
        QCOMPARE(r.t.messages.shown[1].kind, MessageKind::Error);

        const QString full = r.docs("full");
        QVERIFY(QDir().mkpath(full));
        QFile f(full + "/photo.jpg");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        folder->setText(full);
        r.t.messages.shown.clear();
        // A folder holding any entry is refused with an OK-only Warning; its contents stay
        // untouched and the editor does not open.
        QVERIFY(ClickButton(w, "bt_ok"));
        QCOMPARE(r.t.messages.texts(), QStringList{"The folder is not empty, Please select an empty folder"});
        QCOMPARE(r.t.messages.shown[0].kind, MessageKind::Warning);
        QCOMPARE(r.t.messages.shown[0].buttons, MessageButtons::OK);
        QCOMPARE(Entries(full), QStringList{"photo.jpg"});
        QVERIFY(!r.app().ftilelibeditor->isVisible());
    }

    void creatingInAMissingFolderAsksAndMakesTheLibrary()
    {
        Running r;
        // The editor showed another library before.
        const QString e = WriteFixtureLibrary(r.userLib("garden"), {{"a.png", 0xFFFF0000, {}}});
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QVERIFY(r.browseTo("Fixture"));
        QVERIFY(ClickButton(r.app().fBrowseImglib, "bt_manage"));
        // The editor holds one row from the earlier library, so the empty list checked after
        // creation shows that it really reloaded.
        QCOMPARE(r.app().ftilelibeditor->tileList()->topLevelItemCount(), 1);
        r.app().ftilelibeditor->hide();

        int refreshed = 0;
        // refreshLibraryLists is replaced by a counter, so the test can check how many times
        // creation asks for the library lists to be refreshed.
        r.app().commands.refreshLibraryLists = [&] { ++refreshed; };
        TFnewImglib* w = r.app().FnewImglib;
        // ShowForNewLibrary fills the name, suggests a folder from the clock and hides the
        // browser.
        r.app().FnewImglib->ShowForNewLibrary("New Photo Lib");
        QVERIFY(w->isVisible());
        QVERIFY(!r.app().fBrowseImglib->isVisible());
        auto* folder = Control<QLineEdit>(w, "ed_folder");
        QCOMPARE(folder->text(), r.userLib("New Photo Lib2020-2-5-9-7-3"));

        // Answered No: nothing is made.
        const QString target = r.userLib("new lib");
        folder->setText(target);
        r.t.messages.answer(MessageAnswer::No);
        // A missing folder triggers a YesNo question; after No nothing is created on disk and the
        // window stays open.
        QVERIFY(ClickButton(w, "bt_ok"));
        QCOMPARE(r.t.messages.texts(), QStringList{"The folder does not exists, create?"});
        QCOMPARE(r.t.messages.shown[0].buttons, MessageButtons::YesNo);
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(w->isVisible());

        // Yes: the folder with its parents, the library, the editor on it.
        r.t.messages.shown.clear();
        r.t.messages.answer(MessageAnswer::Yes);
        QVERIFY(ClickButton(w, "bt_ok"));
        QCOMPARE(r.t.messages.texts(), QStringList{"The folder does not exists, create?"});
        // After Yes the folder is created with the catalogue, a preview, and "ready" and "source"
        // subfolders.
        QCOMPARE(Entries(target), (QStringList{"imagelib.dat", "preview.jpg", "ready", "source"}));
        // The new catalogue holds no tiles and stores the given name and the default 400 x 400 px
        // size.
        QCOMPARE(ReadTilelibCount(GetTilelibFileName(target)), 0);
        const TtileLibCfg cfg = ReadTilelibCfg(GetTilelibFileName(target));
        QCOMPARE(cfg.name.get(), QString("New Photo Lib"));
        QCOMPARE(cfg.widthPx, 400);
        QCOMPARE(cfg.heightPx, 400);
        // mbrowselib is emptied to match the new library, and the editor opens on it with no rows.
        QCOMPARE(r.ws().mbrowselib.Count, 0);
        QVERIFY(r.app().ftilelibeditor->isVisible());
        QCOMPARE(r.app().ftilelibeditor->tileList()->topLevelItemCount(), 0);
        QVERIFY(!w->isVisible());
        QCOMPARE(refreshed, 1);
        // The browser's names include the new library.
        QVERIFY(r.app().fBrowseImglib->libraryNames().contains("New Photo Lib"));

        // Missing parents are made too.
        const QString deep = r.docs("a/b/deeper");
        r.app().FnewImglib->ShowForNewLibrary("Deep");
        folder->setText(deep);
        // No answer is queued again before this click; the test expects the folder and its missing
        // parents "a" and "b" to be made, and a second refresh.
        QVERIFY(ClickButton(w, "bt_ok"));
        QCOMPARE(Entries(deep), (QStringList{"imagelib.dat", "preview.jpg", "ready", "source"}));
        QCOMPARE(refreshed, 2);
    }

    void editorRowsNameTheirTiles()
    {
        // The shown number is the index plus one, right-aligned to three characters, then ":" and
        // four spaces before the name; "1234" is wider than three and is printed in full.
        QCOMPARE(TileRowText(0, "a.jpg"), QString("  1:    a.jpg"));
        QCOMPARE(TileRowText(41, "b.png"), QString(" 42:    b.png"));
        QCOMPARE(TileRowText(1233, "c.png"), QString("1234:    c.png"));

        Running r;
        const QString folder = r.userLib("garden");
        const QString e = WriteFixtureLibrary(folder, {{"a.jpg", 0xFFFF0000, {}}, {"b.jpg", 0xFF00FF00, {}}});
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QVERIFY(r.browseTo("Fixture"));
        QVERIFY(ClickButton(r.app().fBrowseImglib, "bt_manage"));
        QTreeWidget* list = r.app().ftilelibeditor->tileList();
        QCOMPARE(list->topLevelItem(0)->text(0), QString("  1:    a.jpg"));
        QCOMPARE(list->topLevelItem(1)->text(0), QString("  2:    b.jpg"));
        // Column 1 holds the full path from mbrowselib, which points into the library's "ready"
        // folder.
        QCOMPARE(list->topLevelItem(0)->text(1), r.ws().mbrowselib.GetFullName(0));
        QVERIFY(list->topLevelItem(0)->text(1).endsWith("/ready/a.jpg"));
        const QImage thumb = list->topLevelItem(0)->icon(0).pixmap(QSize(32, 32)).toImage();
        QCOMPARE(thumb.size(), QSize(32, 32));
        // The thumbnail comes from the tile picture: a.jpg's fill has a high red channel, and the
        // centre pixel is checked against that.
        QVERIFY(qRed(thumb.pixel(16, 16)) > 200 && qGreen(thumb.pixel(16, 16)) < 60);
    }

    void addingPhotosSkipsNamesThatAreThereAndResetsTheBar()
    {
        Running r;
        const QString e =
            WriteFixtureLibrary(r.userLib("garden"), {{"p0.jpg", 0xFFFF0000, {}}, {"p1.jpg", 0xFF00FF00, {}}});
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QVERIFY(r.browseTo("Fixture"));
        QVERIFY(ClickButton(r.app().fBrowseImglib, "bt_manage"));
        Tftilelibeditor* editor = r.app().ftilelibeditor;

        QDir().mkpath(r.docs("photos"));
        QStringList photos;
        for (int i = 0; i < 10; ++i) {
            const QString p = r.docs(QString("photos/p%1.jpg").arg(i));
            // Ten 60 x 40 photos whose colour changes with i, named p0 to p9; the library already
            // holds p0.jpg and p1.jpg.
            QVERIFY(SavePicture(SolidPicture(60, 40, 0xFF000000 | (i * 25) << 16 | 0x40), p).ok());
            photos << p;
        }
        r.t.dialogs.answerMany(photos);
        QVERIFY(ClickButton(editor, "bt_addphotos"));
        QCOMPARE(r.t.dialogs.asked.last().kind, QString("openMany"));
        // The open dialog is asked with no file filter.
        QCOMPARE(r.t.dialogs.asked.last().filter, QString());
        // Ten in all: 2 existing + 10 chosen - 2 whose names are already in the library (p0, p1).
        QCOMPARE(r.ws().mbrowselib.Count, 10);
        QCOMPARE(editor->tileList()->topLevelItemCount(), 10);
        QCOMPARE(editor->tileList()->topLevelItem(9)->text(0), QString(" 10:    p9.jpg"));
        // The progress bar is back at 0 once adding is done.
        QCOMPARE(Control<QProgressBar>(editor, "pb_progress")->value(), 0);
        QVERIFY(r.t.messages.shown.isEmpty());
        // Only the catalogue on disk waits for "Save Changes".
        QCOMPARE(ReadTilelibCount(GetTilelibFileName(r.userLib("garden"))), 2);
        QVERIFY(QFileInfo::exists(r.userLib("garden/ready/p9.jpg")));

        // Saving writes all ten entries to the catalogue and closes the editor.
        QVERIFY(ClickButton(editor, "bt_savechanges"));
        QCOMPARE(ReadTilelibCount(GetTilelibFileName(r.userLib("garden"))), 10);
        QVERIFY(!editor->isVisible());
    }

    void photosThatFailAreListedInOneMessage()
    {
        Running r;
        const QString e = WriteFixtureLibrary(r.userLib("garden"), {{"a.jpg", 0xFFFF0000, {}}});
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QVERIFY(r.browseTo("Fixture"));
        QVERIFY(ClickButton(r.app().fBrowseImglib, "bt_manage"));
        QDir().mkpath(r.docs("photos"));
        const QString good1 = r.docs("photos/good1.png"), good2 = r.docs("photos/good2.png");
        const QString bad1 = r.docs("photos/bad1.jpg"), bad2 = r.docs("photos/bad2.jpg");
        QVERIFY(SavePicture(SolidPicture(30, 30, 0xFF00FF00), good1).ok());
        QVERIFY(SavePicture(SolidPicture(30, 30, 0xFF0000FF), good2).ok());
        for (const QString& p : {bad1, bad2}) {
            // Each QFile closes when it leaves the loop body, so the junk bytes are on disk before
            // the dialog answers are used.
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        // Bad and good files are mixed in order; the good ones are added after the existing tile
        // in the order they were chosen (items[1], items[2]).
        r.t.dialogs.answerMany({bad1, good1, bad2, good2});
        QVERIFY(ClickButton(r.app().ftilelibeditor, "bt_addphotos"));
        QCOMPARE(r.ws().mbrowselib.Count, 3);
        QCOMPARE(r.ws().mbrowselib.items[1].FileName.get(), QString("good1.png"));
        QCOMPARE(r.ws().mbrowselib.items[2].FileName.get(), QString("good2.png"));
        // Every failure goes into one Error message that names each bad path and no good one.
        QCOMPARE(r.t.messages.shown.size(), 1);
        QCOMPARE(r.t.messages.shown[0].kind, MessageKind::Error);
        QVERIFY(r.t.messages.shown[0].text.contains(bad1));
        QVERIFY(r.t.messages.shown[0].text.contains(bad2));
        QVERIFY(!r.t.messages.shown[0].text.contains(good1));
        QCOMPARE(r.app().ftilelibeditor->tileList()->topLevelItemCount(), 3);
    }

    void discardKeepsTheItemsInMemoryOnly()
    {
        Running r;
        const QString e = WriteFixtureLibrary(r.userLib("garden"), {{"a.jpg", 0xFFFF0000, {}}});
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QVERIFY(r.browseTo("Fixture"));
        QVERIFY(ClickButton(r.app().fBrowseImglib, "bt_manage"));
        const QString p = r.docs("new.png");
        QVERIFY(SavePicture(SolidPicture(30, 30, 0xFF00FF00), p).ok());
        r.t.dialogs.answerMany({p});
        QVERIFY(ClickButton(r.app().ftilelibeditor, "bt_addphotos"));
        // Discard closes the editor but keeps the added item in mbrowselib (2), while the
        // catalogue on disk still holds 1.
        QVERIFY(ClickButton(r.app().ftilelibeditor, "bt_discardchanges"));
        QVERIFY(!r.app().ftilelibeditor->isVisible());
        QCOMPARE(r.ws().mbrowselib.Count, 2);
        QCOMPARE(ReadTilelibCount(GetTilelibFileName(r.userLib("garden"))), 1);
    }

    void theColorRangeOfTheLibrary()
    {
        Running r;
        const QString e =
            WriteFixtureLibrary(r.userLib("garden"), {{"a.png", 0xFFFF0000, {}}, {"b.png", 0xFF0000FF, {}}});
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QVERIFY(r.browseTo("Fixture"));
        QVERIFY(ClickButton(r.app().fBrowseImglib, "bt_manage"));
        auto* chart = Control<PictureView>(r.app().ftilelibeditor, "img_colorrange");
        // The chart widget is 540 x 180, and the picture it receives is twice that, 1080 x 360; it
        // holds nothing until the button is pressed.
        QCOMPARE(chart->size(), QSize(540, 180));
        QVERIFY(chart->picture().isNull());
        QVERIFY(ClickButton(r.app().ftilelibeditor, "bt_colorrange"));
        QCOMPARE(chart->picture().size(), QSize(1080, 360));
        TColorHistogram hist;
        // The expected chart is rebuilt from the same calls the editor is expected to use, a
        // histogram of mbrowselib drawn as three wheels, and compared as an image.
        TileLibColorHistogram(hist, r.ws().mbrowselib);
        QImage expected;
        DrawColorWheel(expected, hist, kChartThreeWheels);
        QVERIFY(chart->picture() == expected);
    }

    void theColorRangeViewerShowsFourCharts()
    {
        Running r;
        TfColorRangeViewer* v = r.app().fColorRangeViewer;
        QCOMPARE(v->windowTitle(), QString("Color Range Viewer"));
        QCOMPARE(r.label(v, "lb_librange"), QString("Tile Lib's Color Range"));
        QCOMPARE(r.label(v, "lb_prjrange"), QString("Project's Color Range"));
        QCOMPARE(Control(v, "img_libhue")->size(), QSize(240, 241));
        QCOMPARE(Control(v, "img_prjwheels")->size(), QSize(720, 240));
        TColorHistogram lib, prj;
        // Both histograms are cleared before CountColor adds to them.
        ClearColorHistogram(lib);
        ClearColorHistogram(prj);
        CountColor(lib, 0xFFFF0000);
        CountColor(prj, 0xFF00FF00);
        v->ShowHistograms(lib, prj);
        // The pictures are larger than their widgets: the hue picture is 360 x 360 in a 240 x 241
        // widget and the wheels are 1080 x 360 in 720 x 240.
        QCOMPARE(Control<PictureView>(v, "img_libhue")->picture().size(), QSize(360, 360));
        QCOMPARE(Control<PictureView>(v, "img_libwheels")->picture().size(), QSize(1080, 360));
        // Different counted colours give different library and project hue pictures, so each chart
        // is drawn from its own histogram.
        QVERIFY(Control<PictureView>(v, "img_libhue")->picture() != Control<PictureView>(v, "img_prjhue")->picture());
    }

    void aRowOpensTheCropEditorWhenTheSourcePictureExists()
    {
        Running r;
        const QString e =
            WriteFixtureLibrary(r.userLib("garden"), {{"a.png", 0xFFFF0000, {}}, {"b.png", 0xFF00FF00, {}}});
        QVERIFY2(e.isEmpty(), qPrintable(e));
        // a.png loses its source picture while its "ready" picture stays.
        QVERIFY(QFile::remove(r.userLib("garden/source/a.png")));
        QVERIFY(r.browseTo("Fixture"));
        QVERIFY(ClickButton(r.app().fBrowseImglib, "bt_manage"));
        QTreeWidget* list = r.app().ftilelibeditor->tileList();
        auto clickRow = [&](int i) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->topLevelItem(i)).center());
        };
        // Row 0 is selected, but with no source picture the crop editor stays closed and no
        // message is shown.
        clickRow(0);
        QCOMPARE(r.app().ftilelibeditor->selectedTileIndex(), 0);
        QVERIFY(!r.app().fCellImageEdit->isVisible());
        clickRow(1);
        QCOMPARE(r.app().ftilelibeditor->selectedTileIndex(), 1);
        // Row 1 has its source picture, so the crop editor opens on tile index 1.
        QVERIFY(r.app().fCellImageEdit->isVisible());
        QCOMPARE(r.app().fCellImageEdit->tileIndex(), 1);
        QVERIFY(r.t.messages.shown.isEmpty());
    }

    void similarPhotosAreGroupedAndTheChosenOnesRemoved()
    {
        Running r;
        const QString folder = r.userLib("garden");
        // Two pairs of look-alikes (a, c and b, e) and one photo like no other.
        const QString e = WriteFixtureLibrary(folder, {{"a.png", 0xFFFF0000, {}},
                                                       {"b.png", 0xFF00FF00, {}},
                                                       {"c.png", 0xFFF80404, {}},
                                                       {"d.png", 0xFF0000FF, {}},
                                                       {"e.png", 0xFF04F804, {}}});
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QVERIFY(r.browseTo("Fixture"));
        QVERIFY(ClickButton(r.app().fBrowseImglib, "bt_manage"));
        Tftilelibeditor* editor = r.app().ftilelibeditor;
        QTreeWidget* list = editor->tileList();
        auto* remove = Control<QPushButton>(editor, "bt_removephotos");
        // Five rows, and removal is disabled while nothing is selected.
        QCOMPARE(list->topLevelItemCount(), 5);
        QVERIFY(!remove->isEnabled());

        auto* show = Control<QCheckBox>(editor, "CheckBox_showsimilar");
        QCOMPARE(show->text(), QString("Show similar photos"));
        // A real mouse click near the left edge, where the box sits, so the checkbox toggles
        // through its own handling.
        QTest::mouseClick(show, Qt::LeftButton, {}, QPoint(5, show->height() / 2));
        QVERIFY(show->isChecked());
        // Checked, the flat list becomes one header per group, and only photos with a look-alike
        // are listed; d.png appears nowhere.
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(0), QString("Similar photos 1: 2 photos"));
        QCOMPARE(list->topLevelItem(0)->child(0)->text(0), QString("  1:    a.png"));
        // Child rows keep their library numbering, so c.png stays "3" inside group 1.
        QCOMPARE(list->topLevelItem(0)->child(1)->text(0), QString("  3:    c.png"));
        QCOMPARE(list->topLevelItem(1)->child(0)->text(0), QString("  2:    b.png"));
        QCOMPARE(list->topLevelItem(1)->child(1)->text(0), QString("  5:    e.png"));
        QCOMPARE(r.label(editor, "lb_similargroups"), QString("2 groups, 4 photos: select the ones to remove"));
        // Grouping writes a fingerprints file in the library folder.
        QVERIFY(QFileInfo(folder + "/fingerprints.dat").isFile());
        // Each photo's row is as tall as its thumbnail, not squeezed to the header's text height
        // with the thumbnails drawn over each other.
        for (QTreeWidgetItem* tile : {list->topLevelItem(0)->child(0), list->topLevelItem(1)->child(1)})
            QVERIFY2(list->visualItemRect(tile).height() >= list->iconSize().height(),
                     qPrintable(tile->text(0)));

        // One of each pair: a click, then a Ctrl-click; the crop editor stays closed.
        auto rowRect = [&](QTreeWidgetItem* item) { return list->visualItemRect(item).center(); };
        // A plain click selects c.png, and the Ctrl-click adds e.png to the selection.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowRect(list->topLevelItem(0)->child(1)));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowRect(list->topLevelItem(1)->child(1)));
        // A header row is no photo and cannot be selected.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowRect(list->topLevelItem(0)));
        QVERIFY(!list->topLevelItem(0)->isSelected());
        // selectedTiles returns zero-based library indices: c.png and e.png are rows 3 and 5, so
        // indices 2 and 4.
        QCOMPARE(editor->selectedTiles(), (QList<int>{2, 4}));
        // In this view a click only selects; the crop editor stays closed.
        QVERIFY(!r.app().fCellImageEdit->isVisible());
        QVERIFY(remove->isEnabled());

        // No: nothing changes.
        r.t.messages.answer(MessageAnswer::No);
        // Removal first asks a YesNo confirmation naming the count; after No the library and files
        // are unchanged.
        QVERIFY(ClickButton(editor, "bt_removephotos"));
        QCOMPARE(r.t.messages.shown.size(), 1);
        QCOMPARE(r.t.messages.shown[0].kind, MessageKind::Confirmation);
        QCOMPARE(r.t.messages.shown[0].buttons, MessageButtons::YesNo);
        QCOMPARE(r.t.messages.shown[0].text, QString("Remove 2 photos from the library? Their pictures are deleted "
                                                     "from the library folder and the library is saved."));
        QCOMPARE(r.ws().mbrowselib.Count, 5);
        QVERIFY(QFileInfo::exists(folder + "/ready/c.png"));

        // Yes: gone from the library, its folder and the list.
        r.t.messages.answer(MessageAnswer::Yes);
        // After Yes the two tiles leave mbrowselib, the saved catalogue and both the "ready" and
        // "source" folders.
        QVERIFY(ClickButton(editor, "bt_removephotos"));
        QCOMPARE(r.t.messages.shown.size(), 2);
        QCOMPARE(r.ws().mbrowselib.Count, 3);
        QCOMPARE(ReadTilelibCount(GetTilelibFileName(folder)), 3);
        for (const char* name : {"ready/c.png", "source/c.png", "ready/e.png", "source/e.png"})
            QVERIFY2(!QFileInfo::exists(folder + "/" + name), name);
        // a and b no longer have a look-alike, so no group is left and the list is empty, with
        // removal disabled again.
        QCOMPARE(list->topLevelItemCount(), 0);
        QCOMPARE(r.label(editor, "lb_similargroups"), QString("No similar photos in this library"));
        QVERIFY(!remove->isEnabled());

        // Unchecking brings back the flat list of the three remaining tiles, renumbered so d.png
        // is now "3".
        QTest::mouseClick(show, Qt::LeftButton, {}, QPoint(5, show->height() / 2));
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(list->topLevelItem(2)->text(0), QString("  3:    d.png"));
        // Still two messages: only the two confirmations were ever shown.
        QCOMPARE(r.t.messages.shown.size(), 2);
    }
};

// QTEST_MAIN supplies main, creating the application and running every private slot; the moc
// include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(LibraryWindowsTest)
#include "library_windows_test.moc"
