/*
 * Parses a sub-command's words into positional words, valued options and switches, and turns bad
 * input into UsageError; it also writes error lines, result lines and a progress line. A CliArgs
 * is built once from the words and then only queried, and the range-checked getters call the plain
 * ones, so a value that is not a number is reported before one out of range. printError and
 * TerminalProgress share one flag that marks an unfinished in-place progress line, so an error or
 * the end of a drawn progress first closes that line with a newline.
 */
#include "cli/cli_common.h"

#include <cmath>
#include <cstdio>

#include <unistd.h>

#include <QTextStream>

#include <cstdio>

// Each word is classified in order. A "--" word must appear in valued or flags, or it throws. A
// valued option takes the next word whatever it looks like, so "--name --x" stores "--x". A
// repeated option keeps its last value, since QMap::insert replaces. Plain words keep their order
// as positionals.
CliArgs::CliArgs(const QStringList& args, const QStringList& valued, const QStringList& flags)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a.startsWith(QLatin1String("--"))) {
            if (valued.contains(a)) {
                if (i + 1 >= args.size()) throw UsageError{QStringLiteral("%1 needs a value").arg(a)};
                m_values.insert(a, args[++i]);
            } else if (flags.contains(a)) {
                m_flags.insert(a);
            } else {
                throw UsageError{QStringLiteral("unknown option %1").arg(a)};
            }
        } else {
            m_positional << a;
        }
    }
}

// Throws, naming `what`, when fewer than i+1 positional words were given.
QString CliArgs::positional(int i, const char* what) const
{
    if (i >= m_positional.size()) throw UsageError{QStringLiteral("missing %1").arg(QLatin1String(what))};
    return m_positional[i];
}

// An absent option returns the fallback unparsed; a present one must parse with QString::toInt, so
// "12.5" or an empty value is a usage error.
int CliArgs::intValue(const QString& name, int fallback) const
{
    if (!m_values.contains(name)) return fallback;
    bool ok = false;
    const int v = m_values.value(name).toInt(&ok);
    if (!ok) throw UsageError{QStringLiteral("%1 expects a whole number, got \"%2\"").arg(name, m_values.value(name))};
    return v;
}

// Bounds are inclusive, and the check also applies to the fallback when the option is absent.
int CliArgs::intValue(const QString& name, int fallback, int min, int max) const
{
    const int v = intValue(name, fallback);
    if (v < min || v > max)
        throw UsageError{
            QStringLiteral("%1 is %2, a whole number from %3 to %4 expected").arg(name).arg(v).arg(min).arg(max)};
    return v;
}

// A value that parses but is infinite or NaN is rejected along with text that does not parse.
double CliArgs::doubleValue(const QString& name, double fallback) const
{
    if (!m_values.contains(name)) return fallback;
    bool ok = false;
    const double v = m_values.value(name).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw UsageError{QStringLiteral("%1 expects a finite number, got \"%2\"").arg(name, m_values.value(name))};
    return v;
}

double CliArgs::doubleValue(const QString& name, double fallback, NumberRange range) const
{
    const double v = doubleValue(name, fallback);
    if (!InRange(v, range))
        throw UsageError{QStringLiteral("%1 is %2, %3 expected").arg(name).arg(v).arg(RangeText(range))};
    return v;
}

// Each comma-separated part is trimmed and parsed, and the loop stops after the first part that
// fails. The list is returned only when both the part count and the parsed count equal count: "1,
// 2,3,4" with count 4 gives {1,2,3,4}, while "1,2,3" fails on the part count.
QList<double> CliArgs::numberList(const QString& name, int count) const
{
    const QStringList parts = m_values.value(name).split(QLatin1Char(','));
    QList<double> out;
    for (const QString& p : parts) {
        bool ok = false;
        out << p.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(out.last())) break;
    }
    if (out.size() != count || parts.size() != count)
        throw UsageError{QStringLiteral("%1 expects %2 comma-separated numbers, got \"%3\"")
                             .arg(name)
                             .arg(count)
                             .arg(m_values.value(name))};
    return out;
}

namespace {
// A progress line is being drawn in place on stderr and has no newline yet.
bool g_progressLineOpen = false;

bool stderrIsTerminal()
{
    // A function-local static, so isatty runs once and the answer holds for the rest of the
    // process.
    static const bool terminal = ::isatty(STDERR_FILENO) == 1;
    return terminal;
}

void endProgressLine()
{
    // Prints nothing unless a line is open, so repeated calls, or calls before anything was drawn,
    // are harmless.
    if (g_progressLineOpen) {
        std::fputc('\n', stderr);
        g_progressLineOpen = false;
    }
}
} // namespace

void printError(const QString& message)
{
    endProgressLine();
    std::fprintf(stderr, "quillary-cli: %s\n", message.toLocal8Bit().constData());
}

void printLine(const QString& text)
{
    // Results go to stdout, while errors and progress go to stderr, so results can be piped apart
    // from them.
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
}

TerminalProgress::TerminalProgress(QString label) : m_label(std::move(label)) {}

TerminalProgress::~TerminalProgress()
{
    // On a non-terminal the shared flag is never set, so this adds no extra newline after the
    // label line.
    if (m_drawn) endProgressLine();
}

void TerminalProgress::setValue(int value)
{
    m_value = value;
    // The product is taken in 64 bits, and m_max is never 0 because setMaximum turns non-positive
    // values into 1. For example, value 3 of maximum 7 gives 300 / 7 = 42%. Redrawing only when
    // the whole percent changes limits a 2000-step run to about 101 redraws.
    const int percent = qBound(0, static_cast<int>(100LL * value / m_max), 100);
    if (percent != m_lastPercent) {
        m_lastPercent = percent;
        draw();
    }
}

void TerminalProgress::setText(const QString& text)
{
    if (text != m_text) {
        m_text = text;
        draw();
    }
}

void TerminalProgress::draw()
{
    // Off a terminal, only the first draw prints the label and later calls just flush.
    if (!stderrIsTerminal()) {
        // A log gets one line per phase, not a stream of rewrites.
        if (!m_drawn) std::fprintf(stderr, "%s\n", m_label.toLocal8Bit().constData());
        m_drawn = true;
        std::fflush(stderr);
        return;
    }
    m_drawn = true;
    g_progressLineOpen = true;
    // "\r" returns to column zero and "\x1b[K" erases what is left of a longer earlier line. qMax
    // maps the initial -1, which appears when text arrives before any value, to 0%.
    std::fprintf(stderr, "\r%s %3d%% %s\x1b[K", m_label.toLocal8Bit().constData(), qMax(0, m_lastPercent),
                 m_text.toLocal8Bit().constData());
    std::fflush(stderr);
}

void TerminalShell::ShellOpen(const QString& target)
{
    // Nothing is opened here: the target is printed to stdout.
    printLine(target);
}
