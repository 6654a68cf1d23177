/*
 * Builds the sample tile library archive. A library is created in a temporary folder, and every
 * .jpg and .png of the tiles folder is added in name order and enabled. The catalogue and preview
 * are saved, and the catalogue's root path is rewritten to the installed folder name. Then the
 * catalogue, the preview and the files of source/ and ready/ are zipped. A failed step returns its
 * status before any archive is written, and the temporary folder goes when the function returns.
 */
#include "resources/sample_library_builder.h"

#include "packages/zip_write.h"
#include "platform/file_io.h"
#include "tilelib/library_building.h"
#include "tilelib/tilelib.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstring>
#include <memory>

Status BuildSampleLibraryZip(const QString& tilesDir, const QString& zipPath)
{
    QTemporaryDir work;
    if (!work.isValid()) return Failure(QStringLiteral("cannot make a working folder for the sample library"));
    const QString folder = work.filePath(QStringLiteral("DefaultSample"));
    if (!QDir().mkpath(folder)) return Failure(QStringLiteral("%1: cannot create").arg(folder));

    auto lib = std::make_unique<TTilelib>();
    if (Status st = CreateTileLibrary(*lib, folder, QStringLiteral("Default Sample"), 66, 66, 200); !st) return st;
    lib->cfg.SizeUnit = kTileUnitMm;
    lib->cfg.Widthf = 8.5f;
    lib->cfg.Heightf = 8.5f;
    lib->cfg.DPI = 200.0f;

    const QStringList photos =
        QDir(tilesDir).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    // An empty tiles folder is refused rather than producing a library with no tiles.
    if (photos.isEmpty()) return Failure(QStringLiteral("%1: no tile photos").arg(tilesDir));
    for (const QString& name : photos) {
        auto added = lib->AddImgFile2(QDir(tilesDir).filePath(name));
        // One photo that cannot be added stops the whole build.
        if (!added) return Failure(added.error());
    }
    for (int i = 0; i < lib->Count; ++i)
        lib->ItemEnable[i] = 1;
    if (Status st = lib->SaveTilelib(); !st) return st;
    if (Status st = lib->BuildPreview(); !st) return st;

    // Rootpath is set again from wherever the catalogue is loaded; the archive stores the
    // name of the folder it is installed as instead of this build's temporary folder, so
    // that two builds from the same photos give the same bytes.
    Result<QByteArray> catalogue = readWholeFile(joinPath(folder, QStringLiteral("imagelib.dat")), kTilelibFileSize);
    if (!catalogue) return Failure(catalogue.error());
    // The size must match exactly before the root path is patched in place, because the copy below
    // writes at a fixed offset inside these bytes.
    if (catalogue->size() != qsizetype(kTilelibFileSize))
        return Failure(QStringLiteral("%1: imagelib.dat has %2 bytes, %3 expected")
                           .arg(folder)
                           .arg(catalogue->size())
                           .arg(kTilelibFileSize));
    // Value-initialised, so the bytes after the name are zeros and two builds write the same
    // catalogue.
    ShortString<255> installedRoot{};
    installedRoot.set(QStringLiteral("DefaultSample"));
    // The offset is Rootpath's position inside TTilelibData, so the file's bytes are taken to
    // follow that struct's layout.
    std::memcpy(catalogue->data() + offsetof(TTilelibData, cfg) + offsetof(TtileLibCfg, Rootpath), &installedRoot,
                sizeof installedRoot);

    QList<ZipSource> entries;
    entries << ZipSource::fromBytes(QStringLiteral("imagelib.dat"), *catalogue)
            << ZipSource::fromFile(QStringLiteral("preview.jpg"), joinPath(folder, QStringLiteral("preview.jpg")))
            << ZipSource::folderEntry(QStringLiteral("source/")) << ZipSource::folderEntry(QStringLiteral("ready/"));
    // The files of both subfolders follow their folder entries, in name order.
    for (const QString& sub : {QStringLiteral("source"), QStringLiteral("ready")}) {
        const QDir d(joinPath(folder, sub));
        for (const QString& n : d.entryList(QDir::Files, QDir::Name))
            // Pictures are already compressed; storing them keeps extraction cheap.
            entries << ZipSource::fromFile(sub + QLatin1Char('/') + n, d.filePath(n), /*stored=*/true);
    }
    return WriteZip(zipPath, entries);
}
