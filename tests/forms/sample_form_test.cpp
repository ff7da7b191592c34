// The forms library driven by keying scripts through a small sample form.
#include <gtest/gtest.h>

#include "sample_form.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

using sample::SampleForm;

// Holds the agent and the form as members, so that a test can read the transcript, the failure,
// the field values and the recorded exits after the run is over. The form lives for the whole
// test, so what one Run leaves in it is there for the next.
class SampleFormTest : public ::testing::Test {
protected:
    // Runs the sample form under a script; the form is kept for the assertions.
    bool Run(const std::string& script) {
        // A new agent replaces the old one, so each Run starts with an empty transcript and no
        // failure.
        agent_ = ua::ScriptAgent::FromText(script, "sample.key");
        // The script drives the form only while this object lives, so process() has to run inside
        // the same scope.
        ua::ScopedAgent scoped(agent_);
        // True when the form closed by OK, false when it was cancelled, whether by the script, by
        // its end or after a failure.
        return form_.process();
    }
    std::string Transcript() const { return agent_.transcript().Text(); }

    // Runs before the members are destroyed, so no window is left over for the next test.
    void TearDown() override { wp_destroyall(); }

    ua::ScriptAgent agent_;
    SampleForm form_;
};

// The script names fields in three ways: by caption whatever its case (name for &Name), by id
// (9003 is Turnover) and, for the list, by entry text (charity for Charity). Profit 200 is below
// turnover 1,234.50, so the form's own check lets the field go.
TEST_F(SampleFormTest, FieldEntryByIdAndCaptionReachesTheFieldsAndConfirms) {
    EXPECT_TRUE(Run("expect form Sample Figures\n"
                    "set name = Acme Trading\n"
                    "set 9003 = 1,234.50\n"
                    "set Profit = 200\n"
                    "tick Trading\n"
                    "choose Kind = charity\n"
                    "push Recalculate\n"
                    "expect field Total = 1434.5\n"
                    "ok\n"));
    EXPECT_EQ(form_.name.get(), "Acme Trading");
    EXPECT_DOUBLE_EQ(form_.turnover.get(), 1234.5);
    EXPECT_TRUE(form_.trading.get());
    EXPECT_EQ(form_.kind.get(), 2);
    // The Recalculate push set this in field_exit: 1,234.50 + 200 = 1,434.50.
    EXPECT_DOUBLE_EQ(form_.total.get(), 1434.5);
    EXPECT_TRUE(form_.has_form_data_changed());
    EXPECT_EQ(form_.form_exits, 1);
    EXPECT_FALSE(agent_.Failure().has_value());
    const std::string t = Transcript();
    EXPECT_NE(t.find("form \"Sample Figures\" (9001) opened"), std::string::npos) << t;
    EXPECT_NE(t.find("9003 Turnover [money] = 0.00"), std::string::npos) << t;
    // Total is marked display only in the form's constructor, and the transcript lists such a
    // field as disabled.
    EXPECT_NE(t.find("9008 Total [money] = 0.00 (disabled)"), std::string::npos) << t;
    EXPECT_NE(t.find("form \"Sample Figures\" closed: OK"), std::string::npos) << t;
    EXPECT_FALSE(form_.is_open());
}

// The form starts with Kind at 1, so choosing the second entry is a real change and gives the
// choice code before the leaving code.
TEST_F(SampleFormTest, ExitCodesSayHowEachFieldWasLeft) {
    ASSERT_TRUE(Run("set Name = Acme\nset Turnover = 10\ntick Trading\nchoose Kind = #2\npush Recalculate\nok\n"));
    const std::vector<std::pair<long, int>> want = {
        {sample::kName, FP_EXIT_LEFT},      // leaving the name for the turnover
        {sample::kTurnover, FP_EXIT_LEFT},  // leaving the turnover for the tick
        {sample::kTrading, FP_EXIT_PUSHED}, // the tick toggled
        {sample::kTrading, FP_EXIT_LEFT},   // leaving the tick for the list
        {sample::kKind, FP_EXIT_CHOICE},    // a new list choice
        {sample::kKind, FP_EXIT_LEFT},
        {sample::kRecalculate, FP_EXIT_PUSHED},
        {sample::kRecalculate, FP_EXIT_FORM},  // OK leaves the focused field
    };
    // The whole list is compared, so an extra call, a missing one or a changed order fails the
    // test.
    EXPECT_EQ(form_.exits, want);
}

TEST_F(SampleFormTest, FieldExitThatHoldsTheFocusStopsTheRunNamingTheLine) {
    EXPECT_FALSE(Run("set Turnover = 100\n"
                     "set Profit = 200\n"
                     "set Name = Acme\n"
                     "ok\n"));
    // ASSERT, not EXPECT: the lines below read through the optional, which must hold a value.
    ASSERT_TRUE(agent_.Failure().has_value());
    EXPECT_EQ(agent_.Failure()->line, 3);
    EXPECT_EQ(agent_.Failure()->file, "sample.key");
    EXPECT_NE(agent_.Failure()->reason.find("field 9004 (Profit) kept the focus"), std::string::npos)
        << agent_.Failure()->reason;
    // The box was shown, the name was never keyed and the form was cancelled without asking.
    EXPECT_TRUE(agent_.transcript().Contains("box \"Sample\": Profit cannot exceed turnover [OK] -> OK"));
    EXPECT_EQ(form_.name.get(), "");
    EXPECT_EQ(form_.focus_field(), sample::kProfit);
    // The data had changed, yet a run stopped by a failure cancels the form without the question
    // that a keyed Cancel brings.
    EXPECT_FALSE(agent_.transcript().Contains("Changes have been made"));
    EXPECT_TRUE(agent_.transcript().Contains("closed: Cancel"));
}

// The second Profit line keys into the field that already has the focus, so no exit runs between
// the two. With 50 against turnover 100, the move to Name then passes.
TEST_F(SampleFormTest, HeldFieldCanBeCorrectedInPlace) {
    EXPECT_TRUE(Run("set Turnover = 100\nset Profit = 200\nset Profit = 50\nset Name = Acme\nok\n"));
    EXPECT_DOUBLE_EQ(form_.profit.get(), 50);
    EXPECT_FALSE(agent_.Failure().has_value());
}

// The first OK reaches form_exit with an empty name, which shows the box and returns the Name id,
// so the form stays open there. The second OK passes, which makes two form_exit calls.
TEST_F(SampleFormTest, FormExitRefusingToCloseKeepsTheFormAtItsField) {
    EXPECT_TRUE(Run("set Turnover = 5\n"
                    "ok\n"
                    "expect field Name = \n"
                    "set Name = Acme\n"
                    "ok\n"));
    EXPECT_EQ(form_.form_exits, 2);
    EXPECT_TRUE(agent_.transcript().Contains("box \"Sample\": A name is needed [OK] -> OK"));
    EXPECT_TRUE(agent_.transcript().Contains("stays at field 9002 (Name)"));
}

// Answering No must return to the form with its data, which the expect line confirms, and the next
// Cancel must ask again. The key and the command are both tried, and the answer is taken in either
// case.
TEST_F(SampleFormTest, CancelWithChangedDataAsksBeforeLosingThem) {
    EXPECT_FALSE(Run("set Name = Acme\n"
                     "cancel\n"
                     "answer no\n"
                     "expect field Name = Acme\n"
                     "press Esc\n"
                     "answer YES\n"));
    // Google Test evaluates the streamed message only when the check fails, and then there is a
    // failure to read.
    EXPECT_FALSE(agent_.Failure().has_value()) << agent_.Failure()->Message();
    const auto boxes = agent_.transcript().Of(ua::EntryKind::Box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("Changes have been made"), std::string::npos);
    EXPECT_NE(boxes[0].find("-> No"), std::string::npos);
    EXPECT_NE(boxes[1].find("-> Yes"), std::string::npos);
}

TEST_F(SampleFormTest, CancelWithoutChangesAsksNothing) {
    EXPECT_FALSE(Run("cancel\n"));
    EXPECT_TRUE(agent_.transcript().Of(ua::EntryKind::Box).empty());
    // With nothing keyed, Cancel also runs no exit for the field that has the focus.
    EXPECT_TRUE(form_.exits.empty());
}

// A Cancel whose changes are lost leaves the field in hand unchecked: neither the library's own refusal (an amount
// past what the records hold) nor the form's field exit runs, so no box refuses a figure that is being thrown away.
// Cancel by the key, by the button and at the end of the script alike; answered No, the form stays as keyed.
TEST_F(SampleFormTest, ACancelThatLosesTheChangesChecksNoFieldAndRunsNoExit) {
    // The empty string stands for the end of the script, where nobody answers a question and the
    // form is cancelled all the same.
    for (const char* cancel : {"cancel\nanswer Yes\n", "press Esc\nanswer Yes\n", ""}) {
        SCOPED_TRACE(cancel);
        // form_ is shared by the three rounds, so the exits of the last one have to go. form_exits
        // needs no reset because it must stay 0 throughout.
        form_.exits.clear();
        // 2,147,483,648 is one more than the largest amount accepted, so any check of Turnover on
        // the way out would show a box.
        EXPECT_FALSE(Run(std::string("set Name = Acme\nset Turnover = 2,147,483,648\n") + cancel));
        EXPECT_FALSE(agent_.Failure().has_value()) << Transcript();
        const auto boxes = agent_.transcript().Of(ua::EntryKind::Box);
        for (const std::string& box : boxes) EXPECT_EQ(box.find("out of range"), std::string::npos) << box;
        // The one exit is Name being left for Turnover. Turnover is the field in hand when the
        // form is cancelled and gets none.
        const std::vector<std::pair<long, int>> want = {{sample::kName, FP_EXIT_LEFT}};
        EXPECT_EQ(form_.exits, want);
        EXPECT_EQ(form_.form_exits, 0);
        EXPECT_TRUE(agent_.transcript().Contains("closed: Cancel")) << Transcript();
        // TearDown runs once, after the whole loop, so each round clears its own windows.
        wp_destroyall();
    }
    form_.exits.clear();
    EXPECT_FALSE(Run("set Turnover = 10\ncancel\nanswer No\nexpect field Turnover = 10\ncancel\nanswer Yes\n"));
    EXPECT_FALSE(agent_.Failure().has_value()) << Transcript();
    // Neither the Cancel answered No nor the one answered Yes may run the exit that OK gives the
    // focused field.
    for (const auto& [field, code] : form_.exits) EXPECT_NE(code, FP_EXIT_FORM) << field;
}

TEST_F(SampleFormTest, EndOfScriptCancelsTheFormAndSaysSo) {
    EXPECT_FALSE(Run("set Name = Acme\n"));
    EXPECT_TRUE(agent_.transcript().Contains("script ended: form \"Sample Figures\" cancelled (Esc)"));
    EXPECT_TRUE(agent_.transcript().Contains("closed: Cancel"));
    // Running out of script is an ordinary end, not a failure, even with changed data and no
    // answer given.
    EXPECT_FALSE(agent_.Failure().has_value());
}

TEST_F(SampleFormTest, MoneyOutOfRangeCanBeReportedWhenLeftAndKept) {
    // Has to be set before the run. The box still appears when the field is left, but the amount
    // stays and OK closes the form.
    form_.set_refuse_money_out_of_range(false);
    EXPECT_TRUE(Run("set Turnover = 2,147,483,648\nset Name = Acme\nok\n"));
    EXPECT_TRUE(agent_.transcript().Contains("box \"Error\": Money value entered out of range"));
    EXPECT_DOUBLE_EQ(form_.turnover.get(), 2147483648.0);
    EXPECT_EQ(form_.turnover.text(), "2,147,483,648.00");
}

// Refused by default, either way past what the records hold: said once, naming the field, and the form cannot be
// left with it.
TEST(SampleFormMoneyRangeTest, MoneyOutOfRangeIsRefusedOnceNamingTheField) {
    // Runs a fresh sample form under the keys; the agent's failure and boxes for the checks.
    struct Keyed {
        // What one run leaves behind, copied out because the form itself is gone by the time the
        // checks are made.
        bool closed = false;
        ua::ScriptAgent agent;
        double turnover = 0;
    };
    // Runs the keys on a new form each time, so a refused amount cannot carry over into the next
    // case.
    auto key = [](const std::string& keys) {
        Keyed k;
        k.agent = ua::ScriptAgent::FromText(keys, "sample.key");
        {
            // Declared before the form, so it is destroyed after it: the agent stays in place for
            // the form's whole life and is released before k is returned.
            ua::ScopedAgent scoped(k.agent);
            SampleForm form;
            k.closed = form.process();
            k.turnover = form.turnover.get();
        }
        wp_destroyall();
        return k;
    };
    // Covers one past the limit on each side and an amount far above it. The first is keyed
    // without commas, yet the message shows it with them.
    const struct {
        const char* keyed;
        const char* said;
    } cases[] = {{"2147483648", "Money value entered out of range: Turnover takes amounts from -2,147,483,647.00 to "
                                "2,147,483,647.00, not 2,147,483,648.00."},
                 {"999,999,999,999", "Turnover takes amounts from -2,147,483,647.00 to 2,147,483,647.00, not "
                                     "999,999,999,999.00."},
                 {"-2,147,483,648", "Turnover takes amounts from -2,147,483,647.00 to 2,147,483,647.00, not "
                                    "-2,147,483,648.00."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyed);
        for (const char* then : {"set Name = Acme\n", "ok\n"}) {
            const Keyed k = key(std::string("set Turnover = ") + c.keyed + "\n" + then);
            EXPECT_FALSE(k.closed);
            ASSERT_TRUE(k.agent.Failure().has_value()) << k.agent.transcript().Text();
            EXPECT_EQ(k.agent.Failure()->line, 2);
            EXPECT_NE(k.agent.Failure()->reason.find("Turnover"), std::string::npos) << k.agent.Failure()->reason;
            std::vector<std::string> said;
            for (const std::string& box : k.agent.transcript().Of(ua::EntryKind::Box))
                if (box.find("out of range") != std::string::npos) said.push_back(box);
            // Exactly one box: the cancel that follows the failed run must not check the field and
            // refuse the amount again.
            ASSERT_EQ(said.size(), 1u) << k.agent.transcript().Text();
            EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
        }
    }
    // The largest amount the records hold is taken.
    const Keyed most = key("set Turnover = 2,147,483,647\nset Name = Acme\nok\n");
    EXPECT_TRUE(most.closed) << most.agent.transcript().Text();
    EXPECT_DOUBLE_EQ(most.turnover, 2147483647.0);
}

TEST_F(SampleFormTest, DisplayOnlyAndDisabledFieldsTakeNothing) {
    form_.trading.disable();
    EXPECT_FALSE(Run("set Total = 5\n"));
    ASSERT_TRUE(agent_.Failure().has_value());
    // Keying into Total stops the run with this reason, and the amount stays at 0.
    EXPECT_NE(agent_.Failure()->reason.find("display only"), std::string::npos);
    EXPECT_DOUBLE_EQ(form_.total.get(), 0);
}

TEST_F(SampleFormTest, StartProcessingAtFieldPutsTheFocusThere) {
    // Set before the form is processed. The empty script then cancels it unchanged, so the focus
    // is still where it started.
    form_.start_processing_at_field(sample::kProfit);
    EXPECT_FALSE(Run(""));
    EXPECT_TRUE(agent_.transcript().Contains("opened"));
    EXPECT_EQ(form_.focus_field(), sample::kProfit);
}

TEST_F(SampleFormTest, TakenOverKeyReachesKeyPressed) {
    // Records the keys that reach it and clears Profit, so the test can see both that the call
    // came and that its change to a field holds.
    struct KeyForm : SampleForm {
        std::vector<unsigned long> keys;
        long key_pressed(long, unsigned long& key, bool&, bool&, bool&) override {
            keys.push_back(key);
            profit.set(0);
            return 0;
        }
    } form;
    // Only F8 is taken over; F9 is reported as doing nothing and never reaches key_pressed. The F8
    // press also lets the script go on: Profit 7 against turnover 0 would be held on leaving, but
    // key_pressed has set it to 0 by then.
    form.takeover_key_in_form(VK_F8, "", 0, true);
    auto agent = ua::ScriptAgent::FromText("set Profit = 7\npress F8\npress F9\nset Name = x\nok\n");
    ua::ScopedAgent scoped(agent);
    EXPECT_TRUE(form.process());
    EXPECT_EQ(form.keys, std::vector<unsigned long>{VK_F8});
    EXPECT_DOUBLE_EQ(form.profit.get(), 0);
    EXPECT_TRUE(agent.transcript().Contains("key F9 does nothing"));
}

TEST_F(SampleFormTest, ProgramAcceptedValueRunsExitCode100) {
    ASSERT_TRUE(form_.open(true));
    // Turnover is filled so that Profit 3 passes the form's check. Against a turnover of 0,
    // field_exit would show a box and return the Profit id instead of 0.
    form_.turnover.set(10);
    form_.profit.set(3);
    EXPECT_EQ(form_.accept_field(sample::kProfit), 0);
    EXPECT_EQ(form_.exits.back(), (std::pair<long, int>{sample::kProfit, FP_EXIT_ACCEPT}));
    form_.close();
}

TEST(FormWindowTest, ControlsOfTheDialogTableBecomeChildWindows) {
    SampleForm form;
    ASSERT_TRUE(form.open(true));
    HWND w = form.fp_formwpid();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(wp_gettext(w), "Sample Figures");
    EXPECT_NE(GetDlgItem(w, 9010), nullptr);  // the group box
    ASSERT_NE(form.turnover.wpid(), nullptr);
    form.turnover.set(1234.5);
    // Setting a field of an open form also updates its control, formatted as money.
    EXPECT_EQ(wp_gettext(form.turnover.wpid()), "1,234.50");
    // The message goes straight to the control, not through the field, so the next line shows that
    // the field reflects the state of its window.
    SendMessageA(form.name.wpid(), EM_SETREADONLY, TRUE, 0);
    EXPECT_TRUE(form.name.is_display_only());
    form.close();
    EXPECT_EQ(form.fp_formwpid(), nullptr);
    // These tests have no fixture, so each clears its windows itself.
    wp_destroyall();
}

TEST(HideableFormSectionTest, HidesAndShowsFieldsAndStaticsTogether) {
    SampleForm form;
    form.open(true);
    // The section mixes a field with the group box 9010, which the form has no field object for.
    // That is why the box is checked through its window below.
    HideableFormSection section({sample::kProfit, 9010}, false, {});
    // Needs the window of the open form, so the form is opened first, and the section is released
    // again before the form closes.
    section.Initialise(form.fp_formwpid());
    section.Hide(0);
    EXPECT_FALSE(form.profit.is_visible());
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(form.fp_formwpid(), 9010)));
    section.OnlyShowIf(true, 0);
    EXPECT_TRUE(form.profit.is_visible());
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(form.fp_formwpid(), 9010)));
    section.Uninitialise();
    form.close();
    wp_destroyall();
}

}  // namespace
