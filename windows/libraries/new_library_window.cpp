/*
 * Builds the "Create New Image Lib" tool window. A key release in the name field suggests a dated
 * folder, and each size box recomputes the printed-size label. OK runs CreateLibrary, which
 * refuses empty fields, sizes below 1, a PPI of 0 and a folder that is not empty. It makes a
 * missing folder after a Yes, creates the library into mbrowselib and then calls the optional
 * editor and refresh hooks. ShowForNewLibrary primes the fields before the window is shown.
 */
#include "windows/libraries/new_library_window.h"

#include "platform/number_format.h"
#include "tilelib/library_building.h"
#include "tilelib/tilelib.h"
#include "windows/widgets/named_controls.h"
#include "windows/widgets/window_context.h"
#include "windows/widgets/window_support.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

using named_controls::named;

// 400 x 400 at 200 PPI gives "Printed Cell Size :2.00 x 2.00 Inch  or  50.80 x 50.80 mm". There is
// no space after the colon.
QString PrintedCellSizeText(int width, int height, double ppi, const QLocale& locale)
{
    const QString head = QStringLiteral("Printed Cell Size :");
    // !(ppi > 0) catches zero, negative and NaN values. isfinite catches infinity, so no division
    // result is ever formatted from them.
    if (!(ppi > 0) || !std::isfinite(ppi)) return head + QStringLiteral(" PPI must be more than 0");
    const double wi = width / ppi, hi = height / ppi;
    return head + FormatFixed(wi, 2, 2, locale) + QStringLiteral(" x ") + FormatFixed(hi, 2, 2, locale) +
           QStringLiteral(" Inch") + QStringLiteral("  or  ") + FormatFixed(wi * 25.4, 2, 2, locale) +
           QStringLiteral(" x ") + FormatFixed(hi * 25.4, 2, 2, locale) + QStringLiteral(" mm");
}

// A tool window that stays above other windows.
TFnewImglib::TFnewImglib(WindowContext& app) : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), m_app(app)
{
    NameWindow(this, "FnewImglib", QStringLiteral("Create New Image Lib"));

    auto label = [](const char* name, const QString& text) {
        auto* l = new QLabel(text);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    m_name = named(new QLineEdit(QStringLiteral("Untitled Image Lib")), "ed_libname");
    // The filter watches the name field so that every key release replaces the folder field with a
    // new suggestion. This also overwrites a folder typed or chosen earlier.
    m_name->installEventFilter(this);
    m_folder = named(new QLineEdit, "ed_folder");
    auto* select = named(new QPushButton(QStringLiteral("Select...")), "bt_select");

    auto* group = named(new QGroupBox(QStringLiteral("Image Size")), "gb_imagesize");
    m_width = named(new QSpinBox, "sb_width");
    // Both size boxes allow 0, so CreateLibrary enforces the minimum of 1 itself.
    m_width->setRange(0, kMaxTilePixels);
    m_width->setValue(400);
    m_height = named(new QSpinBox, "sb_height");
    m_height->setRange(0, kMaxTilePixels);
    m_height->setValue(400);
    m_ppi = named(new QDoubleSpinBox, "sb_ppi");
    // PPI runs from 0 to 600 with two decimals. 0 is reachable, and both PrintedCellSizeText and
    // CreateLibrary handle it.
    m_ppi->setRange(0, 600);
    m_ppi->setDecimals(2);
    m_ppi->setValue(200);
    // The label keeps this placeholder until UpdateSizeText first runs, which the constructor does
    // not do but ShowForNewLibrary does.
    m_sizeText = label("lb_cellsize", QStringLiteral("Printed Cell Size"));
    auto* grid = new QGridLayout(group);
    grid->addWidget(label("lb_width", QStringLiteral("Width ( 800 Pixel Max )")), 0, 0);
    grid->addWidget(m_width, 1, 0);
    grid->addWidget(label("lb_height", QStringLiteral("Height ( 800 Pixel Max)")), 0, 1);
    grid->addWidget(m_height, 1, 1);
    grid->addWidget(label("lb_ppi", QStringLiteral("PPI (for reference only)")), 0, 2);
    grid->addWidget(m_ppi, 1, 2);
    grid->addWidget(m_sizeText, 2, 0, 1, 3);

    auto* ok = named(new QPushButton(QStringLiteral("OK")), "bt_ok");
    ok->setDefault(true);
    auto* cancel = named(new QPushButton(QStringLiteral("Cancel")), "bt_cancel");

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(select);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label("lb_libname", QStringLiteral("Tile Lib Name")));
    layout->addWidget(m_name);
    layout->addWidget(label("lb_folder", QStringLiteral("Folder")));
    layout->addLayout(folderRow);
    layout->addWidget(group);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(520, 300);

    // The folder picker starts in the user library folder. Cancelling it returns an empty string,
    // which leaves the field as it was.
    connect(select, &QPushButton::clicked, this, [this] {
        const QString chosen = m_app.dialogs().getExistingDirectory(
            this, QStringLiteral("Select"), DialogStartFolder(m_app.ws().folders.userLibraryFolder));
        if (!chosen.isEmpty()) m_folder->setText(chosen);
    });
    // A change in any of the three boxes recomputes the label.
    connect(m_width, &QSpinBox::valueChanged, this, &TFnewImglib::UpdateSizeText);
    connect(m_height, &QSpinBox::valueChanged, this, &TFnewImglib::UpdateSizeText);
    connect(m_ppi, &QDoubleSpinBox::valueChanged, this, &TFnewImglib::UpdateSizeText);
    connect(ok, &QPushButton::clicked, this, &TFnewImglib::CreateLibrary);
    // Cancel only hides the window, so the fields keep their values for the next showing.
    connect(cancel, &QPushButton::clicked, this, &QWidget::hide);
}

bool TFnewImglib::eventFilter(QObject* watched, QEvent* event)
{
    // The base filter's result is returned, so the key event still reaches the field.
    if (watched == m_name && event->type() == QEvent::KeyRelease) SuggestFolder();
    return QWidget::eventFilter(watched, event);
}

void TFnewImglib::SuggestFolder()
{
    // The time comes from the platform's clock through Now, so each key release may give a
    // different suggestion.
    m_folder->setText(DatedFolderName(m_app.ws().folders.userLibraryFolder, m_name->text(), Now(m_app.platform())));
}

void TFnewImglib::UpdateSizeText()
{
    // The default QLocale is used for the decimal separator.
    m_sizeText->setText(PrintedCellSizeText(m_width->value(), m_height->value(), m_ppi->value()));
}

void TFnewImglib::CreateLibrary()
{
    const QString name = m_name->text();
    const QString folder = m_folder->text();
    // The checks run in order, and only the first one that fails is reported.
    if (name.isEmpty()) {
        m_app.message(MessageKind::Error, QStringLiteral("Please give your image lib a NAME!"),
                      MessageButtons::OKCancel);
        return;
    }
    if (folder.isEmpty()) {
        m_app.message(MessageKind::Error, QStringLiteral("Please select a folder to store your image lib!"),
                      MessageButtons::OKCancel);
        return;
    }
    // Sizes the library cannot have are refused before a folder is made for it.
    if (m_width->value() < 1 || m_height->value() < 1) {
        m_app.message(MessageKind::Error,
                      QStringLiteral("Please give the tiles a width and a height of at least 1 pixel!"),
                      MessageButtons::OKCancel);
        return;
    }
    if (!(m_ppi->value() > 0)) {
        m_app.message(MessageKind::Error, QStringLiteral("Please give a PPI of more than 0!"),
                      MessageButtons::OKCancel);
        return;
    }
    const QFileInfo info(folder);
    if (info.isDir()) {
        // Hidden and system entries count as contents, so a folder holding only hidden files is
        // refused as well.
        if (!QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            m_app.message(MessageKind::Warning,
                          QStringLiteral("The folder is not empty, Please select an empty folder"), MessageButtons::OK);
            return;
        }
    } else {
        // Any path that is not a directory comes here, including one that does not exist yet.
        if (m_app.message(MessageKind::Confirmation, QStringLiteral("The folder does not exists, create?"),
                          MessageButtons::YesNo) != MessageAnswer::Yes)
            return;
        // mkpath also makes missing parent folders.
        if (!QDir().mkpath(folder)) return;
    }

    Workspace& ws = m_app.ws();
    WindowContext::LongCommand command(m_app);
    // While another long command runs, nothing is created.
    if (command.refused()) return;
    // The library is built in mbrowselib, which the editor opened below works on. Any failure is
    // reported, and the window stays open.
    if (Status st = CreateTileLibrary(ws.mbrowselib, folder, name, m_width->value(), m_height->value(), m_ppi->value());
        !st) {
        m_app.message(MessageKind::Error, st.error(), MessageButtons::OK);
        return;
    }
    // Each hook is optional and is called only when set. The editor opens first, then the browser
    // and library lists are refreshed.
    const WindowCommands& c = m_app.commands;
    if (c.showLibraryEditor) c.showLibraryEditor();
    if (c.refreshLibraryBrowser) c.refreshLibraryBrowser();
    if (c.refreshLibraryLists) c.refreshLibraryLists();
    hide();
}

void TFnewImglib::ShowForNewLibrary(const QString& name)
{
    // The name is set before SuggestFolder runs, so the suggested folder uses it. UpdateSizeText
    // replaces the constructor's placeholder text.
    m_name->setText(name);
    SuggestFolder();
    UpdateSizeText();
    CentreWindow(this, m_app.mainWindow());
    show();
    raise();
    activateWindow();
    // The library browser is hidden only after this window is shown.
    if (m_app.commands.hideLibraryBrowser) m_app.commands.hideLibraryBrowser();
}
