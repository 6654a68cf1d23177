/*
 * A dialog that asks for a project name and a folder, then saves the project with the main view's
 * picture into that folder. Typing in the name field proposes a dated folder under the projects
 * folder. Save checks the name and folder, and asks before it uses a non-empty folder or creates a
 * missing one outside the projects folder. Declining either question closes the dialog without
 * saving. saveAndWait shows the dialog application-modal, runs a local event loop until it is
 * hidden and returns whether a save succeeded.
 */
#include "windows/main/save_project_window.h"

#include "render/project_folder.h"
#include "windows/widgets/named_controls.h"
#include "windows/widgets/window_context.h"
#include "windows/widgets/window_support.h"

#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using named_controls::named;

TfSaveProject::TfSaveProject(WindowContext& app) : QWidget(nullptr, Qt::Tool), m_app(app)
{
    NameWindow(this, "fSaveProject", QStringLiteral("Save Mosaic Project"));
    setFixedSize(489, 160);

    auto* nameLabel = named(new QLabel(QStringLiteral("Project Name"), this), "lb_projectname");
    nameLabel->setGeometry(12, 8, 300, 18);
    m_name = named(new QLineEdit(QStringLiteral("New Mosaic Project"), this), "ed_projectname");
    m_name->setGeometry(12, 28, 465, 24);
    // Lets eventFilter see key releases in the name field.
    m_name->installEventFilter(this);
    auto* folderLabel = named(new QLabel(QStringLiteral("Folder"), this), "lb_folder");
    folderLabel->setGeometry(12, 60, 300, 18);
    m_folder = named(new QLineEdit(this), "ed_folder");
    m_folder->setGeometry(12, 80, 377, 24);
    auto* select = named(new QPushButton(QStringLiteral("Select..."), this), "bt_select");
    select->setGeometry(397, 78, 80, 28);
    auto* save = named(new QPushButton(QStringLiteral("Save Mosaic"), this), "bt_savemosaic");
    save->setGeometry(289, 120, 100, 30);
    // Enter presses Save Mosaic.
    save->setDefault(true);
    auto* cancel = named(new QPushButton(QStringLiteral("Cancel"), this), "bt_cancel");
    cancel->setGeometry(397, 120, 80, 30);

    // A cancelled folder dialog returns an empty string, which leaves the field as it was.
    connect(select, &QPushButton::clicked, this, [this] {
        const QString chosen = m_app.dialogs().getExistingDirectory(
            this, QStringLiteral("Choose a folder"), DialogStartFolder(m_app.ws().folders.projectsFolder));
        if (!chosen.isEmpty()) m_folder->setText(chosen);
    });
    connect(save, &QPushButton::clicked, this, &TfSaveProject::SaveMosaic);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

// Every key release in the name field, arrow keys included, rewrites the folder field, replacing a
// folder typed or chosen before. The event then goes on to the base filter.
bool TfSaveProject::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_name && event->type() == QEvent::KeyRelease) SuggestFolder();
    return QWidget::eventFilter(watched, event);
}

void TfSaveProject::SuggestFolder()
{
    // The proposed folder comes from the projects folder, the name and the current time.
    m_folder->setText(DatedFolderName(m_app.ws().folders.projectsFolder, m_name->text(), Now(m_app.platform())));
}

void TfSaveProject::SaveMosaic()
{
    // Whichever button is pressed, the dialog stays open for a correction.
    if (m_name->text().isEmpty()) {
        m_app.message(MessageKind::Error, QStringLiteral("Please give your mosaic project a NAME!"),
                      MessageButtons::OKCancel);
        return;
    }
    const QString folder = m_folder->text();
    if (folder.isEmpty()) {
        m_app.message(MessageKind::Error, QStringLiteral("Please select a folder to store your image lib!"),
                      MessageButtons::OKCancel);
        return;
    }
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir()) {
        // A file of that name can hold no project; the dialog stays open for another name.
        m_app.message(MessageKind::Error, QStringLiteral("%1 is a file, not a folder.").arg(folder),
                      MessageButtons::OK);
        return;
    }
    if (info.isDir()) {
        // Hidden and system entries count too, so a folder holding only hidden files is treated as
        // not empty.
        const bool empty = QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        if (empty || m_app.message(MessageKind::Confirmation,
                                   QStringLiteral("The folder is not empty, using it might ERASE existing files, "
                                                  "Continue?"),
                                   MessageButtons::YesNo) == MessageAnswer::Yes) {
            if (!saveInto(folder)) return;
        }
    } else if (isDefaultLocation(folder) ||
               m_app.message(MessageKind::Confirmation, QStringLiteral("The folder does not exists, create?"),
                             MessageButtons::YesNo) == MessageAnswer::Yes) {
        // mkpath also creates any missing parent folders.
        if (QDir().mkpath(folder) && !saveInto(folder)) return;
    }
    close();
}

bool TfSaveProject::saveInto(const QString& folder)
{
    WindowContext::LongCommand command(m_app);
    // A refused command returns false, so SaveMosaic keeps the dialog open.
    if (command.refused()) return false;
    const QImage picture = m_app.mainView.picture;
    const Status st = SaveProjectFolder(m_app.ws(), folder, picture, m_app.mainView.progress);
    if (!st) {
        m_app.message(MessageKind::Error, st.error(), MessageButtons::OK);
        return false;
    }
    // Read by saveAndWait once the dialog is hidden.
    m_saved = true;
    // The project file inside the folder is always named Mosaic.Prj.
    m_app.projectSaved(QDir(folder).filePath(QStringLiteral("Mosaic.Prj")));
    // The status callback is optional and is called only when set.
    if (m_app.commands.showStatus)
        m_app.commands.showStatus(QStringLiteral("Project saved in %1").arg(QDir::toNativeSeparators(folder)));
    return true;
}

bool TfSaveProject::saveAndWait(QWidget* over)
{
    // Reset, so a save from an earlier showing is not reported as this one.
    m_saved = false;
    // A change of modality takes effect at the next showing.
    hide();
    setWindowModality(Qt::ApplicationModal);
    showOver(over);
    QEventLoop loop;
    QPointer<QWidget> self(this);
    // WaitForMoreEvents blocks until events arrive. The loop ends when the dialog is hidden or
    // destroyed, since the QPointer then becomes null.
    while (self && isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    // The modality is reset only while the dialog still exists, so later showOver calls show it
    // non-modal.
    if (self) setWindowModality(Qt::NonModal);
    return m_saved;
}

void TfSaveProject::showOver(QWidget* over)
{
    // The folder is there from the start, so that a first save is one click.
    if (m_folder->text().isEmpty()) SuggestFolder();
    ShowWithParent(this, over);
}

bool TfSaveProject::isDefaultLocation(const QString& folder) const
{
    const QString projects = m_app.ws().folders.projectsFolder;
    if (projects.isEmpty()) return false;
    const QFileInfo parent(QFileInfo(folder).absolutePath());
    const QFileInfo root(projects);
    // canonicalFilePath() is empty for a missing path, so both must exist or two empty strings
    // would match. For example, with projects folder /p, folder /p/cats gives true and /p/a/cats
    // gives false.
    return parent.exists() && root.exists() && parent.canonicalFilePath() == root.canonicalFilePath();
}
