#pragma once
// Shared by the sub-commands: option parsing, errors and the terminal progress line.
// Exit codes: 0 success, 1 a runtime error (one line on stderr naming the file and the
// cause), 2 a usage error.

#include "platform/number_checks.h"
#include "platform/services.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

constexpr int kExitOk = 0;
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

// Thrown by the parsing helpers; main turns it into the usage message and exit code 2.
struct UsageError {
    QString message;
};

// "--name value" options and "--flag" switches after the sub-command words.
class CliArgs {
public:
    // `valued` lists the options that take a value, `flags` the switches. Anything else
    // starting with "--" is a usage error.
    CliArgs(const QStringList& args, const QStringList& valued, const QStringList& flags);

    const QStringList& positional() const { return m_positional; }
    QString positional(int i, const char* what) const; // UsageError when missing
    bool has(const QString& name) const { return m_values.contains(name) || m_flags.contains(name); }
    bool flag(const QString& name) const { return m_flags.contains(name); }
    QString value(const QString& name, const QString& fallback = {}) const { return m_values.value(name, fallback); }
    // Values that are not numbers, or not finite, are usage errors; with a range, so are
    // values outside it ("--cols is 500, a value from 5 to 100 expected"). The ranges are
    // those the windows allow, checked before any work.
    int intValue(const QString& name, int fallback) const;
    int intValue(const QString& name, int fallback, int min, int max) const;
    double doubleValue(const QString& name, double fallback) const;
    double doubleValue(const QString& name, double fallback, NumberRange range) const;
    // "a,b,c,d" finite numbers (UsageError when malformed or of another count).
    QList<double> numberList(const QString& name, int count) const;

private:
    QStringList m_positional;
    QMap<QString, QString> m_values;
    QSet<QString> m_flags;
};

// An error line on stderr; a progress line being drawn is ended first, so the error
// always stands on a line of its own.
void printError(const QString& message);
void printLine(const QString& text);

// A progress line on stderr. On a terminal: "label  42% text", rewritten in place, with a
// newline at the end. Elsewhere (a log, a pipe): the label once, as a line of its own
// when the phase first reports, without carriage returns or escape codes.
class TerminalProgress final : public Progress {
public:
    explicit TerminalProgress(QString label);
    ~TerminalProgress() override;
    void setMaximum(int maximum) override { m_max = maximum > 0 ? maximum : 1; }
    void setValue(int value) override;
    int value() const override { return m_value; }
    void setText(const QString& text) override;

private:
    void draw();
    QString m_label;
    QString m_text;
    int m_max = 100;
    int m_value = 0;
    int m_lastPercent = -1;
    bool m_drawn = false;
};

// A beep in a terminal is the bell character.
class TerminalShell final : public Shell {
public:
    void ShellOpen(const QString& target) override;
    void Beep() override {}
};
