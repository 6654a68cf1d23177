// "Export for Print...": opened from the main window and the overview, sized by print
// width or pixels per cell, writing the picture, refusing what the format cannot hold
// and cancelling without leaving a file.

#include "output/print_export.h"
#include "tests/windows/support/scripted_platform.h"
#include "tests/windows/support/window_driving.h"
#include "tests/windows/support/window_fixtures.h"
#include "windows/main/main_window.h"
#include "windows/main/overview_window.h"
#include "windows/main/print_export_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <cmath>

class PrintExportDialogTest : public QObject {
    Q_OBJECT
private:
    // Opens the fixture project in the main window and the dialog from its button.
    static TfPrintExport* openDialog(TestApp& t, const QString& folder)
    {
        t.app().createWindows();
        ShowAndWait(t.app().Form1);
        const QString e = SaveFixtureProject(folder, t.documents.filePath("scratch"));
        if (!e.isEmpty()) qWarning("%s", qPrintable(e));
        if (!t.app().Form1->OpenMosaicProject(folder + "/Mosaic.Prj")) return nullptr;
        if (!ClickButton(t.app().Form1, "bt_printexport")) return nullptr;
        return t.app().Form1->findChild<TfPrintExport*>("fprintexport");
    }

private slots:
    void sizesFollowTheFieldsAndTheExportWritesThePicture()
    {
        TestApp t;
        const QString folder = t.documents.filePath("saved");
        TfPrintExport* d = openDialog(t, folder);
        QVERIFY(d);
        QVERIFY(d->isVisible());
        QCOMPARE(d->windowTitle(), QString("Export for Print"));
        const TprojectCFG& cfg = t.ws().mproject.cfg;

        // Pixels per cell: the size label follows.
        QVERIFY(Control<QRadioButton>(d, "rb_cellpx"));
        Control<QRadioButton>(d, "rb_cellpx")->click();
        Control<QSpinBox>(d, "sb_cellpx")->setValue(100);
        const QSize size = PrintPictureSize(cfg, 100 / cfg.CellWdf);
        const QString sizeText = Control<QLabel>(d, "lb_outputsize")->text();
        QVERIFY2(sizeText.contains(QString("%1 x %2 pixels").arg(size.width()).arg(size.height())),
                 qPrintable(sizeText));
        QVERIFY2(Control<QLabel>(d, "lb_sharpness")->text().contains("each cell is 100 pixels"),
                 qPrintable(Control<QLabel>(d, "lb_sharpness")->text()));
        // The fixture's library has no photos and is in no library folder.
        QVERIFY2(Control<QLabel>(d, "lb_sharpness")->text().endsWith("Tiles are drawn from the library's tile pictures."),
                 qPrintable(Control<QLabel>(d, "lb_sharpness")->text()));
        {
            // The library, with its photos, in the user's library folder: found when the
            // dialog is shown again.
            const QString from = t.documents.filePath("scratch/fixture-library");
            const QString lib = t.ws().folders.userLibraryFolder + "/Fixture";
            for (const char* sub : {"ready", "source"})
                QVERIFY(QDir().mkpath(lib + "/" + sub));
            QVERIFY(QFile::copy(from + "/imagelib.dat", lib + "/imagelib.dat"));
            for (const QString& name : QDir(from + "/ready").entryList(QDir::Files)) {
                QVERIFY(QFile::copy(from + "/ready/" + name, lib + "/ready/" + name));
                QVERIFY(QFile::copy(from + "/ready/" + name, lib + "/source/" + name));
            }
            d->showForProject();
            Control<QRadioButton>(d, "rb_cellpx")->click();
            const QString text = Control<QLabel>(d, "lb_sharpness")->text();
            QVERIFY2(text.endsWith("each cell is 100 pixels. Tiles are drawn from the original photos."), qPrintable(text));
            QVERIFY2(!text.contains("upscaled"), qPrintable(text));
        }

        // The way not chosen is greyed and follows: by pixels per cell, the print width at
        // the DPI shown; by print size, the pixels per cell.
        {
            auto* width = Control<QDoubleSpinBox>(d, "sb_printwidth");
            auto* cellPx = Control<QSpinBox>(d, "sb_cellpx");
            Control<QSpinBox>(d, "sb_dpi")->setValue(200);
            QVERIFY(!width->isEnabled());
            QVERIFY(cellPx->isEnabled());
            QCOMPARE(width->value(), std::round(size.width() * 25.4 / 200 * 10) / 10);
            Control<QRadioButton>(d, "rb_printsize")->click();
            QVERIFY(width->isEnabled());
            QVERIFY(!cellPx->isEnabled());
            // The same picture, described the other way.
            QCOMPARE(cellPx->value(), 100);
            QVERIFY2(Control<QLabel>(d, "lb_outputsize")->text().contains(
                         QString("%1 x %2 pixels").arg(size.width()).arg(size.height())),
                     qPrintable(Control<QLabel>(d, "lb_outputsize")->text()));
            // Twice as wide at the same DPI: twice the pixels per cell (the width is kept to
            // a tenth of a millimetre).
            width->setValue(width->value() * 2);
            QVERIFY2(std::abs(cellPx->value() - 200) <= 1, qPrintable(QString::number(cellPx->value())));
        }

        // Print width and DPI: a width in inch at 100 DPI.
        Control<QRadioButton>(d, "rb_printsize")->click();
        Control<QComboBox>(d, "cb_unit")->setCurrentIndex(1);
        Control<QDoubleSpinBox>(d, "sb_printwidth")->setValue(5);
        Control<QSpinBox>(d, "sb_dpi")->setValue(100);
        const QSize printSize = PrintPictureSize(cfg, PrintScaleForWidth(cfg, 500));
        QVERIFY2(Control<QLabel>(d, "lb_outputsize")
                     ->text()
                     .startsWith(QString("Output: %1 x %2 pixels").arg(printSize.width()).arg(printSize.height())),
                 qPrintable(Control<QLabel>(d, "lb_outputsize")->text()));

        // PNG; a name typed without the extension gets it.
        Control<QComboBox>(d, "cb_format")->setCurrentIndex(1);
        t.dialogs.answer(folder + "/print");
        QVERIFY(ClickButton(d, "bt_export"));
        QCOMPARE(QImageReader(folder + "/print.png").size(), printSize);
        QVERIFY2(Control<QLabel>(d, "lb_status")->text().startsWith("Saved print.png"),
                 qPrintable(Control<QLabel>(d, "lb_status")->text()));
        QCOMPARE(t.dialogs.asked.last().folder, folder);
    }

    void aJpegTooLargeCannotBeExported()
    {
        TestApp t;
        TfPrintExport* d = openDialog(t, t.documents.filePath("saved"));
        QVERIFY(d);
        Control<QComboBox>(d, "cb_format")->setCurrentIndex(0);
        Control<QRadioButton>(d, "rb_cellpx")->click();
        Control<QSpinBox>(d, "sb_cellpx")->setValue(20000);
        QVERIFY(!Control<QPushButton>(d, "bt_export")->isEnabled());
        QVERIFY(Control<QLabel>(d, "lb_outputsize")->text().contains("JPEG allows at most 65500"));
        // TIFF takes the same size.
        Control<QComboBox>(d, "cb_format")->setCurrentIndex(2);
        QVERIFY(Control<QPushButton>(d, "bt_export")->isEnabled());
    }

    void cancelLeavesNoFile()
    {
        TestApp t;
        const QString folder = t.documents.filePath("saved");
        TfPrintExport* d = openDialog(t, folder);
        QVERIFY(d);
        Control<QRadioButton>(d, "rb_cellpx")->click();
        Control<QSpinBox>(d, "sb_cellpx")->setValue(2000); // about 8,000 pixels a side
        Control<QComboBox>(d, "cb_format")->setCurrentIndex(1);
        t.dialogs.answer(folder + "/big.png");
        // The user presses Cancel while the export runs (its events are processed).
        QTimer::singleShot(300, d, [d] { QVERIFY(ClickButton(d, "bt_cancel")); });
        QVERIFY(ClickButton(d, "bt_export"));
        QCOMPARE(Control<QLabel>(d, "lb_status")->text(), QString("Cancelled; nothing was saved."));
        QVERIFY(!QFileInfo::exists(folder + "/big.png"));
        QVERIFY(!Control<QPushButton>(d, "bt_cancel")->isEnabled());
    }

    void theOverviewOpensItToo()
    {
        TestApp t;
        QVERIFY(openDialog(t, t.documents.filePath("saved")));
        Tfoverview* o = t.app().foverview;
        QVERIFY(ClickButton(o, "bt_printexport"));
        TfPrintExport* d = o->findChild<TfPrintExport*>("fprintexport");
        QVERIFY(d);
        QVERIFY(d->isVisible());
    }
};

QTEST_MAIN(PrintExportDialogTest)
#include "print_export_dialog_test.moc"
