/*
 * Builds a fixed-size dialog that stays on top and shows the product name in large bold type, the
 * version from the build's version macro and a release-date line. One button closes the dialog.
 * The other passes the address from TForm1::HomePage to the window context's shellOpen. showOver
 * places the dialog over another window through ShowWithParent.
 */
#include "windows/main/about_window.h"

#include "platform/version.h"
#include "windows/main/command_icons.h"
#include "windows/main/main_window.h"
#include "windows/widgets/named_controls.h"
#include "windows/widgets/window_context.h"
#include "windows/widgets/window_support.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using named_controls::named;

Tfabout::Tfabout(WindowContext& app) : QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint), m_app(app)
{
    NameWindow(this, "fabout", QStringLiteral("About"));
    setWindowIcon(ApplicationIcon());

    auto* name = named(new QLabel(QStringLiteral("Quillary")), "lb_product");
    QFont big = name->font();
    big.setPointSize(32);
    big.setBold(true);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);

    auto* version = new QLabel(QStringLiteral(QUILLARY_VERSION));
    version->setObjectName(QStringLiteral("lb_version"));
    version->setAlignment(Qt::AlignCenter);
    auto* date = named(new QLabel(QStringLiteral("Release Date: FEB 2020 ")), "lb_releasedate");
    date->setAlignment(Qt::AlignCenter);

    auto* close = named(new QPushButton(QStringLiteral("Close")), "bt_close");
    // close() only hides a parentless widget unless delete-on-close is set, so the same window can
    // be shown again.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* visit = named(new QPushButton(QStringLiteral("Visit Homepage")), "bt_homepage");
    connect(visit, &QPushButton::clicked, this, [this] { m_app.shellOpen(TForm1::HomePage()); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(visit);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addWidget(date);
    layout->addStretch();
    layout->addLayout(buttons);

    // A fixed size keeps the stretch between the labels and the buttons constant.
    setFixedSize(420, 240);
}

void Tfabout::showOver(QWidget* over)
{
    ShowWithParent(this, over);
}
