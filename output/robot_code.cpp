/*
 * Turns one page of the project's cell grid into the lines of a motion program and saves them as
 * ASCII. RobotPage cuts the page's block of cells out of the grid through pageSpan.
 * GenerateRobotCode walks that block once for each library tile: it takes each placed tile from
 * the next slot of its feeder tray, moves it to its cell relative to the page's top-left cell, and
 * ends by returning to feeder 1's base. RobotInfoLabels gives the labels for a page size, and
 * SaveRobotCode writes the lines with CR LF endings.
 */
#include "output/robot_code.h"

#include "engine/grid_bounds.h"
#include "engine/project.h"
#include "platform/file_io.h"
#include "platform/number_format.h"
#include "tilelib/tilelib.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// A tray holds 8 columns by 10 rows of slots, 80 in all, 20 units apart. The placement after the
// 80th starts a new panel at slot 0.
constexpr int kTrayColumns = 8;
constexpr int kTrayRows = 10;
constexpr int kTraySlots = kTrayColumns * kTrayRows;
constexpr double kTrayPitchX = 20;
constexpr double kTrayPitchY = 20;
// Every place move is shifted 400 units left of the cell's position relative to the page's
// reference cell.
constexpr double kPlaceOffsetX = -400;
constexpr double kExtraTrayPitch = 200;
constexpr double kExtraTrayRowY = 600;

const char* const kPickSequence[] = {"M201", "G4P 500", "M202", "G4P 500", "M101", "G4P 500"};
const char* const kPlaceSequence[] = {"M201", "G4P 500", "M102", "G4P 500", "M101", "G4P 500"};

// The number of pages needed for `a` cells at `b` cells a page, rounded up: 48 cells at 10 a page
// give 5. A page size of 0 or less gives 0 pages.
int ceilDiv(int a, int b)
{
    return b > 0 ? (a + b - 1) / b : 0;
}

// A rapid move in G-code form, with each coordinate given two decimals and a width of 4 in the
// given locale.
QString move(double x, double y, const QLocale& locale)
{
    return QStringLiteral("g0 X") + FormatFixed(x, 2, 4, locale) + QStringLiteral(" Y") + FormatFixed(y, 2, 4, locale);
}

TPointF centreOf(const TRectF& r)
{
    return TPointF{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

// One side of a page: first = page * perPage, last = min(count - 1, first + perPage - 1),
// in 64 bits. A page before the first (a negative page number) or without cells (a page
// size below 1) is empty, so the block never leaves 0..count-1.
void pageSpan(int page, int perPage, int count, int& first, int& last)
{
    const std::int64_t lo = std::int64_t(page) * perPage;
    if (lo < 0 || perPage < 1) {
        first = 0;
        last = -1;
        return;
    }
    first = int(std::min<std::int64_t>(lo, std::numeric_limits<int>::max()));
    // Example: page 2 of 10 cells in a row of 25 gives first 20 and last min(24, 29) = 24. Page 3
    // gives first 30 and last 24, which is an empty span.
    last = int(std::min<std::int64_t>(count - 1, lo + perPage - 1));
}

} // namespace

RobotPageBlock RobotPage(const TMosaicProject& project, const RobotCodePage& page)
{
    RobotPageBlock b;
    // Columns use the page's x and its horizontal size, rows its y and its vertical size, each
    // bounded by the grid's own counts.
    pageSpan(page.x, page.cellsH, gridColumnCount(project.cfg), b.x1, b.x2);
    pageSpan(page.y, page.cellsV, gridRowCount(project.cfg), b.y1, b.y2);
    return b;
}

RobotInfo RobotInfoLabels(const TMosaicProject& project, int ch, int cv, const QLocale& locale)
{
    const TprojectCFG& c = project.cfg;
    // The page counts use Hcc and Vcc as configured, not the clamped grid counts that RobotPage
    // uses.
    const int pagesH = ceilDiv(c.Hcc, ch);
    const int pagesV = ceilDiv(c.Vcc, cv);
    RobotInfo info;
    info.horizontalCount = QStringLiteral("Horizontal Tile Count :%1").arg(c.Hcc);
    info.verticalCount = QStringLiteral("Vertical Tile Count :%1").arg(c.Vcc);
    info.mosaicSize = QStringLiteral("Mosaic size: ") + FormatFixed(c.FullWidthF, 2, 4, locale) +
                      QStringLiteral(" x ") + FormatFixed(c.FullHeightF, 2, 4, locale) + project.SizeUnitStr.get();
    info.pageCount = QStringLiteral("Page count: %1 x %2 = %3").arg(pagesH).arg(pagesV).arg(pagesH * pagesV);
    return info;
}

RobotFeederBase RobotFeederBasePosition(int feeder)
{
    // Feeders 0 to 4 come from the table. Any other number, negative ones included, falls on the
    // row at y = 600: feeder 5 at x 200, feeder 6 at x 400.
    static constexpr RobotFeederBase kBaseTable[5] = {{-500, 0}, {0, 0}, {0, 300}, {0, 0}, {0, 0}};
    if (feeder >= 0 && feeder < 5) return kBaseTable[feeder];
    return RobotFeederBase{(feeder - 4) * kExtraTrayPitch, kExtraTrayRowY};
}

QStringList GenerateRobotCode(const TMosaicProject& project, const TTilelib& library, const RobotCodePage& page,
                              Progress* progress, const Platform& platform, const QLocale& locale)
{
    const RobotPageBlock b = RobotPage(project, page);
    QStringList lines;
    lines << QStringLiteral("(** Page X%1Y%2  **)").arg(page.x).arg(page.y);

    // The reference point is the page's top-left cell; a page beyond the mosaic has no
    // cell to place, so its reference is never read.
    const bool pageHasCells = b.x1 <= b.x2 && b.y1 <= b.y2;
    if (progress) {
        progress->setMaximum(pageHasCells ? (b.x2 - b.x1 + 1) * (b.y2 - b.y1 + 1) : 0);
        progress->setValue(0);
    }
    int done = 0;
    const TPointF c0 = pageHasCells ? centreOf(project.Cells[b.y1][b.x1].CellRectReal) : TPointF{0, 0};

    const int count = tileCount(library);
    // Every library tile gets its feeder header and count line, even when no cell of the page uses
    // it. Feeder t + 1 serves tile t.
    for (int t = 0; t < count; ++t) {
        const int feeder = t + 1;
        const RobotFeederBase base = RobotFeederBasePosition(feeder);
        int placed = 0;
        int slot = 0;
        lines << QStringLiteral("(***Feeder ID%1  ===================================***)").arg(feeder);
        // Within a tile the block is walked column by column, top to bottom in each column, and
        // this sets the order of the picks.
        for (int x = b.x1; x <= b.x2; ++x) {
            for (int y = b.y1; y <= b.y2; ++y) {
                const TCell& cell = project.Cells[y][x];
                if (cell.TileID != t) continue;
                if (progress) progress->setValue(++done);
                PumpEvents(platform);
                // Slot s sits at column s % 8 and row s / 8 of the tray, so slot 9 is 20 units
                // right of the base and 20 units below it.
                lines << move((slot % kTrayColumns) * kTrayPitchX + base.X,
                              (slot / kTrayColumns) * kTrayPitchY + base.Y, locale);
                for (const char* l : kPickSequence)
                    lines << QString::fromLatin1(l);
                const TPointF c = centreOf(cell.CellRectReal);
                // Cell positions are relative to the centre of the page's top-left cell, so every
                // page's program starts from the same origin.
                lines << move(double(c.X) - c0.X + kPlaceOffsetX, double(c.Y) - c0.Y, locale);
                for (const char* l : kPlaceSequence)
                    lines << QString::fromLatin1(l);
                lines << QString();
                ++placed;
                if (++slot == kTraySlots) {
                    lines << QStringLiteral("(***change new panel! ----------------------------------***)");
                    slot = 0;
                }
            }
        }
        lines << QStringLiteral("(***Tile count: %1  ***)").arg(placed) << QString() << QString();
    }
    lines << QStringLiteral("(***Finished, return to zero pos ----------------------------------***)");
    // Feeder 1's base, (0, 0) in the table, is the zero position the program ends on.
    const RobotFeederBase home = RobotFeederBasePosition(1);
    lines << move(home.X, home.Y, locale);
    if (progress) progress->setValue(0);
    return lines;
}

QString RobotCodeFileName(int px, int py)
{
    return QStringLiteral("Robot_X%1Y%2").arg(px).arg(py);
}

Status SaveRobotCode(const QStringList& lines, const QString& path)
{
    QByteArray bytes;
    for (const QString& l : lines) {
        // ASCII: anything outside it (only possible through a locale's separator) is '?'.
        for (QChar ch : l)
            bytes.append(ch.unicode() < 128 ? static_cast<char>(ch.unicode()) : '?');
        // Every line ends with CR LF, the last one included.
        bytes.append("\r\n");
    }
    // The bytes go through a temporary file, so `path` gets either the whole program or nothing.
    return writeFileAtomically(path, bytes);
}
