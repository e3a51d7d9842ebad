// Answers the typed-input questions of a command in turn, from timers that
// run inside the questions' own waits: answer k is posted once question k is
// open (its title and preset written to the edit window, its input context
// waiting), as a text event or, for kCancel, as a cancel. The questions asked
// are read back from the edit window's log: (title, preset) pairs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/input_context.h"
#include "input/prompts.h"
#include "loop_script.h"

namespace kvtest {

class TypedAnswers {
public:
    static constexpr const char* kCancel = "\x1b";

    // Empties the edit window's log and queues the answers.
    explicit TypedAnswers(const std::vector<std::string>& answers) {
        input_shown_texts_reset();
        for (std::size_t k = 0; k < answers.size(); ++k) {
            const std::string answer = answers[k];
            const int shown = 2 * static_cast<int>(k + 1);
            script_.then(
                [answer] {
                    if (answer == kCancel)
                        ui2_post_cancel_event(0, 0);
                    else
                        ui2_post_text_event(answer.c_str());
                },
                [shown] {
                    const InputContext* open = ui2_current_input_context();
                    return input_shown_text_count(2) >= shown && open && open->waiting;
                });
        }
        script_.start();
    }

    // Every question asked since the answers were queued: title and preset.
    static std::vector<std::pair<std::string, std::string>> asked() {
        std::vector<std::pair<std::string, std::string>> out;
        for (int i = 1; i + 1 <= input_shown_text_count(2); i += 2)
            out.emplace_back(input_shown_text(2, i), input_shown_text(2, i + 1));
        return out;
    }

    bool all_used() const { return script_.finished(); }

private:
    LoopScript script_;
};

}  // namespace kvtest
