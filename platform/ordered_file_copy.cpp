/*
 * Copies a list of files through the ordered pipeline. Workers read each source whole and stage it
 * beside its target, and the calling thread renames the staged files into place in list order. The
 * first failure stops the run, and copies staged ahead of it are discarded.
 */
#include "platform/ordered_file_copy.h"

#include "platform/file_io.h"
#include "platform/ordered_pipeline.h"

#include <QFileInfo>

namespace {

// 2^31 bytes, the 2 GB limit.
constexpr qint64 kMaxCopyBytes = qint64(1) << 31;
// Copies staged ahead per worker: enough to keep the disk busy while one is renamed.
constexpr int kCopiesAheadPerThread = 4;

struct StagedCopy {
    bool sameFile = false; // already in place: copying a file onto itself would truncate it
    QString staged;
    Status status;
};

StagedCopy stageCopy(const FileCopy& copy)
{
    StagedCopy c;
    const QFileInfo to(copy.to);
    // The target has to exist, so that two empty canonical paths (for missing files) cannot count
    // as the same file.
    if (to.exists() && QFileInfo(copy.from).canonicalFilePath() == to.canonicalFilePath()) {
        c.sameFile = true;
    } else if (Result<QByteArray> bytes = readWholeFile(copy.from, kMaxCopyBytes); !bytes.ok()) {
        c.status = Failure(bytes.error());
    } else if (Result<QString> staged = stageFile(to.path(), to.fileName(), *bytes); !staged.ok()) {
        c.status = Failure(staged.error());
    } else {
        c.staged = *staged;
    }
    return c;
}

} // namespace

Status CopyFilesInOrder(const std::vector<FileCopy>& copies, int threads, Progress* progress)
{
    const int count = static_cast<int>(copies.size());
    Status result;
    OrderedPipelineOptions options;
    options.threads = threads;
    options.aheadPerThread = kCopiesAheadPerThread;
    RunOrderedPipeline<StagedCopy>(
        count, options, [&](int i, int) { return stageCopy(copies[std::size_t(i)]); },
        [&](int i, StagedCopy&& c) {
            // The commit for copy i runs only after i copies are in place, e.g. 4 copies report 0,
            // 25, 50 and 75.
            SetProgress(progress, i * 100 / count);
            // result keeps the first failure, since the run stops on it.
            if (!c.status.ok())
                result = c.status;
            else if (!c.sameFile)
                result = placeStagedFile(c.staged, copies[std::size_t(i)].to);
            if (result.ok()) return PipelineFlow::Continue;
            discardStagedFile(c.staged);
            return PipelineFlow::Stop;
        },
        {}, [](int, StagedCopy&& c) { discardStagedFile(c.staged); });
    return result;
}
