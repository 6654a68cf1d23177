/*
 * Adapts the platform services to Qt. Every message box goes through PlaceBox, which parents it to
 * the window MessageBoxParent picks and records in a dynamic property whether it must stay on top.
 * It then goes through ExecBox, which applies that hint once the contents are set and runs the box
 * modally; the clicked standard button maps to the system's answer enum. ProgressBarProgress pumps
 * events after each change it shows, so the bar and label repaint during long work. The save
 * dialog passes its chosen name through WithDefaultSuffix.
 */
#include "windows/widgets/qt_platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QUrl>
#include <QVariant>

void QtEventPump::processEvents()
{
    QCoreApplication::processEvents();
}

QWidget* MessageBoxParent()
{
    // The modal widget comes first, so a box asked from a dialog sits over that dialog rather than
    // over the main window behind it.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    QWidget* visible = nullptr;
    // Among visible top-level windows, popups and tooltips excluded, a main window wins at once;
    // otherwise the first visible one found is used, and null when there is none.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) continue;
        if (qobject_cast<QMainWindow*>(w)) return w;
        if (!visible) visible = w;
    }
    return visible;
}

bool MessageBoxStaysOnTop(const QWidget* parent)
{
    if (parent && parent->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return true;
    // Message boxes are skipped, so an open box that stays on top does not by itself make later
    // boxes stay on top.
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
            !qobject_cast<const QMessageBox*>(w))
            return true;
    return false;
}

namespace {

// An application-modal box over the window that asks.
void PlaceBox(QMessageBox& box)
{
    QWidget* parent = MessageBoxParent();
    // Passing the box's own flags keeps it a top-level dialog, because the one-argument setParent
    // resets the window flags and would turn the box into a child widget.
    if (parent) box.setParent(parent->window(), box.windowFlags());
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(QCoreApplication::applicationName());
    // Stored as a property rather than applied here, because ExecBox sets the flag only after the
    // caller has filled in the box.
    box.setProperty("quillaryOnTop", MessageBoxStaysOnTop(parent));
}

// The box shown and answered; the stay-on-top hint is set last, since setting up the
// box's contents may rebuild its window flags.
int ExecBox(QMessageBox& box)
{
    if (box.property("quillaryOnTop").toBool()) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box.exec();
}

} // namespace

SaveChangesAnswer QtMessages::askSaveChanges(const QString& text)
{
    QMessageBox box;
    PlaceBox(box);
    box.setIcon(QMessageBox::Question);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    // Any result other than Save or Discard, such as closing the box, counts as Cancel.
    switch (ExecBox(box)) {
    case QMessageBox::Save:
        return SaveChangesAnswer::Save;
    case QMessageBox::Discard:
        return SaveChangesAnswer::Discard;
    default:
        return SaveChangesAnswer::Cancel;
    }
}

MessageAnswer QtMessages::show(MessageKind kind, const QString& text, MessageButtons buttons)
{
    QMessageBox box;
    PlaceBox(box);
    box.setText(text);
    switch (kind) {
    case MessageKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case MessageButtons::OK:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::OKCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    // Each button set maps back to its answer; any other result counts as Cancel.
    switch (ExecBox(box)) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Ok:
        return MessageAnswer::OK;
    default:
        return MessageAnswer::Cancel;
    }
}

void QtShell::ShellOpen(const QString& target)
{
    // The success result is dropped; callers that need it use TryShellOpen.
    TryShellOpen(target);
}

bool QtShell::TryShellOpen(const QString& target)
{
    // An existing path opens as a local file by its absolute path, so relative names resolve
    // against the current directory; other text goes through fromUserInput, which adds a scheme to
    // a bare web address.
    const QUrl url = QFileInfo::exists(target) ? QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath())
                                               : QUrl::fromUserInput(target);
    return QDesktopServices::openUrl(url);
}

void QtShell::Beep()
{
    QApplication::beep();
}

ProgressBarProgress::ProgressBarProgress(QProgressBar* bar, QLabel* label) : m_bar(bar), m_label(label) {}

void ProgressBarProgress::setMaximum(int maximum)
{
    // QPointer turns null when the widget is destroyed, so calls made after the bar is gone do
    // nothing.
    if (m_bar) m_bar->setMaximum(maximum);
}

void ProgressBarProgress::setValue(int value)
{
    // Unchanged values return early, so no events are pumped for them; out-of-range values are
    // clamped, so with maximum 100 a value of 130 shows as 100.
    if (m_bar && m_bar->value() != value) {
        m_bar->setValue(qBound(m_bar->minimum(), value, m_bar->maximum()));
        QCoreApplication::processEvents();
    }
}

int ProgressBarProgress::value() const
{
    // Reads 0 once there is no bar.
    return m_bar ? m_bar->value() : 0;
}

void ProgressBarProgress::setText(const QString& text)
{
    if (m_label) {
        m_label->setText(text);
        QCoreApplication::processEvents();
    }
}

QString QtFileDialogs::getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                       const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QStringList QtFileDialogs::getOpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                            const QString& filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
}

QString QtFileDialogs::getSaveFileName(QWidget* parent, const QString& caption, const QString& folderOrFile,
                                       const QString& filter, const QString& defaultSuffix)
{
    // A dialog object is used instead of the static call, so that the accept mode and the default
    // suffix can be set.
    QFileDialog dialog(parent, caption, folderOrFile, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // A rejected dialog or an empty selection returns an empty string, which callers take as
    // cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return WithDefaultSuffix(dialog.selectedFiles().first(), defaultSuffix);
}

QString QtFileDialogs::getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

QString WithDefaultSuffix(const QString& fileName, const QString& defaultSuffix)
{
    // Adds the suffix only when the name has none: "photo" with "qmp" gives "photo.qmp", while
    // "photo.png" passes unchanged, and so does an empty name or an empty suffix.
    if (fileName.isEmpty() || defaultSuffix.isEmpty() || !QFileInfo(fileName).suffix().isEmpty()) return fileName;
    return fileName + QLatin1Char('.') + defaultSuffix;
}
