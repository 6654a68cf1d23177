// Outputs of damaged or unusual projects, and writers that fail half-way.

#include "output/robot_code.h"
#include "output/tile_statistics.h"
#include "output/xlsx_writer.h"

#include "engine/workspace.h"
#include "platform/file_io.h"
#include "tests/support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <memory>

namespace {

// Installed as the write fault hook below; it ignores the path and returns false for every call,
// and the tests expect each writer to fail while it is installed.
bool failEveryWrite(const QString&)
{
    return false;
}

} // namespace

// RobotPage turns a page number into a cell block, for example x = 4 with cellsH = 10 starts at
// column 40 and is cut at Hcc - 1 = 47. A block whose end lies before its start (50..47, or 0..-1)
// holds no cells. INT_MAX page numbers keep INT_MAX as the start instead of wrapping. Counts of
// 5000 end at 99, and negative counts give an end of -1.
TEST(RobotPage, StaysInsideTheGridForAnyPageNumberAndSize)
{
    auto ws = std::make_unique<Workspace>();
    TMosaicProject& p = ws->mproject;
    struct Case {
        const char* name;
        int hcc, vcc;
        RobotCodePage page;
        RobotPageBlock expected;
    };
    const Case cases[] = {
        {.name = "first page",
         .hcc = 48,
         .vcc = 48,
         .page = {.x = 0, .y = 0, .cellsH = 10, .cellsV = 10},
         .expected = {0, 0, 9, 9}},
        {.name = "last, partial page",
         .hcc = 48,
         .vcc = 48,
         .page = {.x = 4, .y = 4, .cellsH = 10, .cellsV = 10},
         .expected = {40, 40, 47, 47}},
        {.name = "beyond the mosaic",
         .hcc = 48,
         .vcc = 48,
         .page = {.x = 5, .y = 0, .cellsH = 10, .cellsV = 10},
         .expected = {50, 0, 47, 9}},
        {.name = "before the first page",
         .hcc = 48,
         .vcc = 48,
         .page = {.x = -1, .y = 0, .cellsH = 10, .cellsV = 10},
         .expected = {0, 0, -1, 9}},
        {.name = "page size zero",
         .hcc = 48,
         .vcc = 48,
         .page = {.x = 0, .y = 0, .cellsH = 0, .cellsV = 10},
         .expected = {0, 0, -1, 9}},
        {.name = "page number that overflows",
         .hcc = 48,
         .vcc = 48,
         .page = {.x = INT_MAX, .y = INT_MAX, .cellsH = 1000, .cellsV = 1000},
         .expected = {INT_MAX, INT_MAX, 47, 47}},
        {.name = "counts beyond the grid",
         .hcc = 5000,
         .vcc = 5000,
         .page = {.x = 0, .y = 0, .cellsH = 200, .cellsV = 200},
         .expected = {0, 0, 99, 99}},
        {.name = "negative counts",
         .hcc = -3,
         .vcc = -3,
         .page = {.x = 0, .y = 0, .cellsH = 10, .cellsV = 10},
         .expected = {0, 0, -1, -1}},
    };
    // One project is reused, so each case sets both counts before calling RobotPage, and
    // SCOPED_TRACE names the case that fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.cfg.Hcc = c.hcc;
        p.cfg.Vcc = c.vcc;
        const RobotPageBlock b = RobotPage(p, c.page);
        EXPECT_EQ(b.x1, c.expected.x1);
        EXPECT_EQ(b.y1, c.expected.y1);
        EXPECT_EQ(b.x2, c.expected.x2);
        EXPECT_EQ(b.y2, c.expected.y2);
    }
}

TEST(RobotCode, APageBeforeTheFirstPlacesNothing)
{
    auto ws = std::make_unique<Workspace>();
    TMosaicProject& p = ws->mproject;
    // Every cell of the 3 x 3 grid holds tile 0 of a one-tile library, so any cell the code read
    // would count as a placed tile.
    p.cfg.Hcc = p.cfg.Vcc = 3;
    ws->mtilelib.Count = 1;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            p.Cells[y][x].TileID = 0;
    // Memory before the grid holds the configuration; a negative page must not read it
    // as cells.
    const QStringList lines = GenerateRobotCode(
        p, ws->mtilelib, RobotCodePage{.x = -1, .y = 0, .cellsH = 2, .cellsV = 2}, nullptr, ws->platform, QLocale::c());
    // The tile count line must show zero exactly once, and no line may contain M102.
    EXPECT_EQ(lines.count(QStringLiteral("(***Tile count: 0  ***)")), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("M102")).size(), 0);
}

// Each writer first writes a good file, then writes again with every write failing. The error must
// name the file, the old bytes must stay, and the folder must hold only that file.
TEST(OutputWriters, AFailedWriteKeepsThePreviousFile)
{
    auto ws = std::make_unique<Workspace>();
    TMosaicProject& p = ws->mproject;
    p.cfg.Hcc = p.cfg.Vcc = 1;
    ws->mtilelib.Count = 1;
    ws->mtilelib.items[0].FileName.set("a.jpg");
    p.Cells[0][0].TileID = 0;

    struct Case {
        const char* name;
        const char* file;
        // Captureless lambdas convert to this plain function pointer, so the table needs no
        // std::function.
        Status (*write)(const QString& path, Workspace& ws);
    };
    const Case cases[] = {
        {"robot code", "Robot_X0Y0.txt",
         [](const QString& path, Workspace& w) {
             return SaveRobotCode(GenerateRobotCode(w.mproject, w.mtilelib,
                                                    RobotCodePage{.x = 0, .y = 0, .cellsH = 1, .cellsV = 1}, nullptr,
                                                    w.platform),
                                  path);
         }},
        {"statistics workbook", "stats.xlsx",
         [](const QString& path, Workspace& w) { return WriteTileStatisticsXlsx(path, w.mproject, w.mtilelib); }},
        {"spreadsheet", "sheet.xlsx",
         [](const QString& path, Workspace&) { return WriteXlsxSheet(path, {QStringLiteral("A")}, {{QVariant(1)}}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QLatin1String(c.file));
        // The first write must succeed and produce bytes, or there is nothing to compare the
        // failed write against.
        ASSERT_TRUE(c.write(path, *ws).ok());
        const QByteArray before = ReadFileBytes(path);
        ASSERT_FALSE(before.isEmpty());

        // Tile -1 makes the second output differ, so an overwrite would show in the bytes. Setting
        // it back to 0 afterwards gives every case the same start.
        p.Cells[0][0].TileID = -1; // the next file would differ
        setWriteFaultHook(&failEveryWrite);
        const Status st = c.write(path, *ws);
        // The hook is cleared before any assertion can return, so later cases and tests write
        // normally.
        setWriteFaultHook(nullptr);
        p.Cells[0][0].TileID = 0;

        ASSERT_FALSE(st.ok());
        EXPECT_TRUE(st.error().contains(QLatin1String(c.file))) << st.error().toStdString();
        EXPECT_EQ(ReadFileBytes(path), before);
        // QDir::Hidden is included, so a hidden temporary file left beside the target would also
        // be listed.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QLatin1String(c.file)});
    }
}

// A disk that fills while the workbook is zipped: the message says why in the system's
// words (a file-size limit stands in for the full disk: the writes fail alike), the
// previous workbook stays and no temporary file is left.
TEST(OutputWriters, ASpreadsheetThatCannotBeWrittenSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.xlsx"));
    ASSERT_TRUE(WriteXlsxSheet(path, {QStringLiteral("A")}, {{QVariant(1)}}).ok());
    const QByteArray before = ReadFileBytes(path);
    std::vector<std::vector<QVariant>> rows;
    // 20,000 two-column rows make a workbook far larger than the 8 KiB limit set below.
    for (int r = 0; r < 20000; ++r)
        rows.push_back({QVariant(r), QVariant(QStringLiteral("tile %1 of a large library").arg(r))});

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the size limit fails with EFBIG instead of ending the
    // test process.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered, and the hard limit stays, so the saved limit can be put
    // back.
    limited.rlim_cur = 8 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const Status st = WriteXlsxSheet(path, {QStringLiteral("A"), QStringLiteral("B")}, rows);
    // The limit and handler are restored before the assertions, because an ASSERT failure would
    // return and leave them in place.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().startsWith(path)) << st.error().toStdString();
    // The message must carry the system's own text for EFBIG, taken from strerror in the local
    // encoding.
    EXPECT_TRUE(st.error().contains(QString::fromLocal8Bit(std::strerror(EFBIG)))) << st.error().toStdString();
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("sheet.xlsx")});
}
