#include "platform/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::atomic<WriteFaultHook> g_faultHook{nullptr};

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What a full disk reports; an injected fault says the same.
QString noSpaceText()
{
    return errnoText(ENOSPC);
}

// The process's umask without changing it (changing it, even for a moment, would race
// with other threads creating files).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok) return static_cast<mode_t>(mask & 0777);
            }
    }
    return 022;
}

// The mode the file at `path` ends up with: that of the regular file it replaces, or
// what a plain write of a new file would get under the umask. A symbolic link at `path`
// is replaced, not followed, so its target's mode does not count.
mode_t replacementMode(const QString& path)
{
    struct stat existing;
    if (::lstat(QFile::encodeName(path).constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 07777;
    return 0666 & ~currentUmask();
}

// A new hidden file beside `target` ("." name "." random ".part"), opened for writing.
// Created with O_EXCL, so it never opens an existing file or follows a link.
struct TempBeside {
    int fd = -1;
    QString path;
};

Result<TempBeside> createTempBeside(const QString& folder, const QString& name)
{
    const QString target = joinPath(folder, name);
    const mode_t mode = replacementMode(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString suffix = QString::number(QRandomGenerator::global()->generate64(), 36);
        // Hidden, and short enough for any file system whatever the name.
        const QString path = joinPath(folder, QStringLiteral(".%1.%2.part").arg(name.left(64), suffix));
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return Result<TempBeside>::failure(
                QStringLiteral("%1: cannot open for writing (%2)").arg(target, errnoText(errno)));
        }
        // O_CREAT applied the umask already; a replaced file's own mode wins over it.
        (void)::fchmod(fd, mode);
        return TempBeside{fd, path};
    }
    return Result<TempBeside>::failure(
        QStringLiteral("%1: cannot open for writing (no free temporary name)").arg(target));
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the bytes into a new temporary file beside folder/name, half, then the fault
// hook, then the rest, and puts them on disk. Returns the temporary file's path.
// Writes bytes [begin, end) of the file; false with errno set when the write fails.
using RangeWriter = std::function<bool(int fd, std::size_t begin, std::size_t end)>;

Result<QString> writeTempBeside(const QString& folder, const QString& name, std::size_t size,
                                const RangeWriter& writeRange, bool flush)
{
    const QString target = joinPath(folder, name);
    Result<TempBeside> temp = createTempBeside(folder, name);
    if (!temp) return Result<QString>::failure(temp.error());
    const auto fail = [&](const QString& why) {
        ::close(temp->fd);
        ::unlink(QFile::encodeName(temp->path).constData());
        return Result<QString>::failure(QStringLiteral("%1: write failed (%2)").arg(target, why));
    };
    // In two slices, so an injected fault stops half-way as a full disk would.
    const std::size_t half = size / 2;
    if (!writeRange(temp->fd, 0, half)) return fail(errnoText(errno));
    if (writeFaultInjected(target)) return fail(noSpaceText());
    if (!writeRange(temp->fd, half, size)) return fail(errnoText(errno));
    // The data must be on disk before the rename makes it the file.
    if (flush && ::fsync(temp->fd) != 0) return fail(errnoText(errno));
    if (::close(temp->fd) != 0) {
        temp->fd = -1;
        const int error = errno;
        ::unlink(QFile::encodeName(temp->path).constData());
        return Result<QString>::failure(QStringLiteral("%1: write failed (%2)").arg(target, errnoText(error)));
    }
    return temp->path;
}

Result<QString> writeTempBeside(const QString& folder, const QString& name, const char* data, std::size_t size,
                                bool flush = true)
{
    return writeTempBeside(
        folder, name, size,
        [data](int fd, std::size_t begin, std::size_t end) { return writeAll(fd, data + begin, end - begin); }, flush);
}

// The folder and the file name of `path`, the way joinPath puts them together.
std::pair<QString, QString> splitPath(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (slash < 0) return {QStringLiteral("."), path};
    return {path.left(slash + 1), path.mid(slash + 1)};
}

Status renameOver(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(from).constData());
        return Failure(QStringLiteral("%1: write failed (%2)").arg(to, errnoText(error)));
    }
    return {};
}
} // namespace

void setWriteFaultHook(WriteFaultHook hook)
{
    g_faultHook.store(hook);
}

bool writeFaultInjected(const QString& path)
{
    const WriteFaultHook hook = g_faultHook.load();
    return hook && !hook(path);
}

Status replaceFileWith(const QString& tempPath, const QString& path)
{
    const auto fail = [&](const QString& reason) {
        QFile::remove(tempPath);
        return Failure(QStringLiteral("%1: write failed (%2)").arg(path, reason));
    };
    if (writeFaultInjected(path)) return fail(noSpaceText());
    const int fd = ::open(QFile::encodeName(tempPath).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(errnoText(errno));
    // Temporary files of other writers are private; the result gets the permissions the
    // replaced file had, or those of a new file.
    (void)::fchmod(fd, replacementMode(path));
    // The data must be on disk before the rename makes it the file.
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    ::close(fd);
    if (!synced) return fail(errnoText(syncError));
    return renameOver(tempPath, path);
}

Result<QByteArray> readWholeFile(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<QByteArray>::failure(
            QStringLiteral("%1: cannot open for reading (%2)").arg(path, file.errorString()));
    const qint64 size = file.size();
    if (size > maxBytes)
        return Result<QByteArray>::failure(
            QStringLiteral("%1: file is %2 bytes, at most %3 expected").arg(path).arg(size).arg(maxBytes));
    QByteArray bytes = file.read(maxBytes);
    if (file.error() != QFileDevice::NoError)
        return Result<QByteArray>::failure(QStringLiteral("%1: read failed (%2)").arg(path, file.errorString()));
    return bytes;
}

Status writeFileAtomically(const QString& path, const char* data, std::size_t size)
{
    const auto [folder, name] = splitPath(path);
    Result<QString> temp = writeTempBeside(folder, name, data, size);
    if (!temp) return Failure(temp.error());
    return renameOver(*temp, path);
}

Status writeFileAtomically(const QString& path, std::size_t size, const PieceFiller& fill)
{
    constexpr std::size_t kPiece = std::size_t(1) << 20;
    std::vector<char> buffer(std::min(size, kPiece));
    const auto writeRange = [&](int fd, std::size_t begin, std::size_t end) {
        for (std::size_t at = begin; at < end;) {
            const std::size_t n = std::min(end - at, kPiece);
            fill(buffer.data(), at, n);
            if (!writeAll(fd, buffer.data(), n)) return false;
            at += n;
        }
        return true;
    };
    const auto [folder, name] = splitPath(path);
    Result<QString> temp = writeTempBeside(folder, name, size, writeRange, /*flush=*/true);
    if (!temp) return Failure(temp.error());
    return renameOver(*temp, path);
}

Result<QString> stageFile(const QString& folder, const QString& name, const QByteArray& bytes, StagedFlush flush)
{
    return writeTempBeside(folder, name, bytes.constData(), static_cast<std::size_t>(bytes.size()),
                           flush == StagedFlush::Now);
}

Status flushStagedFile(const QString& staged, const QString& path)
{
    const int fd = ::open(QFile::encodeName(staged).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Failure(QStringLiteral("%1: cannot write the file (%2)").arg(path, errnoText(errno)));
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!synced) return Failure(QStringLiteral("%1: cannot write the file (%2)").arg(path, errnoText(error)));
    return {};
}

Status syncFileSystemOf(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Failure(QStringLiteral("%1: cannot open the folder (%2)").arg(folder, errnoText(errno)));
    const bool synced = ::syncfs(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!synced) return Failure(QStringLiteral("%1: cannot write to disk (%2)").arg(folder, errnoText(error)));
    return {};
}

Status placeStagedFile(const QString& staged, const QString& path)
{
    // rename replaces a symbolic link at `path` instead of writing through it.
    if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()) != 0)
        return Failure(QStringLiteral("%1: cannot write the file (%2)").arg(path, errnoText(errno)));
    return {};
}

void discardStagedFile(const QString& staged)
{
    if (!staged.isEmpty()) QFile::remove(staged);
}

Status syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Failure(QStringLiteral("%1: cannot open the folder (%2)").arg(folder, errnoText(errno)));
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    if (!synced) return Failure(QStringLiteral("%1: cannot write the folder (%2)").arg(folder, errnoText(error)));
    return {};
}

Status renamePath(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return Failure(QStringLiteral("%1: cannot move into place (%2)").arg(to, errnoText(errno)));
    return {};
}

void removeTree(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::lstat(native.constData(), &info) != 0) return;
    if (!S_ISDIR(info.st_mode)) {
        ::unlink(native.constData());
        return;
    }
    const QDir dir(path);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        removeTree(dir.filePath(name));
    ::rmdir(native.constData());
}

Status copyFileReplacing(const QString& from, const QString& to)
{
    // Copying a file onto itself would truncate it; a link at `to` is replaced instead.
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath() && QFileInfo::exists(to) &&
        !QFileInfo(to).isSymLink())
        return {};
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return Failure(QStringLiteral("%1: cannot open for reading (%2)").arg(from, in.errorString()));
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return Failure(QStringLiteral("%1: read failed (%2)").arg(from, in.errorString()));
    return writeFileAtomically(to, bytes);
}

QString joinPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty()) return name;
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) return folder + name;
    return folder + QLatin1Char('/') + name;
}
