#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/resource_text.h"
#include "framework/template_dialog.h"
#include "keys/key_code.h"
#include "res/resource_ids.h"
#include "settings/profile.h"
#include "shell/application.h"
#include "shell/main_frame.h"
#include "support/temp_dir.h"

namespace morvik::testing {

// Answers the modal windows that the program opens, one step per window, in order, from a
// timer that polls QApplication::activeModalWidget(). Nothing is asserted inside the timer:
// what was seen is recorded and checked by the test afterwards. A modal window that no step
// is left for is recorded as unexpected and closed, so that a wrong run ends instead of
// hanging.
class ModalScript {
  public:
    using Step = std::function<void(QWidget* modal)>;

    ModalScript() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(5);
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    ModalScript& Then(Step step) {
        steps_.push_back(std::move(step));
        return *this;
    }
    // What each modal window was: "box: TEXT" for a message box, "file: TITLE" for the file
    // dialog, the class name for a dialog of the program.
    const std::vector<std::string>& seen() const { return seen_; }
    bool all_steps_used() const { return steps_.empty(); }

    static std::string Describe(QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            return "box: " + box->text().toStdString();
        }
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            return "file: " + files->windowTitle().toStdString();
        }
        std::string name = modal->metaObject()->className();
        const std::size_t colon = name.rfind(':');
        return colon == std::string::npos ? name : name.substr(colon + 1);
    }

  private:
    void Tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || IsAnswered(modal)) {
            return;
        }
        // A dialog stays answered until it ends: while the message box it opened closes and
        // the dialog itself finishes, it is active again for a moment without being new. Run
        // again later (a recipient dialog for the next file), it is new once more.
        answered_.push_back(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            QObject::connect(dialog, &QDialog::finished, &timer_, [this, dialog] {
                std::erase_if(answered_, [dialog](const QPointer<QWidget>& w) {
                    return w.isNull() || w.data() == dialog;
                });
            });
        }
        if (steps_.empty()) {
            seen_.push_back("unexpected " + Describe(modal));
            if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
            }
            return;
        }
        seen_.push_back(Describe(modal));
        // The step may open the next modal window; it runs outside this timer's slot, so that
        // the timer goes on polling inside that window's loop.
        QTimer::singleShot(0, modal, [step = std::move(steps_.front()), modal] { step(modal); });
        steps_.pop_front();
    }

    bool IsAnswered(QWidget* modal) const {
        return std::any_of(answered_.begin(), answered_.end(),
                           [modal](const QPointer<QWidget>& w) { return w.data() == modal; });
    }

    QTimer timer_;
    std::deque<Step> steps_;
    std::vector<std::string> seen_;
    std::vector<QPointer<QWidget>> answered_;
};

// Steps.
inline ModalScript::Step Press(int answer) {
    return [answer](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            for (QAbstractButton* button : box->buttons()) {
                if (button->property("morvik_answer").toInt() == answer) {
                    button->click();
                    return;
                }
            }
        }
        if (auto* dialog = qobject_cast<framework::TemplateDialog*>(modal)) {
            if (auto* button = dialog->ItemAs<QAbstractButton>(answer)) {
                button->click();
                return;
            }
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
    };
}
inline ModalScript::Step Cancel() {
    return [](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        }
    };
}
// Types text into edit field id of a dialog of the program, then presses OK.
inline ModalScript::Step TypeAndOk(int id, QString text) {
    return [id, text](QWidget* modal) {
        if (auto* dialog = qobject_cast<framework::TemplateDialog*>(modal)) {
            if (auto* edit = dialog->ItemAs<QLineEdit>(id)) {
                edit->setText(text);
            }
            if (auto* ok = dialog->ItemAs<QAbstractButton>(res::IDOK)) {
                ok->click();
            }
        }
    };
}
inline ModalScript::Step ChooseFile(std::string path) {
    return [path](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        if (files == nullptr) {
            return;
        }
        // Typed as a person would: selectFile() leaves a focused name field alone.
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            name->setText(QString::fromStdString(path));
        }
        QMetaObject::invokeMethod(files, "accept");
    };
}
// The cursor the program puts over all its windows, if any.
inline std::optional<Qt::CursorShape> OverriddenCursor() {
    const QCursor* cursor = QApplication::overrideCursor();
    if (cursor == nullptr) {
        return std::nullopt;
    }
    return cursor->shape();
}

inline ModalScript::Step Act(std::function<void(framework::TemplateDialog&)> act) {
    return [act = std::move(act)](QWidget* modal) {
        if (auto* dialog = qobject_cast<framework::TemplateDialog*>(modal)) {
            act(*dialog);
        }
    };
}

inline std::string Utf8(int string_id);

// Each test starts the real application with its own settings directory, home and working
// directory, and checks at the end that no window is left.
class AppTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_cwd_ = std::filesystem::current_path();
        std::filesystem::create_directories(config_dir());
        std::filesystem::create_directories(work_dir());
        std::filesystem::current_path(work_dir());
        ::setenv("XDG_CONFIG_HOME", config_dir().c_str(), 1);
        volumes.list = [this] { return std::vector<std::string>{"/", dir.path().string()}; };
        volumes.readable = [](const std::string& root) {
            return std::filesystem::is_directory(root);
        };
    }
    void TearDown() override {
        app.reset();
        QApplication::processEvents();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible()) {
                ADD_FAILURE() << "window left open: " << ModalScript::Describe(widget);
                widget->close();
            }
        }
        std::filesystem::current_path(saved_cwd_);
        ::unsetenv("XDG_CONFIG_HOME");
    }

    std::string config_dir() const { return dir / "config"; }
    std::string work_dir() const { return dir / "work"; }
    std::string settings_path() const { return config_dir() + "/vembra.ini"; }
    settings::Profile profile() const { return settings::Profile(settings_path()); }
    std::string Setting(std::string_view section, std::string_view key) const {
        return profile().GetProfileString(section, key, "(missing)");
    }
    std::string SettingsText() const { return ReadFile(settings_path()); }
    static std::string CodeOf(const std::string& password) {
        return keys::DeriveKeyCode(password).value_or("");
    }
    void Register(const std::string& password) {
        ASSERT_TRUE(profile().WriteProfileString("PUBCODE LIST", "OWNER", CodeOf(password)).ok);
    }
    void Write(std::string_view section, std::string_view key, std::string_view value) {
        ASSERT_TRUE(profile().WriteProfileString(section, key, value).ok);
    }

    // Starts the application as main() does; the script answers the gate.
    bool Start(ModalScript& script) {
        static_cast<void>(script);
        app = std::make_unique<shell::CVembraApp>(settings::SettingsPathForProgram("vembra"),
                                                  volumes);
        return app->InitInstance();
    }
    // Starts with the registered password "hello1" and answers the gate.
    shell::CMainFrame& StartRegistered() {
        Register("hello1");
        ModalScript script;
        script.Then(TypeAndOk(res::IDC_PASSWORD, QStringLiteral("hello1")));
        if (!Start(script) || app->main_frame() == nullptr) {
            throw std::runtime_error("the gate refused the registered password");
        }
        QApplication::processEvents();
        return *app->main_frame();
    }
    QAction* ActionNamed(const char* name) const {
        return app->main_frame()->findChild<QAction*>(QString::fromLatin1(name));
    }
    void Trigger(const char* name) {
        QAction* action = ActionNamed(name);
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }

    TempDir dir;
    shell::VolumeSource volumes;
    std::unique_ptr<shell::CVembraApp> app;

  private:
    std::filesystem::path saved_cwd_;
};

inline std::string Utf8(int string_id) {
    return framework::ResourceString(string_id).toStdString();
}

}  // namespace morvik::testing
