#pragma once
// Whole-file reads and crash-safe writes. Every file that replaces another goes through
// writeFileAtomically: the bytes go to a temporary file in the same folder, which is
// renamed over the target only after everything was written and flushed, so a failure
// leaves the previous file intact.
//
// Rules shared by the writers:
// - A symbolic link at the target is replaced by the new file, never written through,
//   so a link planted in a project or library folder cannot redirect a write elsewhere.
// - The new file gets the mode of the regular file it replaces, or the mode a plain
//   write would give a new file under the process's umask (0644 under 022).
// - Temporary files are hidden (".name.random.part") and removed on failure; messages
//   name the target, and a full disk reads "No space left on device".

#include "platform/result.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>

// Reads the whole file. Refuses files larger than `maxBytes` without reading them.
Result<QByteArray> readWholeFile(const QString& path, qint64 maxBytes);

Status writeFileAtomically(const QString& path, const char* data, std::size_t size);
inline Status writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    return writeFileAtomically(path, bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The same for a file made piece by piece, so that a large file never needs a second
// copy in memory: `fill` is called with the bytes [offset, offset + length) to produce,
// in order, pieces of at most 1 MiB.
using PieceFiller = std::function<void(char* buffer, std::size_t offset, std::size_t length)>;
Status writeFileAtomically(const QString& path, std::size_t size, const PieceFiller& fill);

// Test seam: when set, called before each atomic write commits; returning false makes
// the write fail as a full disk would, after the temporary file was partly written.
using WriteFaultHook = bool (*)(const QString& path);
void setWriteFaultHook(WriteFaultHook hook);
// For writers that stream into a temporary file of their own (zip entries, the
// spreadsheet library): true when the hook makes the write of `path` fail. Called just
// before the temporary file would replace `path`.
bool writeFaultInjected(const QString& path);

// Moves a finished temporary file (in the same folder) over `path`: flushed to disk,
// then renamed, so `path` holds either its old or its new contents. On failure, the
// injected one included, the temporary file is removed and `path` is left as it was.
Status replaceFileWith(const QString& tempPath, const QString& path);

// writeFileAtomically in two steps, for writers that learn the final name only later
// (the bytes can be written and flushed on a worker thread, the rename done in order):
// stageFile writes and flushes the bytes to disk under a hidden temporary name in
// `folder` made from `name`, and returns its path; placeStagedFile renames it over
// `path` (in the same folder), replacing a file of that name; discardStagedFile removes
// it. Messages name folder/name or `path`, not the temporary file. The fault hook is
// asked with folder/name.
// With StagedFlush::Later the bytes are not flushed: the writer either calls
// flushStagedFile before the rename, or puts the whole file system on disk with
// syncFileSystemOf before anything refers to the files (many small files written by a
// batch are flushed in one go instead of one by one).
enum class StagedFlush { Now, Later };
Result<QString> stageFile(const QString& folder, const QString& name, const QByteArray& bytes,
                          StagedFlush flush = StagedFlush::Now);
Status flushStagedFile(const QString& staged, const QString& path);
Status placeStagedFile(const QString& staged, const QString& path);
void discardStagedFile(const QString& staged);
// Puts everything written to the file system holding `folder` on disk (syncfs).
Status syncFileSystemOf(const QString& folder);

// Puts a folder's entries (names created, renamed or removed in it) on disk.
Status syncFolder(const QString& folder);
// Renames a file or folder (same file system); a file at `to` is replaced, a symbolic
// link at `to` is replaced, not followed. Messages name `to`.
Status renamePath(const QString& from, const QString& to);
// Removes a file, a symbolic link (not its target) or a folder with everything in it;
// links met inside are removed, never followed. Missing paths are fine.
void removeTree(const QString& path);

// Copies a file over an existing one through a temporary file.
Status copyFileReplacing(const QString& from, const QString& to);

// The native-independent joining the records' paths use: "a/b" + "c" and "a/b/" + "c"
// both give "a/b/c".
QString joinPath(const QString& folder, const QString& name);
