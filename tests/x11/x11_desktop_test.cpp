// What only a real X server with a window manager shows, run by run-x11-suite under
// Xvfb + openbox (at display scale 1.0 and 1.5): a message box opens above a window that
// stays on top, the editing tools are transient for the main window and stay above it
// after a click on the mosaic, and a created mosaic fits the main window on screen.
// The window manager's own view is read with xprop.

#include "engine/workspace.h"
#include "tests/windows/support/rendered_project.h"
#include "tests/windows/support/scripted_platform.h"
#include "tests/windows/support/window_driving.h"
#include "windows/editing/grout_color_window.h"
#include "windows/editing/tile_pen_window.h"
#include "windows/editing/tile_picker_window.h"
#include "windows/editing/tile_statistics_window.h"
#include "windows/libraries/browse_library_window.h"
#include "windows/main/main_window.h"
#include "windows/widgets/qt_platform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// xprop's answer for `args`, empty when it failed.
QString Xprop(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xprop"), args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0) return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The client windows from bottom to top, as the window manager stacks them.
QList<quint64> Stacking()
{
    const QString out = Xprop({"-root", "_NET_CLIENT_LIST_STACKING"});
    QList<quint64> ids;
    const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(out); it.hasNext();)
        ids << it.next().captured(0).toULongLong(nullptr, 16);
    return ids;
}

// The window `id` names as the one it is transient for, 0 when none.
quint64 TransientFor(quint64 id)
{
    const QString out = Xprop({"-id", QString::number(id), "WM_TRANSIENT_FOR"});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("window id # (0x[0-9a-fA-F]+)")).match(out);
    return m.hasMatch() ? m.captured(1).toULongLong(nullptr, 16) : 0;
}

// Lets the window manager act on what was mapped or raised.
void Settle()
{
    QTest::qWait(400);
}

struct Running {
    TestApp t;
    Running()
    {
        t.app().createWindows();
        form()->show();
        // A window manager may keep the focus elsewhere; the stacking checks that follow
        // are what must hold, so not being activated is not a failure here.
        (void)QTest::qWaitForWindowActive(form());
        Settle();
    }
    AppContext& app() { return t.app(); }
    TForm1* form() { return t.app().Form1; }
    bool build(int cols, int rows, double cell)
    {
        RenderedProjectOptions o;
        o.cols = cols;
        o.rows = rows;
        o.cellWidth = cell;
        o.cellHeight = cell;
        const QString e = MakeRenderedProject(t.app(), t.documents.filePath("project"), o);
        if (!e.isEmpty()) qWarning("%s", qPrintable(e));
        return e.isEmpty();
    }
};

} // namespace

class X11DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        QVERIFY2(!Xprop({"-root", "_NET_SUPPORTING_WM_CHECK"}).isEmpty(), "no window manager");
    }

    void aMessageBoxOpensAboveAStayOnTopWindow()
    {
        Running r;
        QtMessages real;
        r.t.ws().platform.messages = &real;
        QVERIFY(TriggerMenuItem(r.form(), "MI_managelib"));
        QWidget* browser = r.app().fBrowseImglib;
        QVERIFY(QTest::qWaitForWindowExposed(browser));
        browser->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(browser));
        Settle();

        QList<quint64> order;
        quint64 boxId = 0;
        QTimer::singleShot(200, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            // Stacking is read below whether or not the box has been painted yet.
            (void)QTest::qWaitForWindowExposed(box);
            Settle();
            boxId = box->winId();
            order = Stacking();
            box->button(QMessageBox::Ok)->click();
        });
        // Without a chosen library the browser says so in a box.
        QVERIFY(ClickButton(browser, "bt_manage"));
        QVERIFY2(boxId != 0, "no message box was shown");
        const qsizetype boxAt = order.indexOf(boxId);
        const qsizetype browserAt = order.indexOf(browser->winId());
        QVERIFY2(boxAt >= 0 && browserAt >= 0, "the windows are not in the window manager's list");
        QVERIFY2(boxAt > browserAt, "the box opened under the browser");
        QCOMPARE(boxAt, order.size() - 1);
    }

    void editingToolsStayAboveTheMainWindow()
    {
        struct Case {
            const char* name;
            const char* button;
            std::function<QWidget*(AppContext&)> window;
        };
        const Case cases[] = {
            {"tile picker", "bt_select", [](AppContext& a) -> QWidget* { return a.fCellEditor; }},
            {"tile pen", "bt_pen", [](AppContext& a) -> QWidget* { return a.ftilepen; }},
            {"grout colour", "bt_groutcolor", [](AppContext& a) -> QWidget* { return a.fChangeGrout; }},
            {"tile statistics", "bt_tilestat", [](AppContext& a) -> QWidget* { return a.ftilecount; }},
        };
        Running r;
        QVERIFY(r.build(8, 6, 40));
        for (const Case& c : cases) {
            qInfo("case: %s", c.name);
            QVERIFY(ClickButton(r.form(), c.button));
            QWidget* w = c.window(r.app());
            QVERIFY(QTest::qWaitForWindowExposed(w));
            Settle();
            QCOMPARE(TransientFor(w->winId()), quint64(r.form()->winId()));
            // A click on the main window leaves the tool above it.
            r.form()->activateWindow();
            r.form()->raise();
            Settle();
            const QList<quint64> order = Stacking();
            QVERIFY2(order.indexOf(w->winId()) > order.indexOf(r.form()->winId()), c.name);
            w->close();
        }
    }

    void aCreatedMosaicFitsTheMainWindowOnScreen()
    {
        Running r;
        QVERIFY(r.build(40, 30, 50));
        r.form()->MosaicReady();
        Settle();
        auto* box = Control<QScrollArea>(r.form(), "ScrollBox1");
        QWidget* image = Control(r.form(), "Image1");
        QVERIFY(image->width() <= box->viewport()->width());
        QVERIFY(image->height() <= box->viewport()->height());
        QVERIFY(image->width() >= box->viewport()->width() - 2 || image->height() >= box->viewport()->height() - 2);
        // The main window itself is on the screen.
        const QRect screen = r.form()->screen()->availableGeometry();
        QVERIFY2(screen.contains(r.form()->frameGeometry()), qPrintable(QString("%1,%2 %3x%4")
                                                                            .arg(r.form()->frameGeometry().x())
                                                                            .arg(r.form()->frameGeometry().y())
                                                                            .arg(r.form()->frameGeometry().width())
                                                                            .arg(r.form()->frameGeometry().height())));
    }
};

QTEST_MAIN(X11DesktopTest)
#include "x11_desktop_test.moc"
