#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/control_set.h"
#include "framework/message_boxes.h"
#include "settings/profile.h"

class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QListWidget;

namespace morvik::shell {

// Where the volume box gets its volumes from; tests hand in their own.
struct VolumeSource {
    std::function<std::vector<std::string>()> list;
    std::function<bool(const std::string& root)> readable;
};
VolumeSource SystemVolumes();

// The main window's client: the directory list, the volume box, the path label (the working
// directory) and the two option labels, built from template 113. Choosing a volume or a
// directory makes it the program's current directory and stores it as PATH.
class CFrmVwDlg : public QWidget {
    Q_OBJECT

  public:
    CFrmVwDlg(const settings::Profile& profile, framework::MessageBoxes& message_boxes,
              VolumeSource volumes, QWidget* parent = nullptr);
    ~CFrmVwDlg() override;

    // Light gray, the ground of the view and of its controls.
    const QColor m_crLightGray{192, 192, 192};
    // The text colour of the controls; the main frame writes the processing mode's colour.
    QColor m_crText{0, 0, 0};
    // Repaints the view and its controls in m_crText.
    void ApplyTextColour();

    // The working directory as the path label shows it, in the file system's bytes.
    std::string PathLabel() const;
    // Sets one of the two option labels (145, 147).
    void SetLabelText(int id, const QString& text);
    QString LabelText(int id) const;

    QListWidget* directory_list() const;
    QComboBox* volume_box() const;
    // The template's size in pixels, with the template's font.
    QSize TemplateSize() const { return controls_.size(); }
    // The smallest size that shows every control whole, in pixels.
    QSize ContentSize() const;

    // What the closed volume box shows of its root: whole, or shortened in the middle.
    QString VolumeBoxShownText() const;

    // The handlers, public so that tests can reach what a person does.
    void OnShowWindow();
    void OnSelChangeDrive(int index);
    void OnDblClkDirList();
    // Space or Enter in the directory list: true when it was handled like a double click.
    bool OnSpaceKey();
    // Lists the shown directory again (F5, and whenever its entries change), keeping the
    // selected entry; a directory that cannot be listed any more leaves the list as it is.
    void Refresh();

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The directory-list operation: makes the directory that entry names (relative to the
    // shown directory) current and lists it; false, changing nothing, when it cannot be listed.
    bool FillDirectoryList(const std::string& entry);
    // The volume-box operation: lists the volumes; a non-empty root must be readable, and
    // becomes current unless the current directory already lies on it.
    bool FillVolumeBox(const std::string& root);
    // Fills the list with the parent entry and the names, and watches dir for changes.
    void ShowEntries(const std::string& dir, std::vector<std::string> names);
    void SelectCurrentVolume();
    void PaintVolumeBox();
    void SetPathLabel(const std::string& dir);
    void StorePath();

    const settings::Profile& profile_;
    framework::MessageBoxes& message_boxes_;
    VolumeSource volume_source_;
    framework::ControlSet controls_;
    std::vector<std::string> volumes_;
    std::string shown_dir_;
    QFileSystemWatcher* watcher_ = nullptr;
};

// The current directory of the process; the shown directory when it cannot be read (it was
// removed meanwhile).
std::string CurrentDirectory(const std::string& fallback = "/");

}  // namespace morvik::shell
