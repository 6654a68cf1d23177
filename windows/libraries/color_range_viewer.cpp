/*
 * Lays out the colour range viewer as a fixed-size grid of four picture views under two bold
 * titles, with the library row above the project row. ShowHistograms draws each histogram twice
 * with DrawColorWheel, once as a hue wheel and once as a three-wheel chart. It hands the four
 * images to SetCharts, which also accepts ready pictures directly.
 */
#include "windows/libraries/color_range_viewer.h"

#include "render/color_charts.h"
#include "windows/widgets/picture_view.h"
#include "windows/widgets/window_support.h"

#include <QGridLayout>
#include <QLabel>

// The context is not used, and the window keeps no reference to it.
TfColorRangeViewer::TfColorRangeViewer(WindowContext&) : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint)
{
    NameWindow(this, "fColorRangeViewer", QStringLiteral("Color Range Viewer"));

    auto picture = [](const char* name, int w, int h) {
        auto* p = new PictureView;
        p->setObjectName(QLatin1String(name));
        p->setFixedSize(w, h);
        return p;
    };
    auto title = [](const char* name, const QString& text) {
        auto* l = new QLabel(text);
        l->setObjectName(QLatin1String(name));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    // Each hue chart is 240 x 241. Each wheel strip is 720 x 240, three times as wide as it is
    // tall.
    m_libraryHue = picture("img_libhue", 240, 241);
    m_libraryWheels = picture("img_libwheels", 720, 240);
    m_projectHue = picture("img_prjhue", 240, 241);
    m_projectWheels = picture("img_prjwheels", 720, 240);

    auto* grid = new QGridLayout(this);
    // Each title spans both columns of its row.
    grid->addWidget(title("lb_librange", QStringLiteral("Tile Lib's Color Range")), 0, 0, 1, 2);
    grid->addWidget(m_libraryHue, 1, 0);
    grid->addWidget(m_libraryWheels, 1, 1);
    grid->addWidget(title("lb_prjrange", QStringLiteral("Project's Color Range")), 2, 0, 1, 2);
    grid->addWidget(m_projectHue, 3, 0);
    grid->addWidget(m_projectWheels, 3, 1);
    // SetFixedSize fixes the window at the grid's size hint, so it cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

void TfColorRangeViewer::SetCharts(const QImage& libraryHueWheel, const QImage& libraryWheels,
                                   const QImage& projectHueWheel, const QImage& projectWheels)
{
    m_libraryHue->setPicture(libraryHueWheel);
    m_libraryWheels->setPicture(libraryWheels);
    m_projectHue->setPicture(projectHueWheel);
    m_projectWheels->setPicture(projectWheels);
}

void TfColorRangeViewer::ShowHistograms(const TColorHistogram& library, const TColorHistogram& project)
{
    // DrawColorWheel fills these four local images anew on every call.
    QImage lh, lw, ph, pw;
    DrawColorWheel(lh, library, kChartHueWheel);
    DrawColorWheel(lw, library, kChartThreeWheels);
    DrawColorWheel(ph, project, kChartHueWheel);
    DrawColorWheel(pw, project, kChartThreeWheels);
    SetCharts(lh, lw, ph, pw);
}

void TfColorRangeViewer::showOver(QWidget* over)
{
    CentreWindow(this, over);
    show();
    // Unlike the other tool windows, this one is raised but not activated, so keyboard focus stays
    // where it was.
    raise();
}
