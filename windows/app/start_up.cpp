/*
 * Runs the main window's first-show steps, each guarded by a flag in the FirstShowFlags that the
 * caller keeps between calls.
 */
#include "windows/app/start_up.h"

#include "packages/sample_content.h"
#include "windows/app/app_context.h"
#include "windows/main/main_window.h"
#include "windows/main/package_extract_window.h"
#include "windows/main/start_screen.h"
#include "windows/new_project/new_project_window.h"

#include <QBuffer>

void RunFirstShowSteps(AppContext& app, FirstShowFlags& flags)
{
    TForm1* form = app.Form1;
    // Without the main window nothing runs and no flag changes, so a later call still performs
    // every step.
    if (!form) return;
    if (!flags.startScreenShown) {
        flags.startScreenShown = true;
        if (app.fstartscreen) app.fstartscreen->showOver(form);
        const Status st = InstallSampleContent(app.ws(), app.options().resourceRoot,
                                               app.funzipper ? app.funzipper->monitor() : nullptr);
        if (!st) app.message(MessageKind::Error, st.error(), MessageButtons::OK);
    }
    if (form->hasPendingProject()) {
        const QString path = form->pendingProjectPath();
        // The pending path is cleared before opening, so a later call cannot open the same project
        // again.
        form->clearPendingProject();
        form->OpenMosaicProject(path);
        flags.initialContentLoaded = true;
    } else if (!flags.initialContentLoaded) {
        // The flag is set before the window is checked, so a missing new-project window skips the
        // sample image for good.
        flags.initialContentLoaded = true;
        TfnewprojectADV* window = app.fnewprojectADV;
        if (!window) return;
        window->InitNewProjectWindow();
        const QString name = QStringLiteral("pngimage_%1").arg(1 + app.ws().random().Random(3));
        QByteArray bytes = ReadEmbeddedContent(app.options().resourceRoot, name);
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        window->LoadMainImageFromStream(stream, name);
    }
}
