/*
 * Turns one of two inputs, a print width with a DPI or a number of pixels per cell, into a scale.
 * From that scale it derives the output size, a file-size estimate and a note on tile sharpness.
 * Every control change runs updateInfo, which computes scale(), writes the matching values into
 * the fields of the unchosen way with signals blocked, and enables Export only when the size fits
 * the format, no export is running and a search is done. exportClick runs ExportMosaicForPrint
 * inside a LongCommand, and Cancel sets an atomic flag the export gets by pointer. ShowPrintExport
 * keeps one dialog per owner.
 */
#include "windows/main/print_export_dialog.h"

#include "output/print_export.h"
#include "render/viewing_advice.h"
#include "windows/widgets/named_controls.h"
#include "windows/widgets/qt_platform.h"
#include "windows/widgets/window_context.h"
#include "windows/widgets/window_support.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

using named_controls::named;

namespace {

// Exact, since the inch is defined as 25.4 mm.
constexpr double kMmPerInch = 25.4;

struct FormatChoice {
    const char* text;
    const char* suffix;
    PrintFormat format;
};
// The combo rows are added in this order, so m_format's current index indexes this array directly.
const FormatChoice kFormats[] = {
    {"JPEG (up to 65,500 pixels a side)", "jpg", PrintFormat::Jpeg},
    {"PNG", "png", PrintFormat::Png},
    {"TIFF (tiled, pyramidal; for print shops and large-image viewers)", "tif", PrintFormat::Tiff},
    {"Deep Zoom (.dzi and a tile folder; for zooming on the web)", "dzi", PrintFormat::DeepZoom},
};

// Uses decimal units. For example, 1,500,000,000 bytes gives "1.5 GB", and 999,999,999 bytes gives
// "1000.0 MB" because it stays below the GB threshold.
QString megabytes(std::int64_t bytes)
{
    return bytes >= 1'000'000'000 ? QStringLiteral("%1 GB").arg(double(bytes) / 1e9, 0, 'f', 1)
                                  : QStringLiteral("%1 MB").arg(double(bytes) / 1e6, 0, 'f', 1);
}

} // namespace

TfPrintExport::TfPrintExport(WindowContext& app, QWidget* parent) : QDialog(parent), m_app(app)
{
    NameWindow(this, "fprintexport", QStringLiteral("Export for Print"));

    // Both buttons end up as children of the dialog, so Qt's auto-exclusivity pairs them. Print
    // size is the default.
    m_byPrint = named(new QRadioButton(QStringLiteral("Print size")), "rb_printsize");
    m_byCell = named(new QRadioButton(QStringLiteral("Pixels per cell")), "rb_cellpx");
    m_byPrint->setChecked(true);
    m_width = named(new QDoubleSpinBox, "sb_printwidth");
    m_width->setRange(1, 100000);
    m_width->setDecimals(1);
    m_width->setValue(1000);
    m_unit = named(new QComboBox, "cb_unit");
    // Index 0 is mm and index 1 is inch; every unit test in this file checks currentIndex() == 1.
    m_unit->addItems({QStringLiteral("mm"), QStringLiteral("inch")});
    m_height = named(new QLabel, "lb_printheight");
    m_dpi = named(new QSpinBox, "sb_dpi");
    m_dpi->setRange(10, 10000);
    m_dpi->setValue(300);
    m_cellPx = named(new QSpinBox, "sb_cellpx");
    m_cellPx->setRange(1, 20000);
    m_cellPx->setValue(400);
    m_format = named(new QComboBox, "cb_format");
    for (const FormatChoice& f : kFormats)
        m_format->addItem(QString::fromLatin1(f.text));
    m_size = named(new QLabel, "lb_outputsize");
    m_sharpness = named(new QLabel, "lb_sharpness");
    m_sharpness->setWordWrap(true);
    m_status = named(new QLabel, "lb_status");
    m_status->setWordWrap(true);
    m_bar = named(new QProgressBar, "pb_export");
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_export = named(new QPushButton(QStringLiteral("Export...")), "bt_export");
    m_cancel = named(new QPushButton(QStringLiteral("Cancel")), "bt_cancel");
    // Enabled only while an export runs.
    m_cancel->setEnabled(false);
    auto* close = named(new QPushButton(QStringLiteral("Close")), "bt_close");

    auto* printRow = new QHBoxLayout;
    printRow->addWidget(m_width);
    printRow->addWidget(m_unit);
    printRow->addWidget(m_height, 1);
    auto* form = new QFormLayout;
    form->addRow(m_byPrint, printRow);
    form->addRow(QStringLiteral("Resolution (DPI)"), m_dpi);
    form->addRow(m_byCell, m_cellPx);
    form->addRow(QStringLiteral("Format"), m_format);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_bar, 1);
    buttons->addWidget(m_export);
    buttons->addWidget(m_cancel);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_size);
    layout->addWidget(m_sharpness);
    layout->addWidget(m_status);
    layout->addLayout(buttons);

    m_progress = std::make_unique<ProgressBarProgress>(m_bar);
    // A switch toggles both buttons, so updateInfo runs once for each.
    for (QRadioButton* rb : {m_byPrint, m_byCell})
        connect(rb, &QRadioButton::toggled, this, &TfPrintExport::updateInfo);
    connect(m_width, &QDoubleSpinBox::valueChanged, this, &TfPrintExport::updateInfo);
    connect(m_dpi, &QSpinBox::valueChanged, this, &TfPrintExport::updateInfo);
    connect(m_cellPx, &QSpinBox::valueChanged, this, &TfPrintExport::updateInfo);
    connect(m_format, &QComboBox::currentIndexChanged, this, &TfPrintExport::updateInfo);
    // Blocking the width's signals keeps updateInfo from running on the unconverted number. For
    // example, 1000 mm becomes 39.4 inch, since the field has one decimal.
    connect(m_unit, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The same length in the other unit.
        const QSignalBlocker block(m_width);
        m_width->setValue(index == 1 ? m_width->value() / kMmPerInch : m_width->value() * kMmPerInch);
        updateInfo();
    });
    connect(m_export, &QPushButton::clicked, this, &TfPrintExport::exportClick);
    connect(m_cancel, &QPushButton::clicked, this, &TfPrintExport::cancelClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the size and sharpness labels before the dialog is first shown.
    updateInfo();
}

TfPrintExport::~TfPrintExport() = default;

void TfPrintExport::showForProject()
{
    // Only a positive project width replaces the field; otherwise the previous value stays.
    const double mm = ProjectPrintWidthMm(m_app.ws().mproject.cfg);
    if (mm > 0) {
        const QSignalBlocker block(m_width);
        m_width->setValue(m_unit->currentIndex() == 1 ? mm / kMmPerInch : mm);
    }
    m_status->clear();
    // Looked up on each showing; updateInfo uses the found count and the number of paths for the
    // sharpness note.
    m_originals = FindTileOriginals(m_app.ws().mtilelib, LibraryFoldersOf(m_app.ws().folders));
    updateInfo();
    CentreWindow(this, m_app.mainWindow());
    show();
    raise();
}

// By pixels per cell the scale comes from the cell count alone. By print size the width is first
// turned into mm and then combined with the DPI.
double TfPrintExport::scale() const
{
    const TprojectCFG& cfg = m_app.ws().mproject.cfg;
    if (m_byCell->isChecked()) return PrintScaleForCellPx(cfg, m_cellPx->value());
    const double mm = m_unit->currentIndex() == 1 ? m_width->value() * kMmPerInch : m_width->value();
    return PrintScaleForPrintWidth(cfg, mm, m_dpi->value());
}

void TfPrintExport::updateInfo()
{
    const Workspace& ws = m_app.ws();
    const TprojectCFG& cfg = ws.mproject.cfg;
    const double s = scale();
    const QSize size = PrintPictureSize(cfg, s);
    // Passes the size and the pixels per cell at this scale, so the unchosen fields describe the
    // same picture.
    showTheOtherWay(size, cfg.CellWdf * s);
    // currentIndex() is -1 for an empty combo box, so it is clamped to the first format.
    const PrintFormat format = kFormats[std::max(0, m_format->currentIndex())].format;
    // Width times the project's aspect ratio. For example, 1000 mm wide with FullWidthF 300 and
    // FullHeightF 200 gives "x 667 mm". It is 0 when the width is not positive, which avoids the
    // division.
    const double heightMm = cfg.FullWidthF > 0
                                ? (m_unit->currentIndex() == 1 ? m_width->value() * kMmPerInch : m_width->value()) *
                                      cfg.FullHeightF / cfg.FullWidthF
                                : 0;
    m_height->setText(m_unit->currentIndex() == 1 ? QStringLiteral("x %1 inch").arg(heightMm / kMmPerInch, 0, 'f', 1)
                                                  : QStringLiteral("x %1 mm").arg(heightMm, 0, 'f', 0));
    // When the size does not fit the format, the error goes on a second line of the output text,
    // and Export stays disabled.
    const Status fits = CheckPrintSize(size, format);
    m_size->setText(QStringLiteral("Output: %1 x %2 pixels (%3 MP), about %4")
                        .arg(size.width())
                        .arg(size.height())
                        .arg(double(size.width()) * size.height() / 1e6, 0, 'f', 1)
                        .arg(megabytes(EstimatedPrintFileBytes(size, format))) +
                    (fits ? QString() : QStringLiteral("\n") + fits.error()));
    m_export->setEnabled(fits.ok() && !m_running && cfg.searchDone);

    // How sharp: the tile pictures' own pixels against the pixels a cell gets, unless the
    // cells are drawn from the original photos.
    const int tilePx = ws.mtilelib.cfg.widthPx;
    const double cellPx = cfg.CellWdf * s;
    const double printDpi = m_byCell->isChecked() ? 0 : m_dpi->value();
    // Originals count only when cells are larger than the library's ready tiles; otherwise
    // fromOriginals is 0 and the upscaling branches decide.
    const bool larger = CellsLargerThanReadyTiles(cfg, s, QSize(tilePx, ws.mtilelib.cfg.heightPx));
    const int fromOriginals = larger ? m_originals.found : 0;
    const int tiles = int(m_originals.paths.size());
    QString text;
    // There is no note without a tile width or a positive cell size; !(cellPx > 0) also catches
    // NaN.
    if (tilePx <= 0 || !(cellPx > 0)) {
        text = QString();
    } else if (cellPx > tilePx && fromOriginals > 0 && fromOriginals >= tiles) {
        text = QStringLiteral("The library's tile pictures are %1 pixels wide: at this size each cell is %2 pixels.")
                   .arg(tilePx)
                   .arg(std::lround(cellPx));
    } else if (cellPx > tilePx) {
        // For example, tiles 200 pixels wide and cells of 500 pixels give "upscaled by 2.5", and
        // at 300 DPI "their own detail prints at 120 DPI" (300 × 200 / 500).
        text = QStringLiteral("The library's tile pictures are %1 pixels wide: at this size each cell is %2 pixels, so "
                              "tiles are upscaled by %3")
                   .arg(tilePx)
                   .arg(std::lround(cellPx))
                   .arg(cellPx / tilePx, 0, 'f', 1);
        // A DPI is known only in print-size mode; by pixels per cell it is 0 and the bracket is
        // left out.
        if (printDpi > 0)
            text += QStringLiteral(" (their own detail prints at %1 DPI)").arg(std::lround(printDpi * tilePx / cellPx));
        text += QLatin1Char('.');
    } else {
        text = QStringLiteral("The library's tile pictures are %1 pixels wide: at this size each cell is %2 pixels, so "
                              "tiles keep their full detail")
                   .arg(tilePx)
                   .arg(std::lround(cellPx));
        text += printDpi > 0 ? QStringLiteral(" (printed at %1 DPI).").arg(m_dpi->value()) : QStringLiteral(".");
    }
    if (!text.isEmpty()) text += QStringLiteral(" Tiles are drawn %1.").arg(TileSourceText(fromOriginals, tiles));
    m_sharpness->setText(text);
}

void TfPrintExport::showTheOtherWay(QSize size, double cellPx)
{
    // The fields of the way not chosen are greyed and follow the chosen one, so that
    // everything the dialog shows describes the same picture: by print size the pixels
    // per cell it gives; by pixels per cell the print width at the DPI shown.
    const bool byCell = m_byCell->isChecked();
    m_cellPx->setEnabled(byCell);
    m_width->setEnabled(!byCell);
    m_unit->setEnabled(!byCell);
    if (!byCell) {
        const QSignalBlocker block(m_cellPx);
        // Rounded, and at least 1 to match the spin box's minimum.
        m_cellPx->setValue(std::max(1, int(std::lround(cellPx))));
    } else if (m_dpi->value() > 0 && size.width() > 0) {
        // Pixels at the shown DPI: 12000 pixels at 300 DPI give 12000 × 25.4 / 300 = 1016 mm.
        const double mm = size.width() * kMmPerInch / m_dpi->value();
        const QSignalBlocker block(m_width);
        m_width->setValue(m_unit->currentIndex() == 1 ? mm / kMmPerInch : mm);
    }
}

void TfPrintExport::exportClick()
{
    // Stops a second export from starting while one is running.
    if (m_running) return;
    Workspace& ws = m_app.ws();
    if (!ws.mproject.cfg.searchDone) return;
    const FormatChoice& f = kFormats[std::max(0, m_format->currentIndex())];
    const QString root = ws.mproject.cfg.RootPath.get();
    const QString folder = !root.isEmpty() && QFileInfo(root).isDir() ? root : ws.folders.projectsFolder;
    const QString suffix = QString::fromLatin1(f.suffix);
    QString file = m_app.dialogs().getSaveFileName(this, QStringLiteral("Export for Print"), folder,
                                                   ToQtFilter(suffix + QStringLiteral("|*.") + suffix), suffix);
    if (file.isEmpty()) return;
    // A name whose format PrintFormatOf does not report as the chosen one gets the suffix
    // appended, for example "poster" becomes "poster.tif".
    if (PrintFormatOf(file) != f.format) file += QLatin1Char('.') + suffix;

    // Taken only after the file dialog, so a refused command leaves the chosen name unused.
    WindowContext::LongCommand command(m_app);
    if (command.refused()) return;
    PrintExportSettings settings;
    settings.scale = scale();
    // A DPI of 0 means pixels-per-cell mode.
    settings.dpi = m_byPrint->isChecked() ? m_dpi->value() : 0;
    // Cleared before each run, so a Cancel from an earlier export does not stop this one.
    m_cancelRequested = false;
    settings.cancel = &m_cancelRequested;
    m_running = true;
    m_export->setEnabled(false);
    m_cancel->setEnabled(true);
    m_status->setText(QStringLiteral("Exporting %1...").arg(QFileInfo(file).fileName()));
    // Runs to completion before this method continues; the flag is the only way to stop it.
    const Result<PrintExportReport> done = ExportMosaicForPrint(ws, file, settings, m_progress.get());
    // Restored on every outcome, success, cancel or error, before the result is reported.
    m_running = false;
    m_cancel->setEnabled(false);
    m_bar->setValue(0);
    if (done)
        m_status->setText(QStringLiteral("Saved %1 (%2 x %3 pixels).")
                              .arg(QFileInfo(file).fileName())
                              .arg(done->size.width())
                              .arg(done->size.height()));
    else if (done.error() == PrintExportCancelledText())
        m_status->setText(QStringLiteral("Cancelled; nothing was saved."));
    else {
        m_status->setText(done.error());
        m_app.message(MessageKind::Error, done.error(), MessageButtons::OK);
    }
    // Recomputes whether Export may be enabled now that m_running is false again.
    updateInfo();
}

void TfPrintExport::cancelClick()
{
    m_cancelRequested = true;
}

TfPrintExport* ShowPrintExport(WindowContext& app, QWidget* owner)
{
    // Looks for a direct child with the name the constructor passes to NameWindow, so repeated
    // calls reuse one dialog per owner.
    auto* dialog = owner->findChild<TfPrintExport*>(QStringLiteral("fprintexport"), Qt::FindDirectChildrenOnly);
    if (!dialog) dialog = new TfPrintExport(app, owner);
    dialog->showForProject();
    return dialog;
}
