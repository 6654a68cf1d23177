#pragma once
// Copying many files into place in a fixed order, with the reading and writing spread
// over threads (the work is mostly waiting for the disk to flush).

#include "platform/result.h"
#include "platform/services.h"

#include <QString>

#include <vector>

struct FileCopy {
    QString from;
    QString to;
};

// Copies each file as copyFileReplacing one after another would: every copy is read
// and written (flushed) under a hidden temporary name beside its target on one of
// `threads` workers (0: one per core), and renamed into place in index order, so the
// first copy that fails stops the run with exactly the copies before it in place and no
// temporary file left behind. A copy whose source already is its target is left alone.
// Files larger than 2 GB are refused. Progress i * 100 / count before copy i.
Status CopyFilesInOrder(const std::vector<FileCopy>& copies, int threads, Progress* progress);
