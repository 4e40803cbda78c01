#include "shell/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenuBar>
#include <QMimeData>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "dialogs/about_dialog.h"
#include "dialogs/compress_options_dialog.h"
#include "dialogs/delete_options_dialog.h"
#include "dialogs/password_register_dialog.h"
#include "framework/resource_text.h"
#include "res/main_frame_resources.h"
#include "res/resource_ids.h"
#include "settings/setting_keys.h"
#include "shell/background_commands.h"
#include "shell/status_bar.h"
#include "shell/stay_on_top.h"
#include "shell/window_size.h"

namespace morvik::shell {

using framework::ResourceString;

namespace {

QColor ToColour(Rgb rgb) {
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

// The local files of a drop, in the order given; empty when it holds none.
std::vector<std::string> LocalFiles(const QMimeData* mime) {
    std::vector<std::string> paths;
    if (mime == nullptr || !mime->hasUrls()) {
        return paths;
    }
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) {
            paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
        }
    }
    return paths;
}

}  // namespace

CMainFrame::CMainFrame(std::string owner_code, const settings::Profile& profile,
                       VolumeSource volumes, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      quit_program([] { QCoreApplication::exit(0); }),
      profile_(profile),
      message_boxes_(this),
      actions_(*this) {
    setObjectName(QStringLiteral("CMainFrame"));
    state_.m_strOwnerCode = std::move(owner_code);
    setWindowTitle(ResourceString(res::IDS_APP_TITLE));
    setWindowIcon(framework::ProgramIcon());

    // Outer size from the settings; the position is the window manager's choice.
    initial_outer_size_ = ReadOuterSize(profile_);
    // Bounded by the screen at once, so that not even the first frame is larger; the smallest
    // size is known only once the bars are laid out (ApplyOuterSizeOnceFramed).
    resize(initial_outer_size_.boundedTo(screen()->availableGeometry().size()));
    pending_outer_size_ = initial_outer_size_;

    actions_.BuildMenu(*menuBar());
    for (const auto& [command, action] : actions_.all()) {
        connect(action, &QAction::triggered, this, [this, id = command] { OnCommand(id); });
    }

    view_ = new CFrmVwDlg(profile_, message_boxes_, std::move(volumes), this);
    setCentralWidget(view_);
    runner_ = std::make_unique<BackgroundCommands>(*this, status_bar_, profile_);
    runner_->finished = [this](bool quit) { OnWorkFinished(quit); };

    CreateToolBar();
    CreateStatusBar();
    status_bar_->SetPaneWidth(ReadStartPaneWidth(profile_));

    state_.m_nDeleteOriginal = profile_.Get(settings::kDeleteOriginal);
    state_.m_nDeleteEncrypted = profile_.Get(settings::kDeleteEncrypted);
    state_.m_nLhaCompress = profile_.Get(settings::kLhaCompress);
    state_.m_nLhaExtract = profile_.Get(settings::kLhaExtract);
    state_.m_nLhaMode = profile_.Get(settings::kLhaMode);
    UpdateCommandUi();
}

CMainFrame::~CMainFrame() {
    if (runner_) {
        runner_->finished = nullptr;
        runner_->RequestStop();
    }
}

bool CMainFrame::busy() const {
    return runner_->busy();
}

void CMainFrame::CreateToolBar() {
    state_.m_bToolBarVisible = true;
    tool_bar_ = new QToolBar(this);
    tool_bar_->setObjectName(QStringLiteral("AFX_IDW_TOOLBAR"));
    tool_bar_->setMovable(false);
    tool_bar_->setFloatable(false);
    tool_bar_->setIconSize(QSize(res::kToolbarImageWidth, res::kToolbarImageHeight));
    tool_bar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Only the frame's own toggle hides the bar; the context menu would hide it behind its
    // back.
    tool_bar_->toggleViewAction()->setEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    actions_.FillToolBar(*tool_bar_);
    addToolBar(Qt::TopToolBarArea, tool_bar_);
}

void CMainFrame::CreateStatusBar() {
    state_.m_bStatusBarVisible = true;
    status_bar_ = new StatusBar(this);
    setStatusBar(status_bar_);
    status_bar_->SetPaneText(ResourceString(res::IDS_IDLE_MESSAGE));
}

void CMainFrame::OnCommand(int command) {
    switch (command) {
        case res::ID_FILE_RESTORE:
            OnFileRestore();
            break;
        case res::ID_FILE_ENCRYPT:
            OnFileEncrypt();
            break;
        case res::ID_FILE_SIMPLE_ENCRYPT:
            OnFileSimpleEncrypt();
            break;
        case res::ID_REGISTER_PASSWORD:
            OnRegisterPassword();
            break;
        case res::ID_VIEW_STAY_FRONT:
            OnViewStayFront();
            break;
        case res::ID_VIEW_TOOLBAR:
            OnViewToolBar();
            break;
        case res::ID_VIEW_STATUS_BAR:
            OnViewStatusBar();
            break;
        case res::ID_OPTION_DELETE:
            OnOptionDelete();
            break;
        case res::ID_OPTION_COMPRESS:
            OnOptionCompress();
            break;
        case res::ID_VIEW_FIXED_SIZE:
            OnViewFixedSize();
            break;
        case res::ID_APP_ABOUT:
            OnAppAbout();
            break;
        case res::ID_APP_EXIT:
            close();
            break;
        default:
            break;
    }
    UpdateCommandUi();
}

void CMainFrame::UpdateCommandUi() {
    for (const auto& [command, action] : actions_.all()) {
        // Only a checked command is checkable: the menu then shows its mark, and an unchecked
        // one shows no empty box beside it, only its text; the button shows pressed.
        const bool checked = CheckStateOf(state_, command).value_or(false);
        action->setCheckable(checked);
        action->setChecked(checked);
    }
}

void CMainFrame::UpdateOptionLabels() {
    const OptionLabelTexts texts = OptionLabelsFor(state_);
    if (texts.delete_label) {
        view_->SetLabelText(res::IDC_DELETE_LABEL, ResourceString(*texts.delete_label));
    }
    if (texts.lha_label) {
        view_->SetLabelText(res::IDC_LHA_LABEL, ResourceString(*texts.lha_label));
    }
}

void CMainFrame::OnFileRestore() {
    RunFileCommand(res::ID_FILE_RESTORE);
}

void CMainFrame::OnFileEncrypt() {
    RunFileCommand(res::ID_FILE_ENCRYPT);
}

void CMainFrame::OnFileSimpleEncrypt() {
    RunFileCommand(res::ID_FILE_SIMPLE_ENCRYPT);
}

void CMainFrame::RunFileCommand(int command) {
    if (state_.m_bDragDrop) {
        SelectMode(command);
        return;
    }
    if (runner_->busy()) {
        SayBusy();
        return;
    }
    state_.m_strWorkDir = view_->PathLabel();
    runner_->StartCommand(state_, command);
}

void CMainFrame::SelectMode(int command) {
    const std::optional<ProcessingMode> mode = ProcessingModeOf(command);
    if (!mode) {
        return;
    }
    setWindowTitle(ResourceString(mode->title));
    SelectProcessingMode(state_, command);
    SetViewTextColour(mode->text_colour);
    UpdateOptionLabels();
}

void CMainFrame::SetViewTextColour(Rgb colour) {
    view_->m_crText = ToColour(colour);
    view_->ApplyTextColour();
}

void CMainFrame::OnViewStayFront() {
    state_.m_bDragDrop = !state_.m_bDragDrop;
    if (state_.m_bDragDrop) {
        setAcceptDrops(true);
        SetStayOnTop(true);
        actions_.SetButtonImage(res::ID_VIEW_STAY_FRONT, res::kToolbarImageDragDrop);
        OnCommand(state_.m_nCurrentCommand);
        UpdateOptionLabels();
        return;
    }
    ClearProcessingModes(state_);
    setWindowTitle(ResourceString(res::IDS_APP_TITLE));
    setAcceptDrops(false);
    SetStayOnTop(false);
    actions_.SetButtonImage(res::ID_VIEW_STAY_FRONT, 0);
    SetViewTextColour(kBlack);
    view_->SetLabelText(res::IDC_DELETE_LABEL, QString());
    view_->SetLabelText(res::IDC_LHA_LABEL, QString());
}

void CMainFrame::SetStayOnTop(bool on) {
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != on) {
        SetStaysOnTop(*this, on);
    }
}

void CMainFrame::GrowBy(int pixels) {
    resize(width(), height() + pixels);
}

void CMainFrame::OnViewToolBar() {
    state_.m_bToolBarVisible = !state_.m_bToolBarVisible;
    if (state_.m_bToolBarVisible) {
        // Re-created as at start-up: button 0 gets image 0 back, whatever the mode.
        CreateToolBar();
        tool_bar_->show();
        GrowBy(tool_bar_->sizeHint().height());
        return;
    }
    if (tool_bar_ != nullptr) {
        const int height = tool_bar_->height();
        GrowBy(-height);
        removeToolBar(tool_bar_);
        delete tool_bar_;
        tool_bar_ = nullptr;
    }
}

void CMainFrame::OnViewStatusBar() {
    state_.m_bStatusBarVisible = !state_.m_bStatusBarVisible;
    if (state_.m_bStatusBarVisible) {
        CreateStatusBar();
        status_bar_->SetPaneWidth(148);
        status_bar_->show();
        GrowBy(status_bar_->sizeHint().height());
        return;
    }
    if (status_bar_ != nullptr) {
        const int height = status_bar_->height();
        GrowBy(-height);
        setStatusBar(nullptr);  // deletes it
        status_bar_ = nullptr;
    }
}

void CMainFrame::OnRegisterPassword() {
    // The code that restores keeps the one of the start-up gate; a new code reaches the
    // settings file only.
    dialogs::CPasswordRegisterDlg dialog(profile_, message_boxes_, this);
    dialog.DoModal();
}

void CMainFrame::OnOptionDelete() {
    dialogs::CDeleteOptionsDlg dialog(profile_, message_boxes_, this);
    dialog.m_nDeleteOriginal = static_cast<std::int16_t>(state_.m_nDeleteOriginal);
    dialog.m_nDeleteEncrypted = static_cast<std::int16_t>(state_.m_nDeleteEncrypted);
    if (dialog.DoModal() == res::IDOK) {
        state_.m_nDeleteOriginal = dialog.m_nDeleteOriginal;
        state_.m_nDeleteEncrypted = dialog.m_nDeleteEncrypted;
        UpdateOptionLabels();
    }
}

void CMainFrame::OnOptionCompress() {
    dialogs::CCompressOptionsDlg dialog(profile_, message_boxes_, this);
    dialog.m_bLhaCompress = static_cast<std::int16_t>(state_.m_nLhaCompress);
    dialog.m_bLhaExtract = static_cast<std::int16_t>(state_.m_nLhaExtract);
    dialog.m_nLhaMode = static_cast<std::int16_t>(state_.m_nLhaMode);
    if (dialog.DoModal() == res::IDOK) {
        state_.m_nLhaCompress = dialog.m_bLhaCompress;
        state_.m_nLhaExtract = dialog.m_bLhaExtract;
        state_.m_nLhaMode = dialog.m_nLhaMode;
        UpdateOptionLabels();
    }
}

void CMainFrame::OnViewFixedSize() {
    // The item has always been there without a behaviour; the window stays resizable.
}

void CMainFrame::OnAppAbout() {
    dialogs::CAboutDlg dialog(message_boxes_, this);
    dialog.m_strCode = QString::fromStdString(profile_.Get(settings::kOwnerCode));
    dialog.DoModal();
}

void CMainFrame::OnDropFiles(std::vector<std::string> paths) {
    if (paths.empty()) {
        return;
    }
    if (runner_->busy()) {
        SayBusy();
        return;
    }
    state_.m_strWorkDir = view_->PathLabel();
    runner_->StartDrop(state_, std::move(paths));
}

void CMainFrame::SayBusy() {
    if (status_bar_ == nullptr) {
        return;
    }
    // The refusal is read, then the pane names the file being processed again.
    status_bar_->Interrupt(ResourceString(res::IDS_COMMAND_RUNNING));
    const int refusal = ++refusals_;
    QTimer::singleShot(kRefusalShownMs, this, [this, refusal] {
        if (refusal == refusals_ && status_bar_ != nullptr && status_bar_->interrupted() &&
            status_bar_->PaneText() == ResourceString(res::IDS_COMMAND_RUNNING)) {
            status_bar_->EndInterruption();
        }
    });
}

void CMainFrame::OnWorkFinished(bool quit) {
    if (quit) {
        // A failed write ends the program once the work has returned; the close handler and
        // its size store do not run.
        if (quit_program) {
            quit_program();
        }
        return;
    }
    if (status_bar_ != nullptr) {
        status_bar_->EndProgress();
    }
    UpdateCommandUi();
    if (close_pending_) {
        close_pending_ = false;
        close();
    }
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // A highlighted command shows its prompt; leaving the menu brings the idle text back.
        // While work runs, the pane names what it does again.
        if (status_bar_ != nullptr) {
            const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
            if (!tip.isEmpty()) {
                status_bar_->Interrupt(tip);
            } else if (busy()) {
                status_bar_->EndInterruption();
            } else {
                status_bar_->SetPaneText(ResourceString(res::IDS_IDLE_MESSAGE));
            }
        }
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (runner_->busy()) {
        // Running work stops at its next check, removing what it was writing; the window
        // closes once it has.
        close_pending_ = true;
        runner_->RequestStop();
        event->ignore();
        return;
    }
    // The size only shapes the next start; a settings file that cannot be written must not
    // keep the window from closing.
    static_cast<void>(WriteOuterSize(profile_, NormalOuterSize()));
    event->accept();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (status_bar_ != nullptr) {
        status_bar_->SetPaneWidth(frameGeometry().width() - kPaneWidthAllowance);
    }
    NoteNormalOuterSize();
    ApplyOuterSizeOnceFramed();
    update();
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    NoteNormalOuterSize();
    ApplyOuterSizeOnceFramed();
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        NoteNormalOuterSize();
    }
}

bool CMainFrame::InNormalState() const {
    return !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

void CMainFrame::NoteNormalOuterSize() {
    if (InNormalState() && isVisible()) {
        normal_outer_size_ = frameGeometry().size();
    }
}

QSize CMainFrame::NormalOuterSize() const {
    // A maximized (or full-screen) window comes back at its normal size; that is the size the
    // next start should have, not the screen's.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        return frameGeometry().size();
    }
    if (normal_outer_size_) {
        return *normal_outer_size_;
    }
    return normalGeometry().size() + (frameGeometry().size() - geometry().size());
}

QSize CMainFrame::FittedOuterSize(QSize wanted, QSize frame) const {
    // The menu and the bars stand above and below the view, as high as they ask to be (the
    // layout may not have placed the view yet).
    int bars = menuBar()->sizeHint().height();
    for (const QWidget* bar :
         {static_cast<QWidget*>(tool_bar_), static_cast<QWidget*>(status_bar_)}) {
        if (bar != nullptr) {
            bars += bar->sizeHint().height();
        }
    }
    const QSize smallest = view_->ContentSize() + QSize(0, bars) + frame;
    return wanted.expandedTo(smallest).boundedTo(screen()->availableGeometry().size());
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    ApplyOuterSizeOnceFramed();
}

void CMainFrame::ApplyOuterSizeOnceFramed() {
    // The stored size is the outer one; the frame's width is known only once the window
    // manager has framed the window.
    if (!pending_outer_size_ || !isVisible()) {
        return;
    }
    // A size from the settings file may be anything: it is fitted to the screen and to the
    // view, before and again once the frame is known.
    const QSize frame = frameGeometry().size() - geometry().size();
    const bool framed = frame.width() > 0 || frame.height() > 0;
    const QSize client = FittedOuterSize(*pending_outer_size_, frame) - frame;
    if (framed) {
        pending_outer_size_.reset();
    }
    if (client != size()) {
        resize(client);
    }
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (state_.m_bDragDrop && !LocalFiles(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event) {
    if (state_.m_bDragDrop && !LocalFiles(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

void CMainFrame::dropEvent(QDropEvent* event) {
    if (!state_.m_bDragDrop) {
        return;
    }
    std::vector<std::string> paths = LocalFiles(event->mimeData());
    if (paths.empty()) {
        return;
    }
    if (runner_->busy()) {
        SayBusy();
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    OnDropFiles(std::move(paths));
}

}  // namespace morvik::shell
