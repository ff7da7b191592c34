// The PAYE particulars screen and the adjustments to reconcile, driven by keying scripts, with what they store.
#include "../../computation/steps_fixture.h"

#include <cstring>
#include <memory>

#include "bustax/paths.h"
#include "bustaxaccounts/BT2021DataAccess.h"
#include "records/client/ModuleFiles.h"
#include "forms/oldforms.h"
#include "recordstore/btrieve.h"
#include "records/schedules/directors/Directors.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

// A script agent that notes the forms it was shown and the adjustments list as last shown.
class WatchingAgent : public ua::ScriptAgent {
public:
    explicit WatchingAgent(ua::ScriptAgent script) : ua::ScriptAgent(std::move(script)) {}
    // The copies are taken before the base picks the next step, so they show the form as the step
    // before left it. They are held by value and can still be read once the form has closed.
    ua::Action NextFormAction(const ua::FormView& form) override {
        // The rows come from the live list control 9203 of the current form, not from the
        // FormView, so they can be had only while the form is open. When no list model is found,
        // the earlier copy stays.
        if (form.dialog_id == 9201)
            if (const wp::ListViewModel* l = wp_listview(GetDlgItem(fp_formwpid(fp_currentform()), 9203))) list = *l;
        if (form.dialog_id == 9001) details = form;
        return ua::ScriptAgent::NextFormAction(form);
    }
    wp::ListViewModel list;
    ua::FormView details;
};

// Gives null when the form has no field of that id, which the callers assert against. The pointer
// leads into the form passed in, so it must not be used after that form is gone or copied over.
const ua::FieldView* Field(const ua::FormView& form, long id) {
    for (const ua::FieldView& f : form.fields)
        if (f.id == id) return &f;
    return nullptr;
}

// Each run puts a new agent in agent_, so rows, boxes and failure belong to the latest run alone.
// What a run stored stays in the files for the next run of the same test, which is how the tests
// check a reopened screen.
class DirectorsScreensTest : public StepsFixture {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvar1000.kql", owner, false), kBsOk);
        LoadOneCTAP(Day(2023, 4, 1), Day(2024, 3, 31));
    }
    void TearDown() override {
        wp_destroyall();
        StepsFixture::TearDown();
    }

    // Gives the form's own answer: true after ok, false after cancel. The agent is installed only
    // while the form runs, but stays in agent_ so that its transcript and copies can be checked
    // afterwards.
    bool RunDetails(const std::string& script) {
        agent_ = std::make_unique<WatchingAgent>(ua::ScriptAgent::FromText(script, "details.key"));
        ua::ScopedAgent scoped(*agent_);
        return EditDirectorsRemunerationDetails(1);
    }
    bool RunReconciliation(const std::string& script) {
        agent_ = std::make_unique<WatchingAgent>(ua::ScriptAgent::FromText(script, "adjust.key"));
        ua::ScopedAgent scoped(*agent_);
        return EditDirectorsReconciliation();
    }
    // Empty when the script met no failure. The result of a run does not tell whether the expect
    // steps matched, so the tests check for a failure separately.
    std::string Failure() const { return agent_->Failure() ? agent_->Failure()->Message() : ""; }
    std::vector<std::string> Boxes() const { return agent_->transcript().Of(ua::EntryKind::Box); }
    std::vector<std::string> Rows() const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < agent_->list.rows.size(); ++i) out.push_back(agent_->list.RowText(i));
        return out;
    }
    // Adds a date item as type 3 with a four-byte day number. A call replaces the whole stored
    // set, which is why items_ gathers the earlier ones: without it a second call would drop the
    // first date.
    void Item(std::uint32_t item, std::int32_t day) {
        AccountsDataItem i;
        i.item = item;
        i.type = 3;
        i.value.resize(4);
        std::memcpy(i.value.data(), &day, 4);
        items_.push_back(i);
        ASSERT_TRUE(ReplaceAccountsDataItems(g_CTaxCurrency.period_id, items_));
    }
    // The return records as client set-up rebuilds them: every block read again from the files.
    static void Rebuild() {
        // Freeing the records makes earlier references from Block() stale, so the tests call
        // Block() again after this. What is then found must have come from the files, not from
        // memory.
        ClientSetup setup(&g_CTaxCurrency);
        setup.FreeCTAPData(&g_CTaxCurrency);
        ASSERT_TRUE(setup.AllocateCTAPData(&g_CTaxCurrency, 1));
    }
    static const CT600DirectorsRemuneration& Block() { return GetCT600StructForCTAP(6)->directors_remuneration; }

    std::unique_ptr<WatchingAgent> agent_;
    std::vector<AccountsDataItem> items_;
};

TEST_F(DirectorsScreensTest, DistrictWhoseThirdCharacterIsALetterIsRefusedAndCleared) {
    EXPECT_FALSE(RunDetails("expect form Remuneration Details\n"
                            "set PAYE district = 12A Leeds\n"
                            "set PAYE reference = 123/AB456\n"
                            "answer OK\n"
                            "expect field 9012 = \n"
                            "cancel\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].find("WARNING:"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("Invalid entry. Your changes will be rejected.\nYou must enter the 3 digit code of the "
                            "district\n\nIf you do not know the 3 digit code, enter 000 and the name of your district"),
              std::string::npos)
        << boxes[0];
}

// Returns 1 for a refused code. Only the characters present among the first three are looked at:
// "12" and the empty text pass, "A" fails on its first character, and the name after "000" does
// not matter.
TEST(PayeDistrictCode, FirstThreeCharactersMustBeDigits) {
    struct Case {
        const char* text;
        int invalid;
    };
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("", "none.key");
    ua::ScopedAgent scoped(agent);
    for (const Case& c : {Case{"123", 0}, Case{"000 Leeds", 0}, Case{"12", 0}, Case{"", 0}, Case{"1A3", 1},
                          Case{"12A Leeds", 1}, Case{"A", 1}})
        EXPECT_EQ(ValidatePayeDistrictCode(c.text), c.invalid) << c.text;
}

// Two dates are stored so that option 9025 has to pick its own one, 30/06/2024 and not 01/06/2024.
// Ticking 9027 empties the field for keying, and the keyed 15/07/2024 is what must be kept.
TEST_F(DirectorsScreensTest, OptionsShowTheAccountsDateLockedOrAnEmptyDateToKey) {
    Item(kItemDateLaidBeforeAGM, static_cast<std::int32_t>(Day(2024, 6, 30)));
    Item(kItemDateApprovedByDirectors, static_cast<std::int32_t>(Day(2024, 6, 1)));
    EXPECT_TRUE(RunDetails("tick 9025\n"
                           "expect field 9023 = 30/06/2024\n"
                           "tick 9027\n"
                           "expect field 9023 = \n"
                           "set 9023 = 15/07/2024\n"
                           "set PAYE reference = 123/AB456\n"
                           "ok\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    // Option 1 locked the date; the record keeps what was keyed under option 3.
    const DirectorsRemunerationDetails& d = Block().details;
    EXPECT_STREQ(d.paye_reference, "123/AB456");

    // The option and the date survive the return records being rebuilt (a client reload).
    Rebuild();
    ASSERT_EQ(ReadDirectorsRemunerationDetails(6), 1);
    EXPECT_EQ(Block().details.date_laid_option, 3);
    EXPECT_EQ(Block().details.date_accounts_laid, Day(2024, 7, 15));
    EXPECT_STREQ(Block().details.paye_reference, "123/AB456");

    // Starts with the kept date, then switches back to option 1. The details copy was taken before
    // the cancel step, after the tick took effect, so it shows the accounts date in a disabled
    // field.
    EXPECT_FALSE(RunDetails("expect field 9023 = 15/07/2024\ntick 9025\ncancel\n")) << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    const ua::FieldView* date = Field(agent_->details, 9023);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->value, "30/06/2024");
    EXPECT_FALSE(date->enabled);
}

// Nothing is keyed under option 2: the date is the accounts item's, 01/06/2024. After the rebuild
// the option must come back from the files, with the date shown and its field disabled.
TEST_F(DirectorsScreensTest, OptionTwoIsShownAgainFromTheAccountsItem) {
    Item(kItemDateApprovedByDirectors, static_cast<std::int32_t>(Day(2024, 6, 1)));
    EXPECT_TRUE(RunDetails("tick 9026\nok\n")) << Failure();
    Rebuild();
    EXPECT_FALSE(RunDetails("expect field 9023 = 01/06/2024\ncancel\n")) << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    const ua::FieldView* date = Field(agent_->details, 9023);
    ASSERT_NE(date, nullptr);
    EXPECT_FALSE(date->enabled);
}

// The accounts run in steps of 6 from 335: 341 is slot 1, and 407 = 335 + 6 x 12 lies one past the
// twelve slots. Its 999 is left out, so 10,000.40 + 5,000 gives 15,000 in whole pounds.
TEST_F(DirectorsScreensTest, TwelveSlotRemunerationClaimedLeavesOutTheUnspecifiedAccount) {
    AddLedgerLine(1, 335, 0, 10000.4, Day(2023, 6, 1));
    AddLedgerLine(2, 341, 0, 5000, Day(2023, 6, 1));
    AddLedgerLine(3, 407, 0, 999, Day(2023, 6, 1));
    ReadTotals();
    ASSERT_EQ(ReadDirectorsRemunerationDetails(6), 1);
    EXPECT_EQ(Block().details.remuneration_claimed, 15000);
    EXPECT_EQ(Block().details.accounts_from, Day(2023, 4, 1));
    EXPECT_EQ(Block().details.accounts_to, Day(2024, 3, 31));
}

// The first ok closes New Adjustment and puts the row in the list; the second closes the list and
// stores it. The amount is rounded to whole pounds, 250.75 to 251, and is stored that way.
TEST_F(DirectorsScreensTest, AdjustmentAddedShowsWholePoundsAndIsStoredOnOK) {
    EXPECT_TRUE(RunReconciliation("expect form Adjustments to Reconcile\n"
                                  "select 9203 = #1\n"
                                  "expect form New Adjustment\n"
                                  "set Adjustment Description = Benefits in kind\n"
                                  "set Amount = 250.75\n"
                                  "ok\n"
                                  "ok\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Rows()[0].rfind("Click here to add adjustment", 0), 0u) << Rows()[0];
    EXPECT_EQ(Rows()[1], "Benefits in kind | \u00a3251");
    ASSERT_EQ(ReadDirectorsReconciliation(6), 1);
    ASSERT_NE(Block().adjustments, nullptr);
    EXPECT_EQ(Block().adjustments->amount, 251);
    EXPECT_STREQ(Block().adjustments->description, "Benefits in kind");
    EXPECT_NE(Block().adjustments->seq, 0u);
    EXPECT_EQ(Block().adjustments->next, nullptr);

    // Reopened: the stored amount reads with pence.
    EXPECT_FALSE(RunReconciliation("cancel\n")) << Failure();
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Rows()[1], "Benefits in kind | \u00a3251.00");
}

// The cancel step leaves the second New Adjustment form with the prompt row still selected. Delete
// and Select then act on that row and must change nothing; the single ok left has to close the
// list itself.
TEST_F(DirectorsScreensTest, PromptRowIsNeverDeletedOrOverwritten) {
    EXPECT_TRUE(RunReconciliation("select 9203 = #1\n"
                                  "set Adjustment Description = First\n"
                                  "set Amount = 10\n"
                                  "ok\n"
                                  "select 9203 = #1\n"
                                  "cancel\n"
                                  "push Delete\n"
                                  "push Select\n"
                                  "ok\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Rows()[0].rfind("Click here to add adjustment", 0), 0u) << Rows()[0];
    EXPECT_EQ(Rows()[1], "First | \u00a310");
    ASSERT_EQ(ReadDirectorsReconciliation(6), 1);
    ASSERT_NE(Block().adjustments, nullptr);
    EXPECT_STREQ(Block().adjustments->description, "First");
}

// Selecting the prompt row opens the form, while another row is only selected and needs a double
// click. The two kinds of change part ways on cancel: the amount 5 waits for the list's ok and is
// lost, while the deletion stands.
TEST_F(DirectorsScreensTest, EveryAdjustmentRowOpensOnADoubleClickAndDeleteThenCancelStaysDeleted) {
    EXPECT_TRUE(RunReconciliation("select 9203 = #1\nset Adjustment Description = One\nset Amount = 1\nok\n"
                                  "select 9203 = #1\nset Adjustment Description = Two\nset Amount = 2\nok\n"
                                  "ok\n"))
        << Failure();
    EXPECT_FALSE(RunReconciliation("dblclick 9203 = One\n"
                                   "expect form Edit Adjustments\n"
                                   "set Amount = 5\n"
                                   "ok\n"
                                   "select 9203 = Two\n"
                                   "push Delete\n"
                                   "cancel\n"
                                   "answer Yes\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    ASSERT_EQ(ReadDirectorsReconciliation(6), 1);
    ASSERT_NE(Block().adjustments, nullptr);
    // The change of "One" was cancelled; the deletion of "Two" was not.
    EXPECT_STREQ(Block().adjustments->description, "One");
    EXPECT_EQ(Block().adjustments->amount, 1);
    EXPECT_EQ(Block().adjustments->next, nullptr);
}

// The 12,000 posted to 335 must stay out of the postings figure, which takes only the 3,000.40 of
// account 340 in whole pounds. The accounts' figure keeps its pence, 12,500.50.
TEST_F(DirectorsScreensTest, ReconciliationFiguresOfTheAccountsAndThePostings) {
    // Account 340 + 6 x slot: what was posted to the director; item 8264: the accounts' figure.
    AddLedgerLine(1, 335, 0, 12000, Day(2023, 6, 1));
    AddLedgerLine(2, 340, 0, 3000.4, Day(2023, 6, 1));
    ReadTotals();
    AccountsDataItem i;
    i.item = kItemDirectorsRemuneration;
    i.type = 2;
    const double accounts = 12500.5;
    i.value.resize(8);
    std::memcpy(i.value.data(), &accounts, 8);
    ASSERT_TRUE(ReplaceAccountsDataItems(g_CTaxCurrency.period_id, {i}));
    ASSERT_EQ(ReadDirectorsRemuneration(6), 1);
    ASSERT_EQ(ReadDirectorsReconciliation(6), 1);
    EXPECT_EQ(Block().accounts_figure, 12500.5);
    EXPECT_EQ(Block().postings_figure, 3000);
}

// No ledger lines are added: the figures come from the analysed totals, tied to a director by the
// third number, here analysis_id 7. Of the four totals only {43, 2, 7, -200} enters the postings
// figure, with its sign turned to give 200. The 300 and the 50 under 0 belong to the unspecified
// directors.
TEST_F(DirectorsScreensTest, UnspecifiedDirectorsLineAddsNothingToThePostingsFigure) {
    g_CTaxCurrency.version2 = 1;
    std::strcpy(g_CTaxCurrency.base_chart, "LTD2");
    DIR_REC anne{};
    std::strcpy(anne.name, "ANNE");
    anne.analysis_id = 7;
    anne.order_key = 1;
    ASSERT_TRUE(CBT2021DataAccess::ReplaceDirectors(kClient, {anne}));
    ASSERT_TRUE(CBT2021DataAccess::ReplaceAnalysedTotals(
        kClient, g_CTaxCurrency.period_id, {{43, 1, 7, -1000}, {43, 2, 7, -200}, {43, 2, 0, -300}, {43, 1, 0, -50}}));
    ASSERT_EQ(ReadDirectorsRemuneration(6), 1);
    ASSERT_NE(Block().directors, nullptr);
    ASSERT_NE(Block().directors->next, nullptr);  // the unspecified directors' line
    EXPECT_EQ(Block().directors->next->directorNumber, 0);
    ASSERT_EQ(ReadDirectorsReconciliation(6), 1);
    EXPECT_EQ(Block().postings_figure, 200);
}

}  // namespace
