#pragma once
// A one-line label whose text is never cut off: where the text is wider than the label,
// it is drawn in a smaller font that fits. For readouts in fixed layouts whose text
// grows with the data ("Pos: X464.00 Y2572.00").

#include <QLabel>

class FittingLabel : public QLabel {
public:
    explicit FittingLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    // The size the text needs in the font it is drawn in, never wider than the label
    // once it has been laid out.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The font the text is drawn in.
    QFont fittedFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
