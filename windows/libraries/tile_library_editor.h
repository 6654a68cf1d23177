#pragma once
// The tile library editor ("Edit Image Library"): the tiles of mbrowselib as a list,
// adding photos, saving the catalogue and preview, and the library's colour range; the
// look-alike tiles grouped ("Show similar photos") and selected tiles removed.

#include <QImage>
#include <QWidget>

#include <memory>

class WindowContext;
class ProgressBarProgress;
class QDragEnterEvent;
class QDropEvent;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class PictureView;

class Tftilelibeditor : public QWidget {
    Q_OBJECT
public:
    explicit Tftilelibeditor(WindowContext& app);
    ~Tftilelibeditor() override;

    // One row per item of mbrowselib: a 32 x 32 thumbnail of the ready picture on white,
    // the text FormatInt(i + 1, 3) + ":    " + FileName and the ready picture's path as
    // detail. With "Show similar photos" checked, only the tiles that look like another
    // are listed, under one header row per group ("Similar photos 1: 3 photos"), and
    // the number of groups is shown beside the check box.
    void FillTileList();
    // "Add Photos": a multi-file chooser; photos whose names the library has are
    // skipped, the others added in the chooser's order (AddPhotos, in parallel, the
    // window kept responsive). Photos that cannot be added are listed in one message; the
    // good ones stay added. Photos that look like tiles already there are counted under
    // the list ("12 photos look like ones already in the library") and, with "Skip photos
    // that look like ones already in the library" checked, left out. Then the list is refilled and the bar set to 0.
    void AddPhotos();
    // "Save Changes": SaveTilelib and BuildPreview of mbrowselib, then hide. A failure
    // is reported and the editor stays open.
    void SaveChanges();
    // "Discard Changes": hides the editor; nothing is undone.
    void DiscardChanges();
    // "Show Color Range": the three-wheel chart of mbrowselib into the chart area.
    void ShowColorRange();
    // A click on row `index`: the crop editor on that tile when its source picture exists.
    // A click with Ctrl or Shift, and any click while similar photos are shown, only
    // selects.
    void OpenTile(int index);
    // "Remove Photos": after the user confirms, the selected tiles leave mbrowselib and
    // the library folder (RemoveTiles: the catalogue, with any photos added since the
    // last save, is written at once; pictures, fingerprints and preview follow). A failure
    // is shown in an error box and nothing changes; the list is refilled.
    void RemoveSelectedPhotos();
    // The mbrowselib indices of the selected tile rows, in list order.
    QList<int> selectedTiles() const;

    // The index in mbrowselib of the tile last clicked.
    int selectedTileIndex() const { return m_selectedTile; }
    QTreeWidget* tileList() const { return m_list; }

    // Photos and folders dropped on the window: the photos, and those of the folders and
    // their sub-folders, added as "Add Photos" adds them.
    void AddDroppedPaths(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void addPhotoFiles(const QStringList& files);
    QTreeWidgetItem* tileRow(int index, int side, qreal dpr) const;

    WindowContext& m_app;
    QTreeWidget* m_list = nullptr;
    PictureView* m_chart = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QCheckBox* m_skipSimilar = nullptr; // "CheckBox_skipsimilar"
    QLabel* m_similarText = nullptr;    // "lb_similar": how many photos looked like tiles there
    QCheckBox* m_showSimilar = nullptr; // "CheckBox_showsimilar"
    QLabel* m_similarGroups = nullptr;  // "lb_similargroups": how many groups are shown
    QPushButton* m_remove = nullptr;    // "bt_removephotos"
    std::unique_ptr<ProgressBarProgress> m_progress;
    int m_selectedTile = 0;
};

// The text of row i: "%3d" of i + 1, ":    ", the file name ("  1:    a.jpg").
QString TileRowText(int index, const QString& fileName);
