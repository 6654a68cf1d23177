// The one reader and writer of "imagelib.dat".

#include "tilelib/tilelib.h"

#include "imaging/color_record_checks.h"
#include "platform/file_io.h"
#include "platform/number_checks.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr qint64 kHeaderSize = offsetof(TTilelibData, items); // settings and Count

template <int N> void zeroTail(ShortString<N>& s)
{
    std::memset(s.chars + s.length(), 0, static_cast<size_t>(N - s.length()));
}

void zeroReserved(TimgColorInfo& info)
{
    std::memset(&info.ci1.hsl, 0, sizeof(THSL));
    for (TColorInfo15& e : info.ci4)
        std::memset(&e.hsl, 0, sizeof(THSL));
    for (TColorInfo15& e : info.ci64)
        std::memset(&e.hsl, 0, sizeof(THSL));
}

// Bytes no reader interprets, written as zeros so that equal libraries give equal files.
void zeroInsignificant(TtileLibCfg& cfg)
{
    zeroTail(cfg.Rootpath);
    zeroTail(cfg.brand);
    zeroTail(cfg.name);
}
void zeroInsignificant(TTileItem& item)
{
    zeroTail(item.FileName);
    item.NewFlag = 0;
    item.DelFlag = 0;
    item.gap258[0] = item.gap258[1] = 0;
    zeroReserved(item.ColorInfo);
    for (TimgColorInfo& rot : item.RotColorInfo)
        zeroReserved(rot);
}

// Copies the part of `object` (which starts at `objectOffset` of the file) that falls in
// the file bytes [offset, offset + length) into `piece`.
void overlay(char* piece, std::size_t offset, std::size_t length, std::size_t objectOffset, const void* object,
             std::size_t objectSize)
{
    const std::size_t begin = std::max(offset, objectOffset);
    const std::size_t end = std::min(offset + length, objectOffset + objectSize);
    if (begin < end)
        std::memcpy(piece + (begin - offset), static_cast<const char*>(object) + (begin - objectOffset), end - begin);
}

// (An empty name names the folder itself, which no picture load or copy accepts.)
Status checkTileFileName(const QString& path, int index, const QString& name)
{
    if (IsPlainTileFileName(name)) return {};
    QString shown = name;
    shown.replace(QChar(0), QStringLiteral("\\0"));
    return Failure(QStringLiteral("%1: tile %2 has the file name \"%3\", a file name without folders expected")
                       .arg(path)
                       .arg(index)
                       .arg(shown));
}

// Sizes a tile is drawn, printed and measured at: 0 (not set) or within reach of the
// largest prints; DPI divides.
constexpr NumberRange kPrintedSizeRange{1e-4, 1e5, true};
constexpr NumberRange kDpiRange{1, 1e5, true};
constexpr int kTilePixelMax = 8192; // the tile bitmap limit

template <typename F> void visitCfgNumbers(const TtileLibCfg& cfg, F&& f)
{
    f(FieldName{"Widthf"}, cfg.Widthf, kPrintedSizeRange);
    f(FieldName{"Heightf"}, cfg.Heightf, kPrintedSizeRange);
    f(FieldName{"DPI"}, cfg.DPI, kDpiRange);
    f(FieldName{"widthPx"}, cfg.widthPx, NumberRange{0, kTilePixelMax});
    f(FieldName{"heightPx"}, cfg.heightPx, NumberRange{0, kTilePixelMax});
}

// The settings and the colour descriptions of tiles 0..count-1, as stored in `bytes`.
Status checkCatalogueNumbers(const QString& path, const QByteArray& bytes, int count)
{
    TtileLibCfg cfg;
    std::memcpy(&cfg, bytes.constData(), sizeof cfg);
    if (Status st = CheckNumbers(path, {}, [&](auto&& f) { visitCfgNumbers(cfg, f); }); !st) return st;
    for (int i = 0; i < count; ++i) {
        const char* item = bytes.constData() + kHeaderSize + qint64(i) * qint64(sizeof(TTileItem));
        for (int k = -1; k < 12; ++k) {
            TimgColorInfo info;
            const std::size_t at = k < 0 ? offsetof(TTileItem, ColorInfo)
                                         : offsetof(TTileItem, RotColorInfo) + std::size_t(k) * sizeof(TimgColorInfo);
            std::memcpy(&info, item + at, sizeof info);
            const QString prefix = k < 0 ? QStringLiteral("tile %1 ColorInfo.").arg(i)
                                         : QStringLiteral("tile %1 RotColorInfo[%2].").arg(i).arg(k);
            if (Status st = CheckNumbers(path, prefix, [&](auto&& f) { VisitColorInfoNumbers(info, f); }); !st)
                return st;
        }
    }
    return {};
}

} // namespace

Status TTilelib::SaveTilelib() const
{
    const QString folder = rootPath();
    if (folder.isEmpty())
        return Failure(QStringLiteral("imagelib.dat: the library has no folder (Rootpath is empty), cannot save it"));
    return SaveTilelibAs(GetTilelibFileName(folder));
}

Status TTilelib::SaveTilelibAs(const QString& path) const
{
    // Written piece by piece with the insignificant bytes zeroed on the way, so saving
    // needs no second 67 MB image of the library.
    const auto* raw = reinterpret_cast<const char*>(static_cast<const TTilelibData*>(this));
    constexpr std::size_t kItemsAt = offsetof(TTilelibData, items);
    constexpr std::size_t kItemSize = sizeof(TTileItem);
    return writeFileAtomically(path, kTilelibFileSize, [&](char* piece, std::size_t offset, std::size_t length) {
        std::memcpy(piece, raw + offset, length);
        if (offset < sizeof(TtileLibCfg)) {
            TtileLibCfg cfg = this->cfg;
            zeroInsignificant(cfg);
            overlay(piece, offset, length, 0, &cfg, sizeof cfg);
        }
        const std::size_t end = offset + length;
        if (end <= kItemsAt) return;
        const std::size_t first = offset > kItemsAt ? (offset - kItemsAt) / kItemSize : 0;
        const std::size_t last = std::min<std::size_t>((end - 1 - kItemsAt) / kItemSize, kTileCapacity - 1);
        TTileItem item;
        for (std::size_t i = first; i <= last; ++i) {
            item = items[i];
            zeroInsignificant(item);
            overlay(piece, offset, length, kItemsAt + i * kItemSize, &item, kItemSize);
        }
    });
}

Status TTilelib::LoadTilelib(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure(QStringLiteral("%1: cannot open for reading (%2)").arg(path, file.errorString()));
    // Anything past the current size is ignored.
    const qint64 length = std::min<qint64>(file.size(), static_cast<qint64>(kTilelibFileSize));
    // Mapped rather than read: the records are copied once, straight from the page cache,
    // instead of through a second 67 MB buffer that would have to be faulted in and freed.
    // Catalogues are replaced by renaming a new file over them, so the mapped one stays
    // whole while it is read.
    if (length > 0) {
        if (const uchar* mapped = file.map(0, length)) {
            const Status loaded = LoadTilelibFromBytes(
                QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), static_cast<qsizetype>(length)), path);
            file.unmap(const_cast<uchar*>(mapped));
            return loaded;
        }
    }
    const QByteArray bytes = file.read(static_cast<qint64>(kTilelibFileSize));
    if (file.error() != QFileDevice::NoError)
        return Failure(QStringLiteral("%1: read failed (%2)").arg(path, file.errorString()));
    return LoadTilelibFromBytes(bytes, path);
}

Status TTilelib::LoadTilelibFromBytes(const QByteArray& bytes, const QString& path)
{
    const qint64 size = std::min<qint64>(bytes.size(), static_cast<qint64>(kTilelibFileSize));
    if (size < kHeaderSize)
        return Failure(QStringLiteral("%1: the file is %2 bytes, a tile-library catalogue has at least %3")
                           .arg(path)
                           .arg(size)
                           .arg(kHeaderSize));
    std::int32_t count;
    std::memcpy(&count, bytes.constData() + offsetof(TTilelibData, Count), sizeof count);
    if (count < 0 || count > kTileCountMax)
        return Failure(QStringLiteral("%1: Count is %2, expected 0 to %3").arg(path).arg(count).arg(kTileCountMax));
    const qint64 needed = kHeaderSize + qint64(count) * qint64(sizeof(TTileItem));
    if (size < needed)
        return Failure(QStringLiteral("%1: the file is %2 bytes, too short for its %3 tiles (%4 bytes expected)")
                           .arg(path)
                           .arg(size)
                           .arg(count)
                           .arg(needed));
    for (int i = 0; i < count; ++i) {
        ShortString<255> name;
        std::memcpy(&name, bytes.constData() + kHeaderSize + qint64(i) * qint64(sizeof(TTileItem)), sizeof name);
        if (Status st = checkTileFileName(path, i, name.get()); !st) return st;
    }
    if (Status st = checkCatalogueNumbers(path, bytes, count); !st) return st;

    // Settings, Count, items and enable flags as one run: an older, shorter catalogue
    // fills what it covers and the rest keeps its previous contents.
    std::memcpy(static_cast<TTilelibData*>(this), bytes.constData(), static_cast<size_t>(size));
    QString folder = QFileInfo(path).absolutePath();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    setRootpath(folder);
    return {};
}

TtileLibCfg ReadTilelibCfg(const QString& path)
{
    TtileLibCfg cfg = DefaultTilelibCfg();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return cfg;
    // A short file covers the leading fields; the rest keep their defaults. Numbers out
    // of range keep their defaults too: listing must not trip over one damaged library.
    const QByteArray bytes = file.read(sizeof(TtileLibCfg));
    TtileLibCfg read = cfg;
    std::memcpy(&read, bytes.constData(), static_cast<size_t>(bytes.size()));
    const auto keep = [](auto& field, auto fallback, NumberRange range) {
        if (!InRange(field, range)) field = fallback;
    };
    keep(read.Widthf, cfg.Widthf, kPrintedSizeRange);
    keep(read.Heightf, cfg.Heightf, kPrintedSizeRange);
    keep(read.DPI, cfg.DPI, kDpiRange);
    return read;
}

int ReadTilelibCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offsetof(TTilelibData, Count))) return 0;
    const QByteArray bytes = file.read(sizeof(std::int32_t));
    if (bytes.size() != sizeof(std::int32_t)) return 0;
    std::int32_t count;
    std::memcpy(&count, bytes.constData(), sizeof count);
    return count;
}
