/*
 * Tallies colours into hue, saturation and value buckets and draws wheel charts of the buckets
 * that occur. CountColor converts one colour to HSV and adds one to two counts: one for the
 * three-way bucket and one for the hue alone. The histogram builders clear the record first, then
 * count every cell colour of a project or every tile colour of a library. DrawColorWheel only
 * checks whether each count is above zero, and draws a dot on rings around a centre for each
 * occupied bucket.
 */
#include "render/color_charts.h"

#include "engine/grid_bounds.h"
#include "engine/workspace.h"
#include "imaging/canvas.h"
#include "imaging/color_convert.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Index of the band that `value` falls in: its whole part divided by `width`, clamped to 0..last.
// For example, 70.9 at width 34 gives 70 / 34 = 2.
int bucket(double value, int width, int last)
{
    return std::clamp(int(std::trunc(value)) / width, 0, last);
}

TAlphaColor hsvColor(double h, double s, double v)
{
    int r, g, b, gray;
    HSVToRGB(h, s, v, r, g, b, gray);
    // The components are clamped to 0..255 before packing, and the colour is fully opaque; the
    // gray output is not used.
    return MakeColor(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255), 255);
}

void circle(QPainter& painter, QPointF centre, double radius)
{
    painter.drawEllipse(centre, radius, radius);
}

// A filled dot of `radius` at `distance` from `centre` at the angle of hue bucket j.
void dot(QPainter& painter, QPointF centre, int j, double distance, double radius, TAlphaColor color)
{
    // Bucket j sits at j * 6 degrees, converted to radians; because the y axis points down, larger
    // angles go clockwise on screen.
    const double theta = j * 6 * std::numbers::pi / 180;
    painter.setBrush(toQColor(color));
    painter.drawEllipse(centre + distance * QPointF(std::cos(theta), std::sin(theta)), radius, radius);
}

QImage whiteChart(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(toQColor(0xFFFFFFFF));
    return img;
}

} // namespace

void ClearColorHistogram(TColorHistogram& hist)
{
    std::memset(&hist, 0, sizeof hist);
}

void CountColor(TColorHistogram& hist, TAlphaColor rgb)
{
    int a, r, g, b;
    SplitColor(rgb, a, r, g, b);
    double H, S, V;
    RGBToHSV(r, g, b, H, S, V);
    const int last = kColorBands - 1;
    ++hist.HSVCount[bucket(H, 6, kHueBuckets - 1)][bucket(S, 34, last)][bucket(V, 34, last)];
    ++hist.HueCount[std::clamp(int(std::trunc(H / 6)), 0, kHueBuckets - 1)];
}

void ProjectColorHistogram(TColorHistogram& hist, const TMosaicProject& project)
{
    ClearColorHistogram(hist);
    // Every stored grid cell and every add-on cell is counted by its first colour record, whether
    // it is enabled or not.
    const int rows = gridRowsStored(project.cfg);
    const int cols = gridColumnsStored(project.cfg);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            CountColor(hist, project.Cells[y][x].ICinfo.ci1.rgb);
    const int n = addonCellCount(project.cfg);
    for (int j = 0; j < n; ++j)
        CountColor(hist, project.AddonTiles[j].ICinfo.ci1.rgb);
}

void TileLibColorHistogram(TColorHistogram& hist, const TTilelib& library)
{
    ClearColorHistogram(hist);
    const int n = tileRecordCount(library);
    for (int i = 0; i < n; ++i)
        CountColor(hist, library.items[i].ColorInfo.ci1.rgb);
}

void TileLibColorHistogram(TColorHistogram& hist, const Workspace& ws, int source)
{
    // Any other source leaves the histogram empty, so the chart shows no occupied buckets.
    if (source == kChartSourceWorking)
        TileLibColorHistogram(hist, ws.mtilelib);
    else if (source == kChartSourceBrowse)
        TileLibColorHistogram(hist, ws.mbrowselib);
    else
        ClearColorHistogram(hist);
}

void DrawColorWheel(QImage& bitmap, const TColorHistogram& hist, int kind)
{
    if (kind != kChartThreeWheels && kind != kChartHueWheel) return;
    bitmap = kind == kChartThreeWheels ? whiteChart(1080, 360) : whiteChart(360, 360);
    Canvas canvas(bitmap);
    Canvas::Scene scene(canvas);
    QPainter& painter = scene.painter();
    painter.setOpacity(1.0);

    if (kind == kChartThreeWheels) {
        for (int v = 0; v < kColorBands; ++v) {
            // Band 0 (dark) on the right, band 2 (bright) on the left.
            const QPointF C((2 - v) * 360 + 180, 180);
            painter.setPen(canvas.pen());
            painter.setBrush(Qt::NoBrush);
            // The rings at 110, 130, 150 and 170 separate the saturation dots at 120, 140 and 160;
            // the dots of the outer reference ring sit at 175.
            for (double radius : {180.0, 170.0, 150.0, 130.0, 110.0})
                circle(painter, C, radius);
            painter.setPen(Qt::NoPen);
            for (int s = 0; s < kColorBands; ++s)
                for (int j = 0; j < kHueBuckets; ++j) {
                    dot(painter, C, j, 175, 4, hsvColor(j * 6, 99, 99));
                    // For s = 1 in band v = 2 the dot's colour is hue j * 6 at saturation 66 and
                    // value 99. The reference dot above is redrawn once per s at the same place.
                    if (hist.HSVCount[j][s][v] > 0)
                        dot(painter, C, j, 120 + 20 * s, 9, hsvColor(j * 6, 33 * (s + 1), 33 * (v + 1)));
                }
        }
        return;
    }

    const QPointF C(180, 180);
    painter.setPen(canvas.pen());
    painter.setBrush(Qt::NoBrush);
    for (double radius : {180.0, 170.0, 150.0})
        circle(painter, C, radius);
    painter.setPen(Qt::NoPen);
    for (int j = 0; j < kHueBuckets; ++j) {
        const TAlphaColor color = hsvColor(j * 6, 99, 99);
        dot(painter, C, j, 175, 4, color);
        // A hue that occurs gets a larger dot at radius 160, between the 150 and 170 rings.
        if (hist.HueCount[j] > 0) dot(painter, C, j, 160, 9, color);
    }
}
