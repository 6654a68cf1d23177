/*
 * Maps a grid position to an element of the pattern's repeating group and lists pattern files.
 * elementAt wraps column and row into the group, with counts clamped to 1..8, so the shape,
 * rotation and rectangle accessors all read the same element for a position, and
 * BuildPatternShapeMasks fills masks in the same [row][column] layout. ListPatterns empties both
 * lists, then appends the program folder's files before the user folder's.
 */
#include "engine/patterns.h"

#include "platform/natural_order.h"

#include "imaging/shapes.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

// Counts outside 1..8 never reach here from a file (LoadPattern refuses them), but a
// record filled another way is kept inside the 8 x 8 group rather than trusted.
int groupCount(std::int32_t count)
{
    return std::clamp<std::int32_t>(count, 1, kPatternGroupMax);
}

int wrap(int index, int count)
{
    // C++ % keeps the dividend's sign: index -1 with count 3 gives -1, and adding the count makes
    // it 2, so negative positions also wrap into 0..count-1; count is positive because callers
    // pass it through groupCount.
    const int m = index % count;
    return m < 0 ? m + count : m;
}

const TCellGroupItem& elementAt(const TpatternCfg& pattern, int x, int y)
{
    return pattern.CellGroup[wrap(y, groupCount(pattern.VertGroupCount))][wrap(x, groupCount(pattern.HorzGroupCount))];
}

void appendPatternFiles(QStringList& names, QStringList& paths, const QString& folder)
{
    // An empty path would make QDir list the working directory.
    if (folder.isEmpty()) return;
    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QStringList{QStringLiteral("*.pat")}, QDir::Files, QDir::Unsorted);
    // The pattern pack numbers its files in the order it means them to be offered.
    QStringList found;
    for (const QFileInfo& entry : entries)
        found << entry.fileName();
    // NaturalOrder gives indices into found, which was filled entry by entry, so each index also
    // picks the matching QFileInfo.
    for (const qsizetype i : NaturalOrder(found)) {
        names << entries[i].fileName();
        paths << entries[i].absoluteFilePath();
    }
}

} // namespace

TpatternCfg DefaultPattern()
{
    TpatternCfg p;
    std::memset(&p, 0, sizeof p);
    p.Hscale = 1.0f;
    p.Vscale = 1.0f;
    p.HorzGroupCount = 1;
    p.VertGroupCount = 1;
    for (auto& row : p.CellGroup)
        for (TCellGroupItem& e : row)
            e = TCellGroupItem{1, 0.0f, 1.0, 1.0, 0.0, 0.0};
    return p;
}

std::int32_t PatternCellShape(const TpatternCfg& pattern, int x, int y)
{
    return elementAt(pattern, x, y).Shape;
}

float PatternCellRotate(const TpatternCfg& pattern, int x, int y)
{
    return elementAt(pattern, x, y).Rotate;
}

TRectF PatternCellRect(int x, int y, float cellWidth, float cellHeight, float gapW, float gapH,
                       const TpatternCfg& pattern)
{
    const TCellGroupItem& e = elementAt(pattern, x, y);
    TRectF r;
    // Offset and pitch scale move the cell but its size stays cellWidth: column 2 with Hoffset
    // 0.5, width 10, Hscale 1 and gapW 2 gives Left (2 + 0.5) * 10 * 1 + 2 * 2 = 29 and Right 39.
    r.Left = static_cast<float>((x + e.Hoffset) * cellWidth * e.Hscale + static_cast<double>(x) * gapW);
    r.Top = static_cast<float>((y + e.Voffset) * cellHeight * e.Vscale + static_cast<double>(y) * gapH);
    r.Right = r.Left + cellWidth;
    r.Bottom = r.Top + cellHeight;
    return r;
}

void BuildPatternShapeMasks(ShapeMasks& masks, const TpatternCfg& pattern)
{
    const int rows = groupCount(pattern.VertGroupCount);
    const int cols = groupCount(pattern.HorzGroupCount);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            MakeShapeMask(pattern.CellGroup[r][c].Shape, masks[r][c]);
}

void ListPatterns(QStringList& names, QStringList& paths, const QString& programPatternFolder,
                  const QString& userPatternFolder)
{
    names.clear();
    paths.clear();
    appendPatternFiles(names, paths, programPatternFolder);
    appendPatternFiles(names, paths, userPatternFolder);
}
