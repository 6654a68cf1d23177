#pragma once
// The new-project window ("Create Mosaic Project"): the main photo and its crop, the tile
// library, the cell pattern with counts, sizes and gaps, the cell preview, the search and
// rendering options and the priority map, one page widget each (new_project_pages.h).
// The window connects the pages to the workflow of render/mosaic_workflow.h, reading
// the pages into NewProjectSettings; the mosaic it creates goes into the main picture.
// Created once at start, initialised on the first showing of the main window, shown by
// "New Mosaic", never destroyed; it keeps its control values between projects.

#include "engine/main_image.h"
#include "render/mosaic_workflow.h"

#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

class CellPreviewPage;
class CropPage;
class LibraryPage;
class MainImagePage;
class PriorityPage;
class Progress;
class ProgressBarProgress;
class QDragEnterEvent;
class QDropEvent;
class QIODevice;
class QPushButton;
class QListWidgetItem;
class QTabWidget;
class RenderOptionsPage;
class SizePage;
class Workspace;
class WindowContext;

class TfnewprojectADV : public QWidget {
    Q_OBJECT
public:
    explicit TfnewprojectADV(WindowContext& app);
    ~TfnewprojectADV() override;

    // Drawing modes of the cell preview (10, measured colours) and of the priority view
    // (40 numbers, 41 shading).
    int cellPreviewDrawMode = 10;
    int priorityDrawMode = 40;

    // The one-time filling of the library and pattern lists (first entries selected and
    // loaded), the shape sample and the first size update. Later calls do nothing.
    void InitNewProjectWindow();
    bool initialised() const { return m_initialised; }

    // Loads library i of the list into mtilelib; an index outside the list does nothing.
    // A library that cannot be loaded is reported and mtilelib stays as it was.
    void SelectTileLib(int i);
    // Loads pattern i of the list into the project's pattern (unchanged when the file is
    // missing or refused, which is reported) and shows its preview.
    void SelectPattern(int i);
    // The size controls into the project's configuration, the sizes computed, the size
    // texts written; marks the layout stale.
    void SizeUpdate();
    // The current tile shape in Image_ShapeSample, in the tile's proportions.
    void DrawShapeSample();
    // Layout, full-size image and colour reading, then drawing into the cell preview
    // (target 0), into the main window's image (1) or nowhere (any other). Refused while
    // another long command runs.
    void PreviewPipeline(int target);
    // The option controls into moptions.
    void ReadRenderOptions();
    // Options, masks, cleared tiles, colours and the search, without drawing.
    void RenderMosaic();
    // Size update, RenderMosaic and the final mosaic drawn into the main window's image,
    // which is then shown. The tile statistics window calls this to render again after
    // changing which tiles are enabled (it keeps ItemEnable as it is). Takes the
    // application's long-command guard itself, so it must not be called while the
    // caller holds one; returns false when it was refused or failed (the failure is
    // shown).
    bool CreateMosaic(Progress* progress);
    // " Create Mosaic >>>": every tile enabled, a new layout when the size changed, the
    // mosaic created with pbar1 and shown in the main window. Refused without a main
    // image or with an empty library (the reason is shown), and while another long
    // command runs.
    void CreateMosaicClick();

    // Loads a photo as main image into the crop view (and page 0), then the automatic
    // crop. A missing file does nothing; a picture that cannot be decoded is reported and
    // the previous main image stays. True when a picture was loaded.
    bool LoadMainImage(const QString& file);
    // The same from a stream (the sample photo at start-up); an empty stream does nothing.
    bool LoadMainImageFromStream(QIODevice& stream, const QString& sourceName = QString());
    // The largest centred crop of the mosaic's proportions; the background colour picker
    // takes the picture's average colour under it.
    void AutoCropRect();
    // The overlay rectangle, the ellipse (circle layout) and the handles on the crop.
    void ShowCropOverlay();
    // The crop rendered into fullSizeImage and shown in Image_maincropPV.
    void MakeFullSize();

    // "Check Color Range" / "Color Range": the library's charts and, while the layout is
    // not stale, the project's, into the colour range viewer, which is shown.
    void ShowColorRange();
    // "Quick Save" / "Quick Load" of the data root's "TempMosaic.Prj".
    void QuickSave();
    void QuickLoad();
    // "Reset" and the "Show Number" / "Show Color" switch: the priority view drawn again.
    void RedrawPriority();
    // A click at `p` (Image_Priority units) gives the cell under it the pressed level.
    void PriorityClick(QPointF p);
    // Refills the library lists (a library was created elsewhere); the loaded library
    // stays loaded and stays selected when it is still listed.
    void RefreshLibraryLists();

    // The controls as values.
    NewProjectSettings settings() const;
    const CropState& crop() const { return m_crop; }
    std::int32_t selectedShape() const { return m_selectedShape; }
    // Shows the window centred on `over`.
    void showOver(QWidget* over);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Back (-1) and Next (+1) between the visible pages.
    void stepPage(int step);
    void updateStepButtons();
    void connectPages();
    Workspace& ws();
    // The size the cell preview and the size update work with.
    QSize cellPreviewSize() const;
    void pickMainImage();
    // Shows a main image the loader reports loaded (the crop view, page 0, the file size,
    // the automatic crop); reports a refusal. True when a picture was loaded.
    bool afterMainImageLoaded(const Result<bool>& loaded);
    void onPatternClicked(QListWidgetItem* item);
    void onShapeClicked(QListWidgetItem* item);
    void onSizeFieldChanged();
    void onTileSizeChanged();
    void onCropPressed(QPointF p);
    void onCropMoved(QPointF p);
    void onCropReleased(QPointF p);
    void onCropLeft();
    void onCellPreviewClicked();
    void previewPage();
    void showError(const QString& text);
    // The timings, the cropped preview and the main picture after a mosaic was created.
    void showMosaicCreated(const Status& st, const QString& timings);

    WindowContext& m_app;
    bool m_initialised = false;
    std::int32_t m_selectedShape = 1;
    CropState m_crop;

    QTabWidget* m_tabs = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    MainImagePage* m_mainImage = nullptr;
    LibraryPage* m_library = nullptr;
    SizePage* m_size = nullptr;
    CropPage* m_cropPage = nullptr;
    CellPreviewPage* m_cellPreview = nullptr;
    RenderOptionsPage* m_options = nullptr;
    PriorityPage* m_priority = nullptr;

    std::unique_ptr<ProgressBarProgress> m_progress1;
    std::unique_ptr<ProgressBarProgress> m_progress2;
    QImage m_cellPreviewImage;
    QImage m_priorityImage;
    QImage m_projectHueChart;
    QImage m_projectWheelsChart;
};
