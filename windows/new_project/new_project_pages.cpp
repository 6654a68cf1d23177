/*
 * Builds the pages of the new-project window: main image, photo library, size, crop, cell preview,
 * render options and priority. Each page is a widget whose named child controls sit at fixed
 * positions. Helpers in the anonymous namespace turn table rows (FieldRow, RepeatRow, SliderRow)
 * into labelled fields and sliders, so the page constructors mostly list positions and ranges.
 * Pages expose pointers to their controls for the window to connect. SizePage and
 * RenderOptionsPage copy their values into NewProjectSettings through readInto, and CropPage draws
 * the crop rectangle, an optional ellipse and four corner handles as overlay widgets above its
 * view.
 */
#include "windows/new_project/new_project_pages.h"

#include "platform/number_format.h"
#include "windows/widgets/named_controls.h"
#include "windows/widgets/picture_view.h"
#include "windows/widgets/window_controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>
#include <functional>

using named_controls::button;
using named_controls::checkBox;
using named_controls::groupBox;
using named_controls::intField;
using named_controls::label;
using named_controls::named;
using named_controls::placed;
using named_controls::radio;
using named_controls::realField;
using RealRange = named_controls::RealFieldRange;

namespace {

// The crop view is the size the photo is fitted into (zoomedImage).
const QRect kCropViewGeometry(8, 8, 430, 430);
// The offset is about half the handle's side, so moving a handle to a corner minus 13 centres the
// 25-pixel circle on that corner.
constexpr int kHandleSide = 25;
constexpr int kHandleOffset = 13;
// Each OverlayShape is given its own opacity when it is created, and that opacity sets how
// see-through it looks.
constexpr QRgb kOverlayFill = 0xFFFEF576;
constexpr QRgb kHandleFill = 0xFF66CCFF;

// The texts of page 0, in order.
constexpr const char* kWelcomeTitle = "Welcome to Quillary";
constexpr const char* kWelcomeLine =
    "This softwaer helps you Convert a photo to a mosaic, use small photos from your own collection.";
constexpr const char* kWelcomeSteps =
    "At the top are the 6 easy steps you will go through to do this. You can click between them at any time. When "
    "you're happy with a step click next. So let's get started! Pick an image by clicking the photo on the right or "
    "click next if you want to use that one.";

// rect_microp, Circle_microp and Circle0..3: filled shapes the mouse passes through.
class OverlayShape : public QWidget {
public:
    // opacity is applied to the painter when painting; ellipse chooses a filled ellipse over a
    // filled rectangle.
    OverlayShape(QWidget* parent, QRgb fill, double opacity, bool ellipse)
        : QWidget(parent), m_fill(fill), m_opacity(opacity), m_ellipse(ellipse)
    {
        // Mouse events pass through to the crop view underneath, so the overlays never take over
        // clicks or drags meant for it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Only the painted shape appears; the widget's rectangle is not cleared to a background
        // first.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_opacity);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(m_fill));
        // Both branches draw under the painter's opacity set above.
        if (m_ellipse)
            p.drawEllipse(QRectF(rect()));
        else
            p.fillRect(rect(), QColor::fromRgba(m_fill));
    }

private:
    QRgb m_fill;
    double m_opacity;
    bool m_ellipse;
};

// PictureView that reports a click (npa_mainimageOV picks the main image).
class ClickablePicture : public PictureView {
public:
    using PictureView::PictureView;
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A click counts only when the left button is released inside the picture, so dragging off
        // the picture cancels it. An empty onClick is skipped.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick) onClick();
    }
};

// A labelled number field: the label above (or beside) the field.
struct FieldRow {
    const char* labelName;
    const char* labelText;
    QRect labelGeometry;
    const char* fieldName;
    // intRow reads the first three values of range as minimum, maximum and starting value.
    RealRange range;
    QRect fieldGeometry;
};

QDoubleSpinBox* realRow(QWidget* parent, const FieldRow& row)
{
    label(parent, row.labelName, QString::fromLatin1(row.labelText), row.labelGeometry);
    return realField(parent, row.fieldName, row.range, row.fieldGeometry);
}

QSpinBox* intRow(QWidget* parent, const FieldRow& row)
{
    label(parent, row.labelName, QString::fromLatin1(row.labelText), row.labelGeometry);
    const RealRange& r = row.range;
    // The range is truncated to ints, so rows meant for integer fields give whole numbers.
    return intField(parent, row.fieldName, int(r.minimum), int(r.maximum), int(r.value), row.fieldGeometry);
}

QListWidget* namedList(QWidget* parent, const char* name, const QRect& geometry)
{
    return placed(new QListWidget(parent), name, geometry);
}

QProgressBar* progressBar(QWidget* parent, const char* name)
{
    // Both progress pages place their bar in the same strip near the bottom, running 0..100 with
    // no text.
    auto* bar = placed(new QProgressBar(parent), name, QRect(8, 414, 608, 14));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

QString twoDecimals(double v)
{
    return FormatFixed(v, 2, 2);
}

} // namespace

// --- Page 0 --------------------------------------------------------------------------

MainImagePage::MainImagePage() : photo(named(new ClickablePicture(this), "npa_mainimageOV"))
{
    setObjectName(QStringLiteral("TabItem_mainimage"));
    QLabel* title = label(this, "lb_welcome", QString::fromLatin1(kWelcomeTitle), QRect(12, 16, 290, 32));
    QFont f = title->font();
    f.setPointSize(16);
    f.setBold(true);
    title->setFont(f);
    QLabel* line = label(this, "lb_welcome2", QString::fromLatin1(kWelcomeLine), QRect(12, 60, 290, 60));
    line->setWordWrap(true);
    QLabel* steps = label(this, "lb_welcome3", QString::fromLatin1(kWelcomeSteps), QRect(12, 128, 290, 160));
    steps->setWordWrap(true);
    steps->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The photo sits to the right of the welcome texts and shows a pointing hand to suggest that
    // it can be clicked.
    photo->setGeometry(312, 12, 300, 380);
    photo->setCursor(Qt::PointingHandCursor);
    // The cast is valid because the initializer created photo as a ClickablePicture. The click and
    // the button both emit pickRequested, so they act alike.
    static_cast<ClickablePicture*>(photo)->onClick = [this] { emit pickRequested(); };
    QPushButton* pick =
        button(this, "bt_pickmainimage", QStringLiteral("Click to pick main image"), QRect(312, 400, 300, 32));
    connect(pick, &QPushButton::clicked, this, &MainImagePage::pickRequested);
}

// --- Page 1 --------------------------------------------------------------------------

LibraryPage::LibraryPage()
    : names(namedList(this, "lb_imgliblist", QRect(8, 8, 220, 424))),
      folders(namedList(this, "lb_imgliblist_fullname", QRect(8, 8, 220, 424))),
      tileCount(label(this, "Lb_tileLibCount", QStringLiteral("Tile Count: "), QRect(236, 8, 380, 20))),
      preview(placed(new PictureView(this), "Img_imglibpreview", QRect(236, 32, 380, 360))),
      colorRange(button(this, "bt_checkcolorrange", QStringLiteral("Check Color Range"), QRect(236, 400, 186, 32))),
      newLibrary(button(this, "bt_newphotolib", QStringLiteral("New Photo Lib"), QRect(430, 400, 186, 32)))
{
    setObjectName(QStringLiteral("TabItem_photolib"));
    // A hidden list with the same geometry as names; setLibraries fills it in the same order, so
    // row k of folders is the full folder behind row k of names.
    folders->hide();
}

void LibraryPage::setLibraries(const QStringList& libraryNames, const QStringList& libraryFolders)
{
    // Both lists are cleared and refilled together so that their rows stay paired. The caller
    // passes lists of equal length.
    names->clear();
    names->addItems(libraryNames);
    folders->clear();
    folders->addItems(libraryFolders);
}

// --- Page 2 --------------------------------------------------------------------------

SizePage::SizePage() : layoutTabs(placed(new QTabWidget(this), "TabPattern", QRect(8, 8, 300, 318)))
{
    setObjectName(QStringLiteral("TabItem_size"));

    // Two columns of a label over its field.
    const auto column = [](int c, int y, const char* labelName, const char* text, const char* field, RealRange range) {
        // Column 0 starts at x = 8 and column 1 at x = 150; each field sits 18 below its label.
        const int x = 8 + 142 * c;
        return FieldRow{labelName, text, QRect(x, y, 136, 18), field, range, QRect(x, y + 18, 132, 24)};
    };
    auto* grid = named(new QWidget, "TabItem_grid");
    // Tile counts run 5..100 and start at 48 each way.
    hcc = intRow(grid, column(0, 6, "lb_hcc", "Horizontal Tile Count", "sbhcc", {5, 100, 48}));
    vcc = intRow(grid, column(1, 6, "lb_vcc", "Vertical Tile Count", "sbvcc", {5, 100, 48}));
    horzGap = realRow(grid, column(0, 54, "lb_horzgap", "Horizontal Gap size", "SpinBox_horzGap", {0, 100, 2}));
    vertGap = realRow(grid, column(1, 54, "lb_vertgap", "Vertical Gap Size", "SpinBox_vertgap", {0, 100, 2}));
    label(grid, "lb_patterns", QStringLiteral("Tile Shape and Pattern"), QRect(8, 104, 270, 18));
    patterns = namedList(grid, "lbPatterns", QRect(8, 124, 132, 156));
    patternFiles = namedList(grid, "lbPatterns_fullname", QRect(8, 124, 132, 156));
    // Like the library's folders list, a hidden list whose rows pair with patterns.
    patternFiles->hide();
    patternPreview = placed(new PictureView(grid), "Img_patternov", QRect(150, 124, 132, 132));
    layoutTabs->addTab(grid, QStringLiteral("Grid"));

    // The circle layout: a label and a field per row, 26 units apart.
    auto* circles = named(new QWidget, "TabItem_circles");
    label(circles, "lb_comingsoon", QStringLiteral("Coming Soon!"), QRect(8, 4, 270, 18));
    const auto row = [](const char* labelName, const char* text, int y, const char* field, RealRange range) {
        return FieldRow{labelName, text, QRect(8, y, 100, 18), field, range, QRect(110, y - 2, 80, 22)};
    };
    circleCount = intRow(circles, row("lb_circlecount", "Circle Count", 26, "sb_circleCount", {10, 60, 20}));
    rStart = realRow(circles, row("lb_rstart", "Radius Start", 52, "sb_rstart", {0, 10000, 100}));
    rInc = realRow(circles, row("lb_rinc", "Radius Inc", 78, "sb_rinc", {0, 10000, 64}));
    cellSpace = realRow(circles, row("lb_cellspace", "Tangent Space", 104, "sb_cellSpace", {0, 10000, 64}));
    commonDivisor = intRow(circles, row("lb_commondivisor", "Step Divisor", 130, "sb_commonDivisor", {1, 100, 3}));
    rotateStart = realRow(circles, row("lb_rotatestart", "Tangent Rotate", 156, "sb_rotateStart", {0, 360, 0}));
    rotateStep = realRow(circles, row("lb_rotatestep", "Rotate Step", 182, "sb_rotatestep", {0, 360, 0}));
    shapeList = namedList(circles, "ListBox1", QRect(200, 24, 86, 100));
    shapeList->addItems({QStringLiteral("Caps"), QStringLiteral("Rect"), QStringLiteral("T"), QStringLiteral("R")});
    layoutTabs->addTab(circles, QStringLiteral("Circles"));
    // The circles tab is hidden while tab 0 is current, so the patternPage copied by readInto
    // stays 0 unless the index is set from code.
    layoutTabs->setTabVisible(1, false);
    layoutTabs->setCurrentIndex(0);

    QGroupBox* unitGroup = groupBox(this, "gb_unit", QStringLiteral("Unit and Resolution"), QRect(316, 8, 300, 76));
    label(unitGroup, "lb_unit", QStringLiteral("Size Unit"), QRect(10, 22, 130, 18));
    unit = named(new QComboBox(unitGroup), "C_MosaicUnit");
    unit->addItems({QStringLiteral("inch"), QStringLiteral("mm"), QStringLiteral("pixel")});
    // Index 2 is "pixel", and the box is disabled, so sizes are always entered in pixels, as the
    // tile-size labels say.
    unit->setCurrentIndex(2);
    unit->setEnabled(false);
    unit->setGeometry(10, 42, 130, 24);
    // A label over its field inside a group box.
    const auto inGroup = [](int x, int y, int labelWidth, const char* labelName, const char* text, const char* field,
                            RealRange range) {
        return FieldRow{labelName, text, QRect(x, y, labelWidth, 18), field, range, QRect(x, y + 20, 130, 24)};
    };
    // Resolution runs 50..300 PPI and starts at 100.
    ppi = realRow(unitGroup, inGroup(156, 22, 130, "lb_ppi", "Resolution PPI", "E_MosaicPPI", {50, 300, 100}));

    QGroupBox* shapeGroup =
        groupBox(this, "gb_tileshape", QStringLiteral("Tile Shape and Tile Size"), QRect(316, 90, 300, 130));
    cellWd =
        realRow(shapeGroup, inGroup(10, 22, 150, "lb_cellwd", "Tile Width (Pixel)", "sbcellwd_px", {0.1, 200, 60}));
    cellHt =
        realRow(shapeGroup, inGroup(10, 70, 150, "lb_cellht", "Tile Height (Pixel)", "sbcellht_px", {0.1, 200, 60}));
    shapeSample = placed(new ImageControl(shapeGroup), "Image_ShapeSample", QRect(186, 22, 100, 100));

    sizeInfo = placed(new QPlainTextEdit(this), "Memo_sizeinfo", QRect(316, 226, 300, 166));
    // Read-only text that showSizeTexts replaces.
    sizeInfo->setReadOnly(true);
    sizeInfo->setPlainText(QStringLiteral("Cell size will be calculated automatically"));
    sizeInfo->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    updatePreview = button(this, "bt_updatepreview", QStringLiteral("Update Preview >>"), QRect(466, 400, 150, 32));
}

void SizePage::readInto(NewProjectSettings& s) const
{
    // Copies every field of both layout tabs, including the hidden circles tab.
    s.patternPage = layoutTabs->currentIndex();
    s.horizontalCount = hcc->value();
    s.verticalCount = vcc->value();
    s.horizontalGap = horzGap->value();
    s.verticalGap = vertGap->value();
    s.unitIndex = unit->currentIndex();
    s.ppi = ppi->value();
    s.tileWidth = cellWd->value();
    s.tileHeight = cellHt->value();
    s.circleCount = circleCount->value();
    s.radiusStart = rStart->value();
    s.radiusInc = rInc->value();
    s.tangentSpace = cellSpace->value();
    s.stepDivisor = commonDivisor->value();
    s.tangentRotateDegrees = rotateStart->value();
    s.rotateStepDegrees = rotateStep->value();
}

void SizePage::showSizeTexts(const SizeTexts& texts)
{
    // Each entry of sizeInfo becomes one line of the text box.
    sizeInfo->setPlainText(texts.sizeInfo.join(QLatin1Char('\n')));
}

// --- Page 3 --------------------------------------------------------------------------

CropPage::CropPage() : cropView(placed(new ImageControl(this), "Img_maincrop", kCropViewGeometry))
{
    setObjectName(QStringLiteral("TabItem_crop"));
    // With the background filled light grey, the empty part of the view stands out from the page.
    cropView->setAutoFillBackground(true);
    QPalette pal = cropView->palette();
    pal.setColor(QPalette::Window, QColor(0xE8, 0xE8, 0xE8));
    cropView->setPalette(pal);

    // The overlays are children of the page, not of the view, so they use page coordinates;
    // showCropOverlay adds cropView->pos() to convert to them.
    m_rectOverlay = named(new OverlayShape(this, kOverlayFill, 0.4, false), "rect_microp");
    m_rectOverlay->hide();
    m_ellipse = named(new OverlayShape(this, kHandleFill, 0.33, true), "Circle_microp");
    m_ellipse->hide();
    // The four corner handles, named Circle0 to Circle3, stay hidden until the first
    // showCropOverlay.
    for (int k = 0; k < 4; ++k) {
        m_handles[k] = new OverlayShape(this, kHandleFill, 0.5, true);
        m_handles[k]->setObjectName(QStringLiteral("Circle%1").arg(k));
        m_handles[k]->setFixedSize(kHandleSide, kHandleSide);
        m_handles[k]->hide();
    }

    const int x = 450, w = 166;
    loadPicture = button(this, "bt_loadpicture", QStringLiteral("Load Picture"), QRect(x, 8, w, 30));
    autoCrop = button(this, "bt_autocrop", QStringLiteral("Auto Crop "), QRect(x, 44, w, 30));
    fileSize = label(this, "lb_miSize", QStringLiteral("File Size"), QRect(x, 82, w, 18));
    mosaicSize = label(this, "lb_mosaicSize", QStringLiteral("Mosaic Size"), QRect(x, 102, w, 36));
    mosaicSize->setWordWrap(true);
    mosaicSize->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Enhance runs 1.0..2.0 and starts at 1.0.
    enhance = realRow(this, {"lb_enhance",
                             "Enhance",
                             QRect(x, 142, w, 18),
                             "SpinBox_enhance",
                             {1.0, 2.0, 1.0, 2, 0.1},
                             QRect(x, 160, w, 24)});
    cropPreview = placed(new PictureView(this), "Image_maincropPV", QRect(x, 192, w, w));
    preview = button(this, "bt_previewcrop", QStringLiteral("Preview >>"), QRect(x, 400, w, 32));
}

void CropPage::showCropOverlay(const CropState& crop, bool ellipse)
{
    // cropRect and cropCorners are in the view's coordinates. Adding the view's position puts them
    // on the page: with the view at (8, 8), a crop at left 10, top 20 gives an overlay at (18,
    // 28).
    const QPointF origin = cropView->pos();
    const TRectF& r = crop.cropRect;
    const QRect overlay = QRectF(origin + QPointF(r.Left, r.Top), QSizeF(r.Right - r.Left, r.Bottom - r.Top)).toRect();
    m_rectOverlay->setGeometry(overlay);
    m_rectOverlay->show();
    // Each overlay is raised right after it is shown, so the rectangle lies above the view, the
    // ellipse above the rectangle, and the handles, raised last, on top of all.
    m_rectOverlay->raise();
    if (ellipse) {
        m_ellipse->setGeometry(overlay);
        m_ellipse->show();
        m_ellipse->raise();
    } else {
        m_ellipse->hide();
    }
    for (int k = 0; k < 4; ++k) {
        const TPointF c = crop.cropCorners[k];
        // For a corner at (100, 50) the handle's top-left is 8 + 100 - 13 = 95 and 8 + 50 - 13 =
        // 45, so the 25-pixel circle is centred on (108, 58).
        m_handles[k]->move((origin + QPointF(c.X, c.Y) - QPointF(kHandleOffset, kHandleOffset)).toPoint());
        m_handles[k]->show();
        m_handles[k]->raise();
    }
}

// --- Page 4 --------------------------------------------------------------------------

CellPreviewPage::CellPreviewPage()
    : cellPreview(placed(new ImageControl(this), "Image_CellPreview", QRect(QPoint(8, 8), kCellPreviewSize)))
{
    setObjectName(QStringLiteral("TabItem_cellpreview"));
    const int x = 466, w = 150;
    quickSave = button(this, "bt_quicksave", QStringLiteral("Quick Save"), QRect(x, 8, w, 30));
    quickLoad = button(this, "bt_quickload", QStringLiteral("Quick Load"), QRect(x, 44, w, 30));
    fullSize = button(this, "bt_fullsize", QStringLiteral("Full Size"), QRect(x, 92, w, 30));
    preview = button(this, "bt_preview", QStringLiteral("Preview"), QRect(x, 128, w, 30));
    colorRange = button(this, "bt_colorrange", QStringLiteral("Color Range"), QRect(x, 176, w, 30));
    // The qualifier picks the free helper, because the member named progressBar hides it inside
    // the class.
    progressBar = ::progressBar(this, "pbar2");
    // Starts empty and is filled with the time taken.
    timeCost = label(this, "Label_timecost1", QString(), QRect(8, 432, 608, 18));
}

// --- Page 5 --------------------------------------------------------------------------

namespace {

// A switch (a check box, or none) and a number field beside it, one row of "Basic Repeat
// Control".
struct RepeatRow {
    const char* checkName;
    const char* checkText;
    bool checked;
    const char* fieldName;
    // The field's range and starting value.
    int minimum, maximum, value;
};

// A track bar with what names it above or before it (a check box that switches the
// option, or a plain label) and, where the option shows its value, a value label after
// it that follows the bar.
struct SliderRow {
    enum Header { CheckBox, Label };
    // WholePercent truncates the value and adds a percent sign, so 99.7 shows as "99%".
    // TwoDecimals uses twoDecimals.
    enum ValueText { NoValue, WholePercent, TwoDecimals };
    Header header;
    const char* headerName;
    const char* headerText;
    QRect headerGeometry;
    const char* sliderName;
    double minimum, maximum, stepsPerUnit, value;
    QRect sliderGeometry;
    ValueText valueText;
    const char* valueName;
    const char* valueStart;
    QRect valueGeometry;
};

struct BuiltSlider {
    QCheckBox* enabled; // null under a label
    FractionSlider* slider;
};

BuiltSlider sliderRow(QWidget* parent, const SliderRow& row)
{
    // Both pointers start null; enabled stays null for Label rows.
    BuiltSlider made{nullptr, nullptr};
    const QString headerText = QString::fromLatin1(row.headerText);
    if (row.header == SliderRow::CheckBox)
        made.enabled = checkBox(parent, row.headerName, headerText, row.headerGeometry, /*checked=*/true);
    else
        label(parent, row.headerName, headerText, row.headerGeometry);
    made.slider = named(new FractionSlider(row.minimum, row.maximum, row.stepsPerUnit, parent), row.sliderName);
    made.slider->setFractionValue(row.value);
    made.slider->setGeometry(row.sliderGeometry);
    // NoValue rows have no value label, and their value name, start text and geometry are unused.
    if (row.valueText == SliderRow::NoValue) return made;
    QLabel* value = label(parent, row.valueName, QString::fromLatin1(row.valueStart), row.valueGeometry);
    const SliderRow::ValueText format = row.valueText;
    // The connection is made after setFractionValue, so the label's first text is valueStart, not
    // the slider's value. The two must agree, as "0.40" does for 0.4.
    QObject::connect(made.slider, &FractionSlider::fractionChanged, value, [value, format](double v) {
        value->setText(format == SliderRow::WholePercent ? QString::number(static_cast<int>(std::trunc(v))) + '%'
                                                         : twoDecimals(v));
    });
    return made;
}

} // namespace

RenderOptionsPage::RenderOptionsPage()
{
    setObjectName(QStringLiteral("TabItem_renderoption"));
    // A default NewProjectSettings supplies the starting weights and background colour, so the
    // page starts with the same values as the settings.
    const NewProjectSettings defaults;

    QGroupBox* repeat = groupBox(this, "gb_repeat", QStringLiteral("Basic Repeat Control"), QRect(8, 4, 300, 132));
    m_useAll = checkBox(repeat, "CheckBox_useall", QStringLiteral("Use All Image (target to Full Size Cell only)"),
                        QRect(10, 22, 286, 22), /*checked=*/false);
    // The three rows land at y = 48, 75 and 102. The field ranges reach 100000 for counts and 100
    // for the radius.
    const RepeatRow repeats[] = {
        {"CheckBox_repeatMax", "Limit Max tile count", true, "SpinBox_RepeatMax", 1, 100000, 50},
        {"CheckBox_repeatradius", "Limit Repeat Radius", true, "SpinBox_repeatRadius", 0, 100, 1},
        {"CheckBox_repeatmin", "Minimum Repeat", false, "SpinBox_repeatMin", 1, 100000, 1},
    };
    QCheckBox* repeatOn[3];
    QSpinBox* repeatField[3];
    for (int k = 0; k < 3; ++k) {
        const RepeatRow& r = repeats[k];
        const int y = 48 + 27 * k;
        repeatOn[k] = checkBox(repeat, r.checkName, QString::fromLatin1(r.checkText), QRect(10, y, 180, 22), r.checked);
        repeatField[k] = intField(repeat, r.fieldName, r.minimum, r.maximum, r.value, QRect(196, y - 1, 94, 24));
    }
    // The loop filled arrays; the row order in repeats decides which pointer each member gets.
    m_repeatMaxOn = repeatOn[0];
    m_repeatMax = repeatField[0];
    m_repeatRadiusOn = repeatOn[1];
    m_repeatRadius = repeatField[1];
    m_repeatMinOn = repeatOn[2];
    m_repeatMin = repeatField[2];

    QGroupBox* search = groupBox(this, "gb_search", QStringLiteral("Searching Algorithm"), QRect(8, 140, 300, 132));
    // Only the scanline button is kept: readInto stores its checked state, and "random" is simply
    // that state off. Radio buttons in the same group box exclude each other.
    m_scanline = radio(search, "rb_search_scanline", QStringLiteral("ScanLine, Top to Bottom, Left to Right"),
                       QRect(10, 22, 286, 22), false);
    radio(search, "rb_search_random", QStringLiteral("Start at Random Position"), QRect(10, 46, 286, 22), true);

    QGroupBox* match = groupBox(this, "gb_match", QStringLiteral("Color Matching Algorithm"), QRect(316, 4, 300, 190));
    // Likewise only "RGB Match" is kept; Light-RGB is checked to start.
    m_rgbMatch = radio(match, "rb_rgbmatch", QStringLiteral("RGB Match"), QRect(10, 22, 130, 22), false);
    radio(match, "RadioButton10", QStringLiteral("Light-RGB Match"), QRect(146, 22, 150, 22), true);

    // One above the other, each on one row, so that their captions are not cut off.
    QGroupBox* enhance = groupBox(this, "gb_colorenhance", QStringLiteral("Color Enhance"), QRect(316, 198, 300, 48));
    QGroupBox* alpha = groupBox(this, "gb_alphablend", QStringLiteral("Alpha Blend"), QRect(316, 250, 300, 48));

    // The track bars of the search, matching, enhance and blend options.
    using S = SliderRow;
    // The row order is fixed: the members below are taken from built[0..5] by index, so reordering
    // this table means reordering those assignments.
    const struct {
        QWidget* group;
        SliderRow row;
    } sliders[] = {
        {search,
         {S::CheckBox, "CheckBox_Dither", "Enable Dither Rendering ", QRect(10, 74, 220, 22), "TrackBar_dither", 0, 100,
          1, 100, QRect(10, 100, 230, 22), S::WholePercent, "lb_dither", "100%", QRect(248, 100, 46, 22)}},
        {match,
         {S::Label, "lb_weightl", "Weight of Light Factor", QRect(10, 50, 280, 18), "TrackBar_weightL", 0.5, 5, 100,
          defaults.weightL, QRect(10, 68, 280, 22), S::NoValue, nullptr, nullptr, QRect()}},
        {match,
         {S::Label, "lb_weightc", "Weight of Color Factor", QRect(10, 96, 280, 18), "TrackBar_weightC", 0.5, 5, 100,
          defaults.weightC, QRect(10, 114, 280, 22), S::NoValue, nullptr, nullptr, QRect()}},
        {match,
         {S::Label, "lb_randomlevel", "Randomize Level", QRect(10, 142, 200, 18), "TrackBar_Randomlevel", 1, 100, 1, 15,
          QRect(10, 160, 230, 22), S::TwoDecimals, "lb_randomlevelvalue", "15", QRect(248, 160, 46, 22)}},
        {enhance,
         {S::CheckBox, "CheckBox_coloradj", "Enable Color Enhance", QRect(8, 20, 176, 22), "tb_coloradj", 0.01, 0.5,
          100, 0.4, QRect(188, 20, 66, 22), S::TwoDecimals, "lb_coloradj", "0.40", QRect(258, 20, 36, 22)}},
        {alpha,
         {S::CheckBox, "CheckBox_alphablend", "Enable Alpha Blend", QRect(8, 20, 176, 22), "tb_alphablend", 0.01, 0.3,
          100, 0.25, QRect(188, 20, 66, 22), S::TwoDecimals, "lb_alphablend", "0.25", QRect(258, 20, 36, 22)}},
    };
    BuiltSlider built[6];
    for (int k = 0; k < 6; ++k)
        built[k] = sliderRow(sliders[k].group, sliders[k].row);
    // Only the CheckBox rows (0, 4 and 5) have a non-null enabled; rows 1 to 3 sit under plain
    // labels.
    m_ditherOn = built[0].enabled;
    m_dither = built[0].slider;
    m_weightL = built[1].slider;
    m_weightC = built[2].slider;
    m_randomLevel = built[3].slider;
    m_colorAdjustOn = built[4].enabled;
    m_colorAdjust = built[4].slider;
    m_alphaBlendOn = built[5].enabled;
    m_alphaBlend = built[5].slider;

    QGroupBox* bg = groupBox(this, "gb_background", QStringLiteral("BackGround Filling"), QRect(8, 276, 300, 80));
    // Only the main-image button is kept; "Fill by Color", checked to start, is that button off,
    // with the colour from colorPicker.
    m_bgMain = radio(bg, "rb_bg_main", QStringLiteral("Main Image as Background"), QRect(10, 22, 220, 22), false);
    radio(bg, "RadioButton14", QStringLiteral("Fill by Color"), QRect(10, 48, 160, 22), true);
    colorPicker = placed(new ColorPickerButton(bg), "colorpicker1", QRect(180, 44, 60, 28));
    colorPicker->setColor(defaults.bgColor);

    // Off by default: the search is then exactly the plain one.
    m_similarAsOne = checkBox(this, "CheckBox_similarasone", QStringLiteral("Treat similar photos as one"),
                              QRect(16, 362, 290, 22), /*checked=*/false);
    m_similarAsOne->setToolTip(QStringLiteral("The repeat radius and the maximum tile count count a group of "
                                              "look-alike photos (bursts, the same scene shot twice) as one tile"));

    create = button(this, "bt_createmosaic", QStringLiteral(" Create Mosaic >>>"), QRect(316, 300, 300, 48));
    QFont f = create->font();
    f.setBold(true);
    create->setFont(f);
    // A second bar at the same place as the cell preview page's bar, on this page.
    progressBar = ::progressBar(this, "pbar1");
    timeCost = label(this, "Label_timecost2", QString(), QRect(8, 432, 608, 18));
    viewingAdvice =
        button(this, "bt_viewingAdvice", QStringLiteral("Advice for a viewing distance..."), QRect(316, 356, 300, 28));
}

void RenderOptionsPage::readInto(NewProjectSettings& s) const
{
    // Copies every control of the page into s; the slider values are copied even when their check
    // box is off.
    s.useAll = m_useAll->isChecked();
    s.repeatMaxOn = m_repeatMaxOn->isChecked();
    s.repeatMax = m_repeatMax->value();
    s.repeatRadiusOn = m_repeatRadiusOn->isChecked();
    s.repeatRadius = m_repeatRadius->value();
    s.repeatMinOn = m_repeatMinOn->isChecked();
    s.repeatMin = m_repeatMin->value();
    s.scanlineSearch = m_scanline->isChecked();
    s.ditherOn = m_ditherOn->isChecked();
    s.dither = m_dither->fractionValue();
    s.rgbMatch = m_rgbMatch->isChecked();
    s.weightL = m_weightL->fractionValue();
    s.weightC = m_weightC->fractionValue();
    s.randomLevel = m_randomLevel->fractionValue();
    s.colorAdjust = m_colorAdjust->fractionValue();
    s.alphaBlend = m_alphaBlend->fractionValue();
    s.colorEnhanceOn = m_colorAdjustOn->isChecked();
    s.alphaBlendOn = m_alphaBlendOn->isChecked();
    s.bgMainImage = m_bgMain->isChecked();
    s.bgColor = colorPicker->color();
    s.similarAsOne = m_similarAsOne->isChecked();
}

// --- Page 6 --------------------------------------------------------------------------

PriorityPage::PriorityPage()
{
    setObjectName(QStringLiteral("TabItem_priority"));
    static const char* const names[4] = {"SpeedButton_lv0", "SpeedButton_lv1", "SpeedButton_lv2", "SpeedButton_nofill"};
    const QString captions[4] = {QStringLiteral("Lv0 High"), QStringLiteral("Lv1 Normal"), QStringLiteral("Lv2 Low"),
                                 QStringLiteral("Do Not Fill Me!")};
    // An exclusive group with ids 0..3: checking one level unchecks the others.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (int k = 0; k < 4; ++k) {
        m_levels[k] = placed(new QToolButton(this), names[k], QRect(8 + k * 92, 8, 88, 28));
        m_levels[k]->setText(captions[k]);
        m_levels[k]->setCheckable(true);
        group->addButton(m_levels[k], k);
    }
    // Level 0 starts checked, which is what pressedLevel returns when no higher level is checked.
    m_levels[0]->setChecked(true);
    showNumber = radio(this, "rb_shownumber", QStringLiteral("Show Number"), QRect(380, 4, 110, 18), true);
    radio(this, "rb_showcolor", QStringLiteral("Show Color"), QRect(380, 22, 110, 18), false);
    reset = button(this, "bt_prireset", QStringLiteral("Reset"), QRect(494, 8, 40, 28));
    quickLoad = button(this, "bt_priquickload", QStringLiteral("Quick Load"), QRect(536, 8, 40, 28));
    quickSave = button(this, "bt_priquicksave", QStringLiteral("Quick Save"), QRect(578, 8, 40, 28));
    // The buttons are only 40 wide, too narrow for their captions, so each caption is repeated as
    // a tooltip.
    for (QPushButton* b : {reset, quickLoad, quickSave})
        b->setToolTip(b->text());

    auto* box = placed(new QScrollArea(this), "ScrollBox_priority", QRect(8, 44, 608, 390));
    // Not resizable: the priority image keeps its own size, and the scroll area scrolls over it
    // when it is larger.
    box->setWidgetResizable(false);
    box->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    priority = named(new ImageControl, "Image_Priority");
    // The control starts at the cell preview's size and, with setSizeToPicture, takes each
    // picture's size.
    priority->setSizeToPicture(true);
    priority->resize(kCellPreviewSize);
    box->setWidget(priority);
}

int PriorityPage::pressedLevel() const
{
    // Checks levels 3 down to 1 and returns the first checked one; any other case, including level
    // 0 checked, gives 0.
    for (int k = 3; k > 0; --k)
        if (m_levels[k]->isChecked()) return k;
    return 0;
}
