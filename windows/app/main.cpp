// Program entry of the desktop application.

#include "engine/data_folders.h"
#include "imaging/fonts.h"
#include "platform/version.h"
#include "windows/app/app_context.h"
#include "windows/main/main_window.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillary"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLARY_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("quillary"));
    RegisterBundledFonts();

    AppOptions options;
    options.executableFolder = QCoreApplication::applicationDirPath();
    options.documentsFolder = DocumentsFolder();
    options.resourceRoot = QStringLiteral(":/content");
    // The arguments passed on exclude the program's own name.
    options.arguments = QCoreApplication::arguments().mid(1);
    // Declared after the QApplication, the context and its windows are destroyed before it.
    AppContext context(std::move(options));
    context.createWindows();
    // Only the main window is shown here, before the event loop starts.
    context.Form1->show();
    // exec runs the event loop until the application quits and returns its exit code.
    return app.exec();
}
