#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "useragent/agents.h"
#include "useragent/useragent.h"

namespace {

// Whether someone answers is each agent's own answer: only the unattended agent has nobody at the keyboard.
TEST(AgentsTest, EachAgentSaysWhetherSomeoneAnswers) {
    ua::UnattendedAgent unattended;
    ua::ScriptAgent script = ua::ScriptAgent::FromText("answer ok\n");
    ua::ScriptAgent ended;  // a script with nothing left still stands for a person
    ua::ConsoleAgent console(stdin, stdout);
    const struct {
        const char* name;
        const ua::UserAgent* agent;
        bool unattended;
    } cases[] = {
        {"unattended", &unattended, true},
        {"script", &script, false},
        {"ended script", &ended, false},
        {"console", &console, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.agent->RunsUnattended(), c.unattended);
    }
}

// The session's agent answers through the interface: the default agent is unattended, a set agent answers for
// itself, and clearing it puts the unattended agent back.
TEST(AgentsTest, SessionAgentAnswersThroughTheInterface) {
    ua::SetAgent(nullptr);
    EXPECT_TRUE(ua::Agent().RunsUnattended());
    ua::ScriptAgent script = ua::ScriptAgent::FromText("");
    {
        ua::ScopedAgent scope(script);
        EXPECT_FALSE(ua::Agent().RunsUnattended());
    }
    EXPECT_TRUE(ua::Agent().RunsUnattended());
}

}  // namespace
