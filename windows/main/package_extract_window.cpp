/*
 * A small always-on-top tool window that shows which package is being unpacked and how far it has
 * got. The installer reaches it only through the nested Monitor, an ExtractionMonitor that
 * forwards showPackage and progress to the window and hides it on close. The window owns both the
 * Monitor and the ProgressBarProgress, so the pointers returned by monitor() and progress() live
 * as long as the window does.
 */
#include "windows/main/package_extract_window.h"

#include "windows/widgets/named_controls.h"
#include "windows/widgets/qt_platform.h"
#include "windows/widgets/window_context.h"
#include "windows/widgets/window_support.h"

#include <QLabel>
#include <QProgressBar>

using named_controls::named;

class Tfunzipper::Monitor final : public ExtractionMonitor {
public:
    explicit Monitor(Tfunzipper& window) : m_window(window) {}
    void showPackage(const QString& caption) override { m_window.showPackage(caption); }
    Progress* progress() override { return m_window.progress(); }
    // Only hides; the window survives, so the next showPackage shows it again.
    void close() override { m_window.hide(); }

private:
    Tfunzipper& m_window;
};

// CustomizeWindowHint with WindowTitleHint alone gives a title bar without close, minimise or
// maximise buttons.
Tfunzipper::Tfunzipper(WindowContext& app)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_app(app)
{
    NameWindow(this, "funzipper", QStringLiteral("Package Extract"));
    setFixedSize(369, 93);
    m_file = named(new QLabel(QStringLiteral("name"), this), "Label_file");
    m_file->setGeometry(12, 8, 345, 20);
    m_progressText = named(new QLabel(QStringLiteral("0"), this), "lb_progress");
    m_progressText->setGeometry(12, 32, 345, 20);
    m_bar = named(new QProgressBar(this), "ProgressBar1");
    m_bar->setGeometry(12, 60, 345, 18);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    // Given both the bar and the text label, so one Progress updates the count and the current
    // entry's name.
    m_progress = std::make_unique<ProgressBarProgress>(m_bar, m_progressText);
    m_monitor = std::make_unique<Monitor>(*this);
}

Tfunzipper::~Tfunzipper() = default;

void Tfunzipper::showPackage(const QString& caption)
{
    m_file->setText(caption);
    // The QPointer becomes null if the start screen is deleted, so it is tested before isVisible;
    // otherwise the window centres on the main window.
    QWidget* owner = m_startScreen && m_startScreen->isVisible() ? m_startScreen.data() : m_app.mainWindow();
    CentreWindow(this, owner);
    show();
    raise();
    // Runs pending events so the window paints before extraction goes on.
    PumpEvents(m_app.platform());
}

Progress* Tfunzipper::progress()
{
    return m_progress.get();
}

ExtractionMonitor* Tfunzipper::monitor()
{
    return m_monitor.get();
}
