/*
 * Prints the program name followed by the version string built into the program.
 */
#include "cli/cli_common.h"
#include "platform/version.h"

int cmdVersion(const QStringList& args)
{
    CliArgs a(args, {}, {});
    printLine(QStringLiteral("Quillary " QUILLARY_VERSION));
    return kExitOk;
}
