// The shared warning boxes of the data-entry pages: titles and texts as the person sees them, and the answer of
// the Northern Ireland prompt.
#include <gtest/gtest.h>

#include "computation/UIAccess.h"
#include "useragent/agents.h"

namespace {

// A return of true means stop. Once the prompt asks, only an answer of continue gives false; with
// asking turned off the result is false without any answer, yet the same title and text must still
// be shown.
TEST(WarningMessages, TheNorthernIrelandPromptAnswersWhetherToStop) {
    struct Case {
        const char* name;
        const char* script;
        bool ask;
        bool expected;
    };
    const Case cases[] = {{"continue", "answer continue\n", true, false},
                          {"cancel", "answer cancel\n", true, true},
                          {"the default (cancel)", "", true, true},
                          {"told only", "", false, false}};
    for (const Case& c : cases) {
        // Each case gets a fresh agent, so the transcript searched below holds this case's box
        // alone and cannot pass on one left by the case before.
        ua::ScriptAgent agent;
        agent.LoadText(c.script, "test");
        ua::ScopedAgent scoped(agent);
        EXPECT_EQ(CTaxWarningMessages().ConfirmNIDataCannotBeFiled(c.ask), c.expected) << c.name;
        EXPECT_TRUE(agent.transcript().Contains("Northern Ireland data entered")) << c.name;
        EXPECT_TRUE(agent.transcript().Contains(
            "Please be aware it is not currently possible to file a CT600 with any Northern Ireland data entered"))
            << c.name;
    }
}

TEST(WarningMessages, EachFixedBoxShowsItsTitleAndText) {
    ua::UnattendedAgent agent;
    ua::ScopedAgent scoped(agent);
    CTaxWarningMessages messages;
    messages.ShowNITradingActivityRequired();
    messages.ShowNIProfitsExceedChargeable();
    messages.ShowRingFenceProfitsExceedChargeable();
    messages.ShowRingFenceAndNIProfitsExceedChargeable();
    messages.ShowNIGroupReliefReminder();
    messages.ShowMultipleTradeDatesInvalid();
    messages.ShowFYATaxCreditWarning(5000, 10000, 1900, 19);
    // One box is expected for each of the seven calls above, so a call that showed nothing, or
    // showed two, would upset the count even if the texts were all found.
    EXPECT_EQ(agent.transcript().Of(ua::EntryKind::Box).size(), 7u);
    // The last text writes the pound sign as its two UTF-8 bytes and then starts a new literal;
    // joined up, the digits 5000 would be read as part of the hex escape.
    for (const char* text :
         {"Northern Ireland Trading Activity", "NI Trading Activity must be selected",
          "Northern Ireland profits included cannot exceed Profits chargeable to Corporation Tax.",
          "Ring fenced profits included cannot exceed Profits chargeable to Corporation Tax.",
          "The accumulative value within 'Northern Ireland'", "group relief (Box 310)",
          "Please ensure that the multiple trade start date is not the same as the CTAP end date",
          "first year tax credit entered (\xC2\xA3" "5000.00)"})
        EXPECT_TRUE(agent.transcript().Contains(text)) << text;
}

TEST(WarningMessages, OneAccessObjectWithDialogsAndASilentOneForOtherCode) {
    Orba::Tax::IWrapUIAccess* access = GetWrapUIAccess();
    EXPECT_EQ(access, GetWrapUIAccess());
    auto* withDialogs = dynamic_cast<Orba::Tax::CWrapUIAccessWithDialogs*>(access);
    ASSERT_NE(withDialogs, nullptr);
    EXPECT_TRUE(withDialogs->HasDialogs());
    ua::UnattendedAgent agent;
    ua::ScopedAgent scoped(agent);
    Orba::Tax::CWrapUIAccessTestWithoutDialogs silent;
    silent.ShowPoolsRecalculated();
    silent.ShowAssetsRecalculated();
    silent.WarnMissingExchangeRates(1);
    // This has to come before the call on the shared object, which writes a box to the same
    // transcript.
    EXPECT_TRUE(agent.transcript().Of(ua::EntryKind::Box).empty());
    access->ShowAssetsRecalculated();
    EXPECT_TRUE(agent.transcript().Contains("Re-calculation complete"));
}

}  // namespace
