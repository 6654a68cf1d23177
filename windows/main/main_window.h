#pragma once
// The main window: the rendered mosaic in a scroll area, zoomed by the scale bar without
// drawing again, the menu bar and the tab pages of commands, the shared progress bar.
// It owns no mosaic data; commands go to the windows and the core.

#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <QPointF>

#include <memory>

class WindowContext;
class MosaicImageView;
class Progress;
class ProgressBarProgress;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QSlider;
class QTabWidget;
class QToolButton;
class Workspace;

// The main window's part of the public contract other windows rely on.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // The creation handler: screenScale from the window's display, the data folders (a
    // folder that cannot be created is reported and start-up goes on), the command-line
    // project.
    explicit TForm1(WindowContext& app);
    ~TForm1() override;

    // The picture of the mosaic image control "Image1" (the window context's
    // MainView::picture): its bitmap carries the display scale as device pixel ratio.
    QImage& Image1();
    // Shows Image1 again after it was drawn into, at the current zoom.
    void ShowMosaicImage();
    // The status bar's progress bar, for long operations started from other windows.
    Progress* mainProgress();
    QProgressBar* progressBar();

    // Click routing for the editing tools (kept in the window context's MainView, where
    // the tool windows end the modes).
    bool& SelectMode;
    bool& PenMode;
    int& PenTile;

    // Opens a saved project: load, masks, library, main image, render with the overview
    // window's progress bar (the main window's without one), set Rendered. Errors are shown in a message box; the
    // project stays as it was.
    bool OpenMosaicProject(const QString& path);
    // Redraws Image1 in a drawing mode at the project's preview scale.
    void ShowViewMode(int drawMode);

    // The project named on the command line (an existing file), waiting for the first
    // showing of the main window; the start-up clears it when it opens the project.
    bool hasPendingProject() const { return m_hasPendingProject; }
    QString pendingProjectPath() const { return m_pendingProject; }
    void clearPendingProject() { m_hasPendingProject = false; }

    // The zoom of the mosaic image (1.0 at start) and the scale bar's position (10..400).
    double zoom() const;
    double scalePosition() const;
    // Zooms the view to `zoom` (0.1 to 4), keeping the picture point under `anchor` (in the
    // scroll box's viewport; its centre when null) where it is; the scale bar and its
    // label follow.
    void setViewZoom(double zoom, const QPoint* anchor = nullptr);
    // The zoom at which the whole mosaic fits the view, never above 1 (a small mosaic is
    // not blown up).
    double fitZoom() const;
    // Ctrl+0: the whole mosaic in view; Ctrl+1: its own size.
    void fitToWindow();
    void actualSize();
    // A mosaic was just created or opened: fitted, and the main window in front.
    void MosaicReady();
    // The Select and Pen buttons and the cursor over the mosaic show the editing mode.
    void ShowEditModes();
    // The title names the project and marks unsaved changes.
    void UpdateTitle();
    // Unsaved changes are offered for saving first; false when the user cancels (or the
    // save does not happen), so the command that asked must not go on.
    bool MayDiscardChanges();
    // Starts a new project with `photo` as its main image (a dropped photo).
    void NewProjectWithPhoto(const QString& photo);

    // The product's home page, opened by "Website Home" and the start screen.
    static QString HomePage();

public slots:
    // The commands of the menu bar and the tab pages (a menu item and a button bound to
    // the same command call the same slot).
    void NewMosaic();
    void OpenProject();
    void SaveProject();
    void MI_savepicClick();
    // "Export for Print...": the final mosaic at print size (a dialog).
    void ExportForPrint();
    void ExitApplication();
    void ManageLib();
    void WebsiteHome();
    void UserManual();
    void About();
    void TilePic();
    void TileColor();
    void SourceColor();
    void TileIdWithColor();
    void TileIdWithoutColor();
    void ShowOverview();
    void Select();
    void Pen();
    void GroutColor();
    void TileStatistics();
    void WorkPlan();
    void ColorGroupPlan();
    void ControlCodeGenerator();
    void PosCard();
    void ProjectInfo();
    void ShowProjectFolder();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Workspace& ws();
    void buildMenus();
    QWidget* buildTopPanel();
    void buildStatusBar();
    QToolButton* addCommand(QWidget* page, const char* objectName, const QString& caption, int glyph,
                            void (TForm1::*slot)());
    bool projectRendered();
    bool readIdTextHeight();
    void savePicture(const QString& caption, const QString& filter);
    void onScaleChanged(int hundredths);
    void onImagePressed(QPointF position);

    WindowContext& m_app;
    MosaicImageView* m_view = nullptr;
    QScrollArea* m_scrollBox = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_scaleLabel = nullptr;
    QSlider* m_scaleBar = nullptr;
    QLineEdit* m_idTextHeight = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QToolButton* m_selectButton = nullptr;
    QToolButton* m_penButton = nullptr;
    // Panning with the middle button or Space + left button.
    bool m_spaceHeld = false;
    bool m_panning = false;
    QPoint m_panStart;
    QPoint m_panScroll;
    std::unique_ptr<ProgressBarProgress> m_progress;
    QString m_pendingProject;
    bool m_hasPendingProject = false;
};
