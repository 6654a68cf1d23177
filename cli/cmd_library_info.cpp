// quillary-cli library info: a library's settings and size.

#include "cli/cli_common.h"
#include "tilelib/tilelib.h"

#include <QFileInfo>

#include <memory>

int cmdLibraryInfo(const QStringList& args)
{
    CliArgs a(args, {}, {});
    const QString folder = a.positional(0, "library folder");
    if (a.positional().size() > 1)
        throw UsageError{QStringLiteral("unexpected argument \"%1\"").arg(a.positional()[1])};

    const QString path = GetTilelibFileName(folder);
    if (!IsTilelibFolder(folder)) {
        printError(QStringLiteral("%1: no tile-library catalogue here").arg(path));
        return kExitError;
    }
    // The same reader as every other command, so a catalogue they refuse (a Count the
    // file is too short for, a tile name with folders, a number out of range) is refused
    // here too.
    auto lib = std::make_unique<TTilelib>();
    if (Status st = lib->LoadTilelib(path); !st) {
        printError(st.error());
        return kExitError;
    }
    const TtileLibCfg& cfg = lib->cfg;
    const int count = lib->Count;

    QString unit;
    if (cfg.SizeUnit == kTileUnitMm)
        unit = QStringLiteral(" mm");
    else if (cfg.SizeUnit == kTileUnitInch)
        unit = QStringLiteral(" inch");
    else
        unit = QStringLiteral(" (unit %1)").arg(cfg.SizeUnit);

    printLine(QStringLiteral("name: %1").arg(cfg.name.get()));
    printLine(QStringLiteral("brand: %1").arg(cfg.brand.get()));
    printLine(QStringLiteral("tile pixels: %1x%2").arg(cfg.widthPx).arg(cfg.heightPx));
    printLine(QStringLiteral("printed size: ") +
              QString::asprintf("%4.2fx%4.2f", double(cfg.Widthf), double(cfg.Heightf)) + unit);
    printLine(QStringLiteral("DPI: %1").arg(double(cfg.DPI)));
    printLine(QStringLiteral("Count: %1").arg(count));
    return kExitOk;
}
