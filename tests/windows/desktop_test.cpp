// The application as a desktop user meets it: tool windows that stay with the main
// window, message boxes over the window that asks, no unsaved work lost silently, a view
// that fits and zooms around the cursor, the first-run path from the start screen to a
// fitted mosaic, failures that say so, and photos dropped on the windows. Run at display
// scale 1.0 and again at 1.5 (QT_SCALE_FACTOR), where the picker must still hit the
// right cell.

#include "engine/workspace.h"
#include "imaging/picture_io.h"
#include "tests/windows/support/rendered_project.h"
#include "tests/windows/support/scripted_platform.h"
#include "tests/windows/support/window_driving.h"
#include "tests/windows/support/window_fixtures.h"
#include "windows/editing/grout_color_window.h"
#include "windows/editing/tile_pen_window.h"
#include "windows/editing/tile_picker_window.h"
#include "windows/editing/tile_statistics_window.h"
#include "windows/libraries/browse_library_window.h"
#include "windows/libraries/tile_library_editor.h"
#include "windows/main/main_window.h"
#include "windows/main/save_project_window.h"
#include "windows/main/start_screen.h"
#include "windows/new_project/new_project_window.h"
#include "windows/widgets/qt_platform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

// A whole application with its windows, the main window on screen.
struct Running {
    // Owns the application under test; every `Running` builds a fresh one, so cases run in a loop
    // share no windows or project state.
    TestApp t;
    // The windows are created first and the main window is then shown, so every test starts with
    // the main window on screen and its controls reachable by name.
    Running()
    {
        t.app().createWindows();
        ShowAndWait(form());
    }
    AppContext& app() { return t.app(); }
    TForm1* form() { return t.app().Form1; }
    Workspace& ws() { return t.ws(); }
    QWidget* image() { return Control(form(), "Image1"); }
    QScrollArea* box() { return Control<QScrollArea>(form(), "ScrollBox1"); }
    // Renders a mosaic into a "project" folder under the test documents. An error text is logged
    // with qWarning and turns into false, so callers wrap the call in QVERIFY and the reason still
    // appears in the log.
    bool build(const RenderedProjectOptions& options = {})
    {
        const QString e = MakeRenderedProject(t.app(), t.documents.filePath("project"), options);
        if (!e.isEmpty()) qWarning("%s", qPrintable(e));
        return e.isEmpty();
    }
    // A mosaic large enough that it does not fit the main window at its own size.
    bool buildLarge()
    {
        // 30 x 20 cells of 60 units give a 1800 x 1200 picture. The zoom and picker tests repeat
        // these numbers to work out the fit zoom and cell centres.
        RenderedProjectOptions o;
        o.cols = 30;
        o.rows = 20;
        o.cellWidth = 60;
        o.cellHeight = 60;
        return build(o);
    }
    QString scaleText() { return Control<QLabel>(form(), "lb_scale")->text(); }
    // The slider holds the zoom times 10000, so a value of 12500 reads as 1.25.
    double sliderZoom() { return Control<QSlider>(form(), "tb_scale")->value() / 10000.0; }
    // Scroll bar values are offsets in zoomed view pixels. The zoom test adds a viewport point to
    // them and divides by the zoom to get picture coordinates.
    QPoint scroll() { return QPoint(box()->horizontalScrollBar()->value(), box()->verticalScrollBar()->value()); }
};

// "Scale: " as the main window writes it.
QString ScaleText(double zoom)
{
    // Two decimals with the current locale's decimal point, so zoom 1.25 reads "Scale: 1.25", or
    // "Scale: 1,25" where the comma is the decimal point.
    return QStringLiteral("Scale: ") + QString::number(zoom, 'f', 2).replace('.', QLocale().decimalPoint());
}

// Sends one wheel event with Ctrl held, an angle delta of 120 per notch and the position given in
// viewport coordinates. Positive notches zoom in and negative ones zoom out, as the zoom test's
// expected values show.
void CtrlWheel(QWidget* target, QPoint at, int notches)
{
    QWheelEvent e(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                  Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

// Builds drag data holding one local-file URL per path; the caller owns the returned object.
QMimeData* UrlData(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

// Drops `paths` on `target` as a file manager would; true when the drop was accepted.
bool DropFiles(QWidget* target, const QStringList& paths)
{
    // The mime data is owned here and only lent to both events by pointer, so it lives through the
    // enter and the drop and is freed afterwards.
    std::unique_ptr<QMimeData> data(UrlData(paths));
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused drag-enter ends the drag without a drop, as a real drag would.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// A 400 x 300 photo: orange on the left, teal on the right.
QString WritePhoto(const QString& path)
{
    // The two halves give the photo two distinct colours. Its 400-pixel width is what the drop
    // test looks for once the photo becomes the main image.
    QImage photo(400, 300, QImage::Format_ARGB32);
    photo.fill(QColor(240, 140, 40));
    QPainter p(&photo);
    p.fillRect(200, 0, 200, 300, QColor(30, 150, 150));
    p.end();
    // An empty string means the save failed. Callers either test it with isEmpty or pass it to the
    // scripted file dialog as its answer.
    return SavePicture(photo, path) ? path : QString();
}

// What a modal box showed, read while it is open, and closed with `button`.
struct SeenBox {
    bool shown = false;
    QWidget* parent = nullptr;
    // Set from the box's Qt::WindowStaysOnTopHint flag, which the message-box test compares with
    // what each case expects.
    bool staysOnTop = false;
    QString text;
};
// The zero-delay timer fires inside the event loop that the modal box runs, so the lambda sees the
// box while it is open. It must be armed before the call that shows the box, and `seen` is
// captured by reference, so it must outlive that call.
void InspectNextBox(SeenBox& seen, QMessageBox::StandardButton button = QMessageBox::Ok)
{
    QTimer::singleShot(0, [&seen, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no modal box open, nothing is recorded; `seen.shown` stays false and the caller's
        // QVERIFY reports it.
        if (!box) return;
        seen.shown = true;
        seen.parent = box->parentWidget();
        seen.staysOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        seen.text = box->text();
        // Clicking the requested button ends the box, so the code that asked can go on and the
        // test resumes.
        if (QAbstractButton* b = box->button(button)) b->click();
    });
}

} // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private slots:
    void editingToolsAreToolWindowsOfTheMainWindow()
    {
        struct Case {
            const char* name;
            const char* button;
            std::function<QWidget*(AppContext&)> window;
        };
        // Each case pairs a toolbar button with the AppContext member holding its window. The
        // member is read only after the click, through the function.
        const Case cases[] = {
            {"tile picker", "bt_select", [](AppContext& a) -> QWidget* { return a.fCellEditor; }},
            {"tile pen", "bt_pen", [](AppContext& a) -> QWidget* { return a.ftilepen; }},
            {"grout colour", "bt_groutcolor", [](AppContext& a) -> QWidget* { return a.fChangeGrout; }},
            {"tile statistics", "bt_tilestat", [](AppContext& a) -> QWidget* { return a.ftilecount; }},
        };
        for (const Case& c : cases) {
            qInfo("case: %s", c.name);
            // A fresh application per case keeps a window left open by an earlier case from making
            // the visibility check pass.
            Running r;
            QVERIFY(r.build());
            QVERIFY2(ClickButton(r.form(), c.button), c.name);
            QWidget* w = c.window(r.app());
            QVERIFY2(w->isVisible(), c.name);
            // Being a Qt::Tool window whose parent is the main window is what ties each editing
            // window to the main window.
            QCOMPARE(w->windowType(), Qt::Tool);
            QCOMPARE(w->parentWidget(), static_cast<QWidget*>(r.form()));
            // A click on the mosaic leaves the tool window shown.
            QTest::mouseClick(r.image(), Qt::LeftButton, {}, QPoint(5, 5));
            // The click at (5, 5) on the mosaic must not hide the tool window that is in front.
            QVERIFY2(w->isVisible(), c.name);
        }
    }

    void thePenShowsItsModeAndEndsWithItsWindow()
    {
        Running r;
        QVERIFY(r.build());
        auto* pen = Control<QToolButton>(r.form(), "bt_pen");
        QVERIFY(!pen->isChecked());
        QVERIFY(ClickButton(r.form(), "bt_pen"));
        // The pen mode flag, the checked button and the cross cursor must switch on together.
        QVERIFY(r.form()->PenMode);
        QVERIFY(pen->isChecked());
        QCOMPARE(r.image()->cursor().shape(), Qt::CrossCursor);

        // Closing the pen window with its own close button must also end pen mode, uncheck the
        // button and restore the arrow cursor.
        ClickButton(r.app().ftilepen, "bt_close");
        QVERIFY(!r.form()->PenMode);
        QVERIFY(!pen->isChecked());
        QCOMPARE(r.image()->cursor().shape(), Qt::ArrowCursor);
        // A later click on the mosaic paints nothing.
        r.form()->PenTile = 2;
        // A pen tile is set so the click would have something to paint. Cell (0, 0) and the
        // project's modified flag must stay as they were.
        const int before = r.ws().mproject.Cells[0][0].TileID;
        QTest::mouseClick(r.image(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(r.ws().mproject.Cells[0][0].TileID, before);
        QVERIFY(!r.app().projectModified());

        // The picker's mode shows the same way; a refused command leaves the button off.
        QVERIFY(ClickButton(r.form(), "bt_select"));
        // The picker mode shows as a checked button and a pointing-hand cursor, and closing the
        // picker window unchecks the button.
        QVERIFY(Control<QToolButton>(r.form(), "bt_select")->isChecked());
        QCOMPARE(r.image()->cursor().shape(), Qt::PointingHandCursor);
        r.app().fCellEditor->close();
        QVERIFY(!Control<QToolButton>(r.form(), "bt_select")->isChecked());
        // With Rendered cleared, the pen command is refused. ClickButton still reports the click,
        // so only the unchecked button shows the refusal.
        r.ws().mproject.Rendered = false;
        QVERIFY(ClickButton(r.form(), "bt_pen"));
        QVERIFY(!pen->isChecked());
    }

    void messageBoxesOpenOverTheWindowThatAsks()
    {
        struct Case {
            const char* name;
            // When true, the browser is both shown and made active, and it raises the box itself.
            bool browserAsks;  // the library browser (on top) is the active window
            bool browserShown; // the library browser is on screen
            // Expected value of the box's stays-on-top flag. It is true whenever the browser is
            // shown, even when the main window is the one asking.
            bool expectOnTop;
        };
        const Case cases[] = {
            {"main window alone", false, false, false},
            {"the browser asks", true, true, true},
            {"main window asks while the browser is shown", false, true, true},
        };
        for (const Case& c : cases) {
            qInfo("case: %s", c.name);
            Running r;
            // Real message boxes replace the scripted ones for this test, because parent and
            // window flags can only be read from an actual QMessageBox.
            QtMessages real;
            r.ws().platform.messages = &real;
            QWidget* browser = r.app().fBrowseImglib;
            if (c.browserShown) {
                QVERIFY(TriggerMenuItem(r.form(), "MI_managelib"));
                QVERIFY(QTest::qWaitForWindowExposed(browser));
            }
            QWidget* asker = c.browserAsks ? browser : static_cast<QWidget*>(r.form());
            // The asker is activated and waited for before the question, because the box's parent
            // is then compared with this window.
            asker->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(asker));
            SeenBox seen;
            InspectNextBox(seen);
            // Each branch triggers a different refusal, so the box comes from the window under
            // test.
            if (c.browserAsks)
                ClickButton(browser, "bt_manage"); // no library chosen: the browser says so
            else
                r.form()->GroutColor(); // not rendered: the main window says so
            QVERIFY(seen.shown);
            QCOMPARE(seen.parent, asker);
            QCOMPARE(seen.staysOnTop, c.expectOnTop);
        }
    }

    void unsavedChangesAreOfferedForSaving()
    {
        struct Case {
            const char* name;
            std::function<void(Running&)> act;
            std::function<bool(Running&)> done;
        };
        // `done` tells whether the action went ahead: the main window closed, the new-project
        // window opened, or the file dialog was asked for a project.
        const Case cases[] = {
            {"closing the main window", [](Running& r) { r.form()->close(); },
             [](Running& r) { return !r.form()->isVisible(); }},
            {"New", [](Running& r) { ClickButton(r.form(), "bt_new"); },
             [](Running& r) { return r.app().fnewprojectADV->isVisible(); }},
            {"Open", [](Running& r) { ClickButton(r.form(), "bt_open"); },
             [](Running& r) { return !r.t.dialogs.asked.isEmpty(); }},
        };
        for (const Case& c : cases)
            for (const SaveChangesAnswer answer : {SaveChangesAnswer::Cancel, SaveChangesAnswer::Discard}) {
                // Cancel must stop every action and Discard must let it run; Save is covered by
                // the next test.
                qInfo("case: %s, answer %d", c.name, int(answer));
                Running r;
                QVERIFY(r.build());
                // Before any edit the title is the bare program name. The pen edit turns it into
                // the document name with Qt's [*] placeholder, which Qt shows as an asterisk while
                // isWindowModified holds.
                QCOMPARE(r.form()->windowTitle(), QString("Quillary 19.61"));
                // An edit with the pen marks the project changed.
                QVERIFY(ClickButton(r.form(), "bt_pen"));
                // Pen tile 1 painted at (5, 5) is the edit that marks the project changed.
                r.form()->PenTile = 1;
                QTest::mouseClick(r.image(), Qt::LeftButton, {}, QPoint(5, 5));
                QVERIFY(r.app().projectModified());
                QVERIFY(r.form()->isWindowModified());
                QCOMPARE(r.form()->windowTitle(), QString("Untitled[*] - Quillary 19.61"));

                // The answer is scripted before the action, because the action asks its question
                // at once and waits for the reply.
                r.t.messages.answerSaveChanges(answer);
                c.act(r);
                // Exactly one question, naming the untitled project, whatever the answer.
                QCOMPARE(r.t.messages.saveQuestions, QStringList{"Save changes to \"Untitled\"?"});
                QCOMPARE(c.done(r), answer == SaveChangesAnswer::Discard);
            }
    }

    void saveFromTheQuestionSavesThenGoesOn()
    {
        Running r;
        QVERIFY(r.build());
        r.app().setProjectModified();
        const QString folder = r.t.documents.filePath("kept");
        r.t.messages.answerSaveChanges(SaveChangesAnswer::Save);
        // Runs once the modal save window's loop is running. It checks the window, types the
        // target folder and saves, which hands control back to the New command that asked.
        QTimer::singleShot(0, [&] {
            QWidget* save = r.app().fSaveProject;
            QVERIFY(save->isVisible());
            QVERIFY(save->isModal());
            auto* edit = Control<QLineEdit>(save, "ed_folder");
            edit->setText(folder);
            ClickButton(save, "bt_savemosaic");
        });
        // New asks to save, Save opens the save window, and once that saves, New goes on to show
        // the new-project window.
        ClickButton(r.form(), "bt_new");
        // The project file is written as Mosaic.Prj inside the folder that was typed.
        QVERIFY(QFileInfo::exists(folder + "/Mosaic.Prj"));
        QVERIFY(r.app().fnewprojectADV->isVisible());
        QVERIFY(!r.app().projectModified());
        // After saving, the window title and windowFilePath follow the saved folder, and the
        // modified flag is cleared.
        QCOMPARE(r.form()->windowTitle(), QString("kept[*] - Quillary 19.61"));
        QCOMPARE(QFileInfo(r.form()->windowFilePath()).absoluteFilePath(),
                 QFileInfo(folder + "/Mosaic.Prj").absoluteFilePath());
        // The status bar names the folder with native separators, so backslashes on Windows.
        QVERIFY(r.form()->statusBar()->currentMessage().contains(QDir::toNativeSeparators(folder)));

        // A cancelled save window cancels what asked.
        r.app().fnewprojectADV->hide();
        // The project is marked changed again so that closing asks once more.
        r.app().setProjectModified();
        r.t.messages.answerSaveChanges(SaveChangesAnswer::Save);
        // Cancelling the save window must cancel the close: the main window stays open and the
        // project stays modified.
        QTimer::singleShot(0, [&] { ClickButton(r.app().fSaveProject, "bt_cancel"); });
        r.form()->close();
        QVERIFY(r.form()->isVisible());
        QVERIFY(r.app().projectModified());
    }

    void theMosaicFitsAndZoomsAroundTheCursor()
    {
        Running r;
        QVERIFY(r.buildLarge());
        r.form()->MosaicReady();
        const QSize viewport = r.box()->viewport()->size();
        // The 1800 x 1200 picture units that buildLarge lays out.
        const QSizeF picture(30 * 60, 20 * 60);
        // The fit zoom is the smaller viewport-to-picture ratio. For example, a 900 x 800 viewport
        // gives min(900/1800, 800/1200) = min(0.5, 0.667) = 0.5.
        const double fit = std::min(viewport.width() / picture.width(), viewport.height() / picture.height());
        // The zoom, the scale label and the slider must all agree on the fit value after
        // MosaicReady.
        QVERIFY(std::abs(r.form()->zoom() - fit) < 0.0001);
        QCOMPARE(r.scaleText(), ScaleText(fit));
        QVERIFY(std::abs(r.sliderZoom() - fit) < 0.0001);
        // The whole mosaic is in view.
        QVERIFY(r.image()->width() <= viewport.width() && r.image()->height() <= viewport.height());

        // Ctrl+1 gives actual size and Ctrl+0 returns to the fit zoom.
        QTest::keyClick(r.form(), Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(r.form()->zoom(), 1.0);
        QCOMPARE(r.scaleText(), ScaleText(1.0));
        QTest::keyClick(r.form(), Qt::Key_0, Qt::ControlModifier);
        QVERIFY(std::abs(r.form()->zoom() - fit) < 0.0001);

        // Ctrl+wheel: the picture point under the cursor stays under it.
        const QPoint at(300, 200);
        // Picture point under the cursor: scroll offset plus viewport position, divided by the
        // zoom.
        const QPointF before = (QPointF(r.scroll()) + at) / r.form()->zoom();
        CtrlWheel(r.box()->viewport(), at, 2);
        const double z = r.form()->zoom();
        // Each notch multiplies the zoom by 1.25, so two notches from a fit of 0.5 give 0.78125.
        QVERIFY(std::abs(z - fit * 1.25 * 1.25) < 0.001);
        const QPointF after = (QPointF(r.scroll()) + at) / z;
        // Less than 2 picture units of drift is allowed, for the rounding of integer scroll
        // values.
        QVERIFY2(
            std::abs(after.x() - before.x()) < 2 && std::abs(after.y() - before.y()) < 2,
            qPrintable(QString("%1,%2 became %3,%4").arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
        QCOMPARE(r.scaleText(), ScaleText(z));
        QVERIFY(std::abs(r.sliderZoom() - z) < 0.0001);
        // From fit to 400 %.
        CtrlWheel(r.box()->viewport(), at, 30);
        // Thirty notches would go far past 400 %, so the zoom stops at 4.0. The 60 notches back
        // stop at the fit zoom, which is therefore the lowest zoom reached by the wheel.
        QCOMPARE(r.form()->zoom(), 4.0);
        QCOMPARE(r.scaleText(), ScaleText(4.0));
        CtrlWheel(r.box()->viewport(), at, -60);
        QVERIFY(std::abs(r.form()->zoom() - fit) < 0.0001);

        // Middle-button drag pans.
        QTest::keyClick(r.form(), Qt::Key_1, Qt::ControlModifier);
        // At 100 % the view starts scrolled to (200, 200). The middle-button drag moves the mouse
        // by (-50, -30) and adds (50, 30) to the scroll, so the picture follows the cursor.
        r.box()->horizontalScrollBar()->setValue(200);
        r.box()->verticalScrollBar()->setValue(200);
        QTest::mousePress(r.image(), Qt::MiddleButton, {}, QPoint(400, 400));
        QTest::mouseMove(r.image(), QPoint(350, 370));
        QTest::mouseRelease(r.image(), Qt::MiddleButton, {}, QPoint(350, 370));
        QCOMPARE(r.scroll(), QPoint(250, 230));
    }

    void spaceDragPansInsteadOfPicking()
    {
        Running r;
        QVERIFY(r.buildLarge());
        QList<TPoint> selected;
        // selectCell is replaced so every pick is recorded instead of acting on the project.
        r.app().commands.selectCell = [&](TPoint c) { selected << c; };
        r.form()->MosaicReady();
        // Actual size, so the large mosaic can scroll horizontally from the value of 100 set
        // below.
        QTest::keyClick(r.form(), Qt::Key_1, Qt::ControlModifier);
        QVERIFY(ClickButton(r.form(), "bt_select"));
        r.box()->horizontalScrollBar()->setValue(100);
        // Focus goes to the view so the Space press and release reach it.
        r.image()->setFocus();
        QTest::keyPress(r.image(), Qt::Key_Space);
        QTest::mousePress(r.image(), Qt::LeftButton, {}, QPoint(300, 300));
        QTest::mouseMove(r.image(), QPoint(260, 300));
        QTest::mouseRelease(r.image(), Qt::LeftButton, {}, QPoint(260, 300));
        QTest::keyRelease(r.image(), Qt::Key_Space);
        // The 40-unit drag to the left raises the scroll from 100 to 140, and the left press under
        // Space picks no cell.
        QCOMPARE(r.scroll().x(), 140);
        QVERIFY(selected.isEmpty());
    }

    void thePickerHitsTheRightCellAtEveryZoom()
    {
        Running r;
        QVERIFY(r.buildLarge());
        QList<TPoint> selected;
        r.app().commands.selectCell = [&](TPoint c) { selected << c; };
        r.form()->MosaicReady();
        QVERIFY(ClickButton(r.form(), "bt_select"));
        struct Case {
            double zoom;
            int col, row;
        };
        // A zoom of 0 in a case stands for the fit zoom, chosen through fitToWindow.
        const Case cases[] = {{0.0, 3, 2}, {0.5, 7, 5}, {1.0, 12, 9}, {2.5, 4, 4}, {4.0, 2, 1}};
        for (const Case& c : cases) {
            qInfo("case: zoom %g", c.zoom);
            if (c.zoom > 0)
                r.form()->setViewZoom(c.zoom);
            else
                r.form()->fitToWindow();
            const double z = r.form()->zoom();
            // The cell centre in view pixels is (col * 60 + 30) * zoom. For example, cell (12, 9)
            // at zoom 1 is at (750, 570), and cell (4, 4) at 2.5 is at (675, 675). ensureVisible
            // scrolls it into the viewport with 100-pixel margins, and the click point is in the
            // image widget's own coordinates, so scrolling does not change it.
            r.box()->ensureVisible(int((c.col * 60 + 30) * z), int((c.row * 60 + 30) * z), 100, 100);
            // The centre of the cell, in the view's own (zoomed) coordinates.
            const QPoint p(int(std::lround((c.col * 60 + 30) * z)), int(std::lround((c.row * 60 + 30) * z)));
            selected.clear();
            QTest::mouseClick(r.image(), Qt::LeftButton, {}, p);
            // One click must give exactly one selection, with the cell's column and row.
            QCOMPARE(selected.size(), 1);
            QCOMPARE(selected[0].X, c.col);
            QCOMPARE(selected[0].Y, c.row);
        }
    }

    void makeMosaicLeadsToAFittedResultInFront()
    {
        TestApp t;
        t.app().createWindows();
        // Nine single-colour tiles in the user library folder give the new project a library to
        // use.
        const QString e = WriteFixtureLibrary(QDir(t.ws().folders.userLibraryFolder).filePath("Fixture"),
                                              {{"a.png", 0xFFFF0000, {}},
                                               {"b.png", 0xFF00FF00, {}},
                                               {"c.png", 0xFF0000FF, {}},
                                               {"d.png", 0xFFFFFF00, {}},
                                               {"e.png", 0xFF00FFFF, {}},
                                               {"f.png", 0xFFFF00FF, {}},
                                               {"g.png", 0xFF808080, {}},
                                               {"h.png", 0xFFFF8000, {}},
                                               {"i.png", 0xFF004080, {}}});
        QVERIFY2(e.isEmpty(), qPrintable(e));
        // A rectangle pattern is installed into the program pattern folder alongside the library.
        QVERIFY(InstallBuiltinPattern(t.ws().folders.programPatternFolder, "10_Rectangle.pat"));
        TForm1* form = t.app().Form1;
        QVERIFY(ShowAndWait(form));
        Tfstartscreen* start = t.app().fstartscreen;
        // The start screen is shown over the main window, and its Make Mosaic button must close it
        // and open the new-project window.
        start->showOver(form);
        QVERIFY(ClickButton(start, "bt_makemosaic"));
        QVERIFY(!start->isVisible());
        TfnewprojectADV* np = t.app().fnewprojectADV;
        QVERIFY(np->isVisible());

        // Back and Next walk the offered pages; the hidden page is skipped.
        auto* tabs = Control<QTabWidget>(np, "TabControl1");
        // On page 0, Back is disabled.
        auto* back = Control<QPushButton>(np, "bt_back");
        auto* next = Control<QPushButton>(np, "bt_next");
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(!back->isEnabled());
        QStringList walked;
        // Next is clicked until it disables on the last page, and each page title is recorded.
        // Titles start after page 0, so the first page is not in the list.
        while (next->isEnabled()) {
            QTest::mouseClick(next, Qt::LeftButton);
            walked << tabs->tabText(tabs->currentIndex());
        }
        QCOMPARE(walked,
                 (QStringList{"Photo Lib", "Size and Pattern", "Mainimage Crop", "Cell Preview", "Render Option"}));
        // Back from the last page, Render Option, lands on Cell Preview, and both buttons are then
        // enabled.
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QString("Cell Preview"));
        QVERIFY(back->isEnabled() && next->isEnabled());

        // Create: the button is disabled while the mosaic is made, then the result is
        // in front, fitted, and the new-project window out of its way.
        t.dialogs.answer(WritePhoto(t.documents.filePath("photo.png")));
        // The scripted file dialog answers the main-image pick with the orange and teal photo.
        QVERIFY(ClickButton(np, "bt_pickmainimage"));
        auto* create = Control<QPushButton>(np, "bt_createmosaic");
        QList<bool> enabledWhileRunning;
        // Each progress update records whether Create is enabled. Updates arrive while the mosaic
        // is being made, so the list shows the button's state during the run.
        connect(Control<QProgressBar>(np, "pbar1"), &QProgressBar::valueChanged, this,
                [&] { enabledWhileRunning << create->isEnabled(); });
        QTest::mouseClick(create, Qt::LeftButton);
        // On failure, the texts of the messages shown are printed to explain why nothing was
        // rendered.
        QVERIFY2(t.ws().mproject.Rendered, qPrintable(t.messages.texts().join('\n')));
        QVERIFY(!enabledWhileRunning.isEmpty());
        QVERIFY(!enabledWhileRunning.contains(true));
        QVERIFY(create->isEnabled());
        QVERIFY(!np->isVisible());
        QVERIFY(form->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(form));
        // The result is shown at the fit zoom, in the active main window.
        QVERIFY(std::abs(form->zoom() - form->fitZoom()) < 0.0001);
        // The newly made mosaic counts as unsaved work.
        QVERIFY(t.app().projectModified());
    }

    void aLibraryTooSmallForTheCellsIsToldBeforeCreating()
    {
        // No must leave the project unrendered and the window open on the Render Option page; Yes
        // must render anyway.
        for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
            qInfo("answer %d", int(answer));
            TestApp t;
            t.app().createWindows();
            const QString e = WriteFixtureLibrary(QDir(t.ws().folders.userLibraryFolder).filePath("Few"),
                                                  {{"a.png", 0xFFFF0000, {}}, {"b.png", 0xFF0000FF, {}}});
            QVERIFY2(e.isEmpty(), qPrintable(e));
            QVERIFY(InstallBuiltinPattern(t.ws().folders.programPatternFolder, "10_Rectangle.pat"));
            QVERIFY(ShowAndWait(t.app().Form1));
            TfnewprojectADV* np = t.app().fnewprojectADV;
            np->InitNewProjectWindow();
            np->showOver(t.app().Form1);
            t.dialogs.answer(WritePhoto(t.documents.filePath("photo.png")));
            QVERIFY(ClickButton(np, "bt_pickmainimage"));
            // Two tiles used at most 50 times on the default 48 x 48 grid.
            auto* tabs = Control<QTabWidget>(np, "TabControl1");
            // Starting from page 0 shows that answering No moves the window to the Render Option
            // page.
            tabs->setCurrentIndex(0);
            t.messages.answer(answer);
            QVERIFY(ClickButton(np, "bt_createmosaic"));
            // One Yes/No warning is shown before anything is made.
            QCOMPARE(t.messages.shown.size(), 1);
            QCOMPARE(t.messages.shown[0].buttons, MessageButtons::YesNo);
            // 48 x 48 = 2304 cells. Two tiles at 50 uses each fill 100 of them, leaving 2204
            // empty.
            QVERIFY2(t.messages.shown[0].text.startsWith(
                         "With 2 tiles used at most 50 times each, 2204 of 2304 cells will stay empty."),
                     qPrintable(t.messages.shown[0].text));
            QCOMPARE(t.ws().mproject.Rendered, answer == MessageAnswer::Yes);
            if (answer == MessageAnswer::No) {
                QVERIFY(np->isVisible());
                QCOMPARE(tabs->tabText(tabs->currentIndex()), QString("Render Option"));
            }
        }
    }

    void userManualFailuresSayWhereTheManualIs()
    {
        struct Case {
            const char* name;
            bool manualPresent;
            bool hasOpener;
            bool opened;
            bool told;
        };
        // The manual is opened only when both the manual and an opener exist. Each other
        // combination shows exactly one message naming the manual's path.
        const Case cases[] = {
            {"manual and opener", true, true, true, false},
            {"no opener", true, false, false, true},
            {"no manual", false, true, false, true},
        };
        for (const Case& c : cases) {
            qInfo("case: %s", c.name);
            Running r;
            // The manual is looked up as QLYhelp.pdf in the data root.
            const QString manual = r.ws().folders.DataRoot + "/QLYhelp.pdf";
            if (c.manualPresent) {
                QFile f(manual);
                QVERIFY(f.open(QIODevice::WriteOnly));
                // Only a PDF header line is written; the file needs no other content here.
                f.write("%PDF-1.4\n");
            } else {
                QFile::remove(manual);
            }
            // The scripted shell decides whether an opener is available and records the paths it
            // opens.
            r.t.shell.hasOpener = c.hasOpener;
            QVERIFY(TriggerMenuItem(r.form(), "MI_manual"));
            // `opened` is non-empty only when the shell was asked to open the manual.
            QCOMPARE(!r.t.shell.opened.isEmpty(), c.opened);
            QCOMPARE(r.t.messages.shown.size(), c.told ? 1 : 0);
            // The path in the message uses native separators.
            if (c.told) QVERIFY(r.t.messages.shown[0].text.contains(QDir::toNativeSeparators(manual)));
        }
    }

    void aDroppedPhotoStartsANewProject()
    {
        Running r;
        const QString photo = WritePhoto(r.t.documents.filePath("dropped.png"));
        QVERIFY(!photo.isEmpty());
        QFile text(r.t.documents.filePath("notes.txt"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("x");
        text.close();
        // A text file is refused and opens nothing.
        QVERIFY(!DropFiles(r.form(), {text.fileName()}));
        QVERIFY(!r.app().fnewprojectADV->isVisible());

        // The dropped photo starts a new project with itself as the main image, and its 400-pixel
        // width shows it was loaded.
        QVERIFY(DropFiles(r.form(), {photo}));
        QVERIFY(r.app().fnewprojectADV->isVisible());
        QCOMPARE(r.ws().mainImage.width(), 400);

        // Dropped on the new-project window, a photo replaces the main image.
        QImage tall(100, 300, QImage::Format_ARGB32);
        // A 100 x 300 picture replaces the 400 x 300 one, so both sizes are checked.
        tall.fill(Qt::white);
        QVERIFY(SavePicture(tall, r.t.documents.filePath("tall.jpg")));
        QVERIFY(DropFiles(r.app().fnewprojectADV, {r.t.documents.filePath("tall.jpg")}));
        QCOMPARE(r.ws().mainImage.height(), 300);
        QCOMPARE(r.ws().mainImage.width(), 100);
    }

    void photosAndFoldersDroppedOnTheLibraryEditorAreAdded()
    {
        Running r;
        const QString library = QDir(r.ws().folders.userLibraryFolder).filePath("garden");
        const QString e = WriteFixtureLibrary(library, {{"a.png", 0xFFFF0000, {}}});
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QVERIFY(TriggerMenuItem(r.form(), "MI_managelib"));
        auto* list = Control<QListWidget>(r.app().fBrowseImglib, "lb_imgliblist");
        // The library written to the "garden" folder is listed as "Fixture", and exactly one entry
        // has that name.
        const QList<QListWidgetItem*> found = list->findItems("Fixture", Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        // The click on the item's centre selects the library that Manage then opens in the editor.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found[0]).center());
        QVERIFY(ClickButton(r.app().fBrowseImglib, "bt_manage"));
        QWidget* editor = r.app().ftilelibeditor;
        QVERIFY(editor->isVisible());
        QCOMPARE(r.app().ftilelibeditor->tileList()->topLevelItemCount(), 1);

        // One photo, and a folder with a photo in a sub-folder and a file that is none.
        const QDir docs(r.t.documents.path());
        // mkpath creates drop and drop/inner in one call.
        QVERIFY(docs.mkpath("drop/inner"));
        QVERIFY(SavePicture(SolidPicture(30, 30, 0xFF00FF00), docs.filePath("single.png")));
        QVERIFY(SavePicture(SolidPicture(30, 30, 0xFF0000FF), docs.filePath("drop/b.jpg")));
        QVERIFY(SavePicture(SolidPicture(30, 30, 0xFFFFFF00), docs.filePath("drop/inner/c.png")));
        QFile note(docs.filePath("drop/readme.txt"));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("not a photo");
        note.close();
        // A file and a folder are dropped together. The count of 4 is the tile already there,
        // single.png, drop/b.jpg and drop/inner/c.png; readme.txt is skipped without a message.
        QVERIFY(DropFiles(editor, {docs.filePath("single.png"), docs.filePath("drop")}));
        QCOMPARE(r.app().ftilelibeditor->tileList()->topLevelItemCount(), 4);
        // The workspace's library count must match the editor's list.
        QCOMPARE(r.ws().mbrowselib.Count, 4);
        QVERIFY2(r.t.messages.shown.isEmpty(), qPrintable(r.t.messages.texts().join('\n')));
    }
};

// Generates main, which creates the QApplication the windows need and runs each private slot as a
// test.
QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
