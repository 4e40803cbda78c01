#include "shell/application.h"

#include <QApplication>

#include "framework/resource_text.h"
#include "shell/main_frame.h"
#include "shell/startup_gate.h"

namespace morvik::shell {

CVembraApp::CVembraApp(std::string settings_path, VolumeSource volumes)
    : profile_(std::move(settings_path)), volumes_(std::move(volumes)) {}

CVembraApp::~CVembraApp() = default;

bool CVembraApp::InitInstance() {
    // Every window carries the program's icon, the start-up dialogs and boxes too.
    QApplication::setWindowIcon(framework::ProgramIcon());
    // Dialogs and message boxes take the program's light gray and black themselves, each as
    // it is built (framework/dialog_colors.h).
    std::optional<std::string> owner_code = RunPasswordGate(profile_, gate_boxes_);
    if (!owner_code) {
        return false;
    }
    frame_ = std::make_unique<CMainFrame>(std::move(*owner_code), profile_, volumes_);
    frame_->show();
    return true;
}

}  // namespace morvik::shell
