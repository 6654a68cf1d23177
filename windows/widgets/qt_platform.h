#pragma once
// The platform services on Qt: event pumping, message boxes, the system shell, progress
// bars, and file dialogs. Windows reach them through the WindowContext; tests replace the
// message boxes and the dialogs with scripted answers.

#include "platform/services.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class QLabel;
class QProgressBar;
class QWidget;

// The question before unsaved work would be lost: save it first, discard it, or cancel
// the command that asked.
enum class SaveChangesAnswer { Save, Discard, Cancel };
class SaveChangesQuestion {
public:
    virtual ~SaveChangesQuestion() = default;
    virtual SaveChangesAnswer askSaveChanges(const QString& text) = 0;
};

// A shell that tells whether the system took a file (false: no program to open it with).
class FileOpener {
public:
    virtual ~FileOpener() = default;
    virtual bool TryShellOpen(const QString& target) = 0;
};

class QtEventPump final : public EventPump {
public:
    void processEvents() override;
};

// Modal QMessageBox with the system's kinds and buttons, parented to the window that
// asks (the active modal window, else the active window, else the main window) so the
// window manager keeps it above that window; while any window of the application stays
// on top, the box stays on top too, so that no box opens hidden under a window the user
// cannot move away.
class QtMessages final : public UserMessages, public SaveChangesQuestion {
public:
    MessageAnswer show(MessageKind kind, const QString& text, MessageButtons buttons) override;
    SaveChangesAnswer askSaveChanges(const QString& text) override;
};

// The window a message box asked now belongs to (null without any visible window).
QWidget* MessageBoxParent();
// Whether a box over `parent` must stay on top: `parent`'s window or another visible
// window of the application does.
bool MessageBoxStaysOnTop(const QWidget* parent);

// QDesktopServices for files, folders and web addresses; QApplication::beep.
class QtShell final : public Shell, public FileOpener {
public:
    void ShellOpen(const QString& target) override;
    bool TryShellOpen(const QString& target) override;
    void Beep() override;
};

// A long operation's progress on a QProgressBar (and optionally a label), letting
// pending events run on every change so the bar repaints.
class ProgressBarProgress final : public Progress {
public:
    explicit ProgressBarProgress(QProgressBar* bar, QLabel* label = nullptr);
    void setMaximum(int maximum) override;
    void setValue(int value) override;
    int value() const override;
    void setText(const QString& text) override;

private:
    QPointer<QProgressBar> m_bar;
    QPointer<QLabel> m_label;
};

// File and folder choosers. An empty result means the user cancelled.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter) = 0;
    virtual QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                         const QString& filter) = 0;
    // `defaultSuffix` (without the dot) is added when the user types a name without one.
    virtual QString getSaveFileName(QWidget* parent, const QString& caption, const QString& folderOrFile,
                                    const QString& filter, const QString& defaultSuffix) = 0;
    virtual QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder) = 0;
};

class QtFileDialogs final : public FileDialogs {
public:
    QString getOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                            const QString& filter) override;
    QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) override;
    QString getSaveFileName(QWidget* parent, const QString& caption, const QString& folderOrFile, const QString& filter,
                            const QString& defaultSuffix) override;
    QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& folder) override;
};

// The suffix rule of the save dialogs: a name typed without an extension gets
// `defaultSuffix`.
QString WithDefaultSuffix(const QString& fileName, const QString& defaultSuffix);
