/*
 * Fills the box with every fully opaque named Qt colour, each item holding its colour under
 * kColorRole, and ends it with a "More..." item. A colour with no named match is held in one
 * custom item, marked under kCustomRole and placed just before "More...". m_lastIndex remembers
 * the last real colour entry, so color() never answers "More...". Picking "More..." quietly
 * returns to that entry, then passes the dialog's answer to setColor, which reuses or creates the
 * custom item.
 */
#include "windows/editing/color_combo_box.h"

#include <QColorDialog>
#include <QIcon>
#include <QPixmap>

namespace {

constexpr int kColorRole = Qt::UserRole;
constexpr int kCustomRole = Qt::UserRole + 1;
// White is the starting colour, and also what color() answers when no entry can be found.
constexpr TAlphaColor kWhite = 0xFFFFFFFF;

QIcon Swatch(TAlphaColor color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor::fromRgba(color));
    return QIcon(pixmap);
}

// An opaque colour drops its alpha byte, so 0xFF336699 gives "#336699"; a translucent one keeps
// it, so 0x80336699 gives "#80336699"; both are upper case.
QString CustomName(TAlphaColor color)
{
    const QColor c = QColor::fromRgba(color);
    return c.name(c.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb).toUpper();
}

} // namespace

ColorComboBox::ColorComboBox(QWidget* parent) : QComboBox(parent)
{
    for (const QString& name : QColor::colorNames()) {
        const QColor c = QColor::fromString(name);
        // Names with any transparency (such as "transparent") are skipped, so every named entry is
        // opaque.
        if (c.alpha() != 255) continue;
        addItem(Swatch(c.rgba()), name, QVariant::fromValue<uint>(c.rgba()));
    }
    addItem(QStringLiteral("More..."));
    // A cancelled dialog returns an invalid colour, which becomes no answer.
    chooseColor = [this](const QColor& start) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(start, this, QStringLiteral("Grout Color"));
        if (!c.isValid()) return std::nullopt;
        return c;
    };
    // This runs before the connections below, so showing the starting colour reaches no slot.
    setColor(kWhite);
    connect(this, &QComboBox::activated, this, &ColorComboBox::onActivated);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A cleared selection (-1) and "More..." are passed over, so neither becomes the
        // remembered entry or is reported.
        if (index < 0 || index == moreIndex()) return;
        m_lastIndex = index;
        emit colorChanged(color());
    });
}

TAlphaColor ColorComboBox::color() const
{
    // While "More..." is current, for example during the dialog, the last real entry answers
    // instead.
    const int index = currentIndex() >= 0 && currentIndex() != moreIndex() ? currentIndex() : m_lastIndex;
    return index >= 0 ? static_cast<TAlphaColor>(itemData(index, kColorRole).toUInt()) : kWhite;
}

int ColorComboBox::customIndex() const
{
    // The search stops before "More...". At most one entry carries the custom mark, because
    // setColor inserts one only when none exists.
    for (int i = 0; i < moreIndex(); ++i)
        if (itemData(i, kCustomRole).toBool()) return i;
    return -1;
}

void ColorComboBox::setColor(TAlphaColor color)
{
    // A named entry wins whenever it matches, even if the custom entry holds the same value.
    for (int i = 0; i < moreIndex(); ++i)
        if (!itemData(i, kCustomRole).toBool() && static_cast<TAlphaColor>(itemData(i, kColorRole).toUInt()) == color) {
            setCurrentIndex(i);
            return;
        }
    // With n named entries, the first custom colour is inserted at index n, and "More..." moves to
    // n + 1; later custom colours rewrite that entry in place.
    int custom = customIndex();
    if (custom < 0) {
        custom = moreIndex();
        insertItem(custom, QString());
        setItemData(custom, true, kCustomRole);
    }
    // This is read before the rewrite, so it compares the old stored colour with the new one.
    const bool changed = static_cast<TAlphaColor>(itemData(custom, kColorRole).toUInt()) != color;
    setItemText(custom, CustomName(color));
    setItemIcon(custom, Swatch(color));
    setItemData(custom, QVariant::fromValue<uint>(color), kColorRole);
    if (currentIndex() == custom) {
        // The entry stays where it is, so no index change reports the new colour.
        m_lastIndex = custom;
        if (changed) emit colorChanged(color);
    } else {
        // Changing the index fires currentIndexChanged, whose handler records m_lastIndex and
        // emits colorChanged.
        setCurrentIndex(custom);
    }
}

void ColorComboBox::onActivated(int index)
{
    if (index != moreIndex()) return;
    // Both values are read before the selection is moved back.
    const TAlphaColor before = color();
    const int back = m_lastIndex;
    {
        // Back to the colour in use while the question is open, so that "More..." is
        // never the colour.
        const QSignalBlocker quiet(this);
        setCurrentIndex(back);
    }
    // With no chooser set, or a cancelled choice, the restored entry stays as it is.
    const std::optional<QColor> chosen = chooseColor ? chooseColor(QColor::fromRgba(before)) : std::nullopt;
    if (chosen && chosen->isValid()) setColor(chosen->rgba());
}
