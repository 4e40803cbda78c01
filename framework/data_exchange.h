#pragma once

#include <QString>
#include <cstdint>

namespace morvik::framework {

class TemplateDialog;

// Moves values between a dialog's members and its controls, in one direction per run: into
// the controls when the dialog opens, out of them when OK is pressed. When saving, a text
// field over its limit is refused with the framework's message, the focus goes back to the
// field with its whole text selected, and the rest of the exchange is skipped.
class DataExchange {
  public:
    DataExchange(TemplateDialog& dialog, bool saving) : dialog_(dialog), saving_(saving) {}

    bool saving() const { return saving_; }
    bool failed() const { return failed_; }

    // The text of edit field id, at most max_chars characters (Unicode code points).
    void Text(int id, QString& value, int max_chars);
    // The check state of box id as 0 or 1.
    void Check(int id, std::int16_t& value);

  private:
    TemplateDialog& dialog_;
    bool saving_;
    bool failed_ = false;
};

// The limit of every text field of the program's dialogs, in characters.
inline constexpr int kMaxFieldChars = 255;

}  // namespace morvik::framework
