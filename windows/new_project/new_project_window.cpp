/*
 * Steps a fixed-size tabbed window through seven pages and connects their controls to the
 * workspace routines, which do the real work; the window itself keeps only the crop state, the
 * chosen cell shape, the preview images and the draw modes. The page fields are read fresh into a
 * NewProjectSettings by settings() whenever a routine needs them, so no copy of the options can go
 * stale. Main image, project, pattern and tile library live in the workspace reached through the
 * window context. A changed size field, shape, pattern or crop runs the same chain: size texts,
 * then the automatic crop, then the crop overlay. The preview, load and create routines each run
 * inside a LongCommand and do nothing when it is refused.
 */
#include "windows/new_project/new_project_window.h"

#include "engine/patterns.h"
#include "engine/workspace.h"
#include "imaging/picture_io.h"
#include "imaging/shape_preview.h"
#include "render/color_charts.h"
#include "render/mosaic_views.h"
#include "render/working_views.h"
#include "tilelib/library_building.h"
#include "tilelib/tilelib.h"
#include "windows/new_project/new_project_pages.h"
#include "windows/new_project/viewing_advice_window.h"
#include "windows/widgets/named_controls.h"
#include "windows/widgets/picture_view.h"
#include "windows/widgets/qt_platform.h"
#include "windows/widgets/window_context.h"
#include "windows/widgets/window_controls.h"
#include "windows/widgets/window_support.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include <cmath>

using named_controls::named;

namespace {

// The client area that the tab control fills; the window is made taller by the step bar below it.
constexpr int kClientWidth = 631;
constexpr int kClientHeight = 495;
// The row of Back and Next under the pages.
constexpr int kStepBarHeight = 38;
// Shape codes of the circle layout's shape list, by item.
constexpr std::int32_t kCircleShapes[4] = {20, 10, 30, 40};

} // namespace

// Builds the pages in tab order, so their indices are fixed: previewPage jumps to index 4 and
// index 6, the priority page, is hidden.
TfnewprojectADV::TfnewprojectADV(WindowContext& app)
    : QWidget(nullptr, kCloseOnlyWindow | Qt::MSWindowsFixedSizeDialogHint), m_app(app)
{
    NameWindow(this, "fnewprojectADV", QStringLiteral("Create Mosaic Project"));
    // 495 + 38 gives a window of 631×533.
    setFixedSize(kClientWidth, kClientHeight + kStepBarHeight);
    setAcceptDrops(true);

    m_tabs = named(new QTabWidget(this), "TabControl1");
    m_tabs->setGeometry(0, 0, kClientWidth, kClientHeight);
    m_tabs->addTab(m_mainImage = new MainImagePage, QStringLiteral("Main Image"));
    m_tabs->addTab(m_library = new LibraryPage, QStringLiteral("Photo Lib"));
    m_tabs->addTab(m_size = new SizePage, QStringLiteral("Size and Pattern"));
    m_tabs->addTab(m_cropPage = new CropPage, QStringLiteral("Mainimage Crop"));
    m_tabs->addTab(m_cellPreview = new CellPreviewPage, QStringLiteral("Cell Preview"));
    m_tabs->addTab(m_options = new RenderOptionsPage, QStringLiteral("Render Option"));
    m_tabs->addTab(m_priority = new PriorityPage, QStringLiteral("Priority"));
    // The priority page works but is not offered.
    m_tabs->setTabVisible(6, false);
    m_tabs->setCurrentIndex(0);

    m_back = named(new QPushButton(QStringLiteral("< Back"), this), "bt_back");
    m_next = named(new QPushButton(QStringLiteral("Next >"), this), "bt_next");
    // Next sits at x = 631 − 8 − 96 = 527 and Back at 527 − 6 − 96 = 425, both at y = 500 in the
    // step bar.
    m_next->setGeometry(kClientWidth - 8 - 96, kClientHeight + 5, 96, 28);
    m_back->setGeometry(kClientWidth - 8 - 96 - 6 - 96, kClientHeight + 5, 96, 28);
    connect(m_back, &QPushButton::clicked, this, [this] { stepPage(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { stepPage(+1); });
    // The tab control already made page 0 current when the first page was added, before this
    // connection existed, so the buttons are set once below: Back off, Next on.
    connect(m_tabs, &QTabWidget::currentChanged, this, &TfnewprojectADV::updateStepButtons);
    updateStepButtons();

    // Two separate progress reporters: the first drives the bar beside Create Mosaic, the second
    // the bar on the cell preview page.
    m_progress1 = std::make_unique<ProgressBarProgress>(m_options->progressBar);
    m_progress2 = std::make_unique<ProgressBarProgress>(m_cellPreview->progressBar);

    // The creation handler.
    cellPreviewDrawMode = kDrawSourceColor;
    priorityDrawMode = kDrawPriorityNumber;
    // Connected last, once every page and both progress reporters exist.
    connectPages();
}

TfnewprojectADV::~TfnewprojectADV() = default;

// Every routine reaches the workspace through the context, so all windows act on the same project.
Workspace& TfnewprojectADV::ws()
{
    return m_app.ws();
}

// The preview control's current logical size, passed to the size update, the preview pipeline and
// mosaic creation as their drawing area.
QSize TfnewprojectADV::cellPreviewSize() const
{
    return m_cellPreview->cellPreview->size();
}

void TfnewprojectADV::connectPages()
{
    connect(m_mainImage, &MainImagePage::pickRequested, this, &TfnewprojectADV::pickMainImage);

    QListWidget* libraries = m_library->names;
    // The row is checked because a click can arrive while no row is current.
    connect(libraries, &QListWidget::itemClicked, this, [this, libraries](QListWidgetItem*) {
        if (libraries->currentRow() >= 0) SelectTileLib(libraries->currentRow());
    });
    connect(m_library->colorRange, &QPushButton::clicked, this, &TfnewprojectADV::ShowColorRange);
    // The new-library command is optional; when the context has none, the click does nothing.
    connect(m_library->newLibrary, &QPushButton::clicked, this, [this] {
        if (m_app.commands.showNewLibrary) m_app.commands.showNewLibrary(QStringLiteral("New Photo Lib"));
    });

    const SizePage* size = m_size;
    connect(size->patterns, &QListWidget::itemClicked, this, &TfnewprojectADV::onPatternClicked);
    connect(size->shapeList, &QListWidget::itemClicked, this, &TfnewprojectADV::onShapeClicked);
    // Every count, gap, ring, rotation and resolution field goes to the same handler, which redoes
    // the size texts, the automatic crop and the overlay.
    for (QSpinBox* s : {size->hcc, size->vcc, size->circleCount, size->commonDivisor})
        connect(s, &QSpinBox::valueChanged, this, &TfnewprojectADV::onSizeFieldChanged);
    for (QDoubleSpinBox* s : {size->horzGap, size->vertGap, size->rStart, size->rInc, size->cellSpace,
                              size->rotateStart, size->rotateStep, size->ppi})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TfnewprojectADV::onSizeFieldChanged);
    connect(size->unit, &QComboBox::currentIndexChanged, this, &TfnewprojectADV::onSizeFieldChanged);
    connect(size->layoutTabs, &QTabWidget::tabBarClicked, this, [this](int) {
        // The page is current only after the click; the size update follows it.
        QMetaObject::invokeMethod(
            this, [this] { onSizeFieldChanged(); }, Qt::QueuedConnection);
    });
    // A page change made in code also redoes the size update.
    connect(size->layoutTabs, &QTabWidget::currentChanged, this, &TfnewprojectADV::onSizeFieldChanged);
    // Tile size and enhance also redraw the shape sample, whose proportions follow the cell size.
    for (QDoubleSpinBox* s : {size->cellWd, size->cellHt, m_cropPage->enhance})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TfnewprojectADV::onTileSizeChanged);
    connect(size->updatePreview, &QPushButton::clicked, this, &TfnewprojectADV::previewPage);

    const CropPage* crop = m_cropPage;
    connect(crop->loadPicture, &QPushButton::clicked, this, &TfnewprojectADV::pickMainImage);
    // The overlay is redrawn straight after the automatic crop so that the handles match the new
    // rectangle.
    connect(crop->autoCrop, &QPushButton::clicked, this, [this] {
        AutoCropRect();
        ShowCropOverlay();
    });
    connect(crop->preview, &QPushButton::clicked, this, &TfnewprojectADV::previewPage);
    connect(crop->cropView, &ImageControl::pressed, this, &TfnewprojectADV::onCropPressed);
    connect(crop->cropView, &ImageControl::moved, this, &TfnewprojectADV::onCropMoved);
    connect(crop->cropView, &ImageControl::released, this, &TfnewprojectADV::onCropReleased);
    connect(crop->cropView, &ImageControl::left, this, &TfnewprojectADV::onCropLeft);

    const CellPreviewPage* cells = m_cellPreview;
    connect(cells->quickSave, &QPushButton::clicked, this, &TfnewprojectADV::QuickSave);
    connect(cells->quickLoad, &QPushButton::clicked, this, &TfnewprojectADV::QuickLoad);
    // Target 1 draws into the main view, target 0 into the cell preview.
    connect(cells->fullSize, &QPushButton::clicked, this, [this] { PreviewPipeline(1); });
    connect(cells->preview, &QPushButton::clicked, this, [this] { PreviewPipeline(0); });
    connect(cells->colorRange, &QPushButton::clicked, this, &TfnewprojectADV::ShowColorRange);
    connect(cells->cellPreview, &ImageControl::pressed, this, &TfnewprojectADV::onCellPreviewClicked);

    connect(m_options->create, &QPushButton::clicked, this, &TfnewprojectADV::CreateMosaicClick);
    connect(m_options->viewingAdvice, &QPushButton::clicked, this, [this] {
        // The advice window gets the counts and the colour slider it sets, plus a callback so that
        // it reads the settings as they are when it needs them.
        ShowViewingAdvice(this, ws(), *m_size->hcc, *m_size->vcc, *m_options->colorAdjust(),
                          [this] { return settings(); });
    });
    // The background colour goes into the workspace options at once, not only when the options are
    // next read.
    connect(m_options->colorPicker, &ColorPickerButton::colorChanged, this,
            [this](QRgb c) { ws().moptions.BgColor = c; });

    const PriorityPage* priority = m_priority;
    // toggled fires on both check and uncheck, so the mode is taken from the current state.
    connect(priority->showNumber, &QRadioButton::toggled, this, [this, priority] {
        priorityDrawMode = priority->showNumber->isChecked() ? kDrawPriorityNumber : kDrawPriorityColor;
        RedrawPriority();
    });
    connect(priority->reset, &QPushButton::clicked, this, &TfnewprojectADV::RedrawPriority);
    connect(priority->quickLoad, &QPushButton::clicked, this, &TfnewprojectADV::QuickLoad);
    connect(priority->quickSave, &QPushButton::clicked, this, &TfnewprojectADV::QuickSave);
    connect(priority->priority, &ImageControl::pressed, this, &TfnewprojectADV::PriorityClick);
}

// --- Reading the controls ------------------------------------------------------------

NewProjectSettings TfnewprojectADV::settings() const
{
    // Built anew on every call; the shape comes from m_selectedShape rather than from the shape
    // list, because a pattern click also sets it.
    NewProjectSettings s;
    m_size->readInto(s);
    s.enhance = m_cropPage->enhance->value();
    s.selectedShape = m_selectedShape;
    m_options->readInto(s);
    return s;
}

// --- Routines ------------------------------------------------------------------------

void TfnewprojectADV::InitNewProjectWindow()
{
    // Runs only once; later library changes go through RefreshLibraryLists.
    if (m_initialised) return;
    const DataFolders& f = ws().folders;
    QStringList names, folders;
    ListTilelibs(names, folders, f.programLibraryFolder, f.userLibraryFolder);
    m_library->setLibraries(names, folders);
    // The first library is selected and loaded when any exist; with none, nothing is selected.
    if (!names.isEmpty()) {
        m_library->names->setCurrentRow(0);
        SelectTileLib(0);
    }

    QStringList patternNames, patternPaths;
    ListPatterns(patternNames, patternPaths, f.programPatternFolder, f.userPatternFolder);
    m_size->patterns->clear();
    m_size->patterns->addItems(patternNames);
    m_size->patternFiles->clear();
    m_size->patternFiles->addItems(patternPaths);
    if (!patternNames.isEmpty()) {
        m_size->patterns->setCurrentRow(0);
        SelectPattern(0);
    }

    // The shape starts as that of the first cell of the loaded pattern's first group.
    m_selectedShape = ws().mproject.patterncfg.CellGroup[0][0].Shape;
    DrawShapeSample();
    SizeUpdate();
    {
        // Selecting row 0 quietly keeps onShapeClicked from replacing the pattern's shape with
        // code 20.
        const QSignalBlocker quiet(m_size->shapeList);
        m_size->shapeList->setCurrentRow(0);
    }
    // Drawn again after the size update, which may have set the cell size that the sample reads.
    DrawShapeSample();
    m_initialised = true;
}

void TfnewprojectADV::RefreshLibraryLists()
{
    // The selection is remembered by folder, the hidden list's text.
    const QString current = m_library->folders->currentItem() ? m_library->folders->currentItem()->text() : QString();
    const DataFolders& f = ws().folders;
    QStringList names, folders;
    ListTilelibs(names, folders, f.programLibraryFolder, f.userLibraryFolder);
    m_library->setLibraries(names, folders);
    // −1 when nothing was selected or the folder is no longer listed; the lists then stay
    // unselected and no library is loaded.
    const int keep = current.isEmpty() ? -1 : int(folders.indexOf(current));
    if (keep >= 0) {
        m_library->names->setCurrentRow(keep);
        m_library->folders->setCurrentRow(keep);
    }
}

void TfnewprojectADV::SelectTileLib(int i)
{
    // Rows outside the hidden folder list do nothing.
    if (i < 0 || i >= m_library->folders->count()) return;
    m_library->folders->setCurrentRow(i);
    const QString folder = m_library->folders->item(i)->text();
    const QString catalogue = GetTilelibFileName(folder);
    m_library->tileCount->setText(QStringLiteral("Tile Count: ") + QString::number(ReadTilelibCount(catalogue)));
    // A missing preview clears the picture and is reported, but the library is still loaded below.
    if (Result<QImage> preview = LoadPicture(GetPreviewFileName(folder)))
        m_library->preview->setPicture(*preview);
    else {
        m_library->preview->setPicture(QImage());
        showError(preview.error());
    }
    // Loads the catalogue into the workspace library that the mosaic is built from.
    if (Status st = ws().mtilelib.LoadTilelib(catalogue); !st) showError(st.error());
}

void TfnewprojectADV::SelectPattern(int i)
{
    if (i < 0 || i >= m_size->patternFiles->count()) return;
    const QString file = m_size->patternFiles->item(i)->text();
    // A failed load is reported and the preview is still tried.
    if (Status st = LoadPattern(ws().mproject.patterncfg, file); !st) showError(st.error());
    // The preview is the pattern file's full path with ".jpg" added, so "grid.pat" looks for
    // "grid.pat.jpg".
    if (Result<QImage> preview = LoadPicture(file + QStringLiteral(".jpg")))
        m_size->patternPreview->setPicture(*preview);
    else {
        m_size->patternPreview->setPicture(QImage());
        showError(preview.error());
    }
}

void TfnewprojectADV::SizeUpdate()
{
    // One call computes every size text from the workspace, the settings and the preview size; the
    // mosaic size is shown on the crop page as well.
    const SizeTexts t = ::SizeUpdate(ws(), settings(), cellPreviewSize());
    m_cropPage->mosaicSize->setText(t.mosaicSize);
    m_size->showSizeTexts(t);
}

void TfnewprojectADV::DrawShapeSample()
{
    const TprojectCFG& c = ws().mproject.cfg;
    // Written as a negation so that a zero, negative or NaN cell area skips the drawing.
    if (!(c.CellWdf * c.CellHtf > 0)) return;
    const float scale = ws().screenScale;
    // Pixels are the logical size times the screen scale, truncated: 120 × 1.5 gives 180; the
    // ratio set below shows the bitmap at 120 again.
    const int w = static_cast<int>(std::trunc(m_size->shapeSample->width() * double(scale)));
    const int h = static_cast<int>(std::trunc(m_size->shapeSample->height() * double(scale)));
    if (w <= 0 || h <= 0) return;
    QImage bitmap(w, h, QImage::Format_ARGB32_Premultiplied);
    DrawShapePreview(bitmap, static_cast<float>(c.CellWdf), static_cast<float>(c.CellHtf), m_selectedShape, scale);
    bitmap.setDevicePixelRatio(scale);
    m_size->shapeSample->setPicture(bitmap);
}

void TfnewprojectADV::PreviewPipeline(int target)
{
    // Refused while the context does not allow a long command; then nothing is drawn.
    WindowContext::LongCommand command(m_app);
    if (command.refused()) return;
    // Any target other than 0 or 1 still runs the pipeline but shows nothing in either view.
    const PreviewTarget where = target == 0   ? PreviewTarget::CellPreview
                                : target == 1 ? PreviewTarget::MainView
                                              : PreviewTarget::None;
    m_cellPreview->timeCost->clear();
    PreviewViews views;
    views.cellPreview = &m_cellPreviewImage;
    // The main view is offered only when a main window exists.
    views.mainView = m_app.mainWindow() ? &m_app.mainView.picture : nullptr;
    views.progress = m_progress2.get();
    QString timings;
    const Status st = ::PreviewPipeline(ws(), settings(), m_crop, cellPreviewSize(), where, views, &timings);
    m_cellPreview->timeCost->setText(timings);
    // The crop preview takes the full-size image even when the pipeline failed.
    m_cropPage->cropPreview->setPicture(ws().fullSizeImage);
    if (where == PreviewTarget::CellPreview) m_cellPreview->cellPreview->setPicture(m_cellPreviewImage);
    if (where == PreviewTarget::MainView) m_app.showMainPicture();
    // The error comes after the views are set, so that whatever was drawn stays visible.
    if (!st) showError(st.error());
}

void TfnewprojectADV::ReadRenderOptions()
{
    // The settings are merged over the current workspace options, which the routine receives as
    // its base.
    ws().moptions = ::ReadRenderOptions(settings(), ws().moptions);
}

void TfnewprojectADV::RenderMosaic()
{
    // The label's current text is handed in as the starting value of the timings.
    QString timings = m_options->timeCost->text();
    const Status st = ::RenderMosaic(ws(), settings(), m_crop, &timings);
    m_options->timeCost->setText(timings);
    if (!st) showError(st.error());
}

bool TfnewprojectADV::CreateMosaic(Progress* progress)
{
    WindowContext::LongCommand command(m_app);
    // Without a main window there is nowhere to show the mosaic, so nothing is made.
    if (command.refused() || !m_app.mainWindow()) return false;
    if (ws().mainImage.isNull()) {
        showError(QStringLiteral("Please pick a main image first."));
        return false;
    }
    QString timings = m_options->timeCost->text();
    const Status st =
        ::CreateMosaic(ws(), settings(), m_crop, cellPreviewSize(), m_app.mainView.picture, progress, &timings);
    showMosaicCreated(st, timings);
    return st.ok();
}

void TfnewprojectADV::CreateMosaicClick()
{
    WindowContext::LongCommand command(m_app);
    if (command.refused() || !m_app.mainWindow()) return;
    // A library too small for the cells under the use limit would leave much of the
    // mosaic blank without a word. (No photo or no tiles at all are refused below.)
    const bool creatable = !ws().mainImage.isNull() && ws().mtilelib.Count > 0;
    // An empty warning means the library covers the cells, and creation goes on at once.
    if (const QString warning = creatable ? EmptyCellsWarning(settings(), ws().mtilelib.Count) : QString();
        !warning.isEmpty()) {
        const MessageAnswer go =
            m_app.message(MessageKind::Warning,
                          warning + QStringLiteral("\n\nCreate the mosaic anyway? No goes back to the options."),
                          MessageButtons::YesNo);
        // Any answer other than Yes leaves the mosaic unmade and shows the options page.
        if (go != MessageAnswer::Yes) {
            m_tabs->setCurrentWidget(m_options);
            return;
        }
    }
    // The button stays disabled while the mosaic is made, so that a second click is
    // visibly refused rather than silently ignored.
    m_options->create->setEnabled(false);
    m_options->timeCost->clear();
    QString timings;
    const Status st = CreateMosaicCommand(ws(), settings(), m_crop, cellPreviewSize(), m_app.mainView.picture,
                                          m_progress1.get(), &timings);
    // Enabled again whatever the outcome.
    m_options->create->setEnabled(true);
    showMosaicCreated(st, timings);
    // The result is what the user wants to see: this window makes way for it.
    if (st.ok()) {
        hide();
        if (m_app.commands.mosaicReady) m_app.commands.mosaicReady();
    }
}

// Shared by CreateMosaic and CreateMosaicClick: timings, crop preview and main picture are shown
// even when creation failed.
void TfnewprojectADV::showMosaicCreated(const Status& st, const QString& timings)
{
    m_options->timeCost->setText(timings);
    m_cropPage->cropPreview->setPicture(ws().fullSizeImage);
    m_app.showMainPicture();
    // The project is marked modified only on success.
    if (st.ok()) m_app.setProjectModified();
    if (!st) showError(st.error());
}

void TfnewprojectADV::stepPage(int step)
{
    // Hidden pages are skipped: from page 5 with +1, page 6 is hidden and 7 equals the count, so
    // the page stays put.
    int i = m_tabs->currentIndex() + step;
    while (i >= 0 && i < m_tabs->count() && !m_tabs->isTabVisible(i))
        i += step;
    if (i >= 0 && i < m_tabs->count()) m_tabs->setCurrentIndex(i);
}

void TfnewprojectADV::updateStepButtons()
{
    // True when any visible page lies in that direction; on page 5 Next is disabled because page 6
    // is hidden.
    auto visibleBeyond = [this](int step) {
        for (int i = m_tabs->currentIndex() + step; i >= 0 && i < m_tabs->count(); i += step)
            if (m_tabs->isTabVisible(i)) return true;
        return false;
    };
    m_back->setEnabled(visibleBeyond(-1));
    m_next->setEnabled(visibleBeyond(+1));
}

void TfnewprojectADV::dragEnterEvent(QDragEnterEvent* event)
{
    // Only a drag that carries a photo is accepted, so other drops show the refusing cursor.
    if (!DroppedPhotos(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TfnewprojectADV::dropEvent(QDropEvent* event)
{
    const QStringList photos = DroppedPhotos(event->mimeData());
    if (photos.isEmpty()) return;
    event->acceptProposedAction();
    // Only the first dropped photo is used; on success page 0 is shown with it.
    if (LoadMainImage(photos.first())) m_tabs->setCurrentIndex(0);
}

// --- Main image and crop -------------------------------------------------------------

void TfnewprojectADV::pickMainImage()
{
    const QString file =
        m_app.dialogs().getOpenFileName(this, QStringLiteral("Open"), QString(),
                                        ToQtFilter(QStringLiteral("supported picture files|*.jpg;*.jpeg;*.bmp;*.png;*.heic;*.heif;"
                                                                   "*.avif;*.webp;*.jxl;*.tif;*.tiff")));
    // A cancelled dialog returns an empty name and loads nothing.
    if (!file.isEmpty()) LoadMainImage(file);
}

bool TfnewprojectADV::LoadMainImage(const QString& file)
{
    // The image is loaded to fit the crop view's current size.
    const QSize view = m_cropPage->cropView->size();
    return afterMainImageLoaded(::LoadMainImage(ws(), file, view.width(), view.height()));
}

bool TfnewprojectADV::LoadMainImageFromStream(QIODevice& stream, const QString& sourceName)
{
    const QSize view = m_cropPage->cropView->size();
    return afterMainImageLoaded(::LoadMainImageFromStream(ws(), stream, view.width(), view.height(), sourceName));
}

// An error is reported; a false value without an error returns false silently.
bool TfnewprojectADV::afterMainImageLoaded(const Result<bool>& loaded)
{
    if (!loaded) {
        showError(loaded.error());
        return false;
    }
    if (!*loaded) return false;
    // A copy of the zoomed image is marked with the screen scale so that both views draw it at its
    // logical size.
    QImage shown = ws().zoomedImage;
    shown.setDevicePixelRatio(ws().screenScale);
    m_cropPage->cropView->setPicture(shown);
    m_mainImage->photo->setPicture(shown);
    m_cropPage->fileSize->setText(
        QStringLiteral("File Size %1x%2 pixels").arg(ws().mainImage.width()).arg(ws().mainImage.height()));
    // Each new image gets a fresh automatic crop and its overlay.
    AutoCropRect();
    ShowCropOverlay();
    return true;
}

void TfnewprojectADV::AutoCropRect()
{
    // The crop is written into m_crop; when an average colour comes back, it becomes the
    // background colour in the picker.
    if (const std::optional<TAlphaColor> average = ::AutoCropRect(ws(), m_crop))
        m_options->colorPicker->setColor(*average);
}

void TfnewprojectADV::ShowCropOverlay()
{
    // Without an image there is nothing to crop, so no overlay is drawn.
    if (ws().zoomedImage.isNull()) return;
    // A nonzero pattern type is the circle layout, which adds the inscribed ellipse.
    m_cropPage->showCropOverlay(m_crop, /*ellipse=*/ws().mproject.cfg.ProjectPatternType != 0);
}

void TfnewprojectADV::MakeFullSize()
{
    ::MakeFullSize(ws(), m_crop.cropRect);
    m_cropPage->cropPreview->setPicture(ws().fullSizeImage);
}

void TfnewprojectADV::onCropPressed(QPointF p)
{
    // Press, move, release and leave each map m_crop to a new crop state; only the move redraws
    // the overlay.
    m_crop = CropMouseDown(m_crop, TPointF{float(p.x()), float(p.y())});
}

void TfnewprojectADV::onCropMoved(QPointF p)
{
    const TprojectCFG& c = ws().mproject.cfg;
    // The move is bounded by the crop view and the project's width and height in pixels.
    m_crop = CropMouseMove(m_crop, TPointF{float(p.x()), float(p.y())}, CropViewBounds(ws()), c.WidthPx, c.HeightPx);
    ShowCropOverlay();
}

void TfnewprojectADV::onCropReleased(QPointF)
{
    m_crop = CropMouseUp(m_crop);
    // Releasing ends the drag, so the size texts and the full-size image follow the new crop
    // rectangle.
    SizeUpdate();
    MakeFullSize();
}

void TfnewprojectADV::onCropLeft()
{
    m_crop = CropMouseLeave(m_crop);
}

// --- Events --------------------------------------------------------------------------

void TfnewprojectADV::onPatternClicked(QListWidgetItem*)
{
    const int row = m_size->patterns->currentRow();
    // With no current row the pattern stays, but the shape, sizes and crop are still redone from
    // it.
    if (row >= 0) SelectPattern(row);
    m_selectedShape = ws().mproject.patterncfg.CellGroup[0][0].Shape;
    DrawShapeSample();
    SizeUpdate();
    AutoCropRect();
    ShowCropOverlay();
}

void TfnewprojectADV::onShapeClicked(QListWidgetItem* item)
{
    const int row = m_size->shapeList->row(item);
    // Only the four rows of the circle shape list map to codes: row 1 gives 10.
    if (row < 0 || row > 3) return;
    m_selectedShape = kCircleShapes[row];
    DrawShapeSample();
    SizeUpdate();
    AutoCropRect();
    ShowCropOverlay();
}

void TfnewprojectADV::onSizeFieldChanged()
{
    SizeUpdate();
    AutoCropRect();
    ShowCropOverlay();
}

void TfnewprojectADV::onTileSizeChanged()
{
    SizeUpdate();
    DrawShapeSample();
    AutoCropRect();
    ShowCropOverlay();
}

void TfnewprojectADV::previewPage()
{
    // Showing the cell preview page and processing events lets the page appear before the long
    // pipeline starts.
    m_tabs->setCurrentIndex(4);
    QCoreApplication::processEvents();
    PreviewPipeline(0);
}

void TfnewprojectADV::onCellPreviewClicked()
{
    // Redraws the stored plan in the current mode at the plan's own scale, without a progress
    // reporter.
    const Status st =
        Draw_MosaicToView(ws(), cellPreviewDrawMode, m_cellPreviewImage, ws().mproject.cfg.CellPlanScale, nullptr);
    m_cellPreview->cellPreview->setPicture(m_cellPreviewImage);
    if (!st) showError(st.error());
}

void TfnewprojectADV::ShowColorRange()
{
    TColorHistogram library;
    // The project charts are recomputed only while the size is unchanged; otherwise the last ones
    // kept in the members are shown.
    if (!ws().mproject.SizeChanged) {
        TColorHistogram project;
        ProjectColorHistogram(project, ws().mproject);
        DrawColorWheel(m_projectHueChart, project, kChartHueWheel);
        DrawColorWheel(m_projectWheelsChart, project, kChartThreeWheels);
    }
    TileLibColorHistogram(library, ws(), kChartSourceWorking);
    ColorRangeCharts charts;
    DrawColorWheel(charts.libraryHueWheel, library, kChartHueWheel);
    DrawColorWheel(charts.libraryWheels, library, kChartThreeWheels);
    charts.projectHueWheel = m_projectHueChart;
    charts.projectWheels = m_projectWheelsChart;
    if (m_app.commands.showColorRange) m_app.commands.showColorRange(charts, this);
}

void TfnewprojectADV::QuickSave()
{
    // Saves the project to the workspace's quick-save file.
    if (Status st = ws().mproject.SaveProjectFile(QuickSaveFile(ws())); !st) showError(st.error());
}

void TfnewprojectADV::QuickLoad()
{
    WindowContext::LongCommand command(m_app);
    if (command.refused()) return;
    // A failed load stops here, before any view is redrawn.
    if (Status st = ws().mproject.LoadProjectFile(QuickSaveFile(ws())); !st) {
        showError(st.error());
        return;
    }
    // Both views are redrawn from the loaded project; the priority view is drawn in number mode
    // whatever priorityDrawMode says.
    Result<double> drawn =
        Draw_MosaicToImage(ws(), cellPreviewDrawMode, m_cellPreviewImage, cellPreviewSize(), nullptr);
    m_cellPreview->cellPreview->setPicture(m_cellPreviewImage);
    if (!drawn) showError(drawn.error());
    drawn = Draw_MosaicToImage(ws(), kDrawPriorityNumber, m_priorityImage, cellPreviewSize(), nullptr);
    m_priority->priority->setPicture(m_priorityImage);
    if (!drawn) showError(drawn.error());
}

void TfnewprojectADV::RedrawPriority()
{
    const Status st =
        Draw_MosaicToView(ws(), priorityDrawMode, m_priorityImage, ws().mproject.cfg.CellPlanScale, nullptr);
    m_priority->priority->setPicture(m_priorityImage);
    if (!st) showError(st.error());
}

void TfnewprojectADV::PriorityClick(QPointF p)
{
    // The click sets the cell under the point to the pressed level: 0 high, 1 normal, 2 low, 3 do
    // not fill.
    SetPriorityAt(ws(), float(p.x()), float(p.y()), m_priority->pressedLevel());
}

void TfnewprojectADV::showError(const QString& text)
{
    // Every error goes through the context as a message with a single OK button.
    m_app.message(MessageKind::Error, text, MessageButtons::OK);
}

void TfnewprojectADV::showOver(QWidget* over)
{
    // Centred over the given window, then shown, raised and activated so it comes to the front.
    CentreWindow(this, over);
    show();
    raise();
    activateWindow();
}
