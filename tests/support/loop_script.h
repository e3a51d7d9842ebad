// Feeds a running nested loop from timers: each step waits until its
// condition holds, then acts, so that two events never land in one pass of
// the loop's wait. A loop's own event loop runs the timers; the timers die
// with the script, so a loop that never started leaves none behind. A
// cancel after ten seconds keeps a loop that ignores its events from
// hanging the test.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

#include "app/input_context.h"

namespace kvtest {

class LoopScript : public QObject {
public:
    using Ready = std::function<bool()>;
    LoopScript& then(
        std::function<void()> act, Ready ready = [] { return true; }) {
        steps_.push_back({std::move(ready), std::move(act)});
        return *this;
    }
    void start() {
        QTimer::singleShot(0, this, [this] { poll(); });
        watchdog_.setSingleShot(true);
        QObject::connect(&watchdog_, &QTimer::timeout, [] { ui2_post_cancel_event(512, 0); });
        watchdog_.start(kStallMs);
    }
    bool finished() const { return next_ == steps_.size(); }
    size_t taken() const { return next_; }

private:
    struct Step {
        Ready ready;
        std::function<void()> act;
    };
    void poll() {
        if (next_ < steps_.size() && steps_[next_].ready()) {
            steps_[next_++].act();
            watchdog_.start(kStallMs);
        }
        if (next_ < steps_.size()) QTimer::singleShot(1, this, [this] { poll(); });
    }
    static constexpr int kStallMs = 10000;
    std::vector<Step> steps_;
    size_t next_ = 0;
    QTimer watchdog_{this};
};

}  // namespace kvtest
