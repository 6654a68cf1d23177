/*
 * Paints the start screen's illustration and builds the start window around it.
 * StartScreenIllustration lays a grid of rounded tiles over a dark fill, colours each tile by
 * sampling dusk at the tile's centre, then lightens or darkens it by that tile's jitter. mix, dusk
 * and jitter depend only on their arguments, so the picture depends only on the requested size.
 * The Tfstartscreen constructor places that picture beside a group of labels and three buttons,
 * which act through the shared WindowContext (shellOpen and the showNewProject command). showOver
 * centres and raises the window.
 */
#include "windows/main/start_screen.h"

#include "platform/version.h"
#include "windows/main/main_window.h"
#include "windows/widgets/named_controls.h"
#include "windows/widgets/picture_view.h"
#include "windows/widgets/window_context.h"
#include "windows/widgets/window_support.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdint>

using named_controls::named;

namespace {

QColor mix(const QColor& a, const QColor& b, double t)
{
    // Clamping keeps the result between a and b, so callers can pass raw ratios such as (v -
    // ridge) * 4 that pass 1 well below the ridge.
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// The landscape the tiles are coloured from, u and v in 0..1 across and down.
QColor dusk(double u, double v)
{
    const double horizon = 0.62;
    // Above the horizon the sky runs from deep blue to orange, and the exponent 1.6 keeps it blue
    // for longer: v = 0.31 gives 0.5, which becomes about 0.33 of the way. Below the horizon a
    // second ramp covers the remaining 0.38 of the height.
    QColor c = v < horizon ? mix(QColor(28, 40, 110), QColor(250, 150, 70), std::pow(v / horizon, 1.6))
                           : mix(QColor(60, 50, 90), QColor(20, 24, 40), (v - horizon) / (1 - horizon));
    // Distance from the sun's centre at (0.68, 0.50). Scaling u by 1.33, about the 649:489 shape
    // of the start screen picture, keeps the disc round in pixels rather than in u and v.
    const double sun = std::hypot((u - 0.68) * 1.33, v - 0.50);
    // Within 0.11 is the disc itself. From 0.11 to 0.2 a glow is blended over the sky only, at 0.6
    // strength at the disc's edge ((0.2 - 0.11) / 0.09 * 0.6) and fading to 0 at 0.2.
    if (sun < 0.11)
        c = mix(QColor(255, 236, 140), QColor(255, 190, 80), sun / 0.11);
    else if (sun < 0.2 && v < horizon)
        c = mix(c, QColor(255, 210, 120), (0.2 - sun) / 0.09 * 0.6);
    // A far ridge line made of two sines, within about 0.58 ± 0.09. Below it, its colour replaces
    // sky and sun, and the factor 4 makes it reach its darkest 0.25 below the line.
    const double ridge = 0.58 + 0.06 * std::sin(u * 7.0 + 1.3) + 0.03 * std::sin(u * 19.0);
    if (v > ridge) c = mix(QColor(70, 48, 96), QColor(40, 30, 64), (v - ridge) * 4);
    // The nearer hill is tested after the ridge, so it covers the ridge wherever both apply.
    const double hill = 0.78 + 0.05 * std::sin(u * 4.0 + 0.4) + 0.02 * std::sin(u * 13.0 + 2.0);
    if (v > hill) c = mix(QColor(34, 70, 60), QColor(14, 34, 30), (v - hill) * 4);
    return c;
}

// A fixed, small variation per tile, so the picture reads as many photos.
double jitter(int x, int y)
{
    // Integer hash of the column and row. It uses nothing else, so each tile gets the same
    // variation on every call and the illustration never changes between runs.
    std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Maps the hash to -0.5 .. 0.499 in steps of 0.001.
    return (h % 1000) / 1000.0 - 0.5;
}

} // namespace

QImage StartScreenIllustration(int width, int height)
{
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(36, 32, 40));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int pitch = 22, side = 19;
    // One extra column and row make the grid at least as large as the picture, and ox, oy centre
    // it so any overhang is split between both edges. For a width of 649: cols = 30, the grid
    // spans 29 * 22 + 19 = 657, so ox = -4.
    const int cols = width / pitch + 1, rows = height / pitch + 1;
    const int ox = (width - (cols - 1) * pitch - side) / 2, oy = (height - (rows - 1) * pitch - side) / 2;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            // u and v are taken at the tile's centre and divided by the picture size, giving the
            // 0..1 range that dusk expects.
            const double u = (ox + x * pitch + side / 2.0) / width, v = (oy + y * pitch + side / 2.0) / height;
            QColor c = dusk(u, v);
            const double j = jitter(x, y);
            // j * 24 lies in -12 .. 11.98, and int truncates toward zero, so the factor is
            // 88..111: below 100 darkens, above 100 lightens.
            c = c.lighter(100 + int(j * 24));
            p.setBrush(c);
            p.drawRoundedRect(QRectF(ox + x * pitch, oy + y * pitch, side, side), 3, 3);
            // A highlight on each tile, as on a glazed tile.
            p.setBrush(QColor(255, 255, 255, 28));
            // The highlight is a translucent white strip in the tile's upper-left part, a third of
            // the tile high, drawn over the tile's colour.
            p.drawRoundedRect(QRectF(ox + x * pitch + 2, oy + y * pitch + 2, side - 8, side / 3.0), 2, 2);
        }
    return img;
}

// A tool window that stays on top, with no parent.
Tfstartscreen::Tfstartscreen(WindowContext& app) : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), m_app(app)
{
    NameWindow(this, "fstartscreen", QStringLiteral("Quillary"));
    setFixedSize(886, 505);

    auto* picture = named(new PictureView(this), "Image1");
    picture->setGeometry(8, 8, 649, 489);
    picture->setPicture(StartScreenIllustration(649, 489));

    auto* group = named(new QGroupBox(QStringLiteral("Version Info"), this), "GroupBox1");
    group->setGeometry(665, 8, 213, 489);
    auto label = [group](const char* name, const QString& text, int y, int h) {
        auto* l = new QLabel(text, group);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(12, y, 189, h);
        return l;
    };
    QLabel* product = label("lb_product", QStringLiteral("Quillary"), 32, 40);
    QFont f = product->font();
    f.setPointSize(20);
    product->setFont(f);
    label("lb_version", QStringLiteral(QUILLARY_VERSION " "), 80, 20);
    label("lb_date", QStringLiteral("FEB 2020 "), 102, 20);
    label("lb_tagline", QStringLiteral("Mosaic Design Toolkit."), 124, 20);

    auto button = [group](const char* name, const QString& text, int y) {
        auto* b = new QPushButton(text, group);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(12, y, 189, 36);
        return b;
    };
    QPushButton* website = button("bt_website", QStringLiteral("Visit Website"), 340);
    QPushButton* forum = button("bt_forum", QStringLiteral("Support Forum"), 384);
    QPushButton* make = button("bt_makemosaic", QStringLiteral("Make Mosaic"), 436);
    // As the default button, Make Mosaic is the one Enter presses.
    make->setDefault(true);
    connect(website, &QPushButton::clicked, this, [this] { m_app.shellOpen(TForm1::HomePage()); });
    connect(forum, &QPushButton::clicked, this,
            [this] { m_app.shellOpen(QStringLiteral("https://quillary.invalid/forum")); });
    // The first thing a new user wants: the start screen gives way to the new-project
    // window rather than leaving an empty main window.
    connect(make, &QPushButton::clicked, this, [this] {
        close();
        // The command is tested before the call, because it may be empty.
        if (m_app.commands.showNewProject) m_app.commands.showNewProject();
    });
}

// CentreWindow comes first, so the window appears already in place; raise then brings it above
// other windows.
void Tfstartscreen::showOver(QWidget* over)
{
    CentreWindow(this, over);
    show();
    raise();
}
