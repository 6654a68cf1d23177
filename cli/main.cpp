// quillary-cli: every capability of Quillary without windows.

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "imaging/fonts.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Prints every table entry in table order, one line each as name then usage, then the two global
// options.
void printUsage(FILE* to)
{
    std::fprintf(to, "usage: quillary-cli <command> [arguments]\n\ncommands:\n");
    int count = 0;
    const CliCommand* commands = cliCommands(count);
    for (int i = 0; i < count; ++i)
        std::fprintf(to, "  %s %s\n", commands[i].name, commands[i].usage);
    std::fprintf(to, "\noptions:\n"
                     "  --help     this list; after a command, that command's usage\n"
                     "  --version  the program's name and version\n");
}

// Longest command name that the arguments start with ("library info" before "library").
const CliCommand* findCommand(const QStringList& args, int& words)
{
    int count = 0;
    const CliCommand* commands = cliCommands(count);
    const CliCommand* best = nullptr;
    for (int i = 0; i < count; ++i) {
        const QStringList name = QString::fromLatin1(commands[i].name).split(QLatin1Char(' '));
        // A name matches when its words equal the first words of args exactly. The strict
        // greater-than keeps the earlier entry on a tie, and words is read only once best is set.
        // For ["library", "info", "lib"] only "library info" matches, giving words = 2.
        if (name.size() <= args.size() && args.mid(0, name.size()) == name && (!best || name.size() > words)) {
            best = &commands[i];
            words = name.size();
        }
    }
    return best;
}

// The commands whose name starts with the leading words of `args` ("library" ->
// "library create", "library add", ...): a group named without its sub-command.
QList<const CliCommand*> groupCommands(const QStringList& args)
{
    QList<const CliCommand*> group;
    // A leading option such as "--foo" is never taken as a group name, so it ends in the
    // unknown-command message.
    if (args.isEmpty() || args.first().startsWith(QLatin1String("-"))) return group;
    int count = 0;
    const CliCommand* commands = cliCommands(count);
    for (int i = 0; i < count; ++i) {
        const QStringList name = QString::fromLatin1(commands[i].name).split(QLatin1Char(' '));
        // Only multi-word names join a group, so a one-word command never forms a group of its
        // own.
        if (name.size() > 1 && name.first() == args.first()) group << &commands[i];
    }
    return group;
}

void printGroupUsage(FILE* to, const QString& group, const QList<const CliCommand*>& commands)
{
    std::fprintf(to, "usage: quillary-cli %s <sub-command> [arguments]\n\nsub-commands:\n",
                 group.toLocal8Bit().constData());
    for (const CliCommand* c : commands)
        std::fprintf(to, "  %s %s\n", c->name, c->usage);
}

} // namespace

// Qt warns on stderr about a missing runtime folder; a private one keeps stderr for the
// command's own messages.
static void ensureRuntimeDir()
{
    if (std::getenv("XDG_RUNTIME_DIR")) return;
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; with user id 1000 the folder is
    // /tmp/quillary-runtime-1000.
    const std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/quillary-runtime-" + std::to_string(getuid());
    // The result of mkdir is ignored because the folder may already exist; the stat check below
    // decides whether it is used.
    mkdir(dir.c_str(), 0700);
    struct stat st {};
    // The variable is set only when the path is a directory owned by this user; otherwise it stays
    // unset and Qt's warning remains.
    if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
}

int main(int argc, char** argv)
{
    // The CLI never shows a window; drawing text still needs a GUI application.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ensureRuntimeDir();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Quillary"));
    RegisterBundledFonts();

    // The arguments are read from Qt, so options Qt consumes itself are already gone; mid(1) drops
    // the program name.
    QStringList args = QCoreApplication::arguments().mid(1);
    // With no arguments at all, usage goes to stderr as an error; an explicit --help or -h is a
    // success and goes to stdout.
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printUsage(args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? kExitUsage : kExitOk;
    }
    // --version is rewritten into the version command, so it passes through the same lookup and
    // dispatch as any table entry.
    if (args.first() == QLatin1String("--version")) args.first() = QStringLiteral("version");
    int words = 0;
    const CliCommand* command = findCommand(args, words);
    if (!command) {
        const QList<const CliCommand*> group = groupCommands(args);
        const bool help = args.size() == 2 && (args[1] == QLatin1String("--help") || args[1] == QLatin1String("-h"));
        // The group's sub-commands are shown only for a bare group word or for the group word plus
        // --help. "library foo" falls through and is reported as unknown command "library foo".
        if (!group.isEmpty() && (args.size() == 1 || help)) {
            if (!help) printError(QStringLiteral("%1: a sub-command is expected").arg(args.first()));
            printGroupUsage(help ? stdout : stderr, args.first(), group);
            return help ? kExitOk : kExitUsage;
        }
        printError(QStringLiteral("unknown command \"%1\" (see --help)").arg(args.join(QLatin1Char(' '))));
        return kExitUsage;
    }
    const QStringList rest = args.mid(words);
    // --help anywhere after the command, even where an option value would stand, prints that
    // command's usage instead of running it.
    if (rest.contains(QLatin1String("--help"))) {
        std::printf("usage: quillary-cli %s %s\n", command->name, command->usage);
        return kExitOk;
    }
    // Only UsageError is caught here, and it adds the command's usage line; any other exception
    // leaves main.
    try {
        return command->run(rest);
    } catch (const UsageError& e) {
        printError(e.message);
        std::fprintf(stderr, "usage: quillary-cli %s %s\n", command->name, command->usage);
        return kExitUsage;
    }
}
