/*
 * Extracts a zip archive with libzip in stages, so that a refused or damaged archive leaves none
 * of its content in place. The entry count and the sum of stated sizes are checked against the
 * limits. Every name is then checked against the canonical target, refusing absolute names, drive
 * letters, "..", link entries, paths that lead out through links already there, and names needed
 * as both file and folder. Each file is inflated and synced into a hidden staging folder inside
 * the target, and only when all of them pass are they renamed into place in archive order. A
 * missing archive is success with nothing done.
 */
#include "packages/zip_extract.h"

#include "platform/file_io.h"
#include "platform/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Entries are read in 64 KiB chunks.
constexpr zip_uint64_t kChunkBytes = 64 * 1024;

struct ArchiveDiscard {
    // zip_discard frees the archive without writing anything back to it.
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveDiscard>;

struct EntryClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using EntryPtr = std::unique_ptr<zip_file_t, EntryClose>;

QString libzipErrorText(int code)
{
    zip_error_t error;
    // Turns a libzip error code into its message text.
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// An entry name split into the components it creates below the target folder.
struct EntryPath {
    QStringList parts;
    bool folder = false;
};

// Archives made on Windows may separate folders with '\', so both separators count;
// "." and empty components are dropped. Nullopt means the name leaves the folder.
std::optional<EntryPath> splitEntryName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (n.startsWith(QLatin1Char('/')) || drive.match(n).hasMatch()) return std::nullopt;
    EntryPath path;
    path.folder = n.endsWith(QLatin1Char('/'));
    for (const QString& part : n.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) return std::nullopt;
        if (part != QLatin1String(".")) path.parts << part;
    }
    return path;
}

bool isInside(const QString& root, const QString& path)
{
    // The separator in the prefix keeps "/data/lib2" from counting as inside "/data/lib".
    if (path == root) return true;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix);
}

// Walks the components down from the (canonical) target folder, following the links
// that already exist there, and gives the path the entry would really be written to,
// or nullopt when that path lies outside the folder or runs through a dangling link.
std::optional<QString> resolveInside(const QString& root, const QStringList& parts)
{
    // For example, if root/a is a link to root/b and b/c does not exist, "a/c/d" resolves to
    // root/b/c/d. A link that resolves outside the root, or one whose target is missing, gives
    // nullopt.
    QString path = root;
    int i = 0;
    for (; i < parts.size(); ++i) {
        const QString next = path + QLatin1Char('/') + parts[i];
        const QFileInfo info(next);
        if (info.isSymLink()) {
            const QString resolved = info.canonicalFilePath();
            if (resolved.isEmpty()) return std::nullopt;
            path = resolved;
        } else if (info.exists()) {
            path = next;
        } else {
            // At the first component that does not exist the walk stops, and the remaining
            // components are appended unchanged.
            break;
        }
        if (!isInside(root, path)) return std::nullopt;
    }
    for (; i < parts.size(); ++i)
        path += QLatin1Char('/') + parts[i];
    return path;
}

bool isSymlinkEntry(zip_t* za, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) < 0) return false;
    if (opsys != ZIP_OPSYS_UNIX && opsys != ZIP_OPSYS_OS_X) return false;
    // Unix and macOS archivers store the file mode in the upper 16 bits of the external
    // attributes. Entries from other systems never count as links.
    return ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

} // namespace

Status ExtractPackage(const QString& archivePath, const QString& targetFolder, Progress* progress,
                      const Platform& platform, const ExtractLimits& limits)
{
    if (!QFileInfo::exists(archivePath)) return {};
    const QString archiveName = QFileInfo(archivePath).fileName();

    int openError = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency while opening.
    ArchivePtr za(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
    if (!za)
        return Failure(
            QStringLiteral("%1: not a readable zip archive (%2)").arg(archiveName, libzipErrorText(openError)));

    const zip_int64_t total = zip_get_num_entries(za.get(), 0);
    if (total < 0)
        return Failure(QStringLiteral("%1: cannot read the entry list (%2)")
                           .arg(archiveName, QString::fromUtf8(zip_strerror(za.get()))));
    if (total > limits.maxEntries)
        return Failure(QStringLiteral("%1: archive has %2 entries, at most %3 allowed")
                           .arg(archiveName)
                           .arg(total)
                           .arg(limits.maxEntries));

    // The stats are kept for the inflating pass, where they are looked up by entry index.
    std::vector<zip_stat_t> stats(static_cast<std::size_t>(total));
    std::uint64_t claimed = 0;
    for (zip_int64_t i = 0; i < total; ++i) {
        zip_stat_t& st = stats[static_cast<std::size_t>(i)];
        zip_stat_init(&st);
        if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(i), 0, &st) < 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE))
            return Failure(QStringLiteral("%1: entry %2 cannot be read (%3)")
                               .arg(archiveName)
                               .arg(i)
                               .arg(QString::fromUtf8(zip_strerror(za.get()))));
        // Saturating, so that hostile sizes cannot wrap the sum around.
        claimed = st.size > std::numeric_limits<std::uint64_t>::max() - claimed
                      ? std::numeric_limits<std::uint64_t>::max()
                      : claimed + st.size;
    }
    // The sum saturates at the 64-bit maximum, so it always exceeds any limit once it overflows.
    if (claimed > static_cast<std::uint64_t>(limits.maxTotalBytes))
        return Failure(QStringLiteral("%1: the entries claim %2 bytes uncompressed in total, at most %3 allowed")
                           .arg(archiveName)
                           .arg(claimed)
                           .arg(limits.maxTotalBytes));

    // Every entry is checked before anything is written: a refused entry anywhere in the
    // archive leaves nothing of it behind.
    const bool targetExisted = QFileInfo(targetFolder).isDir();
    // The target is created before planning so that it can be resolved to a canonical path.
    // dropTarget removes it on refusal only if this call created it, and rmdir removes only an
    // empty folder.
    if (!QDir().mkpath(targetFolder))
        return Failure(QStringLiteral("%1: cannot create the target folder %2").arg(archiveName, targetFolder));
    const QString root = QFileInfo(targetFolder).canonicalFilePath();
    if (root.isEmpty())
        return Failure(QStringLiteral("%1: target folder %2 cannot be resolved").arg(archiveName, targetFolder));
    const auto dropTarget = [&] {
        if (!targetExisted) QDir().rmdir(targetFolder);
    };

    struct Planned {
        zip_uint64_t index;
        QString name;
        QString destination;
        QString fileName;
        bool folder;
    };
    std::vector<Planned> plan;
    for (zip_int64_t i = 0; i < total; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const QString name = QString::fromUtf8(stats[static_cast<std::size_t>(i)].name);
        auto refuse = [&](const QString& what) {
            dropTarget();
            return Failure(QStringLiteral("%1: entry \"%2\" %3").arg(archiveName, name, what));
        };
        if (isSymlinkEntry(za.get(), index))
            return refuse(QStringLiteral("is a symbolic link, only files and folders are extracted"));
        const std::optional<EntryPath> path = splitEntryName(name);
        if (!path) return refuse(QStringLiteral("would be written outside the target folder"));
        // A name made only of separators and "." has no components: as a folder it names the
        // target itself and is skipped.
        if (path->parts.isEmpty()) {
            if (path->folder) continue; // "./" names the target folder itself
            return refuse(QStringLiteral("has no file name"));
        }
        const std::optional<QString> destination = resolveInside(root, path->parts);
        if (!destination)
            return refuse(QStringLiteral("would be written outside the target folder (through a symbolic link in it)"));
        // The destination is the real path after links; fileName, the last component, is what the
        // progress text shows.
        plan.push_back(Planned{index, name, *destination, path->parts.last(), path->folder});
    }
    // A name that one entry needs as a file and another (or the target) as a folder
    // could only fail half-way through moving the entries into place.
    QSet<QString> filePaths, folderPaths;
    for (const Planned& entry : plan) {
        (entry.folder ? folderPaths : filePaths).insert(entry.destination);
        for (QString up = QFileInfo(entry.destination).path(); up.size() > root.size() && isInside(root, up);
             up = QFileInfo(up).path())
            folderPaths.insert(up);
    }
    for (const Planned& entry : plan) {
        const QFileInfo there(entry.destination);
        // A folder entry clashes with a file entry of the same path or with an existing non-folder
        // there. A file entry clashes with a needed folder or with an existing folder.
        const bool clash = entry.folder ? filePaths.contains(entry.destination) || (there.exists() && !there.isDir())
                                        : folderPaths.contains(entry.destination) || there.isDir();
        bool parentClash = false;
        for (QString up = there.path(); !clash && !parentClash && up.size() > root.size() && isInside(root, up);
             up = QFileInfo(up).path())
            parentClash = filePaths.contains(up) || (QFileInfo(up).exists() && !QFileInfo(up).isDir());
        if (clash || parentClash) {
            dropTarget();
            return Failure(
                QStringLiteral("%1: entry \"%2\" would be both a file and a folder").arg(archiveName, entry.name));
        }
    }

    // The files are inflated into a hidden folder inside the target (same file system,
    // so moving them into place is a rename), and moved only when all of them passed.
    for (const QString& stale :
         QDir(root).entryList({QStringLiteral(".zip-extract.*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        removeTree(joinPath(root, stale));
    // Stale ".zip-extract.*" folders were removed just before. mkdtemp fills in the XXXXXX of the
    // buffer in place, which is why it is decoded only afterwards.
    QByteArray stagingTemplate = QFile::encodeName(joinPath(root, QStringLiteral(".zip-extract.XXXXXX")));
    if (!::mkdtemp(stagingTemplate.data())) {
        dropTarget();
        return Failure(QStringLiteral("%1: cannot write into %2 (%3)")
                           .arg(archiveName, root, QString::fromLocal8Bit(std::strerror(errno))));
    }
    const QString staging = QFile::decodeName(stagingTemplate);
    // Staged files are named by plan index, so two entries with the same destination do not
    // collide while staging.
    const auto stagedFile = [&](std::size_t k) { return joinPath(staging, QString::number(k)); };

    if (progress) progress->setMaximum(static_cast<int>(total));
    int done = 0;
    QString lastName;
    // An entry is counted once, on its first report. Later calls for each chunk only refresh the
    // text and pump events.
    auto report = [&](const QString& entryName, const QString& fileName) {
        if (entryName != lastName) {
            lastName = entryName;
            ++done;
        }
        if (progress) {
            progress->setValue(done);
            progress->setText(QStringLiteral("%1/%2   %3").arg(done).arg(total).arg(fileName));
        }
        PumpEvents(platform);
    };

    std::vector<char> buffer(kChunkBytes);
    for (std::size_t k = 0; k < plan.size(); ++k) {
        const Planned& entry = plan[k];
        // Folder entries are created in the placing pass, not here.
        if (entry.folder) continue;
        const zip_stat_t& st = stats[static_cast<std::size_t>(entry.index)];
        auto entryFailure = [&](const QString& what) {
            removeTree(staging);
            dropTarget();
            return Failure(QStringLiteral("%1: entry \"%2\" %3").arg(archiveName, entry.name, what));
        };
        EntryPtr in(zip_fopen_index(za.get(), entry.index, 0));
        if (!in)
            return entryFailure(QStringLiteral("cannot be read (%1)").arg(QString::fromUtf8(zip_strerror(za.get()))));
        QFile out(stagedFile(k));
        // NewOnly refuses to open a staged file that already exists.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return entryFailure(
                QStringLiteral("cannot be written to %1 (%2)").arg(entry.destination, out.errorString()));

        report(entry.name, entry.fileName);
        std::uint64_t written = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer.data(), kChunkBytes);
            if (n < 0)
                return entryFailure(
                    QStringLiteral("is damaged (%1)").arg(QString::fromUtf8(zip_file_strerror(in.get()))));
            if (n == 0) break;
            written += static_cast<std::uint64_t>(n);
            // Reading stops as soon as the data passes the stated size, so an entry cannot inflate
            // beyond what the size check allowed.
            if (written > st.size)
                return entryFailure(QStringLiteral("inflates beyond its stated size of %1 bytes").arg(st.size));
            if (out.write(buffer.data(), n) != n)
                return entryFailure(
                    QStringLiteral("cannot be written to %1 (%2)").arg(entry.destination, out.errorString()));
            report(entry.name, entry.fileName);
        }
        if (written != st.size)
            return entryFailure(QStringLiteral("is damaged (%1 bytes of data, %2 expected)").arg(written).arg(st.size));
        // The handle is released from its holder before zip_fclose, so it is not closed a second
        // time, and the close result is treated as damage.
        if (const int closeError = zip_fclose(in.release()); closeError != 0)
            return entryFailure(QStringLiteral("is damaged (%1)").arg(libzipErrorText(closeError)));
        // When writeFaultInjected reports this destination, the entry fails as if the disk were
        // full.
        if (writeFaultInjected(entry.destination))
            return entryFailure(QStringLiteral("cannot be written to %1 (%2)")
                                    .arg(entry.destination, QString::fromLocal8Bit(std::strerror(ENOSPC))));
        // The data is synced before anything is renamed, so a placed file already has its contents
        // on disk.
        if (!out.flush() || ::fsync(out.handle()) != 0)
            return entryFailure(QStringLiteral("cannot be written to %1 (%2)")
                                    .arg(entry.destination, QString::fromLocal8Bit(std::strerror(errno))));
        out.close();
    }

    // Every entry passed: into place, in archive order (a later entry of the same name
    // wins, as it would have when written in turn).
    for (std::size_t k = 0; k < plan.size(); ++k) {
        const Planned& entry = plan[k];
        // Parent folders are created first, and folder entries are only created.
        const QString folder = entry.folder ? entry.destination : QFileInfo(entry.destination).absolutePath();
        if (!QDir().mkpath(folder)) {
            removeTree(staging);
            return Failure(QStringLiteral("%1: entry \"%2\" cannot be written: folder %3 cannot be created")
                               .arg(archiveName, entry.name, folder));
        }
        if (entry.folder) continue;
        // The files are placed in archive order, so a later entry with the same destination
        // replaces an earlier one.
        if (Status moved = renamePath(stagedFile(k), entry.destination); !moved) {
            removeTree(staging);
            return Failure(QStringLiteral("%1: entry \"%2\" %3").arg(archiveName, entry.name, moved.error()));
        }
    }
    removeTree(staging);

    // The archive is closed before the progress bar is reset to 0 and "-/-".
    za.reset();
    if (progress) {
        progress->setValue(0);
        progress->setText(QStringLiteral("-/-"));
    }
    return {};
}
