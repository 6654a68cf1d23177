/*
 * Provides the scripted message boxes, file dialogs and test application. Each question is first
 * added to a record list, and then its answer is taken from a queue. When a queue is empty, the
 * default answer applies: the first button for message boxes, Discard for the save-changes
 * question, and cancel for file dialogs. TestApp points every AppOptions service at its own
 * members and temporary folders before it builds the AppContext. The context is the last member,
 * so it is destroyed before the services it uses.
 */
#include "tests/windows/support/scripted_platform.h"

MessageAnswer ScriptedMessages::show(MessageKind kind, const QString& text, MessageButtons buttons)
{
    shown.append(Shown{kind, text, buttons});
    // Queued answers are used in order, whatever the kind of box, so a test has to queue them in
    // the order the questions come.
    if (!m_answers.isEmpty()) return m_answers.dequeue();
    return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::OK;
}

SaveChangesAnswer ScriptedMessages::askSaveChanges(const QString& text)
{
    saveQuestions << text;
    return m_saveAnswers.isEmpty() ? SaveChangesAnswer::Discard : m_saveAnswers.dequeue();
}

QStringList ScriptedMessages::texts() const
{
    QStringList t;
    for (const Shown& s : shown)
        t << s.text;
    return t;
}

QStringList ScriptedDialogs::next()
{
    // A dialog with no queued answer gets an empty list, which each caller treats as a cancel.
    return m_answers.isEmpty() ? QStringList{} : m_answers.dequeue();
}

QString ScriptedDialogs::getOpenFileName(QWidget*, const QString& caption, const QString& folder, const QString& filter)
{
    asked.append(Asked{QStringLiteral("open"), caption, folder, filter, {}});
    const QStringList a = next();
    return a.isEmpty() ? QString() : a.first();
}

QStringList ScriptedDialogs::getOpenFileNames(QWidget*, const QString& caption, const QString& folder,
                                              const QString& filter)
{
    asked.append(Asked{QStringLiteral("openMany"), caption, folder, filter, {}});
    QStringList a = next();
    // Empty entries are dropped, so a list of only empty strings is a cancel too.
    a.removeAll(QString());
    return a;
}

QString ScriptedDialogs::getSaveFileName(QWidget*, const QString& caption, const QString& folderOrFile,
                                         const QString& filter, const QString& defaultSuffix)
{
    asked.append(Asked{QStringLiteral("save"), caption, folderOrFile, filter, defaultSuffix});
    const QStringList a = next();
    // The suffix is added the way the real dialog does it; for example, "pages/mine" with "jpg"
    // becomes "pages/mine.jpg".
    return a.isEmpty() ? QString() : WithDefaultSuffix(a.first(), defaultSuffix);
}

QString ScriptedDialogs::getExistingDirectory(QWidget*, const QString& caption, const QString& folder)
{
    asked.append(Asked{QStringLiteral("folder"), caption, folder, {}, {}});
    const QStringList a = next();
    return a.isEmpty() ? QString() : a.first();
}

TestApp::TestApp(const QStringList& arguments, const QString& resourceRoot, bool firstShowSteps)
{
    AppOptions o;
    // The program and documents folders are fresh temporary directories, so each TestApp starts
    // from empty folders.
    o.executableFolder = program.path();
    o.documentsFolder = documents.path();
    o.resourceRoot = resourceRoot;
    o.arguments = arguments;
    o.messages = &messages;
    o.dialogs = &dialogs;
    o.shell = &shell;
    o.clock = &clock;
    o.runFirstShowSteps = firstShowSteps;
    context = std::make_unique<AppContext>(std::move(o));
}
