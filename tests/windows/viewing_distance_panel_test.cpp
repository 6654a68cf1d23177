// The overview window's "Viewing distance" slider, driven with the keyboard as a user
// would, on an opened project.

#include "tests/windows/support/scripted_platform.h"
#include "tests/windows/support/window_driving.h"
#include "tests/windows/support/window_fixtures.h"
#include "windows/main/main_window.h"
#include "windows/main/overview_window.h"
#include "windows/main/viewing_distance_panel.h"

#include <QLabel>
#include <QSlider>
#include <QtTest>

class ViewingDistancePanelTest : public QObject {
    Q_OBJECT
private slots:
    void theSliderShowsTheMosaicAndThePhotoFromThatDistance()
    {
        // A French locale is used so that the labels can be shown to keep a decimal point with
        // metres.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        TestApp t;
        t.app().createWindows();
        ShowAndWait(t.app().Form1);
        const QString folder = t.documents.filePath("saved");
        // Saves a fixture project into the folder; an empty string means success.
        const QString e = SaveFixtureProject(folder, t.documents.filePath("scratch"));
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QVERIFY(t.app().Form1->OpenMosaicProject(folder + "/Mosaic.Prj"));
        Tfoverview* o = t.app().foverview;
        // Opening a project shows the overview window that holds the panel.
        QVERIFY(o->isVisible());

        auto* panel = o->findChild<ViewingDistancePanel*>("pn_viewingDistance");
        QVERIFY(panel);
        auto* slider = Control<QSlider>(o, "tb_viewingDistance");
        auto* distance = Control<QLabel>(o, "lb_viewingDistance");
        auto* score = Control<QLabel>(o, "lb_viewingScore");
        auto* summary = Control<QLabel>(o, "lb_viewingSummary");
        // The slider starts at 2 metres.
        QCOMPARE(distance->text(), QString("2.0 m"));
        // Either wording of the photo clause is accepted, because whether the photo shows within
        // 100 m depends on the fixture's colours.
        QVERIFY2(summary->text().contains(QRegularExpression(
                     "^the photo (appears from about [0-9.]+ m|does not appear within 100 m); single tiles are "
                     "recognisable up to about [0-9.]+ m$")),
                 qPrintable(summary->text()));

        slider->setFocus();
        // Home moves to the nearest distance, 0.3 m.
        QTest::keyClick(slider, Qt::Key_Home);
        QCOMPARE(distance->text(), QString("0.3 m"));
        QVERIFY(score->text().startsWith("Score "));
        QVERIFY(score->text().contains(" from 0.3 m: "));
        const double nearScore = panel->score();
        // The rendered view at this distance is kept to show that moving the slider redraws it.
        const QImage nearView = Control<QWidget>(o, "Img_viewingDistance")->grab().toImage();

        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(distance->text(), QString("20 m"));
        QVERIFY(score->text().contains(" from 20 m: "));
        // The fixture's tiles are flat colours, so only their edges and the grout blend
        // with distance; the score still falls.
        QVERIFY2(panel->score() < nearScore, qPrintable(QString("%1 vs %2").arg(panel->score()).arg(nearScore)));
        QVERIFY(Control<QWidget>(o, "Img_viewingDistance")->grab().toImage() != nearView);

        // Page steps move the distance on a logarithmic scale, back toward the viewer.
        QTest::keyClick(slider, Qt::Key_PageDown);
        QVERIFY(panel->distance() < 20.0);
        QVERIFY(panel->distance() > 16.0);
        // Other slots format numbers with the C locale.
        QLocale::setDefault(QLocale::c());
    }

    void feetWhereTheLocaleMeasuresInFeet()
    {
        // A US locale measures in feet.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ViewingDistancePanel panel;
        QVERIFY(panel.imperial());
        // The default 2 m is 6.56 ft, shown rounded as 6.6.
        QCOMPARE(panel.findChild<QLabel*>("lb_viewingDistance")->text(), QString("6.6 ft"));
        // A panel with no project has no score to show.
        QCOMPARE(panel.findChild<QLabel*>("lb_viewingScore")->text(), QString("Score: no mosaic yet"));
        QTest::keyClick(panel.findChild<QSlider*>("tb_viewingDistance"), Qt::Key_End);
        // 20 m is about 65.6 ft, shown as 66 without a decimal.
        QCOMPARE(panel.findChild<QLabel*>("lb_viewingDistance")->text(), QString("66 ft"));
        QLocale::setDefault(QLocale::c());
    }
};

QTEST_MAIN(ViewingDistancePanelTest)
#include "viewing_distance_panel_test.moc"
