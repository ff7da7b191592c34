// The agent of an unattended task whose forms are answered as they open.
#include <gtest/gtest.h>

#include "useragent/agents.h"
#include "useragent/useragent.h"

namespace {

ua::FormView Form(int id, const char* title) {
    ua::FormView form;
    form.dialog_id = id;
    form.title = title;
    return form;
}

// Each form is accepted as it stands; one that is still open after being accepted twice in a row is cancelled
// rather than accepted for ever; boxes take their default; nobody is at the keyboard.
TEST(FormDefaultsAgentTest, AcceptsEachFormOnceAndCancelsOneThatStaysOpen) {
    ua::FormDefaultsAgent agent;
    EXPECT_TRUE(agent.RunsUnattended());
    EXPECT_EQ(agent.NextFormAction(Form(113, "Electronic Tax Return Options")).verb, ua::Verb::Ok);
    EXPECT_EQ(agent.NextFormAction(Form(31900, "CT600 Return Viewer")).verb, ua::Verb::Ok);
    EXPECT_EQ(agent.NextFormAction(Form(113, "Electronic Tax Return Options")).verb, ua::Verb::Ok);
    // The same form asking again and again: its OK does not close it.
    const ua::FormView stuck = Form(31102, "Warning");
    EXPECT_EQ(agent.NextFormAction(stuck).verb, ua::Verb::Ok);
    EXPECT_EQ(agent.NextFormAction(stuck).verb, ua::Verb::Ok);
    EXPECT_EQ(agent.NextFormAction(stuck).verb, ua::Verb::Cancel);
    EXPECT_TRUE(agent.transcript().Contains("form \"Warning\" stayed open after OK in an unattended run: cancelled"));

    ua::BoxView box;
    box.title = "Electronic Tax Return";
    box.text = "Overwrite?";
    box.buttons = {"&Yes", "&No"};
    box.default_button = 1;
    EXPECT_EQ(agent.AnswerBox(box), 1);
}

}  // namespace
