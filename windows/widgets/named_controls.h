#pragma once
// The windows build their controls in code; each control carries the object name the
// window's tests and the manual's screenshots find it by. The builders without a parent
// make controls for a layout; those with a parent and a rectangle place them at fixed
// positions, as the fixed-size windows lay them out. Number fields built here report a
// typed value when it is confirmed (Enter or leaving the field), not on every key.

#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <QSpinBox>
#include <QString>
#include <QVBoxLayout>

namespace named_controls {

template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

template <typename W> W* placed(W* widget, const char* name, const QRect& geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

inline QLabel* label(const char* name, const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(QLatin1String(name));
    return l;
}

inline QSpinBox* spinBox(const char* name, int minimum, int maximum, int value)
{
    auto* s = new QSpinBox;
    s->setObjectName(QLatin1String(name));
    s->setRange(minimum, maximum);
    s->setValue(value);
    return s;
}

inline QRadioButton* radio(const char* name, const QString& text)
{
    auto* r = new QRadioButton(text);
    r->setObjectName(QLatin1String(name));
    return r;
}

inline QPushButton* button(const char* name, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    return b;
}

inline QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    return placed(new QLabel(text, parent), name, geometry);
}

inline QPushButton* button(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    return placed(new QPushButton(text, parent), name, geometry);
}

inline QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text, const QRect& geometry, bool checked)
{
    auto* c = placed(new QCheckBox(text, parent), name, geometry);
    c->setChecked(checked);
    return c;
}

inline QRadioButton* radio(QWidget* parent, const char* name, const QString& text, const QRect& geometry, bool checked)
{
    auto* r = placed(new QRadioButton(text, parent), name, geometry);
    r->setChecked(checked);
    return r;
}

inline QGroupBox* groupBox(QWidget* parent, const char* name, const QString& title, const QRect& geometry)
{
    return placed(new QGroupBox(title, parent), name, geometry);
}

inline QSpinBox* intField(QWidget* parent, const char* name, int minimum, int maximum, int value, const QRect& geometry)
{
    auto* s = placed(new QSpinBox(parent), name, geometry);
    s->setRange(minimum, maximum);
    s->setValue(value);
    s->setKeyboardTracking(false);
    return s;
}

// A number field of `decimals` places stepping by `step`.
struct RealFieldRange {
    double minimum, maximum, value;
    int decimals = 2;
    double step = 1;
};

inline QDoubleSpinBox* realField(QWidget* parent, const char* name, const RealFieldRange& r, const QRect& geometry)
{
    auto* s = placed(new QDoubleSpinBox(parent), name, geometry);
    s->setDecimals(r.decimals);
    s->setRange(r.minimum, r.maximum);
    s->setSingleStep(r.step);
    s->setValue(r.value);
    s->setKeyboardTracking(false);
    return s;
}

// A row of a form grid: the label called `name` in column 0, `field` in column 1.
inline void labelledRow(QGridLayout* grid, int row, const char* name, const QString& text, QWidget* field)
{
    grid->addWidget(label(name, text), row, 0);
    grid->addWidget(field, row, 1);
}

// "Page Size in Pixel": the three page sides the page windows offer, one of them
// chosen, 1000 at first.
struct PageSizeChoice {
    QGroupBox* box;
    QRadioButton *size1000, *size2000, *size4000;
    // The chosen page side in pixels.
    int pixels() const { return size4000->isChecked() ? 4000 : size2000->isChecked() ? 2000 : 1000; }
};

inline PageSizeChoice pageSizeChoice(QWidget* owner)
{
    auto* box = new QGroupBox(QStringLiteral("Page Size in Pixel"));
    box->setObjectName(QStringLiteral("gb_pagesize"));
    const PageSizeChoice made{box, radio("rb_1000", QStringLiteral("1000x1000")),
                              radio("rb_2000", QStringLiteral("2000x2000")),
                              radio("rb_4000", QStringLiteral("4000x4000"))};
    made.size1000->setChecked(true);
    auto* group = new QButtonGroup(owner);
    auto* layout = new QVBoxLayout(box);
    for (QRadioButton* r : {made.size1000, made.size2000, made.size4000}) {
        group->addButton(r);
        layout->addWidget(r);
    }
    return made;
}

} // namespace named_controls
