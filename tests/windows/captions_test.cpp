// No caption is cut off: every label, button and check box of every window is at least
// as large as its text needs (its size hint), at display scale 1.0 and again at 1.5
// (the test runs twice, the second time with QT_SCALE_FACTOR=1.5).

#include "tests/windows/support/rendered_project.h"
#include "tests/windows/support/scripted_platform.h"
#include "tests/windows/support/window_driving.h"
#include "windows/editing/tile_picker_window.h"
#include "windows/main/main_window.h"
#include "windows/new_project/new_project_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

namespace {

// The controls of `window` whose text does not fit, as "name: text (w < hint)".
QStringList Clipped(QWidget* window)
{
    QStringList out;
    const auto report = [&](QWidget* w, const QString& text) {
        if (text.trimmed().isEmpty() || !w->isVisibleTo(window)) return;
        const QSize hint = w->sizeHint();
        // A word-wrapped label grows downwards; its width is not a clip.
        auto* label = qobject_cast<QLabel*>(w);
        if (label && (label->wordWrap() || !label->pixmap().isNull())) return;
        if (w->width() + 1 < hint.width() || w->height() + 1 < std::min(hint.height(), w->fontMetrics().height()))
            out << QStringLiteral("%1 \"%2\" in %3: %4x%5 < %6x%7")
                       .arg(w->objectName(), text, window->objectName())
                       .arg(w->width())
                       .arg(w->height())
                       .arg(hint.width())
                       .arg(hint.height());
    };
    for (QLabel* l : window->findChildren<QLabel*>())
        report(l, l->text());
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (qobject_cast<QPushButton*>(b) || qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b))
            report(b, b->text());
    return out;
}

// Shows every page of every tab control in turn, so each control gets its real size.
QStringList ClippedOnEveryPage(QWidget* window)
{
    QStringList out;
    window->show();
    QCoreApplication::processEvents();
    const QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>();
    if (tabs.isEmpty()) return Clipped(window);
    for (QTabWidget* t : tabs)
        for (int i = 0; i < t->count(); ++i) {
            if (!t->isTabVisible(i)) continue;
            t->setCurrentIndex(i);
            QCoreApplication::processEvents();
            for (const QString& c : Clipped(window))
                if (!out.contains(c)) out << c;
        }
    return out;
}

} // namespace

class CaptionsTest : public QObject {
    Q_OBJECT
private slots:
    void noCaptionIsClipped()
    {
        TestApp t;
        t.app().createWindows();
        QVERIFY(ShowAndWait(t.app().Form1));
        const QString e = MakeRenderedProject(t.app(), t.documents.filePath("project"));
        QVERIFY2(e.isEmpty(), qPrintable(e));
        t.app().fnewprojectADV->InitNewProjectWindow();
        // The readouts as a large mosaic fills them.
        const struct {
            QWidget* window;
            const char* label;
            const char* text;
        } readouts[] = {
            {t.app().fCellEditor, "lb_cellpos", "Pos: X4464.00 Y12572.00"},
            {t.app().fCellEditor, "lb_cellcolor", "R255 G255 B255"},
            {t.app().fCellEditor, "lb_tileid", "Tile ID: 123456"},
        };
        for (const auto& r : readouts) {
            auto* l = Control<QLabel>(r.window, r.label);
            QVERIFY2(l, r.label);
            l->setText(QString::fromLatin1(r.text));
        }
        QStringList clipped;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName().isEmpty() || w->isWindow() == false) continue;
            clipped << ClippedOnEveryPage(w);
            if (w != t.app().Form1) w->hide();
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join('\n')));
    }
};

QTEST_MAIN(CaptionsTest)
#include "captions_test.moc"
