/*
 * Builds a fixed-size window holding a colour picker and a label that follows the picker's
 * colorChanged. Apply stores the picked colour as the workspace's background colour and turns off
 * the main-image background. When a main window exists, it then redraws the final mosaic into the
 * main view's picture at the project's preview scale, shows it and marks the project modified.
 */
#include "windows/editing/grout_color_window.h"

#include "engine/workspace.h"
#include "output/cell_texts.h"
#include "render/mosaic_views.h"
#include "render/working_views.h"
#include "windows/editing/color_combo_box.h"
#include "windows/widgets/named_controls.h"
#include "windows/widgets/window_context.h"
#include "windows/widgets/window_support.h"

#include <QLabel>
#include <QPushButton>

using named_controls::named;

TfChangeGrout::TfChangeGrout(WindowContext& app) : QWidget(nullptr, kCloseOnlyWindow), m_app(app)
{
    NameWindow(this, "fChangeGrout", QStringLiteral("Change Grout Color"));
    setFixedSize(269, 168);

    auto* caption = named(new QLabel(QStringLiteral("Grout Color"), this), "Label1");
    caption->setGeometry(16, 16, 120, 20);
    m_picker = named(new ColorComboBox(this), "ComboColorBox1");
    m_picker->setGeometry(16, 40, 237, 26);
    m_components = named(new QLabel(this), "lb_rgb");
    m_components->setGeometry(16, 74, 237, 20);

    auto* apply = named(new QPushButton(QStringLiteral("Apply "), this), "bt_apply");
    apply->setGeometry(16, 120, 110, 30);
    auto* close = named(new QPushButton(QStringLiteral("Close"), this), "bt_close");
    close->setGeometry(143, 120, 110, 30);

    // The picker was built before this connection, so the label is filled once here for its
    // starting colour.
    RefreshGroutLabels();
    connect(m_picker, &ColorComboBox::colorChanged, this, [this] { RefreshGroutLabels(); });
    connect(apply, &QPushButton::clicked, this, &TfChangeGrout::ApplyClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

TfChangeGrout::~TfChangeGrout() = default;

TAlphaColor TfChangeGrout::pickedColor() const
{
    return m_picker->color();
}

void TfChangeGrout::setPickedColor(TAlphaColor color)
{
    m_picker->setColor(color);
}

void TfChangeGrout::RefreshGroutLabels()
{
    m_components->setText(ColorComponentsText(pickedColor()));
}

void TfChangeGrout::ApplyClick()
{
    // The guard refuses while another long command runs, and it is held until the method returns,
    // through the redraw.
    WindowContext::LongCommand command(m_app);
    if (command.refused()) return;
    Workspace& ws = m_app.ws();
    ws.moptions.BgColor = pickedColor();
    ws.moptions.BgMainImage = 0;
    // Without a main window the options are still changed, but nothing is drawn or marked
    // modified.
    if (!m_app.mainWindow()) return;
    MainView& view = m_app.mainView;
    const Status st = Draw_MosaicToView(ws, kDrawFinal, view.picture, ws.mproject.cfg.PreviewScale, view.progress);
    // The picture is shown and the project marked modified even when drawing failed, so the
    // partial drawing is visible before the error.
    m_app.showMainPicture();
    m_app.setProjectModified();
    if (!st) m_app.message(MessageKind::Error, st.error(), MessageButtons::OK);
}
