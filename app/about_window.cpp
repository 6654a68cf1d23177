/*
 * Builds a fixed-size, always-on-top About dialog with a large bold product name, the version and
 * release-date labels, and a row with a homepage button and a close button. The widget is created
 * without a parent, so showOver hands it to ShowWithParent to be placed over the window given. The
 * homepage button goes through the AppContext, which opens the main window's HomePage target only
 * when a shell service is set.
 */
#include "app/about_window.h"

#include "app/app_context.h"
#include "app/command_icons.h"
#include "app/main_window.h"
#include "app/window_support.h"
#include "platform/version.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// No parent is passed, so Qt::Dialog with the stay-on-top hint makes this a top-level dialog of
// its own until ShowWithParent places it.
Tfabout::Tfabout(AppContext& app) : QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint), m_app(app)
{
    setObjectName(QStringLiteral("fabout"));
    setWindowTitle(QStringLiteral("About"));
    setWindowIcon(ApplicationIcon());

    auto* name = new QLabel(QStringLiteral("Quillary"));
    name->setObjectName(QStringLiteral("lb_product"));
    QFont big = name->font();
    big.setPointSize(32);
    big.setBold(true);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);

    auto* version = new QLabel(QStringLiteral(QUILLARY_VERSION));
    version->setObjectName(QStringLiteral("lb_version"));
    version->setAlignment(Qt::AlignCenter);
    auto* date = new QLabel(QStringLiteral("Release Date: FEB 2020 "));
    date->setObjectName(QStringLiteral("lb_releasedate"));
    date->setAlignment(Qt::AlignCenter);

    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("bt_close"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* visit = new QPushButton(QStringLiteral("Visit Homepage"));
    visit->setObjectName(QStringLiteral("bt_homepage"));
    // The lambda reads m_app on each click, and AppContext::shellOpen skips the call when the
    // platform has no shell, so a test context without one opens nothing.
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

    // The fixed 420 x 240 size keeps the user from resizing it, and the stretch above the buttons
    // takes any spare height.
    setFixedSize(420, 240);
}

void Tfabout::showOver(QWidget* over)
{
    ShowWithParent(this, over);
}
