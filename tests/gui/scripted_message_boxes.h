#pragma once

#include <QString>
#include <deque>
#include <stdexcept>
#include <vector>

#include "framework/message_boxes.h"
#include "res/resource_ids.h"

namespace morvik::testing {

// Message boxes for tests: records every box shown and answers with the next scripted answer,
// or with the box's default answer when none is scripted.
class ScriptedMessageBoxes final : public framework::MessageBoxes {
  public:
    struct Shown {
        framework::MessageKind kind;
        QString text;
    };

    void Answer(int answer) { answers_.push_back(answer); }

    int Show(framework::MessageKind kind, const QString& text) override {
        shown_.push_back({kind, text});
        if (!answers_.empty()) {
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
        }
        switch (kind) {
            case framework::MessageKind::kQuestion:
                return res::IDNO;
            case framework::MessageKind::kRetryCancel:
                return res::IDCANCEL;
            default:
                return res::IDOK;
        }
    }

    const std::vector<Shown>& shown() const { return shown_; }
    bool all_answers_used() const { return answers_.empty(); }

  private:
    std::deque<int> answers_;
    std::vector<Shown> shown_;
};

}  // namespace morvik::testing
