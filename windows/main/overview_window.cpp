/*
 * Shows the mosaic in a picture view and lets it be saved or exported for print. The picture comes
 * either from a fresh render of the workspace (RePaint) or from the main view's picture. Both
 * paths first write ws.overviewImage, then give the picture view a copy and pass the same image to
 * the viewing-distance panel, so the three stay in step. While a project opens,
 * beginProjectOpening shows the window and returns its progress bar as the Progress.
 * endProjectOpening must follow it: it either fills the picture from the main view or hides a
 * window the opening made visible.
 */
#include "windows/main/overview_window.h"

#include "imaging/bitmap_ops.h"
#include "imaging/picture_io.h"
#include "render/overview.h"
#include "render/working_views.h"
#include "windows/main/print_export_dialog.h"
#include "windows/main/viewing_distance_panel.h"
#include "windows/widgets/named_controls.h"
#include "windows/widgets/window_context.h"
#include "windows/widgets/window_support.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

using named_controls::named;

// With no parent and Qt::Window this is a top-level window. From top to bottom it holds the button
// row, the picture, the viewing-distance panel and the status bar.
Tfoverview::Tfoverview(WindowContext& app) : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), m_app(app)
{
    NameWindow(this, "foverview", QStringLiteral("Monitor"));

    auto* panel = named(new QWidget, "Panel1");
    // The button row keeps a fixed height, so resizing the window only grows the picture, which
    // has stretch 1 below.
    panel->setFixedHeight(49);
    auto* repaint = named(new QPushButton(QStringLiteral("RePaint")), "Button1");
    auto* save = named(new QPushButton(QStringLiteral("Save Picture")), "Button2");
    auto* close = named(new QPushButton(QStringLiteral("Close")), "Button3");
    auto* print = named(new QPushButton(QStringLiteral("Export for Print...")), "bt_printexport");
    m_progressBar = named(new QProgressBar, "Overview_pbar1");
    // The bar counts from 0 to 100 and OverviewRepaint sets it back to 0 after each render.
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);
    m_progressLabel = named(new QLabel(QStringLiteral("Progress")), "LB_Progress");
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 4, 8, 4);
    row->addWidget(repaint);
    row->addWidget(save);
    row->addWidget(print);
    row->addWidget(close);
    // Stretch 1 gives the bar the row's spare width, so the buttons keep their natural size.
    row->addWidget(m_progressBar, 1);
    row->addWidget(m_progressLabel);

    m_picture = named(new PictureView, "Img_overview");
    auto* status = named(new QStatusBar, "StatusBar1");
    status->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(m_picture, 1);
    m_viewing = new ViewingDistancePanel;
    layout->addWidget(m_viewing);
    layout->addWidget(status);
    resize(640, 480);

    // Made after the bar it drives. The same object is passed to RenderOverview and returned by
    // progress() when a project opens.
    m_progress = std::make_unique<ProgressBarProgress>(m_progressBar);
    connect(repaint, &QPushButton::clicked, this, &Tfoverview::OverviewRepaint);
    connect(save, &QPushButton::clicked, this, &Tfoverview::Button2Click);
    connect(close, &QPushButton::clicked, this, &Tfoverview::Button3Click);
    // Until a search has completed the export button does nothing. ShowPrintExport reuses one
    // dialog that is a child of this window.
    connect(print, &QPushButton::clicked, this, [this] {
        if (m_app.ws().mproject.cfg.searchDone) ShowPrintExport(m_app, this);
    });
}

Tfoverview::~Tfoverview() = default;

Progress* Tfoverview::progress()
{
    return m_progress.get();
}

const QImage& Tfoverview::shownPicture() const
{
    return m_picture->picture();
}

Progress* Tfoverview::beginProjectOpening(QWidget* over)
{
    // Kept so endProjectOpening hides the window again only if it was hidden before the opening
    // showed it.
    m_visibleBeforeOpening = isVisible();
    drawMode = kDrawFinal;
    showOver(over);
    return progress();
}

// Must follow beginProjectOpening, whose saved visibility it reads.
void Tfoverview::endProjectOpening(bool opened)
{
    if (opened)
        OverviewFromMainView();
    else if (!m_visibleBeforeOpening)
        hide();
}

void Tfoverview::showOver(QWidget* over)
{
    // A window of its own (not a child of the main window), so that it stays above
    // every other window while a project opens.
    CentreWindow(this, over);
    show();
    raise();
}

void Tfoverview::OverviewRepaint()
{
    Workspace& ws = m_app.ws();
    if (!ws.mproject.cfg.searchDone) return;
    // When the long command is refused, nothing changes: not the draw mode, not the image, not the
    // labels.
    WindowContext::LongCommand command(m_app);
    if (command.refused()) return;
    drawMode = kDrawFinal;
    m_progressLabel->setText(QStringLiteral("Draw Start..."));
    // The status is checked only after the picture and panel are refreshed, so the error message
    // comes last.
    const Status st = RenderOverview(ws, ws.overviewImage, m_progress.get());
    m_progressLabel->setText(QStringLiteral("Draw Done"));
    m_progressBar->setValue(0);
    // QImage::copy() gives the view its own pixels, so later writes to ws.overviewImage leave the
    // shown picture unchanged.
    m_picture->setPicture(ws.overviewImage.copy());
    m_viewing->showProject(ws, ws.overviewImage);
    if (!st) m_app.message(MessageKind::Error, st.error(), MessageButtons::OK);
}

void Tfoverview::OverviewFromMainView()
{
    Workspace& ws = m_app.ws();
    const QImage& view = m_app.mainView.picture;
    // A null main picture passes an empty size rather than asking the null image for its size.
    ws.overviewImage = OverviewFromView(view, view.isNull() ? QSizeF() : view.deviceIndependentSize());
    m_progressLabel->setText(QStringLiteral("Draw Done"));
    m_picture->setPicture(ws.overviewImage.copy());
    m_viewing->showProject(ws, ws.overviewImage);
}

void Tfoverview::Button2Click()
{
    const Workspace& ws = m_app.ws();
    const QString root = ws.mproject.cfg.RootPath.get();
    // Starts in the project's root folder when it names an existing folder, otherwise in the
    // projects folder.
    const QString folder = !root.isEmpty() && QFileInfo(root).isDir() ? root : ws.folders.projectsFolder;
    const QString file = m_app.dialogs().getSaveFileName(this, QStringLiteral("Save Picture"), folder,
                                                         ToQtFilter(QStringLiteral("jpg|*.jpg|bmp|*.bmp|png|*.png")),
                                                         QStringLiteral("jpg"));
    // An empty name means the dialog was cancelled.
    if (file.isEmpty()) return;
    // Saves the view's own copy, which is what the window shows, not ws.overviewImage.
    if (Status st = SavePicture(m_picture->picture(), file); !st)
        m_app.message(MessageKind::Error, st.error(), MessageButtons::OK);
}

void Tfoverview::Button3Click()
{
    close();
}
