/*
 * Builds the "Photo Library" browser: a list of library names beside a pane of labels and a
 * preview. FillLists fills the name and folder lists in step, so a clicked row's index picks the
 * folder. ShowLibrary then loads that library into the workspace's mbrowselib and only afterwards
 * updates the labels and m_selectedFolder. Manage depends on that folder being set and still on
 * disk before it opens the library editor and closes the browser.
 */
#include "windows/libraries/browse_library_window.h"

#include "imaging/picture_io.h"
#include "platform/number_format.h"
#include "tilelib/library_building.h"
#include "tilelib/tilelib.h"
#include "windows/widgets/named_controls.h"
#include "windows/widgets/picture_view.h"
#include "windows/widgets/window_context.h"
#include "windows/widgets/window_support.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

using named_controls::named;

// The sizes use the header's "%4.2f" form: 1.5 and 2 give "Tile Size: 1.50x2.00". A unit that is
// neither inch nor mm adds no suffix.
QString TileSizeText(float widthf, float heightf, int sizeUnit)
{
    QString text =
        QStringLiteral("Tile Size: ") + FormatFixed(widthf, 2, 4) + QLatin1Char('x') + FormatFixed(heightf, 2, 4);
    if (sizeUnit == kTileUnitInch)
        text += QStringLiteral(" inch");
    else if (sizeUnit == kTileUnitMm)
        text += QStringLiteral(" mm");
    return text;
}

// The browser is a separate top-level window that stays above others. The widgets built below are
// parented to it through its layouts.
TfBrowseImglib::TfBrowseImglib(WindowContext& app) : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), m_app(app)
{
    NameWindow(this, "fBrowseImglib", QStringLiteral("Photo Library"));

    auto* manage = named(new QPushButton(QStringLiteral("Manage")), "bt_manage");
    auto* exit = named(new QPushButton(QStringLiteral("Exit")), "bt_exit");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(manage);
    buttons->addWidget(exit);
    buttons->addStretch();

    m_list = named(new QListWidget, "lb_imgliblist");

    auto* details = named(new QWidget, "pn_details");
    auto label = [](const char* name, const QString& text) {
        auto* l = new QLabel(text);
        l->setObjectName(QLatin1String(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    m_name = label("lb_libname", QStringLiteral("Tile Lib Name: "));
    m_path = label("lb_libpath", QStringLiteral("Tile Lib path: "));
    m_count = label("lb_tilecount", QStringLiteral("Tile Count: "));
    m_size = label("lb_tilesize", QStringLiteral("Tile Size: "));
    m_preview = named(new PictureView, "img_preview");
    auto* right = new QVBoxLayout(details);
    right->setContentsMargins(6, 0, 0, 0);
    right->addWidget(m_name);
    right->addWidget(m_path);
    right->addWidget(m_count);
    right->addWidget(m_size);
    right->addWidget(m_preview, 1);

    auto* splitter = named(new QSplitter(Qt::Horizontal), "Splitter1");
    splitter->addWidget(m_list);
    splitter->addWidget(details);
    splitter->setStretchFactor(1, 1);
    // The first split gives the list 200 and the details 440 of the 660-wide window. Stretch
    // factor 1 makes the details pane take any extra width.
    splitter->setSizes({200, 440});

    auto* status = named(new QStatusBar, "StatusBar1");
    status->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(splitter, 1);
    layout->addWidget(status);
    // The window cannot be resized.
    setFixedSize(660, 480);

    // The clicked row is used as an index into m_folders, which FillLists keeps in the same order
    // as the names. ShowLibrary checks the range.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ShowLibrary(m_list->row(item)); });
    connect(manage, &QPushButton::clicked, this, &TfBrowseImglib::Manage);
    // Exit only closes the window. m_selectedFolder and mbrowselib keep the last shown library.
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
}

void TfBrowseImglib::FillLists()
{
    const DataFolders& f = m_app.ws().folders;
    ListTilelibs(m_names, m_folders, f.programLibraryFolder, f.userLibraryFolder);
    // The list is cleared first, so repeated calls do not add duplicate rows.
    m_list->clear();
    m_list->addItems(m_names);
}

void TfBrowseImglib::ShowLibrary(int j)
{
    // A row outside the folder list, such as -1, is ignored.
    if (j < 0 || j >= m_folders.size()) return;
    // Loading replaces mbrowselib, which a run of "Add Photos" may be filling.
    WindowContext::LongCommand command(m_app);
    // While another long command runs, the click is refused and nothing is loaded.
    if (command.refused()) return;
    const QString folder = m_folders[j];
    const QString catalogue = GetTilelibFileName(folder);
    const TtileLibCfg cfg = ReadTilelibCfg(catalogue);
    const int count = ReadTilelibCount(catalogue);

    // Preview and library first: the window only shows a library that is the one loaded,
    // so "Manage" never edits another than the one on display.
    Result<QImage> preview = LoadPicture(GetPreviewFileName(folder));
    if (!preview) {
        m_app.message(MessageKind::Error, preview.error(), MessageButtons::OK);
        return;
    }
    if (Status st = m_app.ws().mbrowselib.LoadTilelib(catalogue); !st) {
        m_app.message(MessageKind::Error, st.error(), MessageButtons::OK);
        return;
    }
    m_selectedFolder = folder;
    m_name->setText(QStringLiteral("Tile Lib Name: ") + cfg.name.get());
    m_path->setText(QStringLiteral("Tile Lib path: ") + folder);
    m_count->setText(QStringLiteral("Tile Count: ") + QString::number(count));
    m_size->setText(TileSizeText(cfg.Widthf, cfg.Heightf, cfg.SizeUnit));
    m_preview->setPicture(*preview);
}

void TfBrowseImglib::Manage()
{
    // The folder must be set and still exist as a directory. A library folder removed after it was
    // shown is refused here.
    if (m_selectedFolder.isEmpty() || !QFileInfo(m_selectedFolder).isDir()) {
        m_app.message(MessageKind::Error, QStringLiteral("Please choose a image library first."),
                      MessageButtons::OKCancel);
        return;
    }
    // The editor hook is optional. When the folder passes the check, the window closes whether or
    // not the hook is set.
    if (m_app.commands.showLibraryEditor) m_app.commands.showLibraryEditor();
    close();
}

void TfBrowseImglib::showOver(QWidget* over)
{
    // show, raise and activateWindow bring the window forward even when it is already open.
    CentreWindow(this, over);
    show();
    raise();
    activateWindow();
}
