#pragma once
// A keying agent for tests that drive the module's message loop one step at a time.
#include <cstddef>
#include <functional>
#include <vector>

#include "useragent/agents.h"

namespace ctaxtest {

// A turn of the message loop that does nothing.
inline ua::Action Nothing() {
    ua::Action a;
    a.verb = ua::Verb::Idle;
    return a;
}

// Runs one step at each turn of the message loop, then goes on with the script's lines.
class StepAgent : public ua::ScriptAgent {
public:
    std::vector<std::function<ua::Action()>> steps;
    ua::Action NextLoopAction(const ua::LoopView& view) override {
        if (next_ < steps.size()) return steps[next_++]();
        return ScriptAgent::NextLoopAction(view);
    }

private:
    std::size_t next_ = 0;
};

}  // namespace ctaxtest
