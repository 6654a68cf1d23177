// The tile image crop editor driven with the mouse: the initial square over a photo, a
// corner drag, a move against the edge, Crop and Reload.

#include "imaging/picture_io.h"
#include "tests/windows/support/scripted_platform.h"
#include "tests/windows/support/window_driving.h"
#include "tests/windows/support/window_fixtures.h"
#include "tilelib/tilelib.h"
#include "windows/libraries/tile_crop_editor.h"
#include "windows/widgets/picture_view.h"

#include <QPainter>
#include <QtTest>

namespace {

// A 200 x 150 photo: left half red, right half blue.
QImage HalvesPhoto()
{
    // A 32-bit ARGB format, so pixels compare directly with QColor::rgba() values.
    QImage photo(200, 150, QImage::Format_ARGB32);
    photo.fill(Qt::red);
    QPainter p(&photo);
    // The blue half starts at x = 100, the photo's middle.
    p.fillRect(100, 0, 100, 150, Qt::blue);
    return photo;
}

struct Editor {
    TestApp t;
    TfCellImageEdit* editor = nullptr;
    QWidget* view = nullptr;

    // A 66 x 66 library whose tile 0 was made from the halves photo (its ready picture
    // is green, so it can be told from a crop); tile 1 has no source picture.
    Editor()
    {
        t.app().createWindows();
        LibraryFixtureOptions options;
        // Tiles of 66 x 66, the size of each crop result.
        options.widthPx = options.heightPx = 66;
        const QString folder = t.documents.filePath("lib");
        // Tile 0 has a green ready picture and tile 1 a black one.
        const QString e =
            WriteFixtureLibrary(folder, {{"photo.png", 0xFF00FF00, {}}, {"other.png", 0xFF000000, {}}}, options);
        // Problems are only logged as warnings, and the constructor carries on.
        if (!e.isEmpty()) qWarning("%s", qPrintable(e));
        // The fixture's source picture for tile 0 is overwritten with the halves photo. Tile 1's
        // source is removed, and the library is loaded for browsing.
        if (!SavePicture(HalvesPhoto(), folder + "/source/photo.png") || !QFile::remove(folder + "/source/other.png") ||
            !t.ws().mbrowselib.LoadTilelib(GetTilelibFileName(folder)))
            qWarning("the crop editor's library could not be made");
        editor = t.app().fCellImageEdit;
        view = Control(editor, "Img_tilecrop");
    }
    // Geometry in editor coordinates, so the tests add the view's offset (8, 57) to view
    // positions.
    QRect rectControl() const { return Control(editor, "Rect_MIcrop")->geometry(); }
    // The top-left of corner handle k, which the tests expect 13 above and left of the corner, for
    // a 25-pixel handle.
    QPoint circle(int k) const { return Control(editor, QString("Circle%1").arg(k).toLatin1().constData())->pos(); }
    const QImage& shown(const char* name) const { return Control<PictureView>(editor, name)->picture(); }
};

} // namespace

class CropEditorTest : public QObject {
    Q_OBJECT
private slots:
    void theWindowAsLaidOut()
    {
        Editor e;
        QCOMPARE(e.editor->windowTitle(), QString("Image Editor"));
        QCOMPARE(e.editor->size(), QSize(605, 480));
        QCOMPARE(e.view->geometry(), QRect(8, 57, 400, 400));
        QCOMPARE(Control(e.editor, "Image1")->geometry(), QRect(416, 57, 180, 180));
        QCOMPARE(Control(e.editor, "Image2")->geometry(), QRect(416, 277, 180, 180));
        QCOMPARE(Control(e.editor, "Circle0")->size(), QSize(25, 25));
        QVERIFY(Control(e.editor, "Rect_MIcrop")->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    void openingATileShowsTheInitialSquare()
    {
        Editor e;
        e.editor->OpenTile(0);
        QVERIFY(e.editor->isVisible());
        QCOMPARE(e.editor->displayScale(), 1.0f);
        // The 200 x 150 photo fills the 400-wide view as 400 x 300.
        QCOMPARE(e.editor->displayPicture().size(), QSize(400, 300));
        // A square of 270 is centred on the picture: (400 - 270) / 2 = 65 across and (300 - 270) /
        // 2 = 15 down.
        QCOMPARE(e.rectControl(), QRect(8 + 65, 57 + 15, 270, 270));
        QCOMPARE(e.circle(0), QPoint(8 + 65 - 13, 57 + 15 - 13));
        QCOMPARE(e.circle(2), QPoint(8 + 335 - 13, 57 + 285 - 13));
        // Image1 shows the ready picture, Image2 the crop of the initial square.
        QCOMPARE(e.shown("Image1").pixel(10, 10), QColor(Qt::green).rgba());
        QCOMPARE(e.shown("Image2").size(), QSize(66, 66));
        // The square spans view 65 to 335 over the split at view 200, so result column 5 is red
        // and column 60 is blue.
        QCOMPARE(e.shown("Image2").pixel(5, 33), QColor(Qt::red).rgba());
        QCOMPARE(e.shown("Image2").pixel(60, 33), QColor(Qt::blue).rgba());
    }

    void draggingTheBottomRightCornerKeepsTheSquare()
    {
        Editor e;
        e.editor->OpenTile(0);
        QVERIFY(ShowAndWait(e.editor));
        // The press is on the bottom-right corner, at view (335, 285).
        QTest::mousePress(e.view, Qt::LeftButton, {}, QPoint(335, 285));
        QTest::mouseMove(e.view, QPoint(390, 200));
        // The move would make the square 325 wide and 185 high. The smaller side is kept, so the
        // corner lands at 65 + 185 = 250, 15 + 185 = 200.
        QCOMPARE(e.rectControl(), QRect(8 + 65, 57 + 15, 185, 185));
        QCOMPARE(e.circle(2), QPoint(8 + 250 - 13, 57 + 200 - 13));
        QTest::mouseRelease(e.view, Qt::LeftButton, {}, QPoint(390, 200));
        // The crop rectangle is held in view units.
        const TRectF r = e.editor->crop().rect;
        QCOMPARE(r.Left, 65.0f);
        QCOMPARE(r.Top, 15.0f);
        QCOMPARE(r.Width(), 185.0f);
        QCOMPARE(r.Height(), 185.0f);
        // View 65..250 over the photo's middle at view 200: red up to result column 48.
        QCOMPARE(e.shown("Image2").pixel(44, 33), QColor(Qt::red).rgba());
        QCOMPARE(e.shown("Image2").pixel(53, 33), QColor(Qt::blue).rgba());
        // Moves after the release drag nothing.
        QTest::mouseMove(e.view, QPoint(100, 100));
        QCOMPARE(e.rectControl(), QRect(8 + 65, 57 + 15, 185, 185));
    }

    void movingStopsAtTheEdgeAxisByAxis()
    {
        Editor e;
        e.editor->OpenTile(0);
        QVERIFY(ShowAndWait(e.editor));
        QTest::mousePress(e.view, Qt::LeftButton, {}, QPoint(200, 150));
        QTest::mouseMove(e.view, QPoint(300, 160)); // right edge would be 435: refused; 10 down taken
        QCOMPARE(e.rectControl(), QRect(8 + 65, 57 + 25, 270, 270));
        // The move is measured from the last mouse position, (300, 160), even though its
        // horizontal part was refused. So 30 right and 10 up give 95 and 15, with a right edge of
        // 365 inside the 400 view.
        QTest::mouseMove(e.view, QPoint(330, 150));
        QCOMPARE(e.rectControl(), QRect(8 + 95, 57 + 15, 270, 270));
        QTest::mouseRelease(e.view, Qt::LeftButton, {}, QPoint(330, 150));
    }

    void cropThenReloadShowsTheReadyPictureAgain()
    {
        Editor e;
        e.editor->OpenTile(0);
        QVERIFY(ClickButton(e.editor, "bt_crop"));
        QCOMPARE(e.shown("Image1").size(), QSize(66, 66));
        // Crop replaces the shown tile picture with the 66 x 66 crop, the same picture Image2
        // shows.
        QCOMPARE(e.shown("Image1").pixel(5, 33), QColor(Qt::red).rgba());
        QCOMPARE(e.shown("Image1"), e.shown("Image2"));
        QVERIFY(ClickButton(e.editor, "bt_reload"));
        // Reload brings back the green ready picture.
        QCOMPARE(e.shown("Image1").pixel(5, 33), QColor(Qt::green).rgba());
        QVERIFY(ClickButton(e.editor, "bt_close"));
        QVERIFY(!e.editor->isVisible());
    }

    void aTileWithoutSourceOpensNothing()
    {
        Editor e;
        // Tile 1 has no source picture, so the editor stays hidden, shows no picture and reports
        // nothing.
        e.editor->OpenTile(1);
        QVERIFY(!e.editor->isVisible());
        QVERIFY(e.editor->displayPicture().isNull());
        QVERIFY(e.t.messages.shown.isEmpty());
    }

    void anUnreadablePhotoIsReportedAndThePicturesStay()
    {
        Editor e;
        e.editor->OpenTile(0);
        const QImage display = e.editor->displayPicture();
        QFile f(e.t.documents.filePath("lib/source/photo.png"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The photo file is overwritten with bytes that are not a picture.
        f.write("broken");
        f.close();
        QVERIFY(ClickButton(e.editor, "bt_reload"));
        // The failed read gives one error message, while the displayed picture and the square keep
        // their earlier state.
        QCOMPARE(e.t.messages.shown.size(), 1);
        QCOMPARE(e.t.messages.shown[0].kind, MessageKind::Error);
        QCOMPARE(e.editor->displayPicture(), display);
        QCOMPARE(e.rectControl(), QRect(8 + 65, 57 + 15, 270, 270));
    }
};

QTEST_MAIN(CropEditorTest)
#include "crop_editor_test.moc"
