#pragma once
// The shared part of behaviour-tree tasks that start something and wait for
// it: a completion flag cleared when a run starts, and callbacks that belong to
// one run of one task object, so one that arrives after the run ended (halted,
// the tree replaced, the agent recycled) does nothing.
#include <functional>
#include <memory>

#include "platform/bt/Task.h"

template <typename Base>
class RunScopedTask : public Base {
public:
    bool IsComplete = false;

    void OnStart() override {
        ++m_Run;
        IsComplete = false;
    }
    void OnEnd() override { ++m_Run; }

protected:
    // Wraps `fn` so that it runs only while the current run lasts.
    std::function<void()> ForThisRun(std::function<void()> fn) {
        std::weak_ptr<int> alive = m_Alive;
        const unsigned run = m_Run;
        return [this, alive, run, fn = std::move(fn)] {
            if (alive.expired() || m_Run != run) return;
            if (fn) fn();
        };
    }
    std::function<void()> Completer() {
        return ForThisRun([this] { IsComplete = true; });
    }
    engine::TaskStatus RunningUntilComplete() const {
        return IsComplete ? engine::TaskStatus::Success : engine::TaskStatus::Running;
    }

private:
    std::shared_ptr<int> m_Alive = std::make_shared<int>(0);
    unsigned m_Run = 0;
};
