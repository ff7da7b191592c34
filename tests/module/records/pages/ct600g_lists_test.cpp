// The CT600G lists of relief for losses on shares and deferral relief (records), and the three list screens driven
// by keying scripts: rows added, changed and deleted, the checks of the entry dialog, the totals and the cells'
// trip back into the file.
#include "issue_pages_fixture.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bustax/paths.h"
#include "forms/oldforms.h"
#include "records/pages/schedules/InvestmentReliefDataAccess.h"
#include "records/pages/schedules/ScheduleDV.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "records/pages/schedules/ShareReliefListsDataAccess.h"
#include "recordstore/btrieve.h"
#include "screens/pages/schedules/CT600GListsUI.h"
#include "sharedstrings/StringTableDEvu.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

// Drives the three list screens without a person: Run shows a screen under a keying script, and
// the members below hold what the list and the form last showed, together with the agent's
// transcript, so that a test can examine them after the screen's windows have gone. The tests then
// read the lists back from the file rather than relying on what is still in memory.
class CT600GListsTest : public ReliefPagesFixture {
protected:
    // The base fixture goes first because the path and owner used here must be ready. A failed
    // assertion in SetUp keeps the test body from running, so no test starts without the file.
    void SetUp() override {
        ReliefPagesFixture::SetUp();
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvar1000.kql", owner, false), kBsOk);
    }
    // The windows go before the base fixture takes down the records, so no window outlives the
    // data it was shown from.
    void TearDown() override {
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    // Loads 2012 as a single CTAP, number 1 to the screens and code 6 to the records, with a start
    // early enough for the lists to be open for keying. The start date is set on the return record
    // too, as a separate step from loading the CTAPs.
    void LoadBeforeVersion3() {
        LoadCTAPs(Day(2012, 1, 1), Day(2012, 12, 31), {1.0});
        Return(6).company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(2012, 1, 1)));
    }

    // Works for each row type that has a next pointer; a null head counts as 0.
    template <class Row>
    static int Count(const Row* row) {
        int n = 0;
        for (; row != nullptr; row = row->next) ++n;
        return n;
    }
    // The row starts zeroed and at most size - 1 characters are copied, so the text keeps its
    // closing zero even when a name is cut. The caller links the row into a block's list, which
    // then holds the only pointer to it.
    static ReliefForLossesRow* NewLossRow(const char* name, double loss) {
        auto* row = new ReliefForLossesRow{};
        std::strncpy(row->company_name, name, sizeof row->company_name - 1);
        std::strncpy(row->shares_disposed, "Ordinary", sizeof row->shares_disposed - 1);
        row->date_of_issue = Day(2005, 5, 1);
        row->period_loss = loss;
        return row;
    }
    static DeferralReliefRow* NewDeferralRow(const char* name, double gain) {
        auto* row = new DeferralReliefRow{};
        std::strncpy(row->company_name, name, sizeof row->company_name - 1);
        std::strncpy(row->issuing_company, "Issuer", sizeof row->issuing_company - 1);
        row->date_of_issue = Day(2006, 2, 1);
        row->chargeable_gain = gain;
        return row;
    }

    // Runs a list screen under a script; the list as the person last saw it is kept.
    bool Run(bool (*screen)(CTAPNo), long listId, int dialogId, const std::string& script, CTAPNo ctap = CTAPNo(1)) {
        // Sees each form just before the script acts on it. Only the list dialog is copied, so the
        // entry dialog opened over it leaves the last view alone, and what remains after the run
        // is the list as it stood when the final OK or Cancel was about to be given.
        struct Watch : ua::ScriptAgent {
            Watch(ua::ScriptAgent s, CT600GListsTest* t, long list, int dialog)
                : ua::ScriptAgent(std::move(s)), test(t), list_id(list), dialog_id(dialog) {}
            ua::Action NextFormAction(const ua::FormView& form) override {
                if (form.dialog_id == dialog_id) {
                    // The list model belongs to a window that will be destroyed, so it is copied
                    // by value; when the window has no list model, the earlier copy stays.
                    const HWND window = GetDlgItem(fp_formwpid(fp_currentform()), static_cast<int>(list_id));
                    if (const wp::ListViewModel* l = wp_listview(window)) test->list_ = *l;
                    test->form_ = form;
                }
                return ua::ScriptAgent::NextFormAction(form);
            }
            CT600GListsTest* test;
            long list_id;
            int dialog_id;
        };
        // The fixture owns the agent, so its failure and transcript can still be read once the
        // screen has returned. The next Run replaces it, and with it everything the previous run
        // recorded.
        agent_ = std::make_unique<Watch>(ua::ScriptAgent::FromText(script, "lists.key"), this, listId, dialogId);
        ua::ScopedAgent scoped(*agent_);
        // The tests expect true when the script leaves the list with OK and false when it leaves
        // with Cancel. That result doesn't show whether the script itself went through, which is
        // why the tests check the agent's failure separately.
        return screen(ctap);
    }
    // Gives the failure message, if there is one, followed by the transcript grouped by kind:
    // actions first, boxes last. Entries of different kinds are therefore not in the order they
    // happened.
    std::string Failure() const {
        std::string out = agent_->Failure() ? agent_->Failure()->Message() : "";
        for (auto k : {ua::EntryKind::Action, ua::EntryKind::Note, ua::EntryKind::Error, ua::EntryKind::Box})
            for (const auto& e : agent_->transcript().Of(k)) out += "\n  " + e;
        return out;
    }
    std::vector<std::string> Boxes() const { return agent_->transcript().Of(ua::EntryKind::Box); }
    // Reads the list from the file again, which also refreshes the block in Return(6), and hands
    // out copies of the rows. The copies still carry next pointers into the block's own list, so
    // use their fields but don't follow those pointers after another read. The check is an EXPECT
    // because a fatal assertion can't be used in a function that returns a value.
    std::vector<InvestmentReliefRow> StoredInvestmentRows() {
        std::vector<InvestmentReliefRow> out;
        EXPECT_EQ(ReadInvestmentRelief(6, true), 1);
        for (const InvestmentReliefRow* r = Return(6).investment_relief.rows; r != nullptr; r = r->next)
            out.push_back(*r);
        return out;
    }

    std::unique_ptr<ua::ScriptAgent> agent_;
    // Both views keep their old contents when a run never reaches the list dialog.
    wp::ListViewModel list_;
    ua::FormView form_;
};

TEST_F(CT600GListsTest, ReliefForLossesKeepsItsHeaderAndRowsAndRebuildsOnEveryRead) {
    LoadBeforeVersion3();
    // The reference stays good through the reads below because they refill the same block; the row
    // pointers inside it do not, since the list is replaced.
    CT600ReliefForLosses& block = Return(6).relief_for_losses_on_shares;
    block.amount = 1500;
    block.rows = NewLossRow("Alpha Ltd", 400);
    block.rows->next = NewLossRow("Beta Ltd", 250);
    ASSERT_EQ(WriteReliefForLosses(6), 1);
    // Writing puts the number given to a row into the row in memory as well, which is how later
    // writes and deletes can find the stored one.
    EXPECT_NE(block.rows->row_number, 0u);

    for (int pass = 0; pass < 2; ++pass) {  // each read goes to the file and replaces the list
        ASSERT_EQ(ReadReliefForLosses(6), 1);
        ASSERT_EQ(Count(block.rows), 2);
        EXPECT_DOUBLE_EQ(block.amount, 1500);
        EXPECT_STREQ(block.rows->company_name, "Alpha Ltd");
        EXPECT_STREQ(block.rows->shares_disposed, "Ordinary");
        EXPECT_EQ(block.rows->date_of_issue, Day(2005, 5, 1));
        // The rows come back in the order they were linked, Alpha before Beta.
        EXPECT_DOUBLE_EQ(block.rows->next->period_loss, 250);
        EXPECT_EQ(block.has_data, 1);
    }
    // A CVS loss relief without rows: the figure, an empty list, no data-present mark; cleared to zero, the header
    // goes from the file.
    FreeReliefForLossesList(&block);
    ASSERT_TRUE(DeleteStoredReliefForLossesRow(0));  // nothing stored under 0: nothing happens
    CT600Struct& r = Return(6);
    // The delete function is given a row number but no CTAP code, so the current code is set to
    // the CTAP whose rows are being removed.
    g_CurrentCTAPCode = 6;
    ASSERT_EQ(ReadReliefForLosses(6), 1);
    // The loop steps to row->next after the delete, so it depends on the delete leaving the list
    // in memory alone. Only the read that follows empties that list.
    for (const ReliefForLossesRow* row = r.relief_for_losses_on_shares.rows; row != nullptr; row = row->next)
        ASSERT_TRUE(DeleteStoredReliefForLossesRow(row->row_number));
    ASSERT_EQ(ReadReliefForLosses(6), 1);
    EXPECT_EQ(block.rows, nullptr);
    EXPECT_EQ(block.has_data, 0);
    EXPECT_DOUBLE_EQ(block.amount, 1500);
    block.amount = 0;
    ASSERT_EQ(WriteReliefForLosses(6), 1);
    // A figure no header would hold, and the empty entry in the table below marks the end of the
    // fields. The lookup has to report that there is no record, not a record with a zero amount.
    double stored = -1;
    const FAC_ROW header[] = {{6450, 8, kFacNumber, &stored}, {}};
    EXPECT_FALSE(Get(kReliefForLossesHeaderType, 6, header));
}

TEST_F(CT600GListsTest, DeferralReliefRowsAreReadBackWithoutAHeader) {
    LoadBeforeVersion3();
    CT600DeferralRelief& block = Return(6).deferral_relief;
    block.rows = NewDeferralRow("Gamma Ltd", 1234.56);
    ASSERT_EQ(WriteDeferralRelief(6), 1);
    ASSERT_EQ(ReadDeferralRelief(6, false), 1);
    ASSERT_EQ(Count(block.rows), 1);
    EXPECT_STREQ(block.rows->company_name, "Gamma Ltd");
    EXPECT_STREQ(block.rows->issuing_company, "Issuer");
    EXPECT_DOUBLE_EQ(block.rows->chargeable_gain, 1234.56);
    // This list has no figure of its own to store, so the mark comes from the row alone.
    EXPECT_EQ(block.has_data, 1);
    // Another CTAP of the period sees none of it.
    EXPECT_EQ(GetCT600StructForCTAP(7), nullptr);
}

TEST_F(CT600GListsTest, InvestmentReliefTotalsAtOnceAndAfterTheNextRead) {
    LoadBeforeVersion3();
    // Item #1 is the line that opens the entry dialog for a new row. The total is expected while
    // the list is still open, before anything is stored: 100.50 + 200.25 = 300.75.
    EXPECT_TRUE(Run(EditInvestmentRelief, 24809, 24800,
                    "expect form Investment Relief\n"
                    "select 24809 = #1\n"
                    "expect form Details of qualifying companies\n"
                    "set Name of company = First Ltd\n"
                    "set Number of shares = 100\n"
                    "set Date of issue = 01/06/2005\n"
                    "set Investment relief = 100.50\n"
                    "set CVU reference = CVU/1\n"
                    "ok\n"
                    "select 24809 = #1\n"
                    "set Name of company = Second Ltd\n"
                    "set Date of issue = 01/07/2005\n"
                    "set Investment relief = 200.25\n"
                    "ok\n"
                    "expect field 24808 = 300.75\n"
                    "ok\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    // The prompt keeps index 0, so two added rows make three, and the first company is at index 1.
    ASSERT_EQ(list_.rows.size(), 3u);
    EXPECT_EQ(list_.rows[0][0], "Click here to add information");
    // Money that was never keyed shows as zero pounds, not as an empty cell.
    EXPECT_EQ(list_.RowText(1), "First Ltd | 100 | \u00a30.00 | 01/06/2005 | \u00a30.00 | \u00a3100.50 | CVU/1");
    // Both bits must be set; further style bits are allowed.
    EXPECT_EQ(list_.extended_style & 0x21u, 0x21u);
    ASSERT_EQ(list_.columns.size(), 7u);
    EXPECT_EQ(list_.columns[0].heading, "Name of company");
    EXPECT_EQ(list_.columns[0].width, 290);

    // This read replaces what the screen left in memory, so the total checked below is the one
    // that follows from the stored rows.
    const auto rows = StoredInvestmentRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(Return(6).investment_relief.total, 300.75);
    EXPECT_STREQ(rows[1].company_name, "Second Ltd");
    EXPECT_EQ(rows[0].date_of_issue, Day(2005, 6, 1));
    EXPECT_EQ(rows[0].shares, 100);
    EXPECT_NE(rows[0].row_number, rows[1].row_number);
}

TEST_F(CT600GListsTest, ARowAddedAndDeletedBeforeOKNeverReachesTheFileAndTakesNoNumber) {
    LoadBeforeVersion3();
    // The new row is found again by its name, deleted after the question is answered, and the
    // prompt is still item #1 for the second company. Only the final OK stores the list.
    EXPECT_TRUE(Run(EditInvestmentRelief, 24809, 24800,
                    "select 24809 = #1\n"
                    "set Name of company = Passing Ltd\n"
                    "set Date of issue = 01/06/2005\n"
                    "ok\n"
                    "select 24809 = Passing Ltd\n"
                    "push Delete\n"
                    "answer Yes\n"
                    "select 24809 = #1\n"
                    "set Name of company = Staying Ltd\n"
                    "set Date of issue = 01/06/2005\n"
                    "ok\n"
                    "ok\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    const auto rows = StoredInvestmentRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_STREQ(rows[0].company_name, "Staying Ltd");
    // The one row stored took the sequence's first number: the deleted row took none.
    EXPECT_EQ(NextMasterSequenceNumber(kInvestmentReliefSequence), rows[0].row_number + 1);
}

// A stored row deleted leaves the file with OK only: Cancel asks first, and with "Yes" the row stays.
TEST_F(CT600GListsTest, AStoredRowDeletedIsKeptByCancelAndGoneWithOK) {
    LoadBeforeVersion3();
    EXPECT_TRUE(Run(EditInvestmentRelief, 24809, 24800,
                    "select 24809 = #1\nset Name of company = Kept Ltd\nset Date of issue = 01/06/2005\nok\nok\n"))
        << Failure();
    ASSERT_EQ(StoredInvestmentRows().size(), 1u);
    // Delete takes the row out of the screen's list only. The first Yes confirms the deletion, the
    // second agrees to lose the changes, and the screen returns false with the file untouched.
    EXPECT_FALSE(Run(EditInvestmentRelief, 24809, 24800,
                     "select 24809 = Kept Ltd\npush Delete\nanswer Yes\ncancel\nanswer Yes\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    // These are the boxes of the second run alone. The question about deleting comes first, so the
    // question asked by Cancel is the last one.
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("Changes have been made. Do you want to lose them?"), std::string::npos)
        << boxes.back();
    ASSERT_EQ(StoredInvestmentRows().size(), 1u);
    EXPECT_STREQ(StoredInvestmentRows()[0].company_name, "Kept Ltd");
    EXPECT_TRUE(Run(EditInvestmentRelief, 24809, 24800, "select 24809 = Kept Ltd\npush Delete\nanswer Yes\nok\n"))
        << Failure();
    EXPECT_TRUE(StoredInvestmentRows().empty());
}

TEST_F(CT600GListsTest, AFailedDateOfIssueShowsOnlyItsLineAndKeepsTheDialog) {
    LoadBeforeVersion3();
    // The refusal leaves the entry dialog open with the keyed name in it. Cancelling the dialog
    // asks before dropping the entry, but the last cancel has no answer in the script: nothing was
    // added to the list, so there are no changes to ask about.
    EXPECT_FALSE(Run(EditInvestmentRelief, 24809, 24800,
                     "select 24809 = #1\n"
                     "set Name of company = Early Ltd\n"
                     "set Date of issue = 01/01/1999\n"
                     "ok\n"
                     "answer OK\n"
                     "expect form Details of qualifying companies\n"
                     "expect field Name of company = Early Ltd\n"
                     "cancel\n"
                     "answer Yes\n"
                     "expect form Investment Relief\n"
                     "cancel\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.front().find(std::string(CStringTableDEvu::GetString(451).c_str()) + "\n" + CStringTableDEvu::GetString(590).c_str()),
              std::string::npos)
        << boxes.front();
    EXPECT_EQ(boxes.front().find(CStringTableDEvu::GetString(454).c_str()), std::string::npos) << boxes.front();
    EXPECT_EQ(boxes.front().find(CStringTableDEvu::GetString(452).c_str()), std::string::npos) << boxes.front();
    EXPECT_EQ(list_.rows.size(), 1u);  // Cancel added nothing
    EXPECT_TRUE(StoredInvestmentRows().empty());
}

TEST_F(CT600GListsTest, ADeferralGainShowsInWholePoundsAndIsStoredAsShown) {
    LoadBeforeVersion3();
    Return(6).deferral_relief.rows = NewDeferralRow("Gamma Ltd", 1234.56);
    ASSERT_EQ(WriteDeferralRelief(6), 1);
    // The script changes nothing, yet OK writes the cells back: 1,234.56 is shown as 1,235, and
    // the cell's text, not the figure first read, goes to the file.
    EXPECT_TRUE(Run(EditDeferralRelief, 25109, 25100, "expect form Deferral Relief\nok\n")) << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    ASSERT_EQ(list_.rows.size(), 2u);
    EXPECT_EQ(list_.rows[1][3], "\u00a31235");
    ASSERT_EQ(ReadDeferralRelief(6, false), 1);
    ASSERT_NE(Return(6).deferral_relief.rows, nullptr);
    EXPECT_DOUBLE_EQ(Return(6).deferral_relief.rows->chargeable_gain, 1235);
    EXPECT_EQ(Count(Return(6).deferral_relief.rows), 1);  // stored again under its own number
}

TEST_F(CT600GListsTest, AnIssuingCompanyNameThatFailsIsRefusedWithItsLine) {
    LoadBeforeVersion3();
    EXPECT_FALSE(Run(EditDeferralRelief, 25109, 25100,
                     "select 25109 = #1\n"
                     "set Name of company = Gamma Ltd\n"
                     "set Original company = Old Gamma Ltd\n"
                     "set Issuing company = X\n"
                     "ok\n"
                     "answer OK\n"
                     "expect form Details of qualifying companies\n"
                     "cancel\n"
                     "answer Yes\n"
                     "expect form Deferral Relief\n"
                     "cancel\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.front().find(CStringTableDEvu::GetString(465).c_str()), std::string::npos) << boxes.front();
    EXPECT_EQ(boxes.front().find(CStringTableDEvu::GetString(454).c_str()), std::string::npos) << boxes.front();
}

TEST_F(CT600GListsTest, ReliefForLossesRowsChangedBySelectWithoutChecksKeepTheirNumbers) {
    LoadBeforeVersion3();
    CT600ReliefForLosses& block = Return(6).relief_for_losses_on_shares;
    block.amount = 900;  // the CVS loss relief of the deductions page stays with the header
    block.rows = NewLossRow("Alpha Ltd", 400);
    ASSERT_EQ(WriteReliefForLosses(6), 1);
    // Taken by value because the reads replace the rows, and a pointer to this row would not
    // outlast them.
    const std::uint32_t number = block.rows->row_number;
    // Select opens the stored row for change. The one-letter name is accepted here, and the loss
    // goes from 400 to 450 under the same row number.
    EXPECT_TRUE(Run(EditReliefForLosses, 25009, 25000,
                    "select 25009 = Alpha Ltd\n"
                    "push Select\n"
                    "set Name of company = A\n"
                    "set Accounting period loss = 450\n"
                    "ok\n"
                    "ok\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    EXPECT_TRUE(Boxes().empty());  // Select runs no checks
    ASSERT_EQ(ReadReliefForLosses(6), 1);
    ASSERT_EQ(Count(block.rows), 1);
    EXPECT_EQ(block.rows->row_number, number);
    EXPECT_STREQ(block.rows->company_name, "A");
    EXPECT_DOUBLE_EQ(block.rows->period_loss, 450);
    EXPECT_DOUBLE_EQ(block.amount, 900);
}

TEST_F(CT600GListsTest, AVersion3CTAPShowsTheRowsReadOnlyAndOKStoresThemUnchanged) {
    // The 2016 start makes this a version-3 CTAP, for which the list can be looked at but not
    // changed.
    LoadCTAPs(Day(2016, 1, 1), Day(2016, 12, 31), {1.0});
    Return(6).company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(2016, 1, 1)));
    CT600InvestmentRelief& block = Return(6).investment_relief;
    // The row is put in and stored directly, since the screen would not let one be keyed for this
    // CTAP.
    block.rows = new InvestmentReliefRow{};
    std::strcpy(block.rows->company_name, "Kept Ltd");
    block.rows->investment_relief = 75;
    block.total = 75;
    ASSERT_TRUE(WriteInvestmentRelief(6));
    EXPECT_TRUE(Run(EditInvestmentRelief, 24809, 24800, "expect field 24808 = 75.00\nok\n")) << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    // The list and its two buttons, as they stood just before OK. An id missing from the form
    // leaves the pointer null, and the assertion stops the test before it is used.
    for (long id : {24805L, 24806L, 24809L}) {
        const ua::FieldView* field = nullptr;
        for (const ua::FieldView& f : form_.fields)
            if (f.id == id) field = &f;
        ASSERT_NE(field, nullptr) << id;
        EXPECT_FALSE(field->enabled) << id;
    }
    // OK still writes the list for a read-only CTAP, so the single row has to survive the trip
    // through its cells without being lost or doubled.
    const auto rows = StoredInvestmentRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_STREQ(rows[0].company_name, "Kept Ltd");
    EXPECT_DOUBLE_EQ(rows[0].investment_relief, 75);
}

}  // namespace
