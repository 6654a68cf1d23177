// The overview window: rendering on "RePaint", saving, closing.

#include "tests/windows/support/scripted_platform.h"
#include "tests/windows/support/window_driving.h"
#include "tests/windows/support/window_fixtures.h"
#include "windows/main/main_window.h"
#include "windows/main/overview_window.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>

class OverviewWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Checks the window as built by createWindows: title, a 640 by 480 size, the stay-on-top flag,
    // a 49-pixel Panel1 and the captions of the progress label and all three buttons.
    void theWindowAsLaidOut()
    {
        TestApp t;
        t.app().createWindows();
        Tfoverview* o = t.app().foverview;
        QCOMPARE(o->windowTitle(), QString("Monitor"));
        QCOMPARE(o->size(), QSize(640, 480));
        QVERIFY(o->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(Control(o, "Panel1")->height(), 49);
        QCOMPARE(Control<QLabel>(o, "LB_Progress")->text(), QString("Progress"));
        QCOMPARE(Control<QAbstractButton>(o, "Button1")->text(), QString("RePaint"));
        QCOMPARE(Control<QAbstractButton>(o, "Button2")->text(), QString("Save Picture"));
        QCOMPARE(Control<QAbstractButton>(o, "Button3")->text(), QString("Close"));
    }

    // With no project opened, pressing RePaint leaves the shown picture null and the progress
    // label still reading "Progress".
    void repaintWaitsForASearchedProject()
    {
        TestApp t;
        t.app().createWindows();
        Tfoverview* o = t.app().foverview;
        ShowAndWait(o);
        QVERIFY(ClickButton(o, "Button1"));
        QVERIFY(o->shownPicture().isNull());
        QCOMPARE(Control<QLabel>(o, "LB_Progress")->text(), QString("Progress"));
    }

    // Opening the saved fixture project makes the overview visible with a 2048 by 2048 picture;
    // RePaint then redraws it at 4096 by 4096 into both the window and the workspace's
    // overviewImage.
    void repaintRendersTheOverviewAndSaveWritesIt()
    {
        TestApp t;
        t.app().createWindows();
        ShowAndWait(t.app().Form1);
        const QString folder = t.documents.filePath("saved");
        const QString e = SaveFixtureProject(folder, t.documents.filePath("scratch"));
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QVERIFY(t.app().Form1->OpenMosaicProject(folder + "/Mosaic.Prj"));
        Tfoverview* o = t.app().foverview;
        QVERIFY(o->isVisible());
        QCOMPARE(o->shownPicture().size(), QSize(2048, 2048));

        QVERIFY(ClickButton(o, "Button1"));
        QCOMPARE(o->shownPicture().size(), QSize(4096, 4096));
        QCOMPARE(t.ws().overviewImage.size(), QSize(4096, 4096));
        QCOMPARE(Control<QLabel>(o, "LB_Progress")->text(), QString("Draw Done"));
        QCOMPARE(Control<QProgressBar>(o, "Overview_pbar1")->value(), 0);
        // The pixel at (4000, 4000) lies near the bottom-right corner, so it must be strongly red
        // (red above 200, green below 60).
        const QRgb corner = o->shownPicture().pixel(4000, 4000);
        QVERIFY2(qRed(corner) > 200 && qGreen(corner) < 60, "the last cell (red) reaches the corner");

        // The scripted dialog answers with a name ending in .png, and the first four bytes must be
        // the PNG signature.
        t.dialogs.answer(folder + "/overview.png");
        QVERIFY(ClickButton(o, "Button2"));
        QCOMPARE(t.dialogs.asked.last().folder, folder);
        QCOMPARE(t.dialogs.asked.last().filter, QString("jpg (*.jpg);;bmp (*.bmp);;png (*.png)"));
        QFile saved(folder + "/overview.png");
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.read(4) == "\x89PNG");
        // A name given without an extension must be written as overview.jpg.
        t.dialogs.answer(folder + "/overview");
        QVERIFY(ClickButton(o, "Button2"));
        QVERIFY(QFileInfo::exists(folder + "/overview.jpg"));
        QVERIFY(t.messages.shown.isEmpty());

        // Close hides the window rather than only checking the click.
        QVERIFY(ClickButton(o, "Button3"));
        QVERIFY(!o->isVisible());
    }

    // With no project opened, the one save dialog starts in the projects folder and no message box
    // appears.
    void saveStartsInTheProjectsFolderWithoutAProjectFolder()
    {
        TestApp t;
        t.app().createWindows();
        QVERIFY(ClickButton(t.app().foverview, "Button2"));
        QCOMPARE(t.dialogs.asked.size(), 1);
        QCOMPARE(t.dialogs.asked[0].folder, t.ws().folders.projectsFolder);
        QVERIFY(t.messages.shown.isEmpty());
    }
};

// QTEST_MAIN supplies main(), and the moc include is needed because this Q_OBJECT class is
// declared in the .cpp file.
QTEST_MAIN(OverviewWindowTest)
#include "overview_window_test.moc"
