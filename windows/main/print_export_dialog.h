#pragma once
// "Export for Print...": the final mosaic at a print size, chosen as a print width in mm
// or inch with a resolution in DPI, or as pixels per cell. Shows the output's size, an
// estimate of the file's size and how sharp the tiles will be, writes the picture with
// a progress bar and a working Cancel.

#include "output/tile_originals.h"

#include <QDialog>

#include <atomic>
#include <memory>

class WindowContext;
class ProgressBarProgress;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TfPrintExport : public QDialog {
    Q_OBJECT
public:
    explicit TfPrintExport(WindowContext& app, QWidget* parent = nullptr);
    ~TfPrintExport() override;

    // Fills the size fields from the open project (the print width from its own size).
    void showForProject();
    // Output pixels per layout unit for the current fields (0 without a project size).
    double scale() const;
    // "Export...": asks for a file name (the extension of the chosen format) and writes
    // the picture. Errors and the cancel are reported in the status line.
    void exportClick();
    // "Cancel" while exporting: stops the export, which removes what it wrote.
    void cancelClick();

private:
    void updateInfo();
    void showTheOtherWay(QSize size, double cellPx);
    WindowContext& m_app;
    QRadioButton* m_byPrint = nullptr;
    QRadioButton* m_byCell = nullptr;
    QDoubleSpinBox* m_width = nullptr;
    QComboBox* m_unit = nullptr;
    QSpinBox* m_dpi = nullptr;
    QSpinBox* m_cellPx = nullptr;
    QComboBox* m_format = nullptr;
    QLabel* m_height = nullptr;
    QLabel* m_size = nullptr;
    QLabel* m_sharpness = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_cancel = nullptr;
    std::unique_ptr<ProgressBarProgress> m_progress;
    TileOriginals m_originals; // looked for when the dialog is shown for a project
    std::atomic<bool> m_cancelRequested{false};
    bool m_running = false;
};

// Shows `owner`'s export dialog (made on first use, a child of `owner`) for the open
// project.
TfPrintExport* ShowPrintExport(WindowContext& app, QWidget* owner);
