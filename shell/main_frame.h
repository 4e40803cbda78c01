#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/message_boxes.h"
#include "settings/profile.h"
#include "shell/file_browser_view.h"
#include "shell/frame_state.h"
#include "shell/menu_builder.h"

class QToolBar;

namespace morvik::shell {

class BackgroundCommands;
class StatusBar;

// The program's only top-level window: menu, toolbar, one-pane status bar and the file
// browser view. It owns the state record, switches drag-and-drop mode and the processing
// modes, runs the option and registration dialogs, and hands the file commands and drops to
// the command runner. It is built after the password gate has established the owner's code;
// the screenshot tool builds it directly.
class CMainFrame : public QMainWindow {
    Q_OBJECT

  public:
    CMainFrame(std::string owner_code, const settings::Profile& profile,
               VolumeSource volumes = SystemVolumes(), QWidget* parent = nullptr);
    ~CMainFrame() override;

    FrameState& state() { return state_; }
    const FrameState& state() const { return state_; }
    CFrmVwDlg* view() const { return view_; }
    QToolBar* tool_bar() const { return tool_bar_; }
    StatusBar* status_bar() const { return status_bar_; }
    QAction* Action(int command) const { return actions_.Action(command); }
    // The outer size the window was created with, in pixels.
    QSize initial_outer_size() const { return initial_outer_size_; }
    // Whether a command or a drop is running.
    bool busy() const;

    // Runs a command as the menu, the toolbar or a sent command message would.
    void OnCommand(int command);
    // The check states of every command, as the update handlers set them.
    void UpdateCommandUi();
    void UpdateOptionLabels();

    // The handlers of the commands.
    void OnFileRestore();
    void OnFileEncrypt();
    void OnFileSimpleEncrypt();
    void OnRegisterPassword();
    void OnViewStayFront();
    void OnViewToolBar();
    void OnViewStatusBar();
    void OnOptionDelete();
    void OnOptionCompress();
    void OnViewFixedSize();
    void OnAppAbout();
    // Files dropped on the window, in the order given.
    void OnDropFiles(std::vector<std::string> paths);

    // How long the refusal of a command or a drop stays in the status pane while work runs.
    static constexpr int kRefusalShownMs = 3000;

    // Ends the program when work asked for it (a failed write), once the work has returned;
    // leaves the event loop without running the close handler. Tests replace it.
    std::function<void()> quit_program;

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void CreateToolBar();
    void CreateStatusBar();
    void SelectMode(int command);
    void RunFileCommand(int command);
    void SetStayOnTop(bool on);
    void SetViewTextColour(Rgb colour);
    void ApplyOuterSizeOnceFramed();
    // wanted, made to fit the screen's available area and to show the view whole, for a frame
    // of this size.
    QSize FittedOuterSize(QSize wanted, QSize frame) const;
    bool InNormalState() const;
    void NoteNormalOuterSize();
    // The outer size of the window in its normal state, also while it is maximized.
    QSize NormalOuterSize() const;
    void OnWorkFinished(bool quit);
    void SayBusy();
    // Grows (positive) or shrinks the window by pixels, keeping its left, top and width.
    void GrowBy(int pixels);

    const settings::Profile& profile_;
    framework::QtMessageBoxes message_boxes_;
    FrameState state_;
    CommandActions actions_;
    CFrmVwDlg* view_ = nullptr;
    QToolBar* tool_bar_ = nullptr;
    StatusBar* status_bar_ = nullptr;
    std::unique_ptr<BackgroundCommands> runner_;
    QSize initial_outer_size_;
    std::optional<QSize> pending_outer_size_;
    std::optional<QSize> normal_outer_size_;
    bool close_pending_ = false;
    int refusals_ = 0;
};

}  // namespace morvik::shell
