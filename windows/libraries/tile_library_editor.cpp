/*
 * Builds the library editor over the workspace's mbrowselib. It shows one row per tile with a
 * thumbnail, or, when "Show similar photos" is checked, groups of look-alike tiles under bold
 * header rows. Each tile row stores its library index under kTileRole. The click handler reads
 * that index to open a tile, and selectedTiles reads it to choose what RemoveSelectedPhotos
 * removes. Adding photos, whether from the chooser or by dropping, and removing tiles both end in
 * FillTileList, which rebuilds every row from the library, so the stored indices match the library
 * again after each change. One progress object drives the bar both for additions and for the
 * fingerprinting the grouped view triggers.
 */
#include "windows/libraries/tile_library_editor.h"

#include "imaging/bitmap_ops.h"
#include "imaging/picture_io.h"
#include "platform/number_format.h"
#include "render/color_charts.h"
#include "tilelib/library_building.h"
#include "tilelib/tile_removal.h"
#include "tilelib/tilelib.h"
#include "windows/widgets/named_controls.h"
#include "windows/widgets/picture_view.h"
#include "windows/widgets/qt_platform.h"
#include "windows/widgets/window_context.h"
#include "windows/widgets/window_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

using named_controls::named;

namespace {

// Logical side of a thumbnail. tileRow receives it multiplied by the device pixel ratio, so the
// icon has enough pixels on scaled displays.
constexpr int kThumbnail = 32;
// Fills the padding that FitBitmapPadded adds around a picture that is not square.
constexpr TAlphaColor kOpaqueWhite = 0xFFFFFFFF;
// The mbrowselib index a row stands for; group header rows carry none.
constexpr int kTileRole = Qt::UserRole;

// Singular only for exactly one: photos(1) gives "1 photo", photos(0) gives "0 photos" and
// photos(3) gives "3 photos".
QString photos(qsizetype n)
{
    return n == 1 ? QStringLiteral("1 photo") : QStringLiteral("%1 photos").arg(n);
}

} // namespace

// Rows are numbered from one, so index 41 shows as " 42:    " followed by the file name.
QString TileRowText(int index, const QString& fileName)
{
    return FormatInt(index + 1, 3) + QStringLiteral(":    ") + fileName;
}

Tftilelibeditor::Tftilelibeditor(WindowContext& app) : QWidget(nullptr, Qt::Window), m_app(app)
{
    NameWindow(this, "ftilelibeditor", QStringLiteral("Edit Image Library"));
    // Drops are checked in dragEnterEvent and carried out in dropEvent.
    setAcceptDrops(true);

    auto button = [](const char* name, const QString& text) {
        auto* b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    QPushButton* add = button("bt_addphotos", QStringLiteral("Add Photos"));
    QPushButton* save = button("bt_savechanges", QStringLiteral("Save Changes"));
    QPushButton* discard = button("bt_discardchanges", QStringLiteral("Discard Changes"));
    QPushButton* range = button("bt_colorrange", QStringLiteral("Show Color Range"));
    m_remove = button("bt_removephotos", QStringLiteral("Remove Photos"));
    // Stays disabled until the selection handler finds at least one tile row selected. Header rows
    // carry no index, so selecting only a header does not enable it.
    m_remove->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(save);
    buttons->addWidget(discard);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    buttons->addWidget(range);
    m_skipSimilar = named(new QCheckBox(QStringLiteral("Skip photos that look like ones already in the library")),
                          "CheckBox_skipsimilar");
    m_similarText = named(new QLabel, "lb_similar");
    m_showSimilar = named(new QCheckBox(QStringLiteral("Show similar photos")), "CheckBox_showsimilar");
    m_similarGroups = named(new QLabel, "lb_similargroups");
    auto* similarRow = new QHBoxLayout;
    similarRow->addWidget(m_showSimilar);
    similarRow->addWidget(m_similarGroups, 1);

    m_list = named(new QTreeWidget, "lv_tiles");
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Tile"), QStringLiteral("Picture")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    // Extended selection lets Ctrl and Shift pick several rows for removal. The click handler
    // leaves such clicks alone.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setIconSize(QSize(kThumbnail, kThumbnail));
    // The number column fits its text, so the picture path column gets the remaining width.
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    m_chart = named(new PictureView, "img_colorrange");
    m_chart->setFixedSize(540, 180);
    m_progressBar = named(new QProgressBar, "pb_progress");
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_skipSimilar);
    layout->addLayout(similarRow);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_similarText);
    layout->addWidget(m_chart, 0, Qt::AlignHCenter);
    layout->addWidget(m_progressBar);
    resize(640, 640);

    // Shared by addPhotoFiles and FindSimilarTiles. The bar it wraps is reset to 0 by this window
    // after each use.
    m_progress = std::make_unique<ProgressBarProgress>(m_progressBar);
    connect(add, &QPushButton::clicked, this, &Tftilelibeditor::AddPhotos);
    connect(save, &QPushButton::clicked, this, &Tftilelibeditor::SaveChanges);
    connect(discard, &QPushButton::clicked, this, &Tftilelibeditor::DiscardChanges);
    connect(range, &QPushButton::clicked, this, &Tftilelibeditor::ShowColorRange);
    connect(m_remove, &QPushButton::clicked, this, &Tftilelibeditor::RemoveSelectedPhotos);
    // Toggling rebuilds the whole list, switching between the flat and the grouped layout.
    connect(m_showSimilar, &QCheckBox::toggled, this, [this] { FillTileList(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_remove->setEnabled(!selectedTiles().isEmpty()); });
    // Header rows have no kTileRole data and are ignored. In the grouped view a click only
    // selects, and so does a click with Ctrl or Shift held, which is read at the moment of the
    // click.
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        const QVariant tile = item->data(0, kTileRole);
        if (!tile.isValid() || m_showSimilar->isChecked()) return;
        if (QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) return;
        OpenTile(tile.toInt());
    });
}

// Defined here rather than in the header because the unique_ptr member needs ProgressBarProgress
// to be a complete type when it is destroyed.
Tftilelibeditor::~Tftilelibeditor() = default;

// Makes a new, unparented row for tile `index`. The caller owns it until it is added to the tree.
// The ready picture is loaded no smaller than side x side and padded into a side x side square.
QTreeWidgetItem* Tftilelibeditor::tileRow(int index, int side, qreal dpr) const
{
    const TTilelib& lib = m_app.ws().mbrowselib;
    PictureLoadOptions small;
    small.minSize = QSize(side, side);
    const QString path = lib.GetFullName(index);
    const Result<QImage> picture = LoadPicture(path, small);
    // A ready picture that is missing or unreadable shows as a blank thumbnail; the
    // row is still there to be clicked.
    QImage thumb = FitBitmapPadded(picture ? *picture : QImage(), side, side, kOpaqueWhite);
    // Marks the high-resolution pixels as such: with dpr 2, side is 64 and the icon still occupies
    // 32 logical pixels.
    thumb.setDevicePixelRatio(dpr);
    auto* row = new QTreeWidgetItem({TileRowText(index, lib.items[index].FileName.get()), path});
    row->setIcon(0, QIcon(QPixmap::fromImage(thumb)));
    row->setToolTip(0, path);
    // The index a row carries, which selectedTiles and the click handler read back.
    row->setData(0, kTileRole, index);
    return row;
}

void Tftilelibeditor::FillTileList()
{
    const TTilelib& lib = m_app.ws().mbrowselib;
    const qreal dpr = devicePixelRatioF();
    // Thumbnails get physical pixels for the screen, for example 32 x 1.5 = 48 on a 150 % display.
    const int side = static_cast<int>(kThumbnail * dpr);
    // Deletes every earlier row, headers and their children included, so no row with an outdated
    // index survives.
    m_list->clear();
    // Uniform heights take the first row's: in groups that is a header's text height, which
    // would squeeze every thumbnail below it.
    m_list->setUniformRowHeights(!m_showSimilar->isChecked());
    if (!m_showSimilar->isChecked()) {
        m_similarGroups->clear();
        const int count = tileCount(lib);
        // The rows are collected first and handed to the tree in a single call.
        QList<QTreeWidgetItem*> rows;
        rows.reserve(count);
        for (int i = 0; i < count; ++i)
            rows.append(tileRow(i, side, dpr));
        m_list->addTopLevelItems(rows);
        // The flat list ends here, and the groups label stays empty.
        return;
    }
    // Fingerprints missing from the library's file are made now, on the progress bar.
    const std::vector<SimilarTileGroup> groups = FindSimilarTiles(lib, m_progress.get());
    // Fingerprinting may have moved the bar, so it is put back to 0 before the rows are built.
    m_progressBar->setValue(0);
    int shown = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        auto* header = new QTreeWidgetItem(
            {QStringLiteral("Similar photos %1: %2").arg(g + 1).arg(photos(qsizetype(groups[g].size())))});
        // Enabled but not selectable, so a header can never be in the selection that removal uses.
        header->setFlags(Qt::ItemIsEnabled);
        QFont bold = header->font(0);
        bold.setBold(true);
        header->setFont(0, bold);
        for (int i : groups[g])
            header->addChild(tileRow(i, side, dpr));
        m_list->addTopLevelItem(header);
        // Spanning and expanding take effect only once the item belongs to a tree, which is why
        // both follow addTopLevelItem.
        header->setFirstColumnSpanned(true);
        header->setExpanded(true);
        // Sums the tiles of all groups. For example, groups of 3 and 2 give "2 groups, 5 photos:
        // select the ones to remove".
        shown += int(groups[g].size());
    }
    m_similarGroups->setText(groups.empty() ? QStringLiteral("No similar photos in this library")
                                            : QStringLiteral("%1 groups, %2: select the ones to remove")
                                                  .arg(groups.size())
                                                  .arg(photos(shown)));
}

// Visits selected items in tree order, children included, and keeps only those carrying a tile
// index. Rows are unselectable headers or tile rows, so headers never contribute.
QList<int> Tftilelibeditor::selectedTiles() const
{
    QList<int> tiles;
    for (QTreeWidgetItemIterator it(m_list, QTreeWidgetItemIterator::Selected); *it; ++it)
        if (const QVariant tile = (*it)->data(0, kTileRole); tile.isValid()) tiles << tile.toInt();
    return tiles;
}

void Tftilelibeditor::RemoveSelectedPhotos()
{
    const QList<int> tiles = selectedTiles();
    if (tiles.isEmpty()) return;
    // Taken before the question, so when the window context refuses a long command the user is not
    // asked at all.
    WindowContext::LongCommand command(m_app);
    if (command.refused()) return;
    const QString question =
        QStringLiteral("Remove %1 from the library? Their pictures are deleted from the library folder and the "
                       "library is saved.")
            .arg(photos(tiles.size()));
    if (m_app.message(MessageKind::Confirmation, question, MessageButtons::YesNo) != MessageAnswer::Yes) return;
    // RemoveTiles receives the indices in list order. This window does not sort them or remove
    // duplicates.
    const Result<RemoveTilesReport> report = RemoveTiles(m_app.ws().mbrowselib, tiles);
    if (!report.ok()) {
        m_app.message(MessageKind::Error, report.error(), MessageButtons::OK);
        return;
    }
    // After removal the last clicked index may name a removed tile or a different one, so it goes
    // back to 0.
    m_selectedTile = 0;
    FillTileList();
    // Warnings come after the refill, so the message appears over the updated list.
    if (!report->warnings.isEmpty())
        m_app.message(MessageKind::Warning, report->warnings.join(QLatin1Char('\n')), MessageButtons::OK);
}

// A cancelled chooser yields an empty list. addPhotoFiles then only refills the list and resets
// the bar.
void Tftilelibeditor::AddPhotos()
{
    WindowContext::LongCommand command(m_app);
    if (command.refused()) return;
    addPhotoFiles(m_app.dialogs().getOpenFileNames(this, QStringLiteral("Add Photos"), QString(), QString()));
}

// A folder is walked with all its sub-folders, and its photo files are sorted by path so the order
// does not depend on the directory walk. Dropped files keep the drop order. Names that
// IsPhotoFileName rejects are dropped silently.
void Tftilelibeditor::AddDroppedPaths(const QStringList& paths)
{
    WindowContext::LongCommand command(m_app);
    if (command.refused()) return;
    QStringList files;
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir()) {
            QStringList inFolder;
            QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                if (IsPhotoFileName(file)) inFolder << file;
            }
            inFolder.sort();
            files << inFolder;
        } else if (IsPhotoFileName(path)) {
            files << path;
        }
    }
    addPhotoFiles(files);
}

void Tftilelibeditor::dragEnterEvent(QDragEnterEvent* event)
{
    // The drag is refused unless DroppedPaths finds at least one path, so only usable drops change
    // the cursor.
    if (!DroppedPaths(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void Tftilelibeditor::dropEvent(QDropEvent* event)
{
    const QStringList paths = DroppedPaths(event->mimeData());
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    AddDroppedPaths(paths);
}

// Similarity is always checked so that the look-alike count appears even when such photos are
// kept. The check box only decides whether they are left out.
void Tftilelibeditor::addPhotoFiles(const QStringList& files)
{
    if (!files.isEmpty()) {
        AddPhotosOptions options;
        options.skipExisting = true;
        options.checkSimilar = true;
        options.skipSimilar = m_skipSimilar->isChecked();
        const AddPhotosReport report =
            ::AddPhotos(m_app.ws().mbrowselib, files, options, m_progress.get(), m_app.platform());
        m_similarText->setText(
            report.similar.isEmpty()
                ? QString()
                : QStringLiteral("%1 photos look like ones already in the library%2")
                      .arg(report.similar.size())
                      .arg(options.skipSimilar ? QStringLiteral(" (left out)") : QString()));
        if (!report.failed.isEmpty()) {
            QStringList lines;
            for (const AddPhotoFailure& f : report.failed)
                lines << (f.message.contains(f.path) ? f.message : f.path + QStringLiteral(": ") + f.message);
            m_app.message(MessageKind::Error,
                          QStringLiteral("These photos could not be added:\n") + lines.join(QLatin1Char('\n')),
                          MessageButtons::OK);
        }
    }
    // Runs even when no files were given, so the list and bar always reflect the library.
    FillTileList();
    m_progressBar->setValue(0);
}

void Tftilelibeditor::SaveChanges()
{
    const TTilelib& lib = m_app.ws().mbrowselib;
    Status st = lib.SaveTilelib();
    // The preview is built only after the catalogue was saved. A failure of either step skips the
    // hide.
    if (st) st = lib.BuildPreview();
    if (!st) {
        m_app.message(MessageKind::Error, st.error(), MessageButtons::OK);
        return;
    }
    hide();
}

void Tftilelibeditor::DiscardChanges()
{
    // Nothing is reloaded: the in-memory library keeps every addition until a later save or
    // reload.
    hide();
}

void Tftilelibeditor::ShowColorRange()
{
    TColorHistogram hist;
    // Recomputed from the library on every click, so the chart reflects additions and removals.
    TileLibColorHistogram(hist, m_app.ws(), kChartSourceBrowse);
    QImage chart;
    DrawColorWheel(chart, hist, kChartThreeWheels);
    m_chart->setPicture(chart);
}

void Tftilelibeditor::OpenTile(int index)
{
    const TTilelib& lib = m_app.ws().mbrowselib;
    // Indices outside 0..Count-1 are ignored without changing the last clicked tile.
    if (index < 0 || index >= lib.Count) return;
    m_selectedTile = index;
    // The index is remembered even when the source picture is missing, but only an existing source
    // opens the crop editor.
    if (!QFileInfo::exists(lib.GetsourceName(index))) return;
    if (m_app.commands.editTilePicture) m_app.commands.editTilePicture(index);
}
