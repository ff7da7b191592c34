// CT600F tonnage tax: the information record's answer codes, the ship rows and their whole-pound total, the relevant
// shipping profits, and the tabbed window that keeps every CTAP's edits until OK.
#include "issue_pages_fixture.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bustax/paths.h"
#include "outputs/ct600/CT600RequiredPages.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "records/pages/schedules/TonnageTaxDataAccess.h"
#include "recordstore/btrieve.h"
#include "screens/pages/schedules/TonnageTaxUI.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

// The tests reach tonnage tax from two sides: directly through the record readers and writers, and
// through scripts that drive the tabbed window. Both work on the blocks inside Return(code), where
// code 6 is the first CTAP and 7 the second. Tests that check what was stored therefore force a
// read, or count the rows in the file, instead of relying on what the window left in memory.
class TonnageTaxPages : public ReliefPagesFixture {
protected:
    void SetUp() override {
        ReliefPagesFixture::SetUp();
        // Ships get their sequence numbers by way of this file. Without it a new ship cannot be
        // stored, which one of the tests below brings about on purpose.
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvar1000.kql", owner, false), kBsOk);
    }
    void TearDown() override {
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }

    // One version-3 CTAP, or two (2021 split in halves), or one of 2014 (the earlier return).
    void LoadVersion3(int ctaps = 1) {
        // One CTAP covers 2021. Two split the period from 1 January 2020 to 31 December 2021 in
        // equal shares, as codes 6 and 7.
        if (ctaps == 1) LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
        else LoadCTAPs(Day(2020, 1, 1), Day(2021, 12, 31), {0.5, 0.5});
        // The start date is kept in the return's company information as well as in the period, so
        // it is set here to agree with the dates loaded above.
        Return(6).company_information.ctap_start.SetDay(static_cast<std::int32_t>(ctaps == 1 ? Day(2021, 1, 1) : Day(2020, 1, 1)));
        if (ctaps == 2) Return(7).company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(2021, 1, 1)));
    }
    void LoadEarlier() {
        LoadCTAPs(Day(2014, 1, 1), Day(2014, 12, 31), {1.0});
        Return(6).company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(2014, 1, 1)));
    }

    static TonnageTaxShipRow Ship(const char* name, double profits) {
        TonnageTaxShipRow s{};
        // The row starts zeroed and one byte less than the field is copied, so a name that is too
        // long is cut but still ends in a zero byte.
        std::strncpy(s.name, name, sizeof s.name - 1);
        s.profits = profits;
        return s;
    }
    // Stores ships directly under the given sequences.
    static void StoreShips(std::int32_t code, std::vector<std::pair<std::uint32_t, TonnageTaxShipRow>> ships) {
        CT600Struct& r = Return(code);
        // The old list is freed before its head is overwritten, as its nodes would otherwise be
        // lost.
        FreeTonnageTaxShipList(&r.tonnage_tax.profits);
        // tail points at the link to fill next: first the head, then the next field of the latest
        // node. The ships keep the order given without a special case for the first one.
        TonnageTaxShipRow** tail = &r.tonnage_tax.profits.ships;
        for (auto& [sequence, ship] : ships) {
            // The return's list owns the node from here on; the caller's row is only copied.
            auto* node = new TonnageTaxShipRow(ship);
            node->sequence = sequence;
            node->next = nullptr;
            *tail = node;
            tail = &node->next;
        }
        // The total is worked out from the finished list before the write, so that the block
        // agrees with its ships.
        r.tonnage_tax.profits.total = TonnageTaxShipsTotal(r.tonnage_tax.profits.ships);
        ASSERT_TRUE(WriteTonnageTaxProfits(code));
    }
    static std::vector<std::string> ShipNames(std::int32_t code) {
        std::vector<std::string> names;
        for (const TonnageTaxShipRow* s = Return(code).tonnage_tax.profits.ships; s != nullptr; s = s->next)
            names.emplace_back(s->name);
        return names;
    }
    // Counts the rows in the file, not the nodes in memory, so it also notices a ship that was
    // stored but is not in the list, or the reverse.
    static std::size_t StoredShipCount(std::int32_t code) {
        TonnageTaxShipRow image{};
        const FAC_ROW rows[] = {{5800, 256, kFacText, image.name}, {}};
        std::size_t n = 0;
        EXPECT_TRUE(ForEachPageRowOfPeriod(g_CTaxCurrency.period_id, kTonnageTaxShipType, code, rows,
                                           [&](const PageKeyParts&) {
                                               ++n;
                                               // True asks for the next row; the key itself is not
                                               // needed for a count.
                                               return true;
                                           }, "test"));
        return n;
    }
    static TonnageTaxInfoBlock Info(std::int32_t code) {
        // The read is forced, so edits still in memory do not count as stored. It answers 1 even
        // when there is no record, so a test for "nothing stored" has to look at loaded or
        // has_data.
        EXPECT_EQ(ReadTonnageTaxInfo(code, true), 1);
        // The block is returned by value: a test can change its copy without touching the return
        // until it hands the copy to SetTonnageTaxInfo.
        return TonnageTaxInfoOf(Return(code));
    }

    // The window answers true after OK, after Cancel and even when the script stopped on a
    // failure. A test that needs the script to have run to its end must check Failure() as well.
    bool Run(const std::string& script, int tab = 1, CTAPNo ctap = static_cast<CTAPNo>(1)) {
        agent_ = ua::ScriptAgent::FromText(script, "tonnage.key");
        ua::ScopedAgent scoped(agent_);
        return RunTonnageTaxTabbedUI(static_cast<std::int32_t>(g_CTaxCurrency.period_id), 0,
                                     g_CTaxCurrency.client_ref, ctap, tab, 0);
    }
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }
    std::vector<std::string> Boxes() const { return agent_.transcript().Of(ua::EntryKind::Box); }
    std::string Transcript() const { return agent_.transcript().Text(); }

    ua::ScriptAgent agent_;
};

// ---- Records ----

TEST_F(TonnageTaxPages, ShipTotalIsWholePoundsAndOnlyTheCTAPsOwnRowsAreRead) {
    LoadVersion3(2);
    // The sum is rounded, not each ship: 1,200.40 + 799.45 = 1,999.85 gives 2,000, while rounding
    // the ships one by one would give 1,200 + 799 = 1,999.
    StoreShips(6, {{11, Ship("Ardent", 1200.40)}, {12, Ship("Bold", 799.45)}});
    StoreShips(7, {{13, Ship("Other CTAP", 5000)}});
    // A row of another client in the same table.
    TonnageTaxShipRow foreign = Ship("Other client", 9999);
    const FAC_ROW rows[] = {{5800, 256, kFacText, foreign.name}, {5805, 8, kFacNumber, &foreign.profits}, {}};
    // Period, record type and CTAP code are the same as for the ships of code 6, so the client
    // number is what has to keep this row out of the list.
    ASSERT_TRUE(IsStored(WritePageRecordOf(g_CTaxCurrency.client_no + 1, g_CTaxCurrency.period_id, kTonnageTaxShipType,
                                           6, 14, rows, "test")));

    ASSERT_EQ(ReadTonnageTaxProfits(6, true), 1);
    const CT600TonnageTaxProfits& p = Return(6).tonnage_tax.profits;
    EXPECT_EQ(ShipNames(6), (std::vector<std::string>{"Ardent", "Bold"}));
    EXPECT_DOUBLE_EQ(p.total, 2000) << "1,999.85 in whole pounds";
    EXPECT_EQ(p.has_data, 1);
    EXPECT_EQ(p.ships->sequence, 11u);
    // The income section takes the total as the first figure of the block.
    EXPECT_DOUBLE_EQ(BlockDouble(&Return(6).tonnage_tax.profits, 0), 2000);

    // Deleting a ship removes its row only; a CTAP without ships totals 0 and has no data.
    ASSERT_TRUE(DeleteTonnageTaxShip(11, 6));
    ASSERT_TRUE(DeleteTonnageTaxShip(11, 6)) << "a row already gone is no failure";
    ASSERT_TRUE(DeleteTonnageTaxShip(12, 6));
    ASSERT_EQ(ReadTonnageTaxProfits(6, true), 1);
    EXPECT_EQ(Return(6).tonnage_tax.profits.ships, nullptr);
    EXPECT_DOUBLE_EQ(Return(6).tonnage_tax.profits.total, 0);
    EXPECT_EQ(Return(6).tonnage_tax.profits.has_data, 0);
    // The deletions under code 6 left the other CTAP's ship in the file.
    EXPECT_EQ(StoredShipCount(7), 1u);
}

TEST_F(TonnageTaxPages, InformationAnswersReadBackAsTheirCodesAndTextsAreCutWhole) {
    LoadVersion3();
    // No record: empty, unloaded, no data.
    TonnageTaxInfoBlock b = Info(6);
    EXPECT_EQ(b.loaded, 0);
    EXPECT_EQ(b.has_data, 0);

    b.group_election = kTTGroupElectionYes;
    b.company_limit = kTTCompanyLimitNotApplicable;
    b.flagging = kTTFlaggingNo;
    b.training_allowance_offset = 1234.56;
    // 23 ASCII characters and a two-byte "£": the 24-character field keeps the whole text but a longer one drops
    // the "£" whole.
    CopyFixedText(b.group_name, sizeof b.group_name, "Northern Shipping Group \u00a3");
    // The block is a copy, so it has to be put into the return before the write, which takes just
    // the code and stores what the return holds.
    SetTonnageTaxInfo(Return(6), b);
    ASSERT_TRUE(WriteTonnageTaxInfo(6));
    EXPECT_EQ(TonnageTaxInfoOf(Return(6)).loaded, 0) << "a store sends the next read to the file";

    const TonnageTaxInfoBlock read = Info(6);
    EXPECT_EQ(read.loaded, 1);
    EXPECT_EQ(read.has_data, 1);
    // The unary plus turns the field into a promoted integer value, so the check compares and
    // prints a number.
    EXPECT_EQ(+read.group_election, 1);
    EXPECT_EQ(+read.company_limit, 8);
    EXPECT_EQ(+read.flagging, 24);
    EXPECT_STREQ(read.group_name, "Northern Shipping Group ");
    EXPECT_DOUBLE_EQ(Return(6).tonnage_tax.training_allowance, 1234.56) << "where the tax figures read it";

    // Four bytes hold "ab", one more byte and the closing zero. The two-byte "£" does not fit, and
    // copying its first byte alone would leave a broken character.
    char small[4];
    CopyFixedText(small, sizeof small, "ab\u00a3");
    EXPECT_STREQ(small, "ab") << "a character is never split";
}

TEST_F(TonnageTaxPages, RelevantShippingProfitsAndTheRequiredPages) {
    LoadVersion3();
    g_CurrentCTAPCode = 6;
    // Before anything is stored the page is not required, which shows that the 1 further down
    // comes from the record written in between.
    ASSERT_EQ(LoadCT600DataAndRequiredPages(true), 0);
    EXPECT_EQ(Return(6).summary.supplementary_page_required[kPageF], 0);

    RelevantShippingProfitsBlock b{};
    // A single loss is enough to make the block count as holding data.
    b.disposal_loss = 250;
    SetRelevantShippingProfits(Return(6), b);
    ASSERT_TRUE(WriteRelevantShippingProfits(6));
    ASSERT_EQ(ReadRelevantShippingProfits(6, true), 1);
    EXPECT_DOUBLE_EQ(RelevantShippingProfitsOf(Return(6)).disposal_loss, 250);
    EXPECT_EQ(RelevantShippingProfitsOf(Return(6)).has_data, 1);

    ASSERT_EQ(LoadCT600DataAndRequiredPages(true), 0);
    EXPECT_EQ(Return(6).summary.supplementary_page_required[kPageF], 1);
    EXPECT_EQ(Return(6).summary.supplementary_page_required[kPageE], 0);
}

// ---- The tabbed window ----

TEST_F(TonnageTaxPages, GroupElectionYesStoresNotApplicableAndCTAPEditsSurviveAPickerSwitch) {
    LoadVersion3(2);
    // The script answers yes for the first CTAP, switches to the second to answer no, and switches
    // back. Field 24622 is expected ticked although no step ticks it: the election answer does
    // that. The group name must still be there, as neither CTAP has been stored at that point.
    ASSERT_TRUE(Run("expect form Tonnage Tax Profits (CT600F)\n"
                    "tick 24615\n"
                    "set 24640 = Fleet Group\n"
                    "tick 24623\n"
                    "choose 24673 = #2\n"
                    "tick 24616\n"
                    "choose 24673 = #1\n"
                    "expect field 24622 = ticked\n"
                    "expect field 24640 = Fleet Group\n"
                    "ok\n"))
        << Failure();
    EXPECT_TRUE(Failure().empty()) << Failure();
    const TonnageTaxInfoBlock one = Info(6);
    EXPECT_EQ(+one.group_election, kTTGroupElectionYes);
    EXPECT_EQ(+one.company_limit, kTTCompanyLimitNotApplicable);
    EXPECT_EQ(+one.group_limit, kTTGroupLimitYes);
    EXPECT_STREQ(one.group_name, "Fleet Group");
    EXPECT_EQ(+Info(7).group_election, kTTGroupElectionNo) << "OK stores every CTAP visited";
}

TEST_F(TonnageTaxPages, GroupElectionYesGreysTheCompanyLimitTicks) {
    LoadVersion3();
    // The second step is meant to fail, and Run still answers true. The proof is the word
    // "disabled" in the failure.
    EXPECT_TRUE(Run("tick 24615\n"
                    "tick 24621\n"));
    EXPECT_NE(Failure().find("disabled"), std::string::npos) << Failure();
    // Answering no makes the company limit ticks available again. Ticking 24620 clears 24621, so
    // the two exclude each other. The last step then fails on purpose.
    EXPECT_TRUE(Run("tick 24616\n"
                    "tick 24621\n"
                    "tick 24620\n"
                    "expect field 24621 = not ticked\n"
                    "set 24640 = x\n"));
    EXPECT_NE(Failure().find("disabled"), std::string::npos) << "election no greys the group name: " << Failure();
}

TEST_F(TonnageTaxPages, CancelStoresNothingAndStillAnswersTrue) {
    LoadVersion3(2);
    // Both CTAPs are edited before the cancel, so the checks below cover the one on show and the
    // one left behind by the picker.
    EXPECT_TRUE(Run("tick 24616\n"
                    "choose 24673 = #2\n"
                    "tick 24615\n"
                    "cancel\n"
                    "answer Yes\n"));
    // A loaded flag of 0 after a forced read means that there is no record.
    EXPECT_EQ(Info(6).loaded, 0);
    EXPECT_EQ(Info(7).loaded, 0);
}

TEST_F(TonnageTaxPages, ShipsAreAddedNumberedAndAnAddedThenDeletedShipIsNeverStored) {
    LoadVersion3();
    // Inside the ship form "ok" closes that form, and the last "ok" closes the whole window. With
    // the second ship deleted the total shown is 1,200.40 + 799.45 in whole pounds, 2,000.
    ASSERT_TRUE(Run("tick 24616\n"
                    "tab #3\n"
                    "push Add\n"
                    "expect form Details of qualifying ship\n"
                    "set 24401 = Ardent\n"
                    "set 24405 = 30\n"
                    "set 1017 = 1,200.40\n"
                    "ok\n"
                    "push Add\n"
                    "set 24401 = Short lived\n"
                    "set 24405 = 30\n"
                    "set 1017 = 50\n"
                    "ok\n"
                    "push Add\n"
                    "set 24401 = Bold\n"
                    "set 24405 = 30\n"
                    "set 1017 = 799.45\n"
                    "ok\n"
                    "select 24309 = Short lived\n"
                    "push Delete\n"
                    "answer Yes\n"
                    "expect field 24308 = 2,000.00\n"
                    "ok\n"))
        << Failure();
    EXPECT_TRUE(Failure().empty()) << Failure();
    // The three additions raise no message, so the one box is the question put by Delete.
    EXPECT_EQ(Boxes().size(), 1u) << "only the delete question: " << Transcript();
    EXPECT_EQ(StoredShipCount(6), 2u);
    ASSERT_EQ(ReadTonnageTaxProfits(6, true), 1);
    EXPECT_EQ(ShipNames(6), (std::vector<std::string>{"Ardent", "Bold"}));
    EXPECT_DOUBLE_EQ(Return(6).tonnage_tax.profits.total, 2000);
    const TonnageTaxShipRow* first = Return(6).tonnage_tax.profits.ships;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    EXPECT_NE(first->sequence, 0u);
    // The numbers of the two remaining ships follow each other although a third was added between
    // them, so numbers are given out at the store and not when a ship is added.
    EXPECT_EQ(first->next->sequence, first->sequence + 1) << "the deleted ship took no number";
}

TEST_F(TonnageTaxPages, AShipThatCannotBeNumberedIsNotStoredAndTheFailureIsSaid) {
    LoadVersion3();
    // SetUp created this file. remove answers false when there was nothing to remove, so the
    // assertion also proves that the file had been there.
    ASSERT_TRUE(std::filesystem::remove(std::filesystem::path(GetDBPath()) / "dvar1000.kql"));
    // The first "ok" accepts the ship, the second stores the window's pages, and "answer OK"
    // closes the message about the failure.
    EXPECT_TRUE(Run("tick 24616\n"
                    "tab #3\n"
                    "push Add\n"
                    "set 24401 = Ardent\n"
                    "set 24405 = 30\n"
                    "set 1017 = 10\n"
                    "ok\n"
                    "ok\n"
                    "answer OK\n"));
    const std::vector<std::string> boxes = Boxes();
    // back() needs at least one element, so an empty list has to end the test here.
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().find("could not all be saved"), std::string::npos) << boxes.back();
    EXPECT_EQ(StoredShipCount(6), 0u);
    EXPECT_EQ(+Info(6).group_election, kTTGroupElectionNo) << "the other pages are stored all the same";
}

TEST_F(TonnageTaxPages, DeletingTheOnlyStoredShipAndAddingAnotherStoresTheNewOneOnly) {
    LoadVersion3();
    StoreShips(6, {{40, Ship("Old", 300)}});
    // Marks the list in memory as unread, so that the window fetches the ship from the file.
    Return(6).tonnage_tax.profits.loaded = 0;
    // The deletion empties the list before the new ship goes in, so the store has to remove the
    // old row and also write a ship that now stands first.
    ASSERT_TRUE(Run("tick 24616\n"
                    "tab #3\n"
                    "select 24309 = Old\n"
                    "push Delete\n"
                    "answer Yes\n"
                    "push Add\n"
                    "set 24401 = New\n"
                    "set 24405 = 30\n"
                    "set 1017 = 10\n"
                    "ok\n"
                    "ok\n"))
        << Failure();
    ASSERT_EQ(ReadTonnageTaxProfits(6, true), 1);
    EXPECT_EQ(ShipNames(6), (std::vector<std::string>{"New"}));
    EXPECT_EQ(StoredShipCount(6), 1u);
}

TEST_F(TonnageTaxPages, ShippingWithoutTheGroupElectionAnswerKeepsTheWindowOpen) {
    LoadVersion3();
    // The first "ok" is refused with a message. The "cancel" and its confirmation can still be
    // played because the window has stayed open.
    EXPECT_TRUE(Run("tab #2\n"
                    "set 24200 = 100\n"
                    "ok\n"
                    "answer OK\n"
                    "cancel\n"
                    "answer Yes\n"));
    const std::vector<std::string> boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].find("Please specify whether the company was a party to a Tonnage Tax group election."),
              std::string::npos)
        << boxes[0];
    EXPECT_NE(boxes[0].find("Tonnage Tax"), std::string::npos) << boxes[0];
    ASSERT_EQ(ReadRelevantShippingProfits(6, true), 1);
    EXPECT_EQ(RelevantShippingProfitsOf(Return(6)).has_data, 0) << "nothing stored";
}

TEST_F(TonnageTaxPages, AProfitDisablesItsLossUnderThePostApril2015ReturnAndPenceAreRounded) {
    LoadVersion3();
    // The 100 in field 24200 disables its loss, field 24201, so the last step fails on purpose and
    // the "ok" that would store the figures never comes.
    EXPECT_TRUE(Run("tab #2\n"
                    "set 24200 = 100\n"
                    "set 24202 = 10.60\n"
                    "set 24204 = 3\n"
                    "set 24201 = 5\n"));
    EXPECT_NE(Failure().find("disabled"), std::string::npos) << Failure();

    // 10.60 becomes 11.00. Setting 24200 to 0 frees the loss field again, so this time the 7 can
    // be keyed.
    ASSERT_TRUE(Run("tick 24616\n"
                    "tab #2\n"
                    "set 24202 = 10.60\n"
                    "set 24204 = 3\n"
                    "expect field 24202 = 11.00\n"
                    "set 24200 = 0\n"
                    "set 24201 = 7\n"
                    "ok\n"))
        << Failure();
    ASSERT_EQ(ReadRelevantShippingProfits(6, true), 1);
    const RelevantShippingProfitsBlock b = RelevantShippingProfitsOf(Return(6));
    EXPECT_DOUBLE_EQ(b.disposal_profit, 11);
    EXPECT_DOUBLE_EQ(b.accounts_loss, 7);
}

TEST_F(TonnageTaxPages, AnEarlierCTAPShowsSixColumnsAndF10AndNoChecks) {
    LoadEarlier();
    StoreShips(6, {{5, Ship("Elder", 100)}});
    Return(6).tonnage_tax.profits.loaded = 0;
    agent_ = ua::ScriptAgent::FromText("tab #3\nok\n", "tonnage.key");
    {
        ua::ScopedAgent scoped(agent_);
        // The window is built here instead of through Run, so that its form and list can be looked
        // at before the script plays. The agent is installed first and, being declared earlier,
        // outlives the window.
        TonnageTaxTabbedUI window(static_cast<std::int32_t>(g_CTaxCurrency.period_id), 0, static_cast<CTAPNo>(1), 3, 0);
        const fp_FORM* page = window.find_form(kCompTonnageTaxProfitsDialog);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->control_text(1015), "F10");
        const wp::ListViewModel* list = wp_listview(GetDlgItem(page->window(), 24309));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->columns.size(), 6u);
        // The size is asserted before the row is indexed; the sixth column, index 5, shows the
        // ship's profits.
        ASSERT_EQ(list->rows.size(), 1u);
        EXPECT_EQ(list->rows[0][5], "\u00a3100.00");
        // Ships but no group election answer: the earlier return asks nothing.
        EXPECT_TRUE(window.Run());
    }
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
