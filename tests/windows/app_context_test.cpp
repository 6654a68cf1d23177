// The application frame: scripted services stand in for the user.

#include "tests/windows/support/scripted_platform.h"
#include "windows/main/main_window.h"

#include <QtTest>

// Each slot builds its own TestApp, whose scripted message, dialog, shell and clock services are
// reached through t.app() and t.ws().
class AppContextTest : public QObject {
    Q_OBJECT
private slots:
    void scriptedAnswersReachTheCore()
    {
        TestApp t;
        // One queued No answers the confirmation, the information box returns OK, and the texts of
        // both boxes are recorded in order.
        t.messages.answer(MessageAnswer::No);
        QCOMPARE(t.app().message(MessageKind::Confirmation, "Continue?", MessageButtons::YesNo), MessageAnswer::No);
        QCOMPARE(t.app().message(MessageKind::Information, "Done", MessageButtons::OK), MessageAnswer::OK);
        QCOMPARE(t.messages.texts(), (QStringList{"Continue?", "Done"}));
        // The scripted shell records the path instead of opening it.
        t.app().shellOpen("/tmp");
        QCOMPARE(t.shell.opened, QStringList{"/tmp"});
        // The scripted platform clock gives a fixed time, so Now can be compared exactly.
        QCOMPARE(Now(t.ws().platform), QDateTime(QDate(2020, 2, 5), QTime(9, 7, 3)));
    }
    void saveAnswersGetTheDefaultSuffix()
    {
        TestApp t;
        // Three queued answers serve three save dialogs. A name without a suffix gets .jpg, the
        // default passed last; a name with its own .png keeps it; an empty answer stays empty.
        t.dialogs.answer("/tmp/picture");
        t.dialogs.answer("/tmp/picture.png");
        t.dialogs.answer("");
        QCOMPARE(t.app().dialogs().getSaveFileName(nullptr, "Save", "", "jpg|*.jpg", "jpg"),
                 QString("/tmp/picture.jpg"));
        QCOMPARE(t.app().dialogs().getSaveFileName(nullptr, "Save", "", "jpg|*.jpg", "jpg"),
                 QString("/tmp/picture.png"));
        QCOMPARE(t.app().dialogs().getSaveFileName(nullptr, "Save", "", "jpg|*.jpg", "jpg"), QString());
    }
    void theApplicationConnectsEveryWindowCommand()
    {
        // A window reaches another only through these commands; one left empty would make
        // its button do nothing without a word.
        TestApp t;
        // createWindows must run first, because the commands checked below are read after it.
        t.app().createWindows();
        const WindowCommands& c = t.app().commands;
        // Each command is turned into a bool, true when a target is set, and paired with its name
        // so a failure says which one is empty.
        const struct {
            const char* name;
            bool set;
        } commands[] = {
            {"showNewProject", bool(c.showNewProject)},
            {"showSaveProject", bool(c.showSaveProject)},
            {"showTilePicker", bool(c.showTilePicker)},
            {"showTilePen", bool(c.showTilePen)},
            {"showGroutColor", bool(c.showGroutColor)},
            {"showTileStatistics", bool(c.showTileStatistics)},
            {"showWorkPlan", bool(c.showWorkPlan)},
            {"showRobotCode", bool(c.showRobotCode)},
            {"showPosCard", bool(c.showPosCard)},
            {"showColorGroupPlan", bool(c.showColorGroupPlan)},
            {"showTileCounter", bool(c.showTileCounter)},
            {"showProjectInfo", bool(c.showProjectInfo)},
            {"showOverview", bool(c.showOverview)},
            {"showAbout", bool(c.showAbout)},
            {"manageLibraries", bool(c.manageLibraries)},
            {"beginProjectOpening", bool(c.beginProjectOpening)},
            {"endProjectOpening", bool(c.endProjectOpening)},
            {"selectCell", bool(c.selectCell)},
            {"paintCell", bool(c.paintCell)},
            {"showMainPicture", bool(c.showMainPicture)},
            {"showNewLibrary", bool(c.showNewLibrary)},
            {"showLibraryEditor", bool(c.showLibraryEditor)},
            {"refreshLibraryBrowser", bool(c.refreshLibraryBrowser)},
            {"hideLibraryBrowser", bool(c.hideLibraryBrowser)},
            {"editTilePicture", bool(c.editTilePicture)},
            {"refreshLibraryLists", bool(c.refreshLibraryLists)},
            {"showColorRange", bool(c.showColorRange)},
            {"renderMosaic", bool(c.renderMosaic)},
        };
        for (const auto& command : commands)
            QVERIFY2(command.set, command.name);
        // The first-show steps were not asked for.
        QVERIFY(!c.mainWindowShown);
        // The main view the windows share is the main window's.
        QCOMPARE(t.app().mainWindow(), static_cast<QWidget*>(t.app().Form1));
        QCOMPARE(t.app().mainView.progress, t.app().Form1->mainProgress());
        QCOMPARE(&t.app().Form1->Image1(), &t.app().mainView.picture);
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(AppContextTest)
#include "app_context_test.moc"
