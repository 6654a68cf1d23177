/*
 * Implements the in-memory library's path and reset helpers: item paths are rootPath() joined with
 * "ready" or "source" and the FileName. rootPath() prefers the full folder kept by setRootpath
 * while the stored Rootpath still matches it. The free functions build the catalogue and preview
 * paths and check tile names and library folders.
 */
#include "tilelib/tilelib.h"

#include "platform/file_io.h"
#include "platform/zero_fill.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

TTilelib::TTilelib()
{
    // Untouched, the records of a library never filled cost no memory.
    ZeroFillSparingPages(static_cast<TTilelibData*>(this), sizeof(TTilelibData));
}

QString TTilelib::GetFullName(int index) const
{
    return joinPath(joinPath(rootPath(), QStringLiteral("ready")), items[index].FileName.get());
}

QString TTilelib::GetsourceName(int index) const
{
    return joinPath(joinPath(rootPath(), QStringLiteral("source")), items[index].FileName.get());
}

void TTilelib::emptytilelib()
{
    cfg = DefaultTilelibCfg();
    Count = 0;
    for (TTileItem& item : items)
        item.FileName.clear();
    // With the kept folder cleared, rootPath() falls back to the stored Rootpath.
    m_rootFull.clear();
}

void TTilelib::ZeroUsecount()
{
    // Clamped to the record array, so a negative Count touches nothing and an overlarge one stops
    // at 2049 records.
    const int n = std::clamp(Count, 0, kTileCapacity);
    for (int i = 0; i < n; ++i)
        items[i].Usecount = 0;
}

void TTilelib::setRootpath(const QString& folder)
{
    cfg.Rootpath.set(folder);
    m_rootFull = folder;
}

QString TTilelib::rootPath() const
{
    if (!m_rootFull.isEmpty()) {
        // Valid only while nobody has written another folder into the record since.
        ShortString<255> stored;
        // Cutting the kept folder as setRootpath did gives the same bytes as Rootpath, e.g. a
        // 300-character folder stored as its first 255; any other stored folder fails the match
        // and is returned instead.
        stored.set(m_rootFull);
        if (stored.length() == cfg.Rootpath.length() &&
            std::memcmp(stored.chars, cfg.Rootpath.chars, static_cast<size_t>(stored.length())) == 0)
            return m_rootFull;
    }
    return cfg.Rootpath.get();
}

TtileLibCfg DefaultTilelibCfg()
{
    TtileLibCfg c;
    // Zeroing first leaves the string tails, the printed size, the unit and the DPI at zero.
    std::memset(&c, 0, sizeof c);
    c.brand.set(QStringLiteral("N/A"));
    c.name.set(QStringLiteral("N/A"));
    c.widthPx = 400;
    c.heightPx = 300;
    c.shape = 0;
    return c;
}

QString GetTilelibFileName(const QString& folder)
{
    return joinPath(folder, QStringLiteral("imagelib.dat"));
}

QString GetPreviewFileName(const QString& folder)
{
    return joinPath(folder, QStringLiteral("preview.jpg"));
}

bool IsPlainTileFileName(const QString& name)
{
    return name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

bool IsTilelibFolder(const QString& folder)
{
    return QFileInfo(GetTilelibFileName(folder)).isFile();
}
