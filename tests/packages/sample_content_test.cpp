/*
 * Checks InstallSampleContent against a temporary resource root and a temporary data folder. The
 * first run copies the manual and both zips into the data root and extracts the library and
 * pattern packages. Later runs rewrite only the zips and extract again only when a package's check
 * file is gone; for the pattern pack only a missing 20_Ellipse.pat does that. Content builds the
 * three resources, Machine builds a Workspace set up by InitDataFolders, and RecordingMonitor
 * captures the captions, progress and close calls of an install.
 */
#include "packages/sample_content.h"

#include "engine/data_folders.h"
#include "engine/workspace.h"
#include "packages/zip_write.h"
#include "platform/file_io.h"
#include "tests/support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records what an install reports: each package caption in order, the last progress value and
// text, and the number of closes. A test can then tell an install that extracted nothing (no
// captions) from one that did.
class RecordingMonitor final : public ExtractionMonitor {
public:
    struct P : Progress {
        void setValue(int v) override { value = v; }
        void setText(const QString& t) override { text = t; }
        // Starts at -1 so a value never set can be told apart from a reset to 0.
        int value = -1;
        QString text;
    };
    void showPackage(const QString& caption) override { captions << caption; }
    // Hands out the same P object every time, so p keeps the last text across all packages.
    Progress* progress() override { return &p; }
    void close() override { ++closed; }
    QStringList captions;
    P p;
    int closed = 0;
};

// A resource root holding a small library package, a pattern pack and a manual.
struct Content {
    QTemporaryDir root;
    // Resource_1 is the library zip, with a file, a preview, two folder entries and a file inside
    // one of them. Resource_2 is the pattern pack, and Resource_3 is a plain manual, not a zip.
    explicit Content(bool brokenLibrary = false)
    {
        QList<ZipSource> lib = {ZipSource::fromBytes("imagelib.dat", QByteArray(1000, 'c')),
                                ZipSource::fromBytes("preview.jpg", "jpeg"), ZipSource::folderEntry("source/"),
                                ZipSource::folderEntry("ready/"), ZipSource::fromBytes("ready/a.jpg", "a")};
        EXPECT_TRUE(WriteZip(root.filePath("Resource_1"), lib).ok());
        if (brokenLibrary) {
            // Keeping only the first half drops the central directory and end record, which a zip
            // keeps at its end.
            QByteArray bytes = ReadFileBytes(root.filePath("Resource_1"));
            bytes.truncate(bytes.size() / 2);
            EXPECT_TRUE(writeFileAtomically(root.filePath("Resource_1"), bytes).ok());
        }
        QList<ZipSource> pats = {ZipSource::fromBytes("10_Rectangle.pat", QByteArray(2832, 1)),
                                 ZipSource::fromBytes("10_Rectangle.pat.jpg", "p"),
                                 ZipSource::fromBytes("20_Ellipse.pat", QByteArray(2832, 2))};
        EXPECT_TRUE(WriteZip(root.filePath("Resource_2"), pats).ok());
        EXPECT_TRUE(writeFileAtomically(root.filePath("Resource_3"), QByteArray("%PDF-1.4 manual")).ok());
    }
};

struct Machine {
    QTemporaryDir docs, exe;
    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
    // Both folders are fresh temporary dirs, so no earlier test's files are found there.
    Machine() { EXPECT_TRUE(InitDataFolders(*ws, exe.path(), docs.path()).ok()); }
    // Builds a path below the workspace's DataRoot, e.g. data("Patterns.zip") gives
    // DataRoot/Patterns.zip.
    QString data(const QString& rel) const { return joinPath(ws->folders.DataRoot, rel); }
};

} // namespace

TEST(InstallSampleContent, FirstStartWritesTheFilesAndExtractsBothPackages)
{
    Content content;
    Machine m;
    RecordingMonitor monitor;
    ASSERT_TRUE(InstallSampleContent(*m.ws, content.root.path(), &monitor).ok());

    // The manual lands as QLYhelp.pdf, the pattern pack as Patterns.zip and the library zip below
    // Tilelibs, each byte for byte as in the resources.
    EXPECT_EQ(ReadFileBytes(m.data("QLYhelp.pdf")), QByteArray("%PDF-1.4 manual"));
    EXPECT_EQ(ReadFileBytes(m.data("Patterns.zip")), ReadFileBytes(content.root.filePath("Resource_2")));
    EXPECT_EQ(ReadFileBytes(m.data("Tilelibs/DefaultSample.zip")), ReadFileBytes(content.root.filePath("Resource_1")));
    EXPECT_TRUE(QFileInfo(m.data("Tilelibs/DefaultSample/imagelib.dat")).isFile());
    EXPECT_TRUE(QFileInfo(m.data("Tilelibs/DefaultSample/source")).isDir());
    EXPECT_TRUE(QFileInfo(m.data("Tilelibs/DefaultSample/ready/a.jpg")).isFile());
    // A successful extraction leaves no DefaultSample.partial folder beside the library.
    EXPECT_FALSE(QFileInfo::exists(m.data("Tilelibs/DefaultSample.partial")));
    EXPECT_TRUE(QFileInfo(m.data("Patterns/20_Ellipse.pat")).isFile());
    EXPECT_TRUE(QFileInfo(m.data("Patterns/10_Rectangle.pat.jpg")).isFile());
    // The library comes first, then the pattern pack. There is one close for the whole install,
    // and the last progress text is the -/- reset.
    EXPECT_EQ(monitor.captions, (QStringList{"Default Img", "Pattern"}));
    EXPECT_EQ(monitor.closed, 1);
    EXPECT_EQ(monitor.p.text, QString("-/-"));
}

TEST(InstallSampleContent, SecondStartExtractsNothingAndRewritesOnlyTheZips)
{
    Content content;
    Machine m;
    ASSERT_TRUE(InstallSampleContent(*m.ws, content.root.path(), nullptr).ok());
    // Changes the manual, the pattern zip and an extracted file, to see which of them the second
    // run restores.
    ASSERT_TRUE(writeFileAtomically(m.data("QLYhelp.pdf"), QByteArray("user's copy")).ok());
    ASSERT_TRUE(writeFileAtomically(m.data("Patterns.zip"), QByteArray("stale")).ok());
    ASSERT_TRUE(writeFileAtomically(m.data("Tilelibs/DefaultSample/ready/a.jpg"), QByteArray("edited")).ok());

    RecordingMonitor monitor;
    ASSERT_TRUE(InstallSampleContent(*m.ws, content.root.path(), &monitor).ok());
    EXPECT_TRUE(monitor.captions.isEmpty());
    // The manual is not copied again once present, but Patterns.zip is rewritten from Resource_2.
    // The edited a.jpg stays, since no package is extracted again.
    EXPECT_EQ(ReadFileBytes(m.data("QLYhelp.pdf")), QByteArray("user's copy"));
    EXPECT_EQ(ReadFileBytes(m.data("Patterns.zip")), ReadFileBytes(content.root.filePath("Resource_2")));
    EXPECT_EQ(ReadFileBytes(m.data("Tilelibs/DefaultSample/ready/a.jpg")), QByteArray("edited"));
}

TEST(InstallSampleContent, OnlyAMissingEllipsePatternBringsThePackBack)
{
    Content content;
    Machine m;
    ASSERT_TRUE(InstallSampleContent(*m.ws, content.root.path(), nullptr).ok());

    // Removing a different pattern file is not enough to make the pack count as missing.
    QFile::remove(m.data("Patterns/10_Rectangle.pat"));
    RecordingMonitor first;
    ASSERT_TRUE(InstallSampleContent(*m.ws, content.root.path(), &first).ok());
    EXPECT_TRUE(first.captions.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m.data("Patterns/10_Rectangle.pat")));

    QFile::remove(m.data("Patterns/20_Ellipse.pat"));
    RecordingMonitor second;
    ASSERT_TRUE(InstallSampleContent(*m.ws, content.root.path(), &second).ok());
    // With the ellipse gone the whole pack is extracted, which also brings back the rectangle
    // removed earlier.
    EXPECT_EQ(second.captions, QStringList{"Pattern"});
    EXPECT_TRUE(QFileInfo::exists(m.data("Patterns/10_Rectangle.pat")));
}

TEST(InstallSampleContent, AFailedLibraryExtractionLeavesNoHalfLibraryAndIsRepairedNextTime)
{
    // The machine outlives the broken content, so the second install starts from exactly what the
    // failed one left.
    Machine m;
    {
        Content broken(/*brokenLibrary=*/true);
        const Status st = InstallSampleContent(*m.ws, broken.root.path(), nullptr);
        // A truncated library makes the whole install report failure.
        EXPECT_FALSE(st.ok());
        EXPECT_FALSE(QFileInfo::exists(m.data("Tilelibs/DefaultSample")));
        EXPECT_FALSE(QFileInfo::exists(m.data("Tilelibs/DefaultSample.partial")));
        // The other steps still ran.
        EXPECT_TRUE(QFileInfo::exists(m.data("Patterns/20_Ellipse.pat")));
    }
    // A good resource root then extracts the library in full into the same data root.
    Content good;
    ASSERT_TRUE(InstallSampleContent(*m.ws, good.root.path(), nullptr).ok());
    EXPECT_TRUE(QFileInfo(m.data("Tilelibs/DefaultSample/imagelib.dat")).isFile());
}

TEST(InstallSampleContent, AMissingResourceIsReportedByName)
{
    Content content;
    QFile::remove(content.root.filePath("Resource_3"));
    Machine m;
    const Status st = InstallSampleContent(*m.ws, content.root.path(), nullptr);
    ASSERT_FALSE(st.ok());
    // The error must name the missing resource file; the streamed text shows the actual message
    // when it does not.
    EXPECT_TRUE(st.error().contains("Resource_3")) << st.error().toStdString();
    // The pattern pack is still copied and extracted although the manual is missing.
    EXPECT_TRUE(QFileInfo::exists(m.data("Patterns/20_Ellipse.pat")));
}
