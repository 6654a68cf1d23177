/*
 * Round-trips the project file Mosaic.Prj and the quick-save file TempMosaic.Prj through the
 * workspace's save and load methods, and checks their byte layout and their refusals. fillProject
 * fills every record with seeded bytes, then makeStorable brings each checked number into range
 * and zeros the gaps, so a saved file matches the in-memory bytes. Before a load, scramble
 * overwrites memory with 0xA5, which shows every record the load did or did not restore. snapshot
 * gathers the state a load could change, so a refused load can be shown to change nothing.
 */
#include "engine/project.h"
#include "engine/project_checks.h"
#include "engine/workspace.h"
#include "imaging/color_record_checks.h"
#include "platform/file_io.h"
#include "tests/support/file_bytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <type_traits>

// Readable failure output for the messages.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Size of one stored cell record; the checks compare this many bytes of a TCell with the file.
constexpr qint64 kCell = 2664;
// Offset of the first cell record: 536 bytes of project settings, 2832 of pattern and 72 of
// options.
constexpr qint64 kPrefix = 3440;

// Deterministic, varied bytes, different for every seed.
void fillBytes(void* target, std::size_t size, std::uint32_t seed)
{
    auto* p = static_cast<std::uint8_t*>(target);
    // The seed is spread by a multiplicative hash. A linear congruential step then runs once per
    // byte, and the top 8 bits of the state become that byte, so nearby seeds still give unrelated
    // streams.
    std::uint32_t state = seed * 2654435761u + 12345u;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        p[i] = static_cast<std::uint8_t>(state >> 24);
    }
}

// Varied bytes as a file could hold them: every checked number brought into its range
// (varied still), the bytes without meaning zero, as the writers store them.
void makeStorable(Workspace& ws)
{
    // An out-of-range value is replaced by one inside the range. Its magnitude times 1e-30,
    // reduced modulo 1, picks a fraction of the span, so different values stay varied. NaN and
    // infinity give a non-finite fraction and land on the midpoint.
    const auto inRange = [](const FieldName&, auto& v, NumberRange r) {
        if (!InRange(v, r)) {
            const double unit = std::fmod(std::abs(double(v)) * 1e-30, 1.0);
            v = static_cast<std::remove_reference_t<decltype(v)>>(r.min +
                                                                  (r.max - r.min) * (std::isfinite(unit) ? unit : 0.5));
        }
    };
    TMosaicProject& p = ws.mproject;
    VisitProjectCfgNumbers(p.cfg, inRange);
    VisitOptionsNumbers(ws.moptions, inRange);
    // The pattern visitor gets a copy whose group counts reach element [r][c], so that element is
    // checked. Only that element and the two pitches are copied back, so the real group counts
    // keep their filled bytes.
    for (int r = 0; r < kPatternGroupMax; ++r)
        for (int c = 0; c < kPatternGroupMax; ++c) {
            TpatternCfg one = p.patterncfg;
            one.VertGroupCount = r + 1;
            one.HorzGroupCount = c + 1;
            VisitPatternNumbers(one, inRange);
            p.patterncfg.CellGroup[r][c] = one.CellGroup[r][c];
            p.patterncfg.Hscale = one.Hscale;
            p.patterncfg.Vscale = one.Vscale;
        }
    p.cfg.RootPath.zeroTail();
    p.cfg.gap251 = 0;
    for (auto* gap : {p.cfg.gap284, p.cfg.gap332, p.cfg.gap412, p.cfg.gap476})
        std::memset(gap, 0, 4);
    std::memset(p.cfg.gap529, 0, sizeof p.cfg.gap529);
    p.patterncfg.Name.zeroTail();
    std::memset(p.patterncfg.gap268, 0, sizeof p.patterncfg.gap268);
    TmosaicOptions& o = ws.moptions;
    std::memset(o.gap29, 0, sizeof o.gap29);
    o.gap39 = 0;
    std::memset(o.gap44, 0, sizeof o.gap44);
    std::memset(o.gap65, 0, sizeof o.gap65);
    // Grid cells and add-on cells get the same treatment, including the unused HSL slot of every
    // colour entry.
    const auto cell = [&](TCell& c) {
        VisitCellNumbers(c, inRange);
        VisitColorInfoNumbers(c.ICinfo, inRange);
        std::memset(c.gap53, 0, sizeof c.gap53);
        std::memset(c.gap156, 0, sizeof c.gap156);
        std::memset(c.gap2661, 0, sizeof c.gap2661);
        std::memset(&c.ICinfo.ci1.hsl, 0, sizeof(THSL));
        for (TColorInfo15& e : c.ICinfo.ci4)
            std::memset(&e.hsl, 0, sizeof(THSL));
        for (TColorInfo15& e : c.ICinfo.ci64)
            std::memset(&e.hsl, 0, sizeof(THSL));
    };
    for (auto& row : p.Cells)
        for (TCell& c : row)
            cell(c);
    for (TCell& c : p.AddonTiles)
        cell(c);
}

// A project with varied bytes everywhere, then the given counts.
void fillProject(Workspace& ws, int vcc, int hcc, int addons, std::uint32_t seed)
{
    TMosaicProject& p = ws.mproject;
    // Each block gets its own seed, so the blocks hold different streams.
    fillBytes(&p.cfg, sizeof p.cfg, seed);
    fillBytes(&p.patterncfg, sizeof p.patterncfg, seed + 1);
    fillBytes(p.Cells, sizeof p.Cells, seed + 2);
    fillBytes(p.AddonTiles, sizeof p.AddonTiles, seed + 3);
    fillBytes(&ws.moptions, sizeof ws.moptions, seed + 4);
    // The counts are set after the random fill. The writer-refusal test shows that makeStorable
    // leaves them as given, even when the writers would reject them.
    p.cfg.Vcc = vcc;
    p.cfg.Hcc = hcc;
    p.cfg.AddonTilesCount = addons;
    makeStorable(ws);
}

// Overwrites everything a load could touch with another pattern.
void scramble(Workspace& ws)
{
    TMosaicProject& p = ws.mproject;
    // After a load, any byte still 0xA5 was not written by it; the flags that snapshot also covers
    // are left alone here.
    std::memset(&p.cfg, 0xA5, sizeof p.cfg);
    std::memset(&p.patterncfg, 0xA5, sizeof p.patterncfg);
    std::memset(p.Cells, 0xA5, sizeof p.Cells);
    std::memset(p.AddonTiles, 0xA5, sizeof p.AddonTiles);
    std::memset(&ws.moptions, 0xA5, sizeof ws.moptions);
}

template <typename T> QByteArray bytesOf(const T& value)
{
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

QByteArray snapshot(const Workspace& ws)
{
    const TMosaicProject& p = ws.mproject;
    // The flags and SizeUnitStr are not in the files; including them shows that a load leaves them
    // alone too.
    return bytesOf(p.cfg) + bytesOf(p.patterncfg) + bytesOf(p.Cells) + bytesOf(p.AddonTiles) + bytesOf(ws.moptions) +
           bytesOf(p.SizeChanged) + bytesOf(p.Rendered) + bytesOf(p.MainViewScale) + bytesOf(p.SizeUnitStr);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void setInt(QByteArray& bytes, qsizetype at, std::int32_t v)
{
    // Writes in native byte order, the same order in which the files hold the in-memory records.
    std::memcpy(bytes.data() + at, &v, 4);
}

bool cellEquals(const TCell& a, const QByteArray& file, qint64 at)
{
    // The size test runs first, so memcmp never reads past the end of a shorter file.
    return file.size() >= at + kCell && std::memcmp(&a, file.constData() + at, kCell) == 0;
}

bool sameCell(const TCell& a, const TCell& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool failEveryWrite(const QString&)
{
    // Installed as the write fault hook, it makes every write fail.
    return false;
}

TCell patternCell(std::uint8_t byte)
{
    TCell c;
    // Fills every byte, gaps included, so asStored can show which bytes the writer zeros.
    std::memset(&c, byte, sizeof c);
    return c;
}

// A cell as a writer stores it: gaps and the reserved colour values zero.
TCell asStored(TCell c)
{
    std::memset(c.gap53, 0, sizeof c.gap53);
    std::memset(c.gap156, 0, sizeof c.gap156);
    std::memset(c.gap2661, 0, sizeof c.gap2661);
    std::memset(&c.ICinfo.ci1.hsl, 0, sizeof(THSL));
    for (TColorInfo15& e : c.ICinfo.ci4)
        std::memset(&e.hsl, 0, sizeof(THSL));
    for (TColorInfo15& e : c.ICinfo.ci64)
        std::memset(&e.hsl, 0, sizeof(THSL));
    return c;
}

} // namespace

TEST(ProjectFile, A48By48ProjectHasTheTabledLayoutAndRoundTripsByteForByte)
{
    QTemporaryDir dir;
    Workspace ws;
    fillProject(ws, 48, 48, 0, 7);
    ws.mproject.cfg.RootPath.set(dir.path());
    ASSERT_TRUE(ws.mproject.SaveProject().ok());

    const QString path = dir.filePath("Mosaic.Prj");
    const QByteArray file = ReadFileBytes(path);
    // The 3440 record bytes plus 49 rows of 48 cells: 3440 + 2352 × 2664 = 6269168.
    ASSERT_EQ(file.size(), 6269168);
    EXPECT_EQ(file.left(536), bytesOf(ws.mproject.cfg));
    EXPECT_EQ(file.mid(536, 2832), bytesOf(ws.mproject.patterncfg));
    // Settings sit at 0, the pattern at 536 and the options at 3368, each as its in-memory bytes.
    EXPECT_EQ(file.mid(3368, 72), bytesOf(ws.moptions));
    // Rows 0..48 (one more than laid out), columns 0..47.
    for (int y = 0; y <= 48; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_TRUE(cellEquals(ws.mproject.Cells[y][x], file, kPrefix + (y * 48 + x) * kCell)) << y << "," << x;

    const TprojectCFG cfg = ws.mproject.cfg;
    const TpatternCfg pattern = ws.mproject.patterncfg;
    const TmosaicOptions options = ws.moptions;
    // The stored cells are kept apart so the loaded cells can be compared with them after memory
    // is scrambled.
    const QByteArray stored = file.mid(kPrefix);
    scramble(ws);
    // These three fields are not in the file; giving them distinct values shows that the load
    // keeps them.
    ws.mproject.SizeChanged = true;
    ws.mproject.Rendered = false;
    ws.mproject.MainViewScale = 3.5f;

    const Status st = ws.mproject.LoadProject(path);
    ASSERT_TRUE(st.ok()) << st.error().toStdString();
    EXPECT_EQ(bytesOf(ws.mproject.cfg), bytesOf(cfg));
    EXPECT_EQ(bytesOf(ws.mproject.patterncfg), bytesOf(pattern));
    EXPECT_EQ(bytesOf(ws.moptions), bytesOf(options));
    for (int y = 0; y <= 48; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_TRUE(cellEquals(ws.mproject.Cells[y][x], stored, (y * 48 + x) * kCell)) << y << "," << x;
    // What the file does not cover keeps its previous contents.
    const TCell scrambled = patternCell(0xA5);
    // Column 48 and row 49 lie outside the stored 49 by 48 block, and with AddonTilesCount 0 no
    // add-on is read, so all three keep the scramble pattern.
    EXPECT_TRUE(sameCell(ws.mproject.Cells[0][48], scrambled));
    EXPECT_TRUE(sameCell(ws.mproject.Cells[49][0], scrambled));
    EXPECT_TRUE(sameCell(ws.mproject.AddonTiles[0], scrambled));
    EXPECT_TRUE(ws.mproject.SizeChanged);
    EXPECT_FALSE(ws.mproject.Rendered);
    EXPECT_EQ(ws.mproject.MainViewScale, 3.5f);

    // Saving the loaded project again gives the same file.
    QTemporaryDir again;
    // The folder here ends in a slash; the file still lands as Mosaic.Prj inside it.
    ws.mproject.cfg.RootPath.set(again.path() + "/");
    ASSERT_TRUE(ws.mproject.SaveProject().ok());
    QByteArray second = ReadFileBytes(again.filePath("Mosaic.Prj"));
    QByteArray first = file;
    // Only RootPath differs.
    std::memset(first.data(), 0, 251);
    std::memset(second.data(), 0, 251);
    EXPECT_TRUE(first == second);
}

TEST(ProjectFile, MosaicPrjCarriesTheAddonCellsInUse)
{
    struct Case {
        const char* name;
        int vcc, hcc, addons;
    };
    // Vcc 0 and Hcc 0 is the circle layout, whose file holds no grid cells; 5001 is the most
    // add-ons the array holds.
    const Case cases[] = {
        {"circle layout, no add-ons", 0, 0, 0},  {"circle layout, one add-on", 0, 0, 1},
        {"circle layout, 37 add-ons", 0, 0, 37}, {"circle layout, all add-ons", 0, 0, 5001},
        {"rows without columns", 10, 0, 3},      {"grid with add-ons", 2, 3, 4},
    };
    Workspace ws;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        fillProject(ws, c.vcc, c.hcc, c.addons, 11);
        ws.mproject.cfg.RootPath.set(dir.path());
        ASSERT_TRUE(ws.mproject.SaveProject().ok());
        const QString path = dir.filePath("Mosaic.Prj");
        const QByteArray file = ReadFileBytes(path);
        // Rows 0 to Vcc of Hcc cells each: for 2 and 3 that is 3 × 3 = 9 cells. With Hcc 0 there
        // are none, whatever Vcc is.
        const qint64 grid = qint64(c.vcc + 1) * c.hcc * kCell;
        ASSERT_EQ(file.size(), kPrefix + grid + c.addons * kCell);

        QList<QByteArray> addons;
        for (int i = 0; i < c.addons; ++i)
            addons << bytesOf(ws.mproject.AddonTiles[i]);
        scramble(ws);
        ASSERT_TRUE(ws.mproject.LoadProject(path).ok());
        EXPECT_EQ(ws.mproject.cfg.AddonTilesCount, c.addons);
        for (int i = 0; i < c.addons; ++i)
            ASSERT_EQ(bytesOf(ws.mproject.AddonTiles[i]), addons[i]) << i;
        // With all 5001 add-ons read there is no later slot left to check.
        if (c.addons < 5001) {
            EXPECT_TRUE(sameCell(ws.mproject.AddonTiles[c.addons], patternCell(0xA5)));
        }
        // With no columns no grid cell is read, so the first cell keeps the scramble pattern.
        if (c.hcc == 0) {
            EXPECT_TRUE(sameCell(ws.mproject.Cells[0][0], patternCell(0xA5)));
        }
    }
}

TEST(ProjectFile, AHundredRowGridWritesAndReadsBackTheSpareRow)
{
    QTemporaryDir dir;
    Workspace ws;
    fillProject(ws, 100, 100, 0, 21);
    // The spare row 100 gets a different fill byte in each column, so a cell written to the wrong
    // place shows.
    for (int x = 0; x <= 100; ++x)
        ws.mproject.Cells[100][x] = patternCell(static_cast<std::uint8_t>(x));
    ws.mproject.cfg.RootPath.set(dir.path());
    ASSERT_TRUE(ws.mproject.SaveProject().ok());
    const QString path = dir.filePath("Mosaic.Prj");
    // 101 rows of 100 cells: rows 0 to Vcc inclusive, columns 0 to Hcc - 1.
    ASSERT_EQ(QFileInfo(path).size(), kPrefix + 101 * 100 * kCell);

    const TCell firstCell = ws.mproject.Cells[0][0];
    scramble(ws);
    ASSERT_TRUE(ws.mproject.LoadProject(path).ok());
    for (int x = 0; x < 100; ++x)
        ASSERT_TRUE(sameCell(ws.mproject.Cells[100][x], asStored(patternCell(static_cast<std::uint8_t>(x))))) << x;
    EXPECT_TRUE(sameCell(ws.mproject.Cells[0][0], firstCell));
    // Column 100 is never stored.
    EXPECT_TRUE(sameCell(ws.mproject.Cells[100][100], patternCell(0xA5)));
    EXPECT_TRUE(sameCell(ws.mproject.Cells[0][100], patternCell(0xA5)));
}

TEST(QuickSaveFile, HoldsEveryAddonCellAndEndsWithTheAddonCount)
{
    QTemporaryDir dir;
    Workspace ws;
    fillProject(ws, 48, 48, 7, 31);
    const QString path = dir.filePath("TempMosaic.Prj");
    ASSERT_TRUE(ws.mproject.SaveProjectFile(path).ok());
    const QByteArray file = ReadFileBytes(path);
    // The quick-save file holds all 5001 add-on slots whatever the count, then a 4-byte count:
    // 6269168 + 5001 × 2664 + 4 = 19591836.
    ASSERT_EQ(file.size(), 19591836);
    // The trailing count repeats AddonTilesCount, which sits at offset 256 of the settings.
    EXPECT_EQ(file.right(4), file.mid(256, 4));
    // The add-ons follow the 49 × 48 grid cells directly.
    const qint64 addonsAt = kPrefix + 49 * 48 * kCell;
    EXPECT_TRUE(cellEquals(ws.mproject.AddonTiles[0], file, addonsAt));
    EXPECT_TRUE(cellEquals(ws.mproject.AddonTiles[5000], file, addonsAt + 5000 * kCell));

    const QByteArray before = bytesOf(ws.mproject.AddonTiles);
    const TCell spare = ws.mproject.Cells[48][47];
    const TmosaicOptions options = ws.moptions;
    scramble(ws);
    const Status st = ws.mproject.LoadProjectFile(path);
    ASSERT_TRUE(st.ok()) << st.error().toStdString();
    EXPECT_EQ(ws.mproject.cfg.AddonTilesCount, 7);
    // All 5001 add-on slots come back, not only the 7 in use; the spare-row cell is restored as
    // well.
    EXPECT_EQ(bytesOf(ws.mproject.AddonTiles), before);
    EXPECT_TRUE(sameCell(ws.mproject.Cells[48][47], spare));
    EXPECT_EQ(bytesOf(ws.moptions), bytesOf(options));
}

TEST(QuickSaveFile, TheCountAtTheEndDecidesAddonTilesCount)
{
    QTemporaryDir dir;
    Workspace ws;
    fillProject(ws, 1, 1, 7, 41);
    const QString path = dir.filePath("TempMosaic.Prj");
    ASSERT_TRUE(ws.mproject.SaveProjectFile(path).ok());
    QByteArray file = ReadFileBytes(path);
    // Only the count inside the settings is changed, to 3. The load still reports 7, the value at
    // the end of the file.
    setInt(file, 256, 3);
    writeFile(path, file);
    ASSERT_TRUE(ws.mproject.LoadProjectFile(path).ok());
    EXPECT_EQ(ws.mproject.cfg.AddonTilesCount, 7);
    // The circle layout of a quick-save file has no grid cells at all.
    fillProject(ws, 0, 0, 5001, 42);
    ASSERT_TRUE(ws.mproject.SaveProjectFile(path).ok());
    // In the circle layout the file is the records, the 5001 add-on slots and the count, with no
    // grid bytes.
    EXPECT_EQ(QFileInfo(path).size(), kPrefix + 5001 * kCell + 4);
}

TEST(ProjectFile, RefusedFilesLeaveProjectAndOptionsUnchanged)
{
    QTemporaryDir dir;
    Workspace ws;
    fillProject(ws, 48, 48, 2, 51);
    ws.mproject.cfg.RootPath.set(dir.path());
    ASSERT_TRUE(ws.mproject.SaveProject().ok());
    ASSERT_TRUE(ws.mproject.SaveProjectFile(dir.filePath("TempMosaic.Prj")).ok());
    const QByteArray project = ReadFileBytes(dir.filePath("Mosaic.Prj"));
    const QByteArray quick = ReadFileBytes(dir.filePath("TempMosaic.Prj"));
    const qint64 projectSize = project.size();
    const qint64 quickSize = quick.size();
    // Two add-ons add two records to the 48 by 48 size.
    ASSERT_EQ(projectSize, 6269168 + 2 * kCell);

    struct Case {
        const char* name;
        bool quickSave;
        QByteArray contents;
        QString error;
    };
    // Copies the file with one 32-bit value replaced. Offsets 256, 260 and 264 hold
    // AddonTilesCount, Vcc and Hcc.
    auto patched = [](QByteArray bytes, qsizetype at, std::int32_t v) {
        setInt(bytes, at, v);
        return bytes;
    };
    // For Vcc 100 with 48 columns and 2 add-ons the counts need 3440 + 101 × 48 × 2664 + 2 × 2664
    // bytes, more than the file has. Files under 3440 bytes are refused by their size alone. A
    // project file read as quick-save lacks the add-on slots and the trailing count.
    const Case cases[] = {
        {"Vcc 101", false, patched(project, 260, 101), "Mosaic.Prj: Vcc is 101, at most 100 allowed"},
        {"Vcc 5000", false, patched(project, 260, 5000), "Mosaic.Prj: Vcc is 5000, at most 100 allowed"},
        {"Vcc -2", false, patched(project, 260, -2), "Mosaic.Prj: Vcc is -2, at least 0 expected"},
        {"Hcc -1", false, patched(project, 264, -1), "Mosaic.Prj: Hcc is -1, at least 0 expected"},
        {"Hcc 101", false, patched(project, 264, 101), "Mosaic.Prj: Hcc is 101, at most 100 allowed"},
        {"AddonTilesCount 5002", false, patched(project, 256, 5002),
         "Mosaic.Prj: AddonTilesCount is 5002, at most 5001 allowed"},
        {"AddonTilesCount -1", false, patched(project, 256, -1),
         "Mosaic.Prj: AddonTilesCount is -1, at least 0 expected"},
        {"one byte short", false, project.left(projectSize - 1),
         QStringLiteral("Mosaic.Prj: file is %1 bytes, the counts need %2").arg(projectSize - 1).arg(projectSize)},
        {"counts larger than the data", false, patched(project, 260, 100),
         QStringLiteral("Mosaic.Prj: file is %1 bytes, the counts need %2")
             .arg(projectSize)
             .arg(kPrefix + 101 * 48 * kCell + 2 * kCell)},
        {"shorter than the records", false, project.left(100), "Mosaic.Prj: file is 100 bytes, at least 3440 expected"},
        {"empty", false, QByteArray(), "Mosaic.Prj: file is 0 bytes, at least 3440 expected"},
        {"quick-save count at the end 5002", true, patched(quick, quickSize - 4, 5002),
         "TempMosaic.Prj: AddonTilesCount at the end is 5002, at most 5001 allowed"},
        {"quick-save count at the end -1", true, patched(quick, quickSize - 4, -1),
         "TempMosaic.Prj: AddonTilesCount at the end is -1, at least 0 expected"},
        {"quick-save count in the records 5002", true, patched(quick, 256, 5002),
         "TempMosaic.Prj: AddonTilesCount is 5002, at most 5001 allowed"},
        {"quick-save Vcc 101", true, patched(quick, 260, 101), "TempMosaic.Prj: Vcc is 101, at most 100 allowed"},
        {"quick-save one byte short", true, quick.left(quickSize - 1),
         QStringLiteral("TempMosaic.Prj: file is %1 bytes, the counts need %2").arg(quickSize - 1).arg(quickSize)},
        {"a project file read as quick-save", true, project,
         QStringLiteral("TempMosaic.Prj: file is %1 bytes, the counts need %2").arg(projectSize).arg(quickSize)},
    };
    // The workspace is refilled with other counts and another seed, so any record a refused load
    // copied in would change the snapshot.
    fillProject(ws, 5, 6, 9, 52);
    const QByteArray before = snapshot(ws);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.quickSave ? "TempMosaic.Prj" : "Mosaic.Prj");
        writeFile(path, c.contents);
        const Status st = c.quickSave ? ws.mproject.LoadProjectFile(path) : ws.mproject.LoadProject(path);
        ASSERT_FALSE(st.ok());
        // Each error begins with the file's folder, a slash and the file name, then gives the
        // reason.
        EXPECT_EQ(st.error(), dir.path() + QLatin1Char('/') + c.error); // the folder, then the file
        ASSERT_TRUE(snapshot(ws) == before);
    }

    // This folder does not exist, so both readers fail to open the file.
    const QString missing = dir.filePath("gone/Mosaic.Prj");
    for (bool quickSave : {false, true}) {
        SCOPED_TRACE(quickSave ? "missing quick-save file" : "missing project file");
        const Status st = quickSave ? ws.mproject.LoadProjectFile(missing) : ws.mproject.LoadProject(missing);
        ASSERT_FALSE(st.ok());
        EXPECT_TRUE(st.error().startsWith(missing + ": cannot open for reading")) << st.error().toStdString();
        ASSERT_TRUE(snapshot(ws) == before);
    }
}

TEST(ProjectFile, NumbersThatAreNotFiniteOrOutOfRangeAreRefusedByName)
{
    QTemporaryDir dir;
    Workspace ws;
    fillProject(ws, 4, 5, 3, 91);
    ws.mproject.cfg.RootPath.set(dir.path());
    ASSERT_TRUE(ws.mproject.SaveProject().ok());
    ASSERT_TRUE(ws.mproject.SaveProjectFile(dir.filePath("TempMosaic.Prj")).ok());
    const QByteArray project = ReadFileBytes(dir.filePath("Mosaic.Prj"));
    const QByteArray quick = ReadFileBytes(dir.filePath("TempMosaic.Prj"));

    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Offset of grid cell y,x in the 5-column project, row by row.
    const auto cellAt = [](int y, int x) { return kPrefix + (qint64(y) * 5 + x) * kCell; };
    // Five rows, 0 to Vcc 4, of 5 cells each come before the first add-on.
    const qint64 addon0 = kPrefix + 5 * 5 * kCell; // after rows 0..Vcc
    struct Case {
        const char* name;
        bool quickSave;
        qint64 at;
        bool isFloat; // else double
        double value;
        const char* field;
        const char* range;
    };
    // Each case plants one value at a field's offset. Within a cell, CellRectReal.Left is at 20,
    // CellRect.Left at 36 and CellCenterReal.Y at 60. The polygon points start at 64, 8 bytes
    // each, Rotate is at 160, and the colour info is at 168, whose ci64 entries start 180 further
    // on at 36 bytes each. 1e-300 is refused because it is above 0 but below the lower end 1.
    const Case cases[] = {
        {"NaN cell rectangle", false, cellAt(0, 0) + 36, true, nan, "cell (row 0, column 0) CellRect.Left is nan",
         "a finite value from -1e+08 to 1e+08"},
        {"infinite polygon vertex", false, cellAt(3, 4) + 64 + 3 * 8, true, inf,
         "cell (row 3, column 4) CellPolyReal.pt[3].X is inf", "a finite value from -1e+08 to 1e+08"},
        {"huge cell centre", false, cellAt(1, 2) + 60, true, 3e9, "cell (row 1, column 2) CellCenterReal.Y is 3e+09",
         "a finite value from -1e+08 to 1e+08"},
        {"NaN rotation", false, cellAt(2, 0) + 160, false, nan, "cell (row 2, column 0) Rotate is nan",
         "a finite value from -10000 to 10000"},
        {"NaN colour", false, cellAt(0, 1) + 168 + 180 + 17 * 36, true, nan,
         "cell (row 0, column 1) ICinfo.ci64[17].Lab.X is nan", "a finite value from -1000 to 1000"},
        {"add-on cell", false, addon0 + 2 * kCell + 20, true, -inf, "add-on cell 2 CellRectReal.Left is -inf",
         "a finite value from -1e+08 to 1e+08"},
        {"denormal WidthPx", false, 504, false, 1e-300, "WidthPx is 1e-300", "0 or a finite value from 1 to 1e+08"},
        {"huge CellWdPx", false, 424, false, 1e9, "CellWdPx is 1e+09", "0 or a finite value from 0.001 to 1e+06"},
        {"huge CellHtPx", false, 432, false, 1e9, "CellHtPx is 1e+09", "0 or a finite value from 0.001 to 1e+06"},
        {"NaN FullWidthF", false, 392, false, nan, "FullWidthF is nan", "0 or a finite value from 0.001 to 1e+07"},
        {"negative PreviewScale", false, 480, false, -1, "PreviewScale is -1",
         "0 or a finite value from 1e-06 to 1e+06"},
        {"pattern pitch 0", false, 536 + 252, true, 0, "patterncfg.Hscale is 0", "a finite value from 0.01 to 100"},
        {"element pitch 0", false, 536 + 272 + 16, false, 0, "patterncfg.CellGroup[0][0].Vscale is 0",
         "a finite value from 0.01 to 100"},
        {"NaN alpha blend", false, 3368 + 48, false, nan, "AlphaBlend is nan", "a finite value from 0 to 1"},
        {"infinite weight", false, 3368 + 20, true, inf, "WeightL is inf", "a finite value from 0 to 100"},
        {"quick-save add-on cell", true, addon0 + 1 * kCell + 36, true, nan, "add-on cell 1 CellRect.Left is nan",
         "a finite value from -1e+08 to 1e+08"},
    };
    // Memory is refilled with other counts and another seed before any refused load, so the
    // snapshot would show any record copied in.
    fillProject(ws, 2, 3, 1, 92);
    const QByteArray before = snapshot(ws);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = c.quickSave ? quick : project;
        // Floats are narrowed and written as 4 bytes, which keeps NaN and infinity; doubles are
        // written as 8 bytes.
        if (c.isFloat) {
            const float f = static_cast<float>(c.value);
            std::memcpy(bytes.data() + c.at, &f, 4);
        } else {
            std::memcpy(bytes.data() + c.at, &c.value, 8);
        }
        const QString path = dir.filePath(c.quickSave ? "TempMosaic.Prj" : "Mosaic.Prj");
        writeFile(path, bytes);
        const Status st = c.quickSave ? ws.mproject.LoadProjectFile(path) : ws.mproject.LoadProject(path);
        ASSERT_FALSE(st.ok());
        // The message names the field and its value, then the allowed range.
        EXPECT_EQ(st.error(), QStringLiteral("%1: %2, %3 expected").arg(path, c.field, c.range));
        ASSERT_TRUE(snapshot(ws) == before);
    }
}

TEST(ProjectFile, GapsAndStringTailsAreWrittenAsZeros)
{
    QTemporaryDir dir;
    Workspace ws;
    fillProject(ws, 3, 3, 2, 93);
    ws.mproject.cfg.RootPath.set(dir.path());
    // With the name empty, the byte at 536 + 200 lies in the tail past its text.
    ws.mproject.patterncfg.Name.clear();
    ASSERT_TRUE(ws.mproject.SaveProject().ok());
    const QByteArray clean = ReadFileBytes(dir.filePath("Mosaic.Prj"));

    // A file written elsewhere with bytes in the gaps and after the strings' text.
    QByteArray dirty = clean;
    const qint64 cell0 = kPrefix, addon1 = kPrefix + 4 * 3 * kCell + kCell;
    // Each offset lies in a gap or past a string's text. They cover the settings gaps from 251 to
    // 530, the pattern gap at 536 + 268, the options gaps after 3368, the cell gaps at 53, 156 and
    // 2662, and a reserved HSL byte in an add-on's colour info.
    const qint64 noise[] = {251,         200 /* RootPath tail */,
                            284,         332,
                            412,         476,
                            530,         536 + 200 /* Name tail */,
                            536 + 268,   3368 + 29,
                            3368 + 39,   3368 + 44,
                            3368 + 66,   cell0 + 53,
                            cell0 + 156, cell0 + 2662,
                            addon1 + 53, addon1 + 168 + 16 /* reserved HSL */};
    for (qint64 at : noise)
        dirty[at] = char(0x5A);
    writeFile(dir.filePath("Mosaic.Prj"), dirty);
    ASSERT_TRUE(ws.mproject.LoadProject(dir.filePath("Mosaic.Prj")).ok());
    ASSERT_TRUE(ws.mproject.SaveProject().ok());
    const QByteArray saved = ReadFileBytes(dir.filePath("Mosaic.Prj"));
    ASSERT_EQ(saved.size(), clean.size());
    for (qint64 at : noise) {
        SCOPED_TRACE(at);
        // After the load and the save every noisy byte is zero again, and the whole file equals
        // the clean one.
        EXPECT_EQ(saved[at], '\0');
    }
    EXPECT_TRUE(saved == clean);
}

TEST(ProjectFile, BytesAfterTheLastBlockAreIgnored)
{
    QTemporaryDir dir;
    Workspace ws;
    fillProject(ws, 3, 4, 2, 61);
    ws.mproject.cfg.RootPath.set(dir.path());
    ASSERT_TRUE(ws.mproject.SaveProject().ok());
    const QString path = dir.filePath("Mosaic.Prj");
    QByteArray file = ReadFileBytes(path);
    // 5000 extra bytes follow the last add-on record.
    writeFile(path, file + QByteArray(5000, '\x7f'));
    scramble(ws);
    const TCell untouchedAddon = ws.mproject.AddonTiles[2];
    ASSERT_TRUE(ws.mproject.LoadProject(path).ok());
    // Only two add-ons are counted, so slot 2 keeps its scrambled bytes.
    EXPECT_TRUE(sameCell(ws.mproject.AddonTiles[2], untouchedAddon));
    // Everything the file covers came back.
    ws.mproject.cfg.RootPath.set(dir.path());
    ASSERT_TRUE(ws.mproject.SaveProject().ok());
    EXPECT_TRUE(ReadFileBytes(path) == file);
}

TEST(ProjectFile, AFailedWriteKeepsThePreviousFile)
{
    QTemporaryDir dir;
    Workspace ws;
    fillProject(ws, 10, 12, 3, 71);
    ws.mproject.cfg.RootPath.set(dir.path());
    const QString quickPath = dir.filePath("TempMosaic.Prj");
    ASSERT_TRUE(ws.mproject.SaveProject().ok());
    ASSERT_TRUE(ws.mproject.SaveProjectFile(quickPath).ok());
    const QByteArray project = ReadFileBytes(dir.filePath("Mosaic.Prj"));
    const QByteArray quick = ReadFileBytes(quickPath);

    fillProject(ws, 20, 20, 0, 72);
    ws.mproject.cfg.RootPath.set(dir.path());
    // The hook is set only for the two saves and cleared right after, so later saves write
    // normally.
    setWriteFaultHook(&failEveryWrite);
    const Status saved = ws.mproject.SaveProject();
    const Status quickSaved = ws.mproject.SaveProjectFile(quickPath);
    setWriteFaultHook(nullptr);

    ASSERT_FALSE(saved.ok());
    ASSERT_FALSE(quickSaved.ok());
    EXPECT_TRUE(saved.error().contains("Mosaic.Prj")) << saved.error().toStdString();
    EXPECT_TRUE(quickSaved.error().contains("TempMosaic.Prj")) << quickSaved.error().toStdString();
    // Both files keep their earlier contents byte for byte.
    EXPECT_TRUE(ReadFileBytes(dir.filePath("Mosaic.Prj")) == project);
    EXPECT_TRUE(ReadFileBytes(quickPath) == quick);
    // Only the two files remain, so a failed save leaves no other file in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"Mosaic.Prj", "TempMosaic.Prj"}));
}

TEST(ProjectFile, WritersRefuseCountsTheArraysCannotHoldAndAProjectWithoutFolder)
{
    QTemporaryDir dir;
    Workspace ws;
    struct Case {
        const char* name;
        int vcc, hcc, addons;
        QString error;
    };
    // Both writers check the counts against the array bounds of 100 rows, 100 columns and 5001
    // add-ons, and give the same reason, prefixed by their own file name.
    const Case cases[] = {
        {"Vcc 101", 101, 10, 0, "Vcc is 101, at most 100 allowed"},
        {"Hcc 101", 10, 101, 0, "Hcc is 101, at most 100 allowed"},
        {"AddonTilesCount 5002", 0, 0, 5002, "AddonTilesCount is 5002, at most 5001 allowed"},
        {"negative Vcc", -1, 10, 0, "Vcc is -1, at least 0 expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillProject(ws, c.vcc, c.hcc, c.addons, 81);
        ws.mproject.cfg.RootPath.set(dir.path());
        const Status st = ws.mproject.SaveProject();
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(st.error(), "Mosaic.Prj: " + c.error);
        const Status quick = ws.mproject.SaveProjectFile(dir.filePath("TempMosaic.Prj"));
        ASSERT_FALSE(quick.ok());
        EXPECT_EQ(quick.error(), "TempMosaic.Prj: " + c.error);
        // A refused save creates no file at all.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    fillProject(ws, 2, 2, 0, 82);
    // Without a folder, SaveProject refuses rather than write Mosaic.Prj.
    ws.mproject.cfg.RootPath.clear();
    const Status st = ws.mproject.SaveProject();
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error(), QString("Mosaic.Prj: the project has no folder (RootPath is empty)"));
}
