#pragma once
// The project save dialog ("Save Mosaic Project"): a name that suggests a dated folder
// under the projects folder, the folder, and "Save Mosaic", which writes the project
// folder (tile pictures, library, main picture, project file, mosaic picture).

#include <QWidget>

class WindowContext;
class QLineEdit;

class TfSaveProject : public QWidget {
    Q_OBJECT
public:
    explicit TfSaveProject(WindowContext& app);

    // The folder box becomes the projects folder joined with the name and the current
    // date and time (Y-M-D-h-m-s). Runs on every key release in the name box.
    void SuggestFolder();
    // "Save Mosaic": an empty name or folder is reported and the dialog stays open; an
    // existing folder that is not empty is saved into only after a Yes, a missing one is
    // created (after a Yes unless it is straight inside the projects folder). The dialog then closes, except when
    // saving failed (the reason is shown) or another long command was running.
    void SaveMosaic();
    // Shows the dialog over the main window, keeping the last name and folder.
    void showOver(QWidget* over);
    // Shows the dialog over `over`, blocking the other windows, and waits until it
    // closes; true when it saved the project.
    bool saveAndWait(QWidget* over);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool saveInto(const QString& folder);
    // A folder straight inside the projects folder, where the dialog suggests one: it
    // is created without asking.
    bool isDefaultLocation(const QString& folder) const;

    WindowContext& m_app;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_folder = nullptr;
    bool m_saved = false;
};
