/*
 * Writes a one-sheet .xlsx workbook with libxlsxwriter and moves it over the target only after
 * reading it back as whole. The workbook is built under a unique temporary name beside the target.
 * After workbook_close, workbookIsWhole walks the zip's central directory, inflates every entry,
 * checks its size and CRC, and parses each XML part to the end; only then does replaceFileWith put
 * it in place. On failure the temporary file is removed, and the reason comes from errno, from the
 * library's code, or from a probe write made by whyWritesFail.
 */
#include "output/xlsx_writer.h"

#include "platform/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <xlsxwriter.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

// A little-endian 16-bit field: the bytes 0x34 0x12 give 0x1234. le32 joins two of these, with the
// low half first.
quint32 le16(const QByteArray& b, qsizetype at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8;
}

quint32 le32(const QByteArray& b, qsizetype at)
{
    return le16(b, at) | le16(b, at + 2) << 16;
}

std::optional<QByteArray> inflateRaw(const QByteArray& in, qsizetype outSize)
{
    QByteArray out(outSize, Qt::Uninitialized);
    z_stream z{};
    // Negative window bits select raw deflate with no zlib header, which is how zip entries are
    // stored.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    // Succeeds only when the stream ends exactly on outSize bytes. A stream that would produce
    // more stops with the buffer full and does not reach Z_STREAM_END, so it is refused, and so is
    // one that ends short.
    const bool whole = rc == Z_STREAM_END && z.avail_out == 0;
    inflateEnd(&z);
    return whole ? std::optional<QByteArray>(out) : std::nullopt;
}

// libxlsxwriter does not check its writes: on a full disk it reports success for a
// workbook whose final zip is cut off, or whose parts were cut off in its temporary
// files before they were zipped. So the finished file is read back: the archive must
// be whole and every XML part well-formed to its end.
bool workbookIsWhole(const QString& path)
{
    QFile f(path);
    // Archives over 2 GiB are refused rather than read into memory.
    if (!f.open(QIODevice::ReadOnly) || f.size() > (qint64(1) << 31))
        return false;
    const QByteArray zip = f.readAll();
    constexpr qsizetype kEndRecord = 22; // no archive comment is written
    // The end-of-central-directory record is 22 bytes long and sits at the very end when there is
    // no comment. Its field at offset 10 holds the entry count and its field at 16 the offset of
    // the central directory.
    if (zip.size() < kEndRecord ||
        le32(zip, zip.size() - kEndRecord) != 0x06054b50u)
        return false;
    const qsizetype end = zip.size() - kEndRecord;
    const quint32 entries = le16(zip, end + 10);
    qsizetype at = le32(zip, end + 16);
    for (quint32 i = 0; i < entries; ++i) {
        // Each central header has 46 fixed bytes followed by its name, extra field and comment.
        // Method sits at offset 10, CRC at 16, compressed size at 20, uncompressed size at 24 and
        // the local header's offset at 42.
        if (at < 0 || at + 46 > end || le32(zip, at) != 0x02014b50u)
            return false;
        const quint32 method = le16(zip, at + 10), crc = le32(zip, at + 16);
        const qsizetype packed = le32(zip, at + 20), size = le32(zip, at + 24);
        const qsizetype nameLen = le16(zip, at + 28), extraLen = le16(zip, at + 30), commentLen = le16(zip, at + 32);
        const qsizetype local = le32(zip, at + 42);
        if (at + 46 + nameLen > end || local + 30 > end || le32(zip, local) != 0x04034b50u)
            return false;
        const QByteArray name = zip.mid(at + 46, nameLen);
        // Data starts after the local header's 30 fixed bytes plus its own name and extra lengths
        // (offsets 26 and 28), which may differ from the central header's.
        const qsizetype data = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
        // Only stored (0) and deflated (8) entries are accepted.
        if (data + packed > end || (method != 0 && method != 8))
            return false;
        const QByteArray stored = zip.mid(data, packed);
        const std::optional<QByteArray> part = method == 0 ? std::optional<QByteArray>(stored) : inflateRaw(stored, size);
        if (!part || part->size() != size ||
            crc32(0, reinterpret_cast<const Bytef*>(part->constData()), static_cast<uInt>(part->size())) != crc)
            return false;
        // Only parts ending in .xml or .rels are parsed; any other part is checked by size and CRC
        // alone.
        if (name.endsWith(".xml") || name.endsWith(".rels")) {
            QXmlStreamReader xml(*part);
            while (!xml.atEnd())
                xml.readNext();
            if (xml.hasError())
                return false;
        }
        at += 46 + nameLen + extraLen + commentLen;
    }
    return true;
}

// Why a workbook came out cut short: libxlsxwriter loses the system's error, so a
// megabyte is written beside the target and the system asked again. Empty when that
// write succeeds.
QString whyWritesFail(const QString& folder)
{
    // mkstemp overwrites the XXXXXX in place, so the name is copied into a writable buffer that
    // keeps its terminating zero.
    const QByteArray probe = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".space-probe.XXXXXX")));
    std::vector<char> name(probe.constData(), probe.constData() + probe.size() + 1);
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const std::vector<char> zeros(1 << 20, 0);
    int error = 0;
    // Short writes continue from where they stopped and EINTR is retried. The fsync makes errors
    // that the file system reports only on flushing show up here.
    for (std::size_t done = 0; done < zeros.size() && error == 0;) {
        const ssize_t n = ::write(fd, zeros.data() + done, zeros.size() - done);
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            done += static_cast<std::size_t>(n);
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    ::unlink(name.data());
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QString();
}

} // namespace

Status WriteXlsxSheet(const QString& path, const QStringList& headers, const std::vector<std::vector<QVariant>>& rows)
{
    const QFileInfo target(path);
    QString tempPath;
    {
        // Reserve a unique name beside the target; libxlsxwriter then writes it anew.
        QTemporaryFile reserve(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
        // Auto-removal is off so that, when the QTemporaryFile closes at the end of this block,
        // the reserved name stays on disk for the workbook.
        reserve.setAutoRemove(false);
        if (!reserve.open())
            return Failure(QStringLiteral("%1: cannot create a file in %2 (%3)")
                               .arg(path, target.absolutePath(), reserve.errorString()));
        tempPath = reserve.fileName();
    }
    const QByteArray tempName = QFile::encodeName(tempPath);
    lxw_workbook_options options{};
    // Rows are held in memory until close rather than streamed.
    options.constant_memory = LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(tempName.constData(), &options);
    if (!book) {
        QFile::remove(tempPath);
        return Failure(QStringLiteral("%1: cannot start the workbook").arg(path));
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    // The headers fill row 0 and the data rows start at row 1.
    for (int c = 0; c < headers.size(); ++c)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), headers[c].toUtf8().constData(), nullptr);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto row = static_cast<lxw_row_t>(r + 1);
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            const auto col = static_cast<lxw_col_t>(c);
            const auto type = v.typeId();
            if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double ||
                type == QMetaType::UInt || type == QMetaType::ULongLong)
                worksheet_write_number(sheet, row, col, v.toDouble(), nullptr);
            else
                worksheet_write_string(sheet, row, col, v.toString().toUtf8().constData(), nullptr);
        }
    }
    // errno is cleared so a value left over from earlier calls is not taken for workbook_close's.
    errno = 0;
    const lxw_error err = workbook_close(book);
    const int systemError = errno;
    if (err != LXW_NO_ERROR || !workbookIsWhole(tempPath)) {
        QFile::remove(tempPath);
        // The library's own text names only the step; the system's says why (a full disk
        // reads "No space left on device").
        const QString why = systemError != 0   ? QString::fromLocal8Bit(std::strerror(systemError))
                            : err != LXW_NO_ERROR ? QString::fromLatin1(lxw_strerror(err))
                                                  : whyWritesFail(target.absolutePath());
        return Failure(QStringLiteral("%1: cannot write the workbook (%2)")
                           .arg(path, why.isEmpty() ? QStringLiteral("the file came out incomplete") : why));
    }
    // The target is touched only here, after the temporary workbook passed the read-back.
    return replaceFileWith(tempPath, path);
}
