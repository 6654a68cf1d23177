#pragma once
// "Advice for a viewing distance": tries cell counts and colour enhance levels for the
// new-project window's photo, library and settings, and proposes the fewest cells that
// read as the photo from the distance given (render/viewing_advice.h). "Use" puts the
// proposal into the new-project window's controls.

#include "render/viewing_advice.h"

#include <QWidget>

#include <functional>

class FractionSlider;
class QDoubleSpinBox;
class QSpinBox;
class QPlainTextEdit;
class QPushButton;
class Workspace;

class TfViewingAdvice : public QWidget {
    Q_OBJECT
public:
    // `settings` reads the new-project window's controls; `apply` sets its counts and
    // colour enhance to a trial.
    TfViewingAdvice(Workspace& ws, std::function<NewProjectSettings()> settings,
                    std::function<void(const AdviceTrial&)> apply, QWidget* parent = nullptr);

    // "Try": runs the advice; a failure (no photo, no tiles) is shown in the text.
    void TryClick();
    // "Use": applies the proposal, when there is one.
    void UseClick();
    const Advice& advice() const { return m_advice; }

private:
    Workspace& m_ws;
    std::function<NewProjectSettings()> m_settings;
    std::function<void(const AdviceTrial&)> m_apply;
    QDoubleSpinBox* m_printWidth = nullptr;
    QDoubleSpinBox* m_distance = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_use = nullptr;
    Advice m_advice;
};

// Shows the advice window of `owner` (made on first use): "Use" sets `columns`, `rows`
// and `colorAdjust` (sbhcc, sbvcc, tb_coloradj) to the proposal.
TfViewingAdvice* ShowViewingAdvice(QWidget* owner, Workspace& ws, QSpinBox& columns, QSpinBox& rows,
                                   FractionSlider& colorAdjust, std::function<NewProjectSettings()> settings);
