/*
 * Lists how often each library tile is used, with its thumbnail and a check box taken from the
 * library's ItemEnable flag, ordered by tile ID or by count. FillList recounts into m_stats, with
 * the add-on included, and adds one item per entry, so list row r describes m_stats[r].
 * RenderMosaicClick relies on that pairing to write the check boxes back into ItemEnable before it
 * renders and refills. Save and export each run under the long-command guard and ask for a file
 * first.
 */
#include "windows/editing/tile_statistics_window.h"

#include "engine/workspace.h"
#include "windows/editing/tile_thumbnails.h"
#include "windows/widgets/named_controls.h"
#include "windows/widgets/window_context.h"
#include "windows/widgets/window_support.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using named_controls::named;

namespace {

// This is reported as information when no render command is set.
const char* const kNoRenderer = "Create a mosaic in the new-project window first.";

} // namespace

Tftilecount::Tftilecount(WindowContext& app) : QWidget(nullptr, kCloseOnlyWindow), m_app(app)
{
    NameWindow(this, "ftilecount", QStringLiteral("Tile count"));
    setFixedSize(368, 522);

    // These widgets get no parent here; the layouts installed on this window reparent them.
    auto* top = named(new QWidget, "Panel1");
    m_byId = named(new QRadioButton(QStringLiteral("Order By Tile ID")), "rb_orderbyid");
    // The box is checked before the toggled connections exist, so building the window fills no
    // list.
    m_byId->setChecked(true);
    m_byCount = named(new QRadioButton(QStringLiteral("Order By Tile Count")), "rb_orderbycount");
    auto* radios = new QHBoxLayout(top);
    radios->setContentsMargins(8, 4, 8, 4);
    radios->addWidget(m_byId);
    radios->addWidget(m_byCount);
    radios->addStretch();

    m_list = named(new QListWidget, "lv_tilecount");
    m_list->setIconSize(QSize(kToolThumbnailSide, kToolThumbnailSide));
    m_list->setUniformItemSizes(true);

    auto* bottom = named(new QWidget, "Panel2");
    auto* render = named(new QPushButton(QStringLiteral("Render Mosaic")), "bt_rendermosaic");
    auto* save = named(new QPushButton(QStringLiteral("Save ")), "bt_save");
    auto* excel = named(new QPushButton(QStringLiteral("Export Excel (Win Version)")), "bt_excel");
    // The long caption keeps its width; the shorter buttons give way.
    excel->setMinimumWidth(excel->sizeHint().width());
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(8, 4, 8, 4);
    buttons->addWidget(render);
    buttons->addWidget(save);
    buttons->addWidget(excel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    // A stretch of 1 gives the list all the height the two panels leave.
    layout->addWidget(m_list, 1);
    layout->addWidget(bottom);

    // Each radio button refills on becoming checked, so a change refills once.
    connect(m_byId, &QRadioButton::toggled, this, [this](bool on) {
        if (on) FillList();
    });
    connect(m_byCount, &QRadioButton::toggled, this, [this](bool on) {
        if (on) FillList();
    });
    connect(render, &QPushButton::clicked, this, &Tftilecount::RenderMosaicClick);
    connect(save, &QPushButton::clicked, this, &Tftilecount::SaveClick);
    connect(excel, &QPushButton::clicked, this, &Tftilecount::ExportClick);
}

Tftilecount::~Tftilecount() = default;

Workspace& Tftilecount::ws()
{
    return m_app.ws();
}

void Tftilecount::FillList()
{
    const TTilelib& lib = ws().mtilelib;
    m_list->clear();
    // The counts are taken afresh on each fill, so they follow any render or edit made since the
    // last one.
    m_stats = CountTileUse(ws().mproject, lib, /*includeAddon=*/true);
    if (m_byCount->isChecked()) OrderByCount(m_stats);
    const qreal ratio = devicePixelRatioF();
    for (const TileUse& use : m_stats) {
        const Result<QImage> thumb = TileThumbnail(lib, use.tile, ratio);
        if (!thumb) {
            m_app.message(MessageKind::Error, thumb.error(), MessageButtons::OK);
            // After a failure the list is shorter than m_stats; the row limit in RenderMosaicClick
            // then leaves the unlisted tiles' flags untouched.
            break;
        }
        auto* item =
            new QListWidgetItem(QIcon(QPixmap::fromImage(*thumb)), TileListRow(use, TilePictureName(lib, use.tile)));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Any nonzero ItemEnable shows as checked.
        item->setCheckState(lib.ItemEnable[use.tile] ? Qt::Checked : Qt::Unchecked);
        m_list->addItem(item);
    }
}

void Tftilecount::RenderMosaicClick()
{
    if (!m_app.commands.renderMosaic) {
        m_app.message(MessageKind::Information, QString::fromLatin1(kNoRenderer), MessageButtons::OK);
        return;
    }
    // The render takes the long-command guard itself; it is only checked here so that
    // the check boxes are not applied under a command that is still running.
    if (m_app.busy()) {
        Beep(m_app.platform());
        return;
    }
    TTilelib& lib = ws().mtilelib;
    const int count = tileCount(lib);
    // The smaller of the two counts is used, so row r and m_stats[r] always exist together.
    const int rows = std::min(m_list->count(), static_cast<int>(m_stats.size()));
    for (int r = 0; r < rows; ++r) {
        const int tile = m_stats[static_cast<std::size_t>(r)].tile;
        // A library loaded since the filling may be smaller.
        if (tile >= 0 && tile < count) lib.ItemEnable[tile] = m_list->item(r)->checkState() == Qt::Checked ? 1 : 0;
    }
    // The render's status is shown only when it says it needs showing.
    const Status st = m_app.commands.renderMosaic(m_app.mainView.progress);
    m_app.showMainPicture();
    if (st.needsShowing()) m_app.message(MessageKind::Error, st.error(), MessageButtons::OK);
    // The refill picks up the new counts and reloads the check boxes from ItemEnable.
    FillList();
}

void Tftilecount::SaveClick()
{
    WindowContext::LongCommand command(m_app);
    if (command.refused()) return;
    const QString file =
        m_app.dialogs().getSaveFileName(this, QStringLiteral("Save Tile Count List"), QStringLiteral("TileCountList"),
                                        ToQtFilter(QStringLiteral("*.jpg|*.jpg")), QStringLiteral("jpg"));
    if (file.isEmpty()) return;
    // The chosen path is split into folder and file name for SaveTileCountPages; only a failure of
    // the returned list is acted on.
    const QFileInfo chosen(file);
    const Result<QStringList> written =
        SaveTileCountPages(ws(), chosen.absolutePath(), chosen.fileName(), m_app.mainView.progress, m_app.platform());
    if (!written) m_app.message(MessageKind::Error, written.error(), MessageButtons::OK);
}

void Tftilecount::ExportClick()
{
    WindowContext::LongCommand command(m_app);
    if (command.refused()) return;
    const Workspace& w = ws();
    const QString root = w.mproject.cfg.RootPath.get();
    // The project's RootPath is used when it names an existing folder; otherwise the projects
    // folder is used.
    const QString folder = !root.isEmpty() && QFileInfo(root).isDir() ? root : w.folders.projectsFolder;
    const QString file = m_app.dialogs().getSaveFileName(
        this, QStringLiteral("Export Excel"), QDir(folder).filePath(QStringLiteral("TileStatistics.xlsx")),
        QStringLiteral("Excel workbook (*.xlsx)"), QStringLiteral("xlsx"));
    if (file.isEmpty()) return;
    if (Status st = WriteTileStatisticsXlsx(file, w.mproject, w.mtilelib); !st) {
        m_app.message(MessageKind::Error, st.error(), MessageButtons::OK);
        return;
    }
    // The question is asked only after a successful write; Yes opens the file through shellOpen.
    if (m_app.message(MessageKind::Confirmation, QStringLiteral("Open the workbook now?"), MessageButtons::YesNo) ==
        MessageAnswer::Yes)
        m_app.shellOpen(file);
}

void Tftilecount::showWithoutRefill()
{
    // FillList is not called, so the list keeps its last fill and its check boxes.
    ShowToolWindow(this, m_app.mainWindow());
}
