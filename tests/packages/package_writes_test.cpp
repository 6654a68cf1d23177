// Extraction and installation replace the user's files; a write that fails half-way
// (a full disk, a killed process) keeps the previous contents.

#include "packages/sample_content.h"
#include "packages/zip_extract.h"
#include "packages/zip_write.h"

#include "engine/data_folders.h"
#include "engine/workspace.h"
#include "platform/file_io.h"
#include "platform/services.h"
#include "tests/support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

// As a write fault hook, returning false makes every write fail.
bool failEveryWrite(const QString&)
{
    return false;
}

// Fails the writes of files whose name ends with the given text.
QString g_failingSuffix;
// Returns true for paths that may be written; a path ending in g_failingSuffix fails.
bool failMatchingWrites(const QString& path)
{
    return !path.endsWith(g_failingSuffix);
}

QStringList entriesOf(const QString& folder)
{
    // Hidden and system entries are included, so temporary files left by a failed write show up.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

TEST(ExtractPackage, AnEntryThatCannotBeWrittenKeepsTheFilesTheArchiveWouldReplace)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath("pack.zip");
    ASSERT_TRUE(WriteZip(zip, {ZipSource::fromBytes("a.pat", "new a"), ZipSource::fromBytes("b.pat", "new b")}).ok());
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_TRUE(writeFileAtomically(joinPath(out, "a.pat"), QByteArray("old a")).ok());
    ASSERT_TRUE(writeFileAtomically(joinPath(out, "b.pat"), QByteArray("old b")).ok());

    g_failingSuffix = QStringLiteral("b.pat");
    // The hook is removed straight after the call and before any ASSERT, which would otherwise
    // return early and leave it set for later tests.
    setWriteFaultHook(&failMatchingWrites);
    const Status st = ExtractPackage(zip, out, nullptr, Platform{});
    setWriteFaultHook(nullptr);

    ASSERT_FALSE(st.ok());
    // The message names the archive, the entry and the canonical target path; a failure from the
    // hook is reported as a full disk.
    EXPECT_EQ(st.error(), QStringLiteral("pack.zip: entry \"b.pat\" cannot be written to %1 (No space left on device)")
                              .arg(QFileInfo(joinPath(out, "b.pat")).canonicalFilePath()));
    // a.pat's own write would have succeeded, yet it keeps its old contents, so no entry is
    // applied when another one fails.
    EXPECT_EQ(ReadFileBytes(joinPath(out, "a.pat")), QByteArray("old a")) << "nothing of an archive that failed";
    EXPECT_EQ(ReadFileBytes(joinPath(out, "b.pat")), QByteArray("old b"));
    EXPECT_EQ(entriesOf(out), (QStringList{"a.pat", "b.pat"}));
}

TEST(ExtractPackage, AFullDiskKeepsTheFileTheEntryWouldReplace)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath("big.zip");
    // A 3 MiB entry, three times the 1 MiB file-size limit set below.
    ASSERT_TRUE(WriteZip(zip, {ZipSource::fromBytes("large.bin", QByteArray(3 << 20, 'n'))}).ok());
    const QString out = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    const QByteArray previous(1000, 'o');
    ASSERT_TRUE(writeFileAtomically(joinPath(out, "large.bin"), previous).ok());

    // A file-size limit fails the writes as a full disk fails them (EFBIG for ENOSPC).
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // With SIGXFSZ ignored, going past the limit makes the write fail instead of ending the
    // process.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    limited.rlim_cur = 1 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const Status st = ExtractPackage(zip, out, nullptr, Platform{});
    // The limit and the signal handler are restored before the assertions, so a failing ASSERT
    // leaves neither behind.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().startsWith("big.zip: entry \"large.bin\" cannot be written to")) << st.error().toStdString();
    EXPECT_EQ(ReadFileBytes(joinPath(out, "large.bin")), previous);
    EXPECT_EQ(entriesOf(out), QStringList{"large.bin"});
}

TEST(InstallSampleContent, AFailedWriteKeepsTheInstalledFiles)
{
    QTemporaryDir resources;
    // The resources folder holds two zip archives and, as Resource_3, a plain file.
    ASSERT_TRUE(WriteZip(resources.filePath("Resource_1"), {ZipSource::fromBytes("imagelib.dat", "new library")}).ok());
    ASSERT_TRUE(
        WriteZip(resources.filePath("Resource_2"), {ZipSource::fromBytes("20_Ellipse.pat", "new pattern")}).ok());
    ASSERT_TRUE(writeFileAtomically(resources.filePath("Resource_3"), QByteArray("%PDF new")).ok());

    QTemporaryDir docs, exe;
    auto ws = std::make_unique<Workspace>();
    ASSERT_TRUE(InitDataFolders(*ws, exe.path(), docs.path()).ok());
    const DataFolders& f = ws->folders;
    const QString libraryZip = joinPath(f.userLibraryFolder, "DefaultSample.zip");
    const QString patternZip = joinPath(f.DataRoot, "Patterns.zip");
    ASSERT_TRUE(writeFileAtomically(libraryZip, QByteArray("installed library zip")).ok());
    ASSERT_TRUE(writeFileAtomically(patternZip, QByteArray("installed pattern zip")).ok());

    // Every write fails, including the help PDF, whose name the error must contain.
    setWriteFaultHook(&failEveryWrite);
    const Status st = InstallSampleContent(*ws, resources.path(), nullptr);
    setWriteFaultHook(nullptr);

    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().contains("QLYhelp.pdf")) << st.error().toStdString();
    EXPECT_EQ(ReadFileBytes(libraryZip), QByteArray("installed library zip"));
    EXPECT_EQ(ReadFileBytes(patternZip), QByteArray("installed pattern zip"));
    EXPECT_FALSE(QFileInfo::exists(joinPath(f.DataRoot, "QLYhelp.pdf")));
    // Only the zip installed beforehand remains; the failed install leaves no new or temporary
    // files.
    EXPECT_EQ(entriesOf(f.userLibraryFolder), QStringList{"DefaultSample.zip"});
}
