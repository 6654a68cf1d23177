/*
 * Draws a single-line label, shrinking the point size when the text is wider than the contents
 * rectangle. sizeHint and paintEvent both use the font from fittedFont.
 */
#include "windows/widgets/fitting_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

QFont FittingLabel::fittedFont() const
{
    QFont f = font();
    const qreal room = contentsRect().width();
    const qreal needed = QFontMetricsF(f).horizontalAdvance(text());
    // Before layout the width can be 0 or less; then, as when the text already fits, the label's
    // own font is used.
    if (room <= 0 || needed <= room) return f;
    // Shrink in small steps: the advance does not scale exactly with the point size.
    qreal size = f.pointSizeF() > 0 ? f.pointSizeF() : 9;
    // Starts from a proportional guess and steps down by 0.25 pt until the text fits. For example,
    // 9 pt text needing 200 px in 150 px starts at 6.75 pt. The smallest size tried is above 4 pt.
    for (size = size * room / needed; size > 4; size -= 0.25) {
        f.setPointSizeF(size);
        if (QFontMetricsF(f).horizontalAdvance(text()) <= room) break;
    }
    return f;
}

QSize FittingLabel::sizeHint() const
{
    // Measuring in the fitted font keeps the hint no wider than the label once it has a width.
    const QFontMetricsF m(fittedFont());
    const QMargins margins = contentsMargins();
    return QSize(int(std::ceil(m.horizontalAdvance(text()))) + margins.left() + margins.right(),
                 int(std::ceil(m.height())) + margins.top() + margins.bottom());
}

void FittingLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(fittedFont());
    p.setPen(palette().color(foregroundRole()));
    // TextSingleLine keeps newlines in the text from wrapping it onto a second row.
    p.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, text());
}
