#pragma once
// Stands in for the application's message boxes while it lives: every box is recorded with its
// kind, caption and text instead of being shown, and gets a scripted answer (OK or Yes when
// true). Boxes are shown on the GUI thread; a worker's question reaches them through the asker.
#include "gui/MessageBox.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct RecordedBox {
    TBoxKind kind;
    std::string caption;
    std::string text;
};

class BoxRecorder {
public:
    explicit BoxRecorder(bool answer = true) : answer(answer) {
        SetBoxHook([this](TBoxKind kind, const std::string& caption, const std::string& text) {
            boxes.push_back({kind, caption, text});
            bool given = this->answer;
            if (!answers.empty()) {
                given = answers.front();
                answers.pop_front();
            }
            if (onBox) onBox();
            return given;
        });
    }
    ~BoxRecorder() { SetBoxHook(nullptr); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    // The texts of the boxes shown so far, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const RecordedBox& box : boxes) texts.push_back(box.text);
        return texts;
    }
    // The texts of the boxes of one kind shown so far.
    std::vector<std::string> Texts(TBoxKind kind) const {
        std::vector<std::string> texts;
        for (const RecordedBox& box : boxes)
            if (box.kind == kind) texts.push_back(box.text);
        return texts;
    }

    std::vector<RecordedBox> boxes;
    bool answer;                    // the answer to every box once `answers` is used up
    std::deque<bool> answers;       // answers to the next boxes, in turn
    std::function<void()> onBox;    // runs after each box is recorded, before it is answered
};

}  // namespace testsupport
