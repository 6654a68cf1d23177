#pragma once
// The overview window ("Monitor"): the final mosaic rendered once more off screen at up
// to 4096 pixels, shown fitted into the window and saved as a picture; also the progress
// monitor while a saved project is opened.

#include "windows/widgets/picture_view.h"

#include <QImage>
#include <QWidget>

#include <memory>

class WindowContext;
class Progress;
class ProgressBarProgress;
class QLabel;
class QProgressBar;
class QPushButton;
class ViewingDistancePanel;

class Tfoverview : public QWidget {
    Q_OBJECT
public:
    explicit Tfoverview(WindowContext& app);
    ~Tfoverview() override;

    // The drawing mode of the overview; 50 before every render.
    int drawMode = 50;

    // "RePaint": renders the final mosaic into the overview bitmap and shows it. Does
    // nothing before a search has completed.
    void OverviewRepaint();
    // Shows a copy of the main window's picture (fitted into 1024, at twice the size).
    void OverviewFromMainView();
    // "Save Picture": asks for a file name and saves the shown picture.
    void Button2Click();
    // "Close".
    void Button3Click();

    // The render's progress bar (Overview_pbar1), for opening a project.
    Progress* progress();
    // Opening a project with this window as its monitor: shown centred on `over` in the
    // final drawing mode; returns the progress. The end shows the main picture when the
    // project opened and hides the window again when it failed and was hidden before.
    Progress* beginProjectOpening(QWidget* over);
    void endProjectOpening(bool opened);
    // Shows the window centred on `over`, above the other windows.
    void showOver(QWidget* over);
    // The picture Img_overview shows.
    const QImage& shownPicture() const;

private:
    WindowContext& m_app;
    QLabel* m_progressLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    PictureView* m_picture = nullptr;
    ViewingDistancePanel* m_viewing = nullptr;
    std::unique_ptr<ProgressBarProgress> m_progress;
    bool m_visibleBeforeOpening = false;
};
