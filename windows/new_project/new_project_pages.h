#pragma once
// The seven pages of the new-project window. Each page builds its controls, with the
// names and texts the tests and the manual know them by, at the positions of the
// fixed-size window, and shows what it is given; it runs nothing. The window connects
// the pages' controls to the mosaic workflow.

#include "render/mosaic_workflow.h"

#include <QImage>
#include <QPointF>
#include <QRgb>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <array>

class ColorPickerButton;
class FractionSlider;
class ImageControl;
class PictureView;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

// The size of the cell preview and of the priority view, in logical units.
inline constexpr QSize kCellPreviewSize(450, 400);

// Page 0, "Main Image": the welcome texts and the main photo; a click on the photo or
// on "Click to pick main image" asks for another one.
class MainImagePage : public QWidget {
    Q_OBJECT
public:
    MainImagePage();
    PictureView* const photo;

signals:
    void pickRequested();
};

// Page 1, "Photo Lib": the tile libraries by name (and, hidden, by folder), the chosen
// library's tile count and preview.
class LibraryPage : public QWidget {
    Q_OBJECT
public:
    LibraryPage();
    // Both lists filled again; nothing selected.
    void setLibraries(const QStringList& names, const QStringList& folders);

    QListWidget* const names;
    QListWidget* const folders;
    QLabel* const tileCount;
    PictureView* const preview;
    QPushButton* const colorRange;
    QPushButton* const newLibrary;
};

// Page 2, "Size and Pattern": cell counts and gaps, the pattern list, the circle layout
// (not offered), unit and resolution, tile size and the shape sample, the size texts.
class SizePage : public QWidget {
    Q_OBJECT
public:
    SizePage();
    // The page's fields into `s` (counts, gaps, unit, sizes, the circle layout).
    void readInto(NewProjectSettings& s) const;
    // The size texts of the last size update.
    void showSizeTexts(const SizeTexts& texts);

    QTabWidget* const layoutTabs; // "TabPattern": Grid, Circles
    QSpinBox* hcc;
    QSpinBox* vcc;
    QDoubleSpinBox* horzGap;
    QDoubleSpinBox* vertGap;
    QListWidget* patterns;
    QListWidget* patternFiles;
    PictureView* patternPreview;
    QSpinBox* circleCount;
    QDoubleSpinBox* rStart;
    QDoubleSpinBox* rInc;
    QDoubleSpinBox* cellSpace;
    QSpinBox* commonDivisor;
    QDoubleSpinBox* rotateStart;
    QDoubleSpinBox* rotateStep;
    QListWidget* shapeList;
    QComboBox* unit;
    QDoubleSpinBox* ppi;
    QDoubleSpinBox* cellWd;
    QDoubleSpinBox* cellHt;
    ImageControl* shapeSample;
    QPlainTextEdit* sizeInfo;
    QPushButton* updatePreview;
};

// Page 3, "Mainimage Crop": the photo fitted into the crop view with the crop overlay
// and its handles, the file and mosaic sizes, "Enhance" and the cropped preview.
class CropPage : public QWidget {
    Q_OBJECT
public:
    CropPage();
    // The crop rectangle and its four corner handles over the crop view; with `ellipse`
    // (a circle layout) the inscribed ellipse as well.
    void showCropOverlay(const CropState& crop, bool ellipse);

    ImageControl* const cropView;
    QPushButton* loadPicture;
    QPushButton* autoCrop;
    QLabel* fileSize;
    QLabel* mosaicSize;
    QDoubleSpinBox* enhance;
    PictureView* cropPreview;
    QPushButton* preview;

private:
    QWidget* m_rectOverlay;
    QWidget* m_ellipse;
    std::array<QWidget*, 4> m_handles{};
};

// Page 4, "Cell Preview": the preview of the measured cells and its commands.
class CellPreviewPage : public QWidget {
    Q_OBJECT
public:
    CellPreviewPage();

    ImageControl* const cellPreview;
    QPushButton* quickSave;
    QPushButton* quickLoad;
    QPushButton* fullSize;
    QPushButton* preview;
    QPushButton* colorRange;
    QProgressBar* progressBar; // "pbar2"
    QLabel* timeCost;          // "Label_timecost1"
};

// Page 5, "Render Option": repeat control, search, colour matching, colour enhance,
// alpha blend, background, " Create Mosaic >>>" with its progress bar.
class RenderOptionsPage : public QWidget {
    Q_OBJECT
public:
    RenderOptionsPage();
    // The page's options into `s`.
    void readInto(NewProjectSettings& s) const;

    ColorPickerButton* colorPicker;
    QPushButton* create;
    QPushButton* viewingAdvice; // "bt_viewingAdvice"
    QProgressBar* progressBar;  // "pbar1"
    QLabel* timeCost;           // "Label_timecost2"
    // "tb_coloradj": the advice window sets it to its proposal.
    FractionSlider* colorAdjust() const { return m_colorAdjust; }

private:
    QCheckBox* m_useAll;
    QCheckBox* m_repeatMaxOn;
    QSpinBox* m_repeatMax;
    QCheckBox* m_repeatRadiusOn;
    QSpinBox* m_repeatRadius;
    QCheckBox* m_repeatMinOn;
    QSpinBox* m_repeatMin;
    QRadioButton* m_scanline;
    QCheckBox* m_ditherOn;
    FractionSlider* m_dither;
    QRadioButton* m_rgbMatch;
    FractionSlider* m_weightL;
    FractionSlider* m_weightC;
    FractionSlider* m_randomLevel;
    QCheckBox* m_colorAdjustOn;
    FractionSlider* m_colorAdjust;
    QCheckBox* m_alphaBlendOn;
    FractionSlider* m_alphaBlend;
    QRadioButton* m_bgMain;
    QCheckBox* m_similarAsOne; // "CheckBox_similarasone"
};

// Page 6, "Priority" (works, not offered): the level to paint with, number or colour
// view, the priority view.
class PriorityPage : public QWidget {
    Q_OBJECT
public:
    PriorityPage();
    // The pressed level button: 0 high, 1 normal, 2 low, 3 do not fill.
    int pressedLevel() const;

    QRadioButton* showNumber;
    QPushButton* reset;
    QPushButton* quickLoad;
    QPushButton* quickSave;
    ImageControl* priority;

private:
    std::array<QToolButton*, 4> m_levels{};
};
