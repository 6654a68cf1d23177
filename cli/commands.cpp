/*
 * Holds the fixed table that links each sub-command name to its one-line usage text and to the
 * function that runs it. main.cpp uses the table in three ways: it prints every entry in table
 * order for --help, it splits each name on spaces to find the longest name the command-line words
 * start with, and it gathers the two-word names that share a first word into a group. The table is
 * a function-local static array, so it is built once and the pointer handed back stays valid until
 * the program ends.
 */
#include "cli/commands.h"

// One declaration per sub-command, implemented in cmd_*.cpp.
int cmdVersion(const QStringList& args);
// main.cpp strips the matched name words before calling, so for "library add lib a.jpg"
// cmdLibraryAdd sees only "lib a.jpg".
int cmdMatch(const QStringList& args);
int cmdLibraryInfo(const QStringList& args);
int cmdLibraryCreate(const QStringList& args);
int cmdLibraryAdd(const QStringList& args);
int cmdLibraryList(const QStringList& args);
int cmdLibraryPreview(const QStringList& args);
int cmdLibrarySimilar(const QStringList& args);
int cmdLibraryRemove(const QStringList& args);
int cmdPackageExtract(const QStringList& args);
int cmdPatternsWrite(const QStringList& args);
int cmdPatternsList(const QStringList& args);
int cmdInstallSamples(const QStringList& args);
int cmdMosaicCreate(const QStringList& args);
int cmdMosaicExport(const QStringList& args);
int cmdMosaicInfo(const QStringList& args);
int cmdMosaicScore(const QStringList& args);
int cmdMosaicAdvise(const QStringList& args);
int cmdChart(const QStringList& args);
int cmdStats(const QStringList& args);
int cmdEdit(const QStringList& args);
int cmdRobotCode(const QStringList& args);
int cmdWorkplan(const QStringList& args);
int cmdWorkplanGroups(const QStringList& args);
int cmdGuideCards(const QStringList& args);

// The length comes back only through count; nothing in the array marks its end.
const CliCommand* cliCommands(int& count)
{
    // Names are compared word by word, so "workplan" and "workplan-groups" never collide. The
    // two-word names that begin with "library", "package", "patterns" or "mosaic" also form the
    // groups main lists when only the first word is typed. Each usage string is printed verbatim
    // after its name. The "Y = -1" note on edit matches the way Cell_GetIdByMouse reports an
    // add-on cell as {X, -1}.
    static const CliCommand kCommands[] = {
        {"version", "", &cmdVersion},
        {"match", "<picture> <library-folder> [--rect L,T,R,B] [--top 10]", &cmdMatch},
        {"library info", "<library-folder>", &cmdLibraryInfo},
        {"library create", "<folder> --name N [--width 400] [--height 400] [--ppi 200]", &cmdLibraryCreate},
        {"library add", "<library-folder> <photo-or-folder>... [--recursive] [--threads 0] [--skip-similar]", &cmdLibraryAdd},
        {"library list", "[--program-root DIR] [--user-root DIR]", &cmdLibraryList},
        {"library preview", "<library-folder>", &cmdLibraryPreview},
        {"library similar", "<library-folder>", &cmdLibrarySimilar},
        {"library remove", "<library-folder> <tile-file-name>...", &cmdLibraryRemove},
        {"package extract", "<zip> <folder>", &cmdPackageExtract},
        {"patterns write", "<folder>", &cmdPatternsWrite},
        {"patterns list", "[--program-folder P] [--user-folder U]", &cmdPatternsList},
        {"install-samples", "", &cmdInstallSamples},
        {"mosaic create",
         "--photo P|embedded:1..3 --library DIR [--out PROJECT_DIR] [--pattern NAME|FILE.pat] [--cols 48] [--rows 48] "
         "[--tile-width 60] [--tile-height 60] [--gap-x 2] [--gap-y 2] [--unit pixel|inch|mm] [--ppi 100] "
         "[--enhance 1.0] [--crop L,T,R,B] [--seed N] [--scanline] [--dither 100 | --no-dither] "
         "[--random-level 15] [--repeat-max 50 | --no-repeat-max] [--repeat-radius 1 | --no-repeat-radius] "
         "[--repeat-min N] [--use-all] [--rgb-match] [--similar-as-one] [--weight-l W] [--weight-c W] [--color-adjust 0.4] "
         "[--alpha-blend 0.25] [--bg-main-image] [--grout RRGGBB] [--picture FILE] [--overwrite] [--timings]",
         &cmdMosaicCreate},
        {"mosaic export",
         "PROJECT [--view tile-pic|tile-color|source-color|tile-id-color|tile-id] [--text-height 18] --out FILE "
         "[--print-width 1000mm [--dpi 300] | --cell-px N | --width-px N]",
         &cmdMosaicExport},
        {"mosaic info", "PROJECT", &cmdMosaicInfo},
        {"mosaic score", "PROJECT [--print-width 1000mm] [--distance 0.5m,1m,2m,4m] [--json] [--save-views DIR]",
         &cmdMosaicScore},
        {"mosaic advise",
         "--photo P|embedded:1..3 --library DIR [--print-width 1000mm] [--distance 2m] [--cols "
         "16,24,32,40,48,64,80,100] "
         "[--color-adjust 0.1,0.25,0.4] [--random-level 15] [--no-repeat-max] [--no-repeat-radius] [--seed 1]",
         &cmdMosaicAdvise},
        {"chart", "PROJECT|LIBRARY --kind 10|20 --out FILE", &cmdChart},
        {"stats", "PROJECT [--by-count] [--xlsx FILE] [--pages DIR/NAME.jpg]", &cmdStats},
        {"edit", "PROJECT --cell X,Y --tile N   (Y = -1: add-on cell X)", &cmdEdit},
        {"robot-code", "PROJECT --page X,Y [--cells 10x10] --out FILE", &cmdRobotCode},
        {"workplan", "PROJECT --out DIR [--pages 3x3] [--size 1000|2000|4000] [--no-fill] [--text-size 18]",
         &cmdWorkplan},
        {"workplan-groups",
         "PROJECT --out DIR/NAME.jpg [--cells 24x24] [--group 10] [--size 1000|2000|4000] [--no-fill] "
         "[--text-size 18]",
         &cmdWorkplanGroups},
        {"guide-cards", "PROJECT [--count 2] [--radius 50] [--line 5] [--color 00FF00] [--seed N]", &cmdGuideCards},
    };
    // The count is taken from the array size, here 25 entries, so a new row needs no change here,
    // only a declaration above.
    count = static_cast<int>(sizeof kCommands / sizeof kCommands[0]);
    return kCommands;
}
