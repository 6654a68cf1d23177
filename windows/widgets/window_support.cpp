/*
 * Helpers that place and show windows, turn drag data into file lists, and format dialog filters,
 * start folders and dated folder names. ShowWithParent and ShowToolWindow reparent the window when
 * needed and may centre it through CentreWindow, then show, raise and activate it. DroppedPhotos
 * filters DroppedPaths with IsPhotoFileName. No state is shared between calls.
 */
#include "windows/widgets/window_support.h"

#include "imaging/picture_io.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QStringList>
#include <QUrl>
#include <QWidget>

void CentreWindow(QWidget* window, QWidget* over)
{
    if (!window) return;
    QRect area;
    // A hidden `over` is ignored. The fallback is the window's screen, then the primary screen.
    if (over && over->isVisible())
        area = over->frameGeometry();
    else if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // An empty area, for example when no screen is found, leaves the window where it is.
    if (area.isEmpty()) return;
    QRect frame = window->frameGeometry();
    // Frame geometry includes the title bar. In a 1920x1080 area, a 400x300 frame gets its
    // top-left at (760,390).
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

void NameWindow(QWidget* window, const char* objectName, const QString& title)
{
    window->setObjectName(QLatin1String(objectName));
    window->setWindowTitle(title);
}

void ShowWithParent(QWidget* window, QWidget* parent, bool centre)
{
    if (!window) return;
    if (parent && window->parentWidget() != parent) {
        // Existing flags are kept and Qt::Window is added, so setParent does not embed the widget
        // inside `parent`.
        const Qt::WindowFlags flags = window->windowFlags() | Qt::Window;
        window->setParent(parent, flags);
    }
    if (centre) CentreWindow(window, parent);
    window->show();
    window->raise();
    window->activateWindow();
}

void ShowToolWindow(QWidget* window, QWidget* parent)
{
    if (!window) return;
    bool first = false;
    if (parent && (window->parentWidget() != parent || window->windowType() != Qt::Tool)) {
        // The window-type bits are cleared before Qt::Tool is set, because types share those bits;
        // the hint flags survive.
        const Qt::WindowFlags flags = (window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool;
        window->setParent(parent, flags);
        first = true;
    }
    // Only a reparent sets `first`, so a null parent never centres the window.
    if (first) CentreWindow(window, parent);
    window->show();
    window->raise();
    window->activateWindow();
}

QStringList DroppedPaths(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile())) paths << url.toLocalFile();
    return paths;
}

bool IsPhotoFileName(const QString& path)
{
    // The suffix after the last dot is lower-cased, so "IMG.JPG" is checked as "jpg".
    return PhotoFileSuffixes().contains(QFileInfo(path).suffix().toLower());
}

QStringList DroppedPhotos(const QMimeData* data)
{
    QStringList photos;
    for (const QString& p : DroppedPaths(data))
        if (QFileInfo(p).isFile() && IsPhotoFileName(p)) photos << p;
    return photos;
}

QString ToQtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Entries are read in name/mask pairs, and a trailing name without masks is dropped.
    // "Photos|*.jpg;*.png" gives "Photos (*.jpg *.png)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        // Several masks of one entry are separated by ";" here and by spaces in Qt.
        out << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(),
                                             parts[i + 1].trimmed().replace(QLatin1Char(';'), QLatin1Char(' ')));
    return out.join(QStringLiteral(";;"));
}

QString DialogStartFolder(const QString& folder)
{
    const QString lower = folder.toLower();
    if (lower != folder && QFileInfo(lower).isDir() &&
        QFileInfo(lower).canonicalFilePath() == QFileInfo(folder).canonicalFilePath())
        return lower;
    return folder;
}

QString DatedFolderName(const QString& parent, const QString& name, const QDateTime& time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    const QString stamp = QStringLiteral("%1-%2-%3-%4-%5-%6")
                              .arg(d.year())
                              .arg(d.month())
                              .arg(d.day())
                              .arg(t.hour())
                              .arg(t.minute())
                              .arg(t.second());
    // The stamp follows `name` with no separator.
    return QDir(parent).filePath(name + stamp);
}
