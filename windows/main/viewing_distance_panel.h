#pragma once
// "Viewing distance": the mosaic and its photo as the eye sees them from a distance the
// user picks with a slider (0.3 m to 20 m, shown in feet where the locale measures in
// feet), with the recognisability score there, the distance from which the photo appears
// and how far single tiles stay recognisable. The model is render/viewing_advice.h; the
// panel only forwards the slider to it.

#include "render/viewing_advice.h"

#include <QWidget>

class PictureView;
class QLabel;
class QSlider;
class Workspace;

class ViewingDistancePanel : public QWidget {
    Q_OBJECT
public:
    explicit ViewingDistancePanel(QWidget* parent = nullptr);

    // Takes the project's photo (fullSizeImage) and `mosaic`, its printed width (the
    // project's real-unit size) and cell width, computes where the photo appears and
    // shows the current distance. A project without pictures or size empties the panel.
    void showProject(const Workspace& ws, const QImage& mosaic);

    // The slider's ends, metres.
    static constexpr double kNearestM = 0.3;
    static constexpr double kFarthestM = 20.0;
    // The distance the slider stands at, metres.
    double distance() const;
    double score() const { return m_score; }
    bool imperial() const { return m_imperial; }

private:
    void showDistance();

    QSlider* m_slider = nullptr;
    QLabel* m_distanceLabel = nullptr;
    QLabel* m_scoreLabel = nullptr;
    QLabel* m_summaryLabel = nullptr;
    PictureView* m_view = nullptr;
    ViewingPair m_pair;
    double m_printWidthMm = 0;
    double m_score = 0;
    bool m_imperial = false;
};
