// The habits the windows share: dialog filters and start folders, dated folder names,
// and where secondary windows appear.

#include "tests/windows/support/scripted_platform.h"
#include "windows/widgets/window_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

class WindowSupportTest : public QObject {
    Q_OBJECT
private slots:
    void filtersAreWrittenTheQtWay()
    {
        // Each "name|pattern" pair becomes "name (pattern)", and pairs are joined with ";;".
        QCOMPARE(ToQtFilter("Mosaic Project|*.prj"), QString("Mosaic Project (*.prj)"));
        // Spaces at the end of a name are trimmed, so "Bitmap |" becomes "Bitmap (".
        QCOMPARE(ToQtFilter("JPG|*.jpg|Bitmap |*.bmp|PNG |*.png"), QString("JPG (*.jpg);;Bitmap (*.bmp);;PNG (*.png)"));
        QCOMPARE(ToQtFilter("jpg|*.jpg|bmp|*.bmp|png|*.png"), QString("jpg (*.jpg);;bmp (*.bmp);;png (*.png)"));
        // Patterns separated by semicolons become a single space-separated list.
        QCOMPARE(ToQtFilter("supported picture files|*.jpg;*.jpeg;*.bmp;*.png"),
                 QString("supported picture files (*.jpg *.jpeg *.bmp *.png)"));
        // An empty filter gives a null QString.
        QCOMPARE(ToQtFilter(""), QString());
    }

    void datedFolderNamesHaveNoLeadingZeros()
    {
        struct Case {
            const char* name;
            QString folder;
            QDateTime time;
            QString expected;
        };
        // Each field is printed without padding and appended straight to the folder name. An empty
        // name leaves only the date after the slash.
        const Case cases[] = {
            {"flowers", "flowers", QDateTime(QDate(2019, 4, 26), QTime(1, 24, 2)), "/libs/flowers2019-4-26-1-24-2"},
            {"the save dialog's example", "New Mosaic Project", QDateTime(QDate(2020, 2, 5), QTime(9, 7, 3)),
             "/libs/New Mosaic Project2020-2-5-9-7-3"},
            {"two-digit fields", "x", QDateTime(QDate(2021, 12, 31), QTime(23, 59, 10)), "/libs/x2021-12-31-23-59-10"},
            {"midnight", "", QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)), "/libs/2000-1-1-0-0-0"},
        };
        for (const Case& c : cases)
            QVERIFY2(DatedFolderName("/libs", c.folder, c.time) == c.expected, c.name);
    }

    void dialogsStartInAFolderThatExists()
    {
        QTemporaryDir dir;
        // A mixed-case path that exists is returned unchanged.
        const QString mixed = dir.filePath("Quillary/Projects");
        QVERIFY(QDir().mkpath(mixed));
        // On a case-sensitive file system the lower-cased path names nothing.
        QCOMPARE(DialogStartFolder(mixed), mixed);
        const QString lower = dir.filePath("quillary2/projects");
        QVERIFY(QDir().mkpath(lower));
        QCOMPARE(DialogStartFolder(lower), lower);
        // Only when the temporary path itself is lowercase can the all-lowercase spelling name a
        // second folder.
        if (dir.path() == dir.path().toLower()) {
            // Both spellings exist as different folders: the one named is kept.
            QVERIFY(QDir().mkpath(dir.filePath("quillary/projects")));
            QCOMPARE(DialogStartFolder(mixed), mixed);
        }
    }

    void aWindowShownWithAParentIsCentredOverIt()
    {
        QWidget parent;
        parent.resize(600, 400);
        parent.move(100, 100);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // Created without a parent, so that ShowWithParent is the call that sets one.
        auto* tool = new QWidget(nullptr, Qt::Tool);
        tool->resize(200, 100);
        ShowWithParent(tool, &parent);
        // The tool gets the parent but stays a top-level window of its own.
        QCOMPARE(tool->parentWidget(), &parent);
        QVERIFY(tool->isWindow());
        QVERIFY(tool->isVisible());
        // Within the frame's width: a window's frame is known only once it is shown.
        QVERIFY(qAbs(tool->frameGeometry().center().x() - parent.frameGeometry().center().x()) <= 4);
        QVERIFY(qAbs(tool->frameGeometry().center().y() - parent.frameGeometry().center().y()) <= 4);
    }

    void aSaveNameWithoutExtensionGetsTheDefault()
    {
        // A name without an extension gets the default suffix.
        QCOMPARE(WithDefaultSuffix("/a/Untitled", "jpg"), QString("/a/Untitled.jpg"));
        // An existing extension is kept, even one that differs from the default.
        QCOMPARE(WithDefaultSuffix("/a/picture.png", "jpg"), QString("/a/picture.png"));
        // An empty name gives a null QString, not a bare suffix.
        QCOMPARE(WithDefaultSuffix("", "jpg"), QString());
    }
};

QTEST_MAIN(WindowSupportTest)
#include "window_support_test.moc"
