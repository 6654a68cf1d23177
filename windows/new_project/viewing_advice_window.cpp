/*
 * Shows a window that tries cell counts and colour-enhance levels for a print width and viewing
 * distance, and lets the user take over the proposed trial. Try reads the two distance fields and
 * the caller's settings callback, runs AdviseCellCount and writes a table of trials into the
 * read-only text. The result is kept in m_advice, and Use passes its proposed trial to the apply
 * callback. ShowViewingAdvice makes one such window per owner and reuses it on later calls.
 */
#include "windows/new_project/viewing_advice_window.h"

#include "windows/widgets/window_controls.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// Qt::Window makes this a separate top-level window that is still owned by, and deleted with,
// `parent`.
TfViewingAdvice::TfViewingAdvice(Workspace& ws, std::function<NewProjectSettings()> settings,
                                 std::function<void(const AdviceTrial&)> apply, QWidget* parent)
    : QWidget(parent, Qt::Window), m_ws(ws), m_settings(std::move(settings)), m_apply(std::move(apply))
{
    // ShowViewingAdvice finds an existing window by this object name, so it must stay unique among
    // the owner's children.
    setObjectName(QStringLiteral("fViewingAdvice"));
    setWindowTitle(QStringLiteral("Advice for a viewing distance"));
    m_printWidth = new QDoubleSpinBox;
    m_printWidth->setObjectName(QStringLiteral("sb_printWidth"));
    m_printWidth->setRange(50, 20000);
    m_printWidth->setDecimals(0);
    m_printWidth->setSuffix(QStringLiteral(" mm"));
    m_printWidth->setValue(1000);
    m_distance = new QDoubleSpinBox;
    m_distance->setObjectName(QStringLiteral("sb_viewingDistance"));
    m_distance->setRange(0.3, 20);
    m_distance->setDecimals(1);
    m_distance->setSingleStep(0.5);
    m_distance->setSuffix(QStringLiteral(" m"));
    m_distance->setValue(2);
    auto* tryButton = new QPushButton(QStringLiteral("Try"));
    tryButton->setObjectName(QStringLiteral("bt_adviceTry"));
    m_use = new QPushButton(QStringLiteral("Use"));
    m_use->setObjectName(QStringLiteral("bt_adviceUse"));
    // Use stays disabled until a Try has produced a proposal.
    m_use->setEnabled(false);
    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("memo_advice"));
    m_text->setReadOnly(true);
    m_text->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Print width"), m_printWidth);
    form->addRow(QStringLiteral("Viewing distance"), m_distance);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(tryButton);
    buttons->addWidget(m_use);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(m_text, 1);
    resize(520, 420);

    connect(tryButton, &QPushButton::clicked, this, &TfViewingAdvice::TryClick);
    connect(m_use, &QPushButton::clicked, this, &TfViewingAdvice::UseClick);
}

void TfViewingAdvice::TryClick()
{
    AdviceRequest request;
    request.printWidthMm = m_printWidth->value();
    request.distanceM = m_distance->value();
    // AdviseCellCount runs synchronously and blocks the event loop, so repaint() paints
    // "Trying..." at once; update() would only queue it until after the run.
    m_text->setPlainText(QStringLiteral("Trying..."));
    m_text->repaint();
    Result<Advice> advice = AdviseCellCount(m_ws, m_settings(), request, nullptr);
    // On failure m_advice becomes a default Advice, so an earlier proposal can no longer be
    // applied. Use is enabled only when the result names a proposed trial.
    m_advice = advice ? *advice : Advice{};
    m_use->setEnabled(m_advice.proposed >= 0);
    if (!advice) {
        m_text->setPlainText(advice.error());
        return;
    }
    // The header is spaced to match the column widths below. The cells text is left-aligned in 9
    // characters (field width -9), so "40 x 30" gets two trailing spaces; the enhance, cell mm and
    // score columns are right-aligned in 7, 7 and 5.
    QStringList lines{QStringLiteral("cells      enhance  cell mm  score  tiles recognisable to")};
    for (const AdviceTrial& t : m_advice.trials)
        lines << QStringLiteral("%1  %2  %3  %4  %5")
                     .arg(QStringLiteral("%1 x %2").arg(t.columns).arg(t.rows), -9)
                     .arg(QString::number(t.colorAdjust, 'f', 2), 7)
                     .arg(QString::number(t.cellWidthMm, 'f', 1), 7)
                     .arg(QString::number(t.score, 'f', 1), 5)
                     .arg(DistanceText(t.tilesRecognisableToM, false));
    // The summary repeats the proposed trial; reachesGoodScore picks between a proposal and the
    // closest trial.
    const AdviceTrial& best = m_advice.trials[m_advice.proposed];
    lines << QString()
          << QStringLiteral("%1: %2 x %3 cells, colour enhance %4 (score %5, %6)")
                 .arg(m_advice.reachesGoodScore ? QStringLiteral("Proposal")
                                                : QStringLiteral("No trial reads as the photo from there; closest"))
                 .arg(best.columns)
                 .arg(best.rows)
                 .arg(QString::number(best.colorAdjust, 'f', 2), QString::number(best.score, 'f', 1),
                      ViewingScoreBand(best.score));
    m_text->setPlainText(lines.join(QLatin1Char('\n')));
}

void TfViewingAdvice::UseClick()
{
    // The trial is copied out of m_advice by the callback; nothing here changes the window's own
    // state.
    if (m_advice.proposed >= 0) m_apply(m_advice.trials[m_advice.proposed]);
}

TfViewingAdvice* ShowViewingAdvice(QWidget* owner, Workspace& ws, QSpinBox& columns, QSpinBox& rows,
                                   FractionSlider& colorAdjust, std::function<NewProjectSettings()> settings)
{
    // A second call reuses the window built the first time, so that window's settings callback and
    // control references stay the ones first given, and this call's `settings` is dropped.
    auto* window = owner->findChild<TfViewingAdvice*>(QStringLiteral("fViewingAdvice"));
    if (!window)
        window = new TfViewingAdvice(
            ws, std::move(settings),
            [&columns, &rows, &colorAdjust](const AdviceTrial& t) {
                columns.setValue(t.columns);
                rows.setValue(t.rows);
                colorAdjust.setFractionValue(t.colorAdjust);
            },
            owner);
    window->show();
    window->raise();
    return window;
}
