// The version answers that packages, scripts and man pages rely on.

#include "tests/cli/cli_process.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Version, TheOptionAndTheCommandPrintTheSameLine)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    struct Case {
        const char* name;
        QStringList args;
    };
    const Case cases[] = {
        {"command", {"version"}},
        {"option", {"--version"}},
        {"command help", {"version", "--help"}},
    };
    const CliRun reference = RunCli(runtime.path(), {"version"});
    ASSERT_EQ(reference.exitCode, 0) << reference.err.toStdString();
    EXPECT_TRUE(reference.out.startsWith("Quillary ")) << reference.out.toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun r = RunCli(runtime.path(), c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        if (c.args.contains("--help"))
            EXPECT_EQ(r.out, "usage: quillary-cli version \n");
        else
            EXPECT_EQ(r.out, reference.out);
    }
}

TEST(Version, HelpListsTheOptionsAfterTheCommands)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const CliRun r = RunCli(runtime.path(), {"--help"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const qsizetype commands = r.out.indexOf("\ncommands:\n");
    const qsizetype options = r.out.indexOf("\noptions:\n");
    ASSERT_GE(commands, 0) << r.out.toStdString();
    ASSERT_GT(options, commands) << r.out.toStdString();
    // A blank line ends the command list: the man page and completion are read from it.
    EXPECT_EQ(r.out.mid(options - 1, 2), "\n\n");
    EXPECT_TRUE(r.out.indexOf("  --version", options) > options) << r.out.toStdString();
    EXPECT_TRUE(r.out.indexOf("  --help", options) > options) << r.out.toStdString();

    // A version option after other words is not the program option.
    const CliRun wrong = RunCli(runtime.path(), {"frobnicate", "--version"});
    EXPECT_EQ(wrong.exitCode, 2);
}
