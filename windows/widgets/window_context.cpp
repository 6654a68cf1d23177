/*
 * Builds the workspace's platform from the test replacements in AppOptions or else from the Qt
 * services it owns, and keeps the project's file, its unsaved mark and the busy flag. LongCommand
 * is a scoped guard over m_busy: the first holder owns the flag and clears it when destroyed,
 * while a second one beeps and leaves the flag alone.
 */
#include "windows/widgets/window_context.h"

#include <QDir>
#include <QFileInfo>

WindowContext::WindowContext(AppOptions options) : m_options(std::move(options))
{
    // Event pumping is always Qt's; the clock has no Qt fallback and stays null when none is
    // given.
    Platform p;
    p.events = &m_events;
    p.messages = m_options.messages ? m_options.messages : &m_qtMessages;
    p.shell = m_options.shell ? m_options.shell : &m_qtShell;
    p.clock = m_options.clock;
    m_dialogs = m_options.dialogs ? m_options.dialogs : &m_qtDialogs;
    // The workspace is created last, once every service pointer has been filled in.
    m_ws = std::make_unique<Workspace>(p);
}

WindowContext::~WindowContext() = default;

WindowContext::LongCommand::LongCommand(WindowContext& app) : m_app(app), m_owner(!app.m_busy)
{
    if (m_owner)
        m_app.m_busy = true;
    else
        Beep(m_app.platform());
}

WindowContext::LongCommand::~LongCommand()
{
    if (m_owner) m_app.m_busy = false;
}

void WindowContext::setProjectModified(bool modified)
{
    // Observers are told only of an actual change.
    if (m_modified == modified) return;
    m_modified = modified;
    if (commands.projectStateChanged) commands.projectStateChanged();
}

void WindowContext::projectSaved(const QString& projectFile)
{
    m_projectFile = projectFile;
    // Saving clears the mark and notifies even when the mark was already clear, because the file
    // name may have changed.
    m_modified = false;
    if (commands.projectStateChanged) commands.projectStateChanged();
}

QString WindowContext::projectName() const
{
    if (m_projectFile.isEmpty()) return QStringLiteral("Untitled");
    const QFileInfo info(m_projectFile);
    // The name of the file's folder: "/work/Garden/mosaic.qmp" gives "Garden"; a file whose folder
    // has no name falls back to its base name.
    const QString folder = info.absoluteDir().dirName();
    return folder.isEmpty() ? info.completeBaseName() : folder;
}

bool WindowContext::tryShellOpen(const QString& target)
{
    Shell* shell = m_ws->platform.shell;
    if (!shell) return false;
    // Only a FileOpener can report failure; any other shell is assumed to have succeeded.
    if (auto* opener = dynamic_cast<FileOpener*>(shell)) return opener->TryShellOpen(target);
    shell->ShellOpen(target);
    return true;
}

SaveChangesAnswer WindowContext::askSaveChanges(const QString& text)
{
    if (auto* question = dynamic_cast<SaveChangesQuestion*>(m_ws->platform.messages))
        return question->askSaveChanges(text);
    // Without a messages service that can ask, unsaved work is discarded.
    return SaveChangesAnswer::Discard;
}
