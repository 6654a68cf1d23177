// The four commands a project goes through, `mosaic create`, `mosaic export`,
// `guide-cards` and `edit`, run as a user runs them, on the default project (48 x 48
// cells of 60 pixels) and on the largest the new-project window allows with a cell size
// that a window and a file can make huge (100 x 100 cells of 60 inches at 300 pixels per
// inch, 18000 print pixels a cell). Every figure is also given per 1000 cells, the goal
// being that the large project costs at most three times the default per 1000 cells.
// Peak memory is each command's own maximum resident size.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

namespace {

// Each size's cells is both the divisor for the per-1000-cells figures and the suffix of its
// project folder name; options are the flags appended to `mosaic create`.
struct ProjectSize {
    const char* name;
    QStringList options;
    int cells;
};

// 48 x 48 gives 2304 cells, so this project's per-1000-cells figures are its totals divided by
// 2.304.
const ProjectSize kDefault{"default 48x48", {"--cols", "48", "--rows", "48"}, 48 * 48};
// 100 x 100 gives 10000 cells, a divisor of 10, and the folder project-10000, distinct from the
// default's project-2304.
const ProjectSize kLargest{"largest 100x100 of 60 inch at 300 ppi",
                           {"--cols", "100", "--rows", "100", "--unit", "inch", "--tile-width", "60", "--tile-height",
                            "60", "--ppi", "300", "--gap-x", "2", "--gap-y", "2"},
                           100 * 100};

// ok is set only at the end of fixture(), after the library was created, the photos were added and
// the main photo was saved.
struct Fixture {
    QTemporaryDir dir;
    QString library, photo;
    bool ok = false;
};

// Runs the CLI under /usr/bin/time; the peak resident size of the command in MB, or -1.
double runCli(const QStringList& args)
{
    // With -f and %M, /usr/bin/time writes the command's peak resident size in kilobytes to
    // stderr, after the CLI's own stderr output.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/time"),
            QStringList{"-f", "QUILLARY_RSS_KB %M", QStringLiteral(QUILLARY_CLI_PATH)} + args);
    // A run over one hour or a nonzero exit counts as a failure, and the CLI's stderr is printed
    // so the cause is visible.
    if (!p.waitForFinished(3600 * 1000) || p.exitCode() != 0) {
        std::fprintf(stderr, "quillary-cli %s failed:\n%s\n", args.join(' ').toLocal8Bit().constData(),
                     p.readAllStandardError().constData());
        return -1;
    }
    // The regex finds the marker anywhere in the mixed stderr; for example, QUILLARY_RSS_KB 524288
    // gives 512 MB, and a missing line gives -1.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("QUILLARY_RSS_KB (\\d+)"))
                                          .match(QString::fromLocal8Bit(p.readAllStandardError()));
    return m.hasMatch() ? m.captured(1).toDouble() / 1024 : -1;
}

Fixture& fixture()
{
    // Built on the first call and shared by every benchmark, so the library and photos are made
    // once per process.
    static Fixture* f = [] {
        auto* fx = new Fixture;
        fx->library = fx->dir.filePath("library");
        // A failed step returns early with ok still false, and every benchmark then skips with
        // "fixture".
        if (runCli({"library", "create", fx->library, "--name", "Bench", "--width", "64", "--height", "64"}) < 0)
            return fx;
        QDir().mkpath(fx->dir.filePath("photos"));
        // The fixed seed gives the same 60 tile photos on every run; they are all added by one
        // `library add` call.
        std::mt19937 rng(5);
        QStringList add{"library", "add", fx->library};
        for (int i = 0; i < 60; ++i) {
            QImage img(96, 96, QImage::Format_RGB32);
            QLinearGradient g(0, 0, 96, 96);
            g.setColorAt(0, QColor(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
            g.setColorAt(1, QColor(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
            QPainter(&img).fillRect(img.rect(), g);
            const QString path = fx->dir.filePath(QStringLiteral("photos/p%1.jpg").arg(i));
            img.save(path, "JPG", 90);
            add << path;
        }
        if (runCli(add) < 0) return fx;
        // The main photo is a 1600 x 1200 three-colour gradient, the same for both project sizes.
        QImage photo(1600, 1200, QImage::Format_RGB32);
        QLinearGradient g(0, 0, 1600, 1200);
        g.setColorAt(0, Qt::darkBlue);
        g.setColorAt(0.5, Qt::yellow);
        g.setColorAt(1, Qt::darkRed);
        QPainter(&photo).fillRect(photo.rect(), g);
        fx->photo = fx->dir.filePath("photo.jpg");
        fx->ok = photo.save(fx->photo, "JPG", 90);
        return fx;
    }();
    return *f;
}

QString projectOf(const ProjectSize& size)
{
    return fixture().dir.filePath(QStringLiteral("project-%1").arg(size.cells));
}

QStringList createArgs(const ProjectSize& size)
{
    // --overwrite lets create run again over an existing project folder, and the fixed seed keeps
    // the created project the same on every run.
    return QStringList{"mosaic", "create",        "--photo",     fixture().photo, "--library", fixture().library,
                       "--out",  projectOf(size), "--overwrite", "--seed",        "3"} +
           size.options;
}

enum class Step { Create, Export, GuideCards, Edit };

QStringList stepArgs(Step step, const ProjectSize& size)
{
    switch (step) {
    case Step::Create:
        return createArgs(size);
    case Step::Export:
        // Every export writes to the same export.jpg, replacing the previous one.
        return {"mosaic", "export", projectOf(size), "--out", fixture().dir.filePath("export.jpg")};
    case Step::GuideCards:
        return {"guide-cards", projectOf(size), "--count", "2", "--seed", "4"};
    case Step::Edit:
        return {"edit", projectOf(size), "--cell", "3,4", "--tile", "7"};
    }
    return {};
}

void BM_Command(benchmark::State& state, Step step, const ProjectSize* size)
{
    if (!fixture().ok) {
        state.SkipWithError("fixture");
        return;
    }
    // Every step but create needs the project.
    if (step != Step::Create && !QFile::exists(projectOf(*size) + "/Mosaic.Prj") && runCli(createArgs(*size)) < 0) {
        state.SkipWithError("create");
        return;
    }
    double peak = 0;
    double seconds = 0;
    for (auto _ : state) {
        // The timed span covers the whole process, including /usr/bin/time and the CLI's startup,
        // and is reported as manual time.
        const auto start = std::chrono::steady_clock::now();
        const double rss = runCli(stepArgs(step, *size));
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        seconds += s;
        if (rss < 0) {
            state.SkipWithError("command failed");
            return;
        }
        // The reported peak is the largest of the per-iteration peaks, each a separate process.
        peak = std::max(peak, rss);
    }
    state.counters["cells"] = size->cells;
    // For example, one default-size run of 23.04 s gives 23.04 / 1 / 2.304 = 10 s per 1000 cells.
    state.counters["s_per_1000_cells"] = seconds / double(state.iterations()) / (size->cells / 1000.0);
    state.counters["peak_MB"] = peak;
}

} // namespace

// Each create is registered before the export, guide-cards and edit runs of the same size, which
// find its project already there.
BENCHMARK_CAPTURE(BM_Command, create_default, Step::Create, &kDefault)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Command, create_largest, Step::Create, &kLargest)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Command, export_default, Step::Export, &kDefault)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Command, export_largest, Step::Export, &kLargest)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Command, guide_cards_default, Step::GuideCards, &kDefault)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Command, guide_cards_largest, Step::GuideCards, &kLargest)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Command, edit_default, Step::Edit, &kDefault)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Command, edit_largest, Step::Edit, &kLargest)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    // The QGuiApplication is made before any benchmark runs, so it already exists when fixture()
    // paints and saves the photos with QPainter.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
