#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QWidget>

#include "framework/template_dialog.h"
#include "scripted_message_boxes.h"
#include "settings/profile.h"
#include "support/temp_dir.h"

namespace morvik::testing {

// Each test gets its own settings file and its own scripted message boxes.
class DialogTest : public ::testing::Test {
  protected:
    TempDir dir;
    settings::Profile profile{dir / "vembra.ini"};
    ScriptedMessageBoxes boxes;

    std::string Setting(std::string_view section, std::string_view key) const {
        return profile.GetProfileString(section, key, "(missing)");
    }
    bool SettingsFileExists() const { return std::filesystem::exists(profile.path()); }
};

inline void Click(const framework::TemplateDialog& dialog, int id) {
    auto* button = dialog.ItemAs<QAbstractButton>(id);
    ASSERT_NE(button, nullptr) << "no button " << id;
    button->click();
}

inline QLineEdit* Edit(const framework::TemplateDialog& dialog, int id) {
    return dialog.ItemAs<QLineEdit>(id);
}

// Delivers a focus change to a control directly: the offscreen platform does not always
// activate windows, and the handlers under test only need the event.
inline void SendFocus(QWidget* widget, QEvent::Type type, Qt::FocusReason reason) {
    QFocusEvent event(type, reason);
    QCoreApplication::sendEvent(widget, &event);
}

// The control the Tab key moves the focus to from `from`: the next one in the focus chain that
// takes the focus from Tab and is enabled; nullptr when there is none.
inline QWidget* NextTabStop(QWidget* from) {
    for (QWidget* w = from->nextInFocusChain(); w != nullptr && w != from;
         w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() &&
            w->isVisibleTo(from->window())) {
            return w;
        }
    }
    return nullptr;
}

}  // namespace morvik::testing
