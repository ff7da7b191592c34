// The postings window and its screens, driven through keying scripts on a client imported as the host imports it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../navigation/navigation_fixture.h"
#include "bustax/writeaccess.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxaccounts/PostingsHelper.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "records/client/PostingsHelperCTax.h"
#include "computation/ComputationCurrency.h"
#include "screens/posting_screens/PostingCategories.h"
#include "screens/posting_screens/PostingScreens.h"
#include "screens/posting_screens/UpdateProfits.h"
#include "records/schedules/directors/Directors.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/ScheduleALosses.h"
#include "records/pages/losses/ScheduleDVI.h"
#include "postings/PostingFile.h"
#include "recordstore/kqini.h"
#include "postings/BusinessTaxPostingFile.h"
#include "recordstore/btrieve.h"
#include "sharedstrings/StringTableDEvu.h"
#include "suite/toolbar.h"

namespace {

namespace fs = std::filesystem;

// Drives the postings window through keying scripts, and the posting functions directly on a
// loaded client, then checks what was stored. A fixture test starts from the client that Clients()
// describes, works through Run or inside WhileLoaded, and reads the result back with Postings for
// business-tax records or Journals for ledger lines. Fixtures derived from this one change the
// client but keep its code POST1, so the helpers serve them too. The loaded client, the last
// ledger posting and the page images are globals, so helpers clear them before use and tests
// restore the settings they change.
class PostingScreensTest : public navtest::ModuleFixture {
protected:
    std::vector<host::ClientSpec> Clients() override {
        host::ClientSpec c = navtest::Company("POST1", 8002, "2023-01-01", "2023-12-31");
        // The trade starts two months into the accounting period, so a date in January or February
        // 2023 lies inside the accounting period but outside the trading period. The date test
        // depends on that gap.
        c.trade_began = 0;
        host::ParseIsoDate("2023-03-01", &c.trade_began);
        // Account 1100 with sub-account 5 exists so that an account total can be keyed as
        // "1100/5/7" later on.
        c.accounts.push_back({1100, 5, "Other income", 0});
        c.periods[0].totals[1100] = 700.0;
        // Three trade expense postings of 100, 200 and 300 take the sequence numbers 1 to 3. Many
        // tests count from them: the next posting is number 4, and an unchanged client has three
        // rows of type 3.
        for (int i = 1; i <= 3; ++i) {
            host::PostingSpec p;
            p.type = 3;
            p.amount = 100.0 * i;
            p.description = "Imported " + std::to_string(i);
            c.periods[0].postings.push_back(p);
        }
        return {c};
    }

    // Runs a keying script from the module's message loop on client POST1.
    std::string Run(const std::string& script) {
        // The client is selected before the agent enters the module, since the script keys into
        // the client that is current at that moment. The transcript returned is what tests search
        // for messages and print when a check fails.
        Select("POST1");
        ua::ScriptAgent agent;
        agent.LoadText(script, "postings.key");
        Enter(agent);
        return agent.transcript().Text();
    }

    // Runs a keying script on client POST1 as the toolbar shows it without a posting entry.
    std::string RunWithoutPostingEntry(const std::string& script) {
        Select("POST1");
        // The entry is cleared after Select and before Enter, so the module starts on the chosen
        // client but finds no posting entry, and has to offer to create one.
        GetToolBar()->posting_entry = 0;
        ua::ScriptAgent agent;
        agent.LoadText(script, "postings.key");
        Enter(agent);
        return agent.transcript().Text();
    }

    // Removes the client's posting files, the ledger's and the business-tax one; answers their names.
    std::vector<std::string> RemovePostingFiles() {
        // The import of the fixture left them open in this process: they go as another program would remove them.
        FCBBroker::Release(10);
        ORBAPostingsDataAccess::ClosePostFCB();
        // This comes after both owners have let go of their files, because a file still held by an
        // owner would not count as idle.
        recordstore::CloseIdleFiles();
        // The names are gathered in full before anything is deleted. Whether a running directory
        // iterator notices files removed meanwhile is unspecified, so deleting inside the first
        // loop could give an unreliable list.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_ / "postings"))
            if (e.path().extension() == ".kql") names.push_back(e.path().filename().string());
        for (const std::string& n : names) fs::remove(dir_ / "postings" / n);
        // Callers compare these names with the folder afterwards, to prove that the files came
        // back under the same names or did not come back.
        return names;
    }

    // The client's business-tax posting file, found in the posting folder.
    fs::path BtFile() const {
        // The prefix tells the two posting files apart: the business-tax file starts with
        // "bteltd", the ledger's with "eltd". The first match is taken, which suffices because the
        // fixture has one client. With no match the path is empty.
        for (const auto& e : fs::directory_iterator(dir_ / "postings")) {
            const std::string name = e.path().filename().string();
            if (name.rfind("bteltd", 0) == 0 && e.path().extension() == ".kql") return e.path();
        }
        return {};
    }
    std::string BtFileBytes() const {
        // The raw bytes are compared before and after a run, which reveals a change in any record,
        // including kinds that Postings was not asked for.
        std::ifstream in(BtFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Every posting record of entry 1, type and kind, through the posting file's owner.
    std::vector<POSTING> Postings(std::uint16_t type, std::uint16_t kind) {
        // The posting file must exist here, because substr throws on a name shorter than the
        // prefix.
        const std::string name = BtFile().filename().string();
        // The client's code is what remains between the six letters of "bteltd" and the four of
        // ".kql". For "bteltdab1.kql", 13 characters long, 13 - 6 - 4 leaves 3, so the code is
        // "ab1".
        const std::string code = name.substr(6, name.size() - 6 - 4);
        std::vector<POSTING> out;
        KQ_FCB* fcb = FCBBroker::Get(10, "ELTD", code.c_str());
        EXPECT_NE(fcb, nullptr);
        (void)ForEachBusinessTaxPosting(fcb, 1, type, kind, [&](const POSTING& p) {
            // Each record is copied out, so the rows stay valid after the file is released below.
            // Returning true asks for the next record.
            out.push_back(p);
            return true;
        });
        // Gives back the file taken with Get above under the same number 10, so that the next
        // script or RemovePostingFiles does not find it still held.
        FCBBroker::Release(10);
        return out;
    }
};

// Leaves the postings window open on the specific postings of trade expenses. A script that
// follows it therefore needs one "ok" for each posting form and a last one for the window itself.
constexpr const char* kOpenExpenses =
    "menu 20002\n"
    "expect form Posting\n"
    "select Categories = Posting categories/Trade Expenses Disallowed/Specific posting\n";

// The script keys the amount with a thousands separator and the date in day/month/year order, so
// the test also covers how the form turns text into the stored number and day.
TEST_F(PostingScreensTest, ASpecificPostingIsWrittenWithTheNextSequenceAndReadBackByTheComputation) {
    const std::string t = Run(std::string(kOpenExpenses) +
                              "push 1505\n"
                              "expect form Posting\n"
                              "set Description = Client entertaining\n"
                              "set Amount = 1,250.50\n"
                              "set Date = 30/06/2023\n"
                              "choose Expense Type = Entertaining\n"
                              "ok\n"
                              "ok\n");
    // The first argument is the posting type, here 3 for trade expenses disallowed, and the second
    // the kind: 3 is a specific posting, 4 a link to a ledger posting and 5 an account total. Four
    // rows are the three imported ones and the new one.
    const auto rows = Postings(3, 3);
    ASSERT_EQ(rows.size(), 4u) << t;
    const POSTING& p = rows.back();
    EXPECT_EQ(p.number, 4u);
    EXPECT_DOUBLE_EQ(p.amount, 1250.50);
    EXPECT_STREQ(p.description, "Client entertaining");
    EXPECT_EQ(p.tag, 12);  // the adjustment code of entertaining, which the tagged computation names the line by
    // The record holds a day number, not text, so the expected value goes through the same ISO
    // parser that the import uses.
    long expected = 0;
    host::ParseIsoDate("2023-06-30", &expected);
    EXPECT_EQ(p.date, static_cast<std::uint32_t>(expected));
}

// Deleting the highest posting frees its number: 1 and 2 remain, so the new one becomes 3 again.
// The next number thus depends on what is stored now, not on the highest number ever given.
TEST_F(PostingScreensTest, AfterADeletionTheNextPostingTakesTheHighestSequencePlusOne) {
    const std::string t = Run(std::string(kOpenExpenses) +
                              "select Postings = Imported 3\n"
                              "push 1506\n"
                              "expect box Delete\n"
                              "answer yes\n"
                              "select Postings = Imported 2\n"
                              "push 1506\n"
                              "answer no\n"
                              "push 1505\n"
                              "set Description = Added\n"
                              "set Amount = 5\n"
                              "choose Expense Type = Depreciation\n"
                              "ok\n"
                              "ok\n");
    std::vector<std::uint32_t> numbers;
    for (const POSTING& p : Postings(3, 3)) numbers.push_back(p.number);
    // 3 went and 2 stayed (No): the new posting follows the highest left, 2.
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{1, 2, 3})) << t;
    // Answering No is reported to the person as well as leaving the record alone.
    EXPECT_NE(t.find("Not deleted"), std::string::npos);
}

// Deleting from the middle leaves 1 and 3, and the new posting gets 4. Counting the rows and
// adding one would give 3, which is taken, so the number has to come from the highest one stored.
TEST_F(PostingScreensTest, ASequenceIsNeverReusedBelowTheHighest) {
    (void)Run(std::string(kOpenExpenses) +
              "select Postings = Imported 2\n"
              "push 1506\n"
              "answer yes\n"
              "push 1505\n"
              "set Description = Added\n"
              "set Amount = 5\n"
              "choose Expense Type = Depreciation\n"
              "ok\n"
              "ok\n");
    std::vector<std::uint32_t> numbers;
    for (const POSTING& p : Postings(3, 3)) numbers.push_back(p.number);
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{1, 3, 4}));
}

// The same date can be fine for one category and questionable for another, because each is checked
// against its own period. Yes stores the posting in spite of the question, No drops it, and a date
// inside the period is stored without asking.
TEST_F(PostingScreensTest, ADateOutsideThePeriodAsksAndNoWritesNothing) {
    struct Case {
        const char* category;  // tree path below the root
        const char* date;
        const char* answer;    // empty: no question expected
        const char* question;
        std::uint16_t type;
        std::size_t expected;  // postings of the type afterwards
    };
    // The cases run in order on one client, so the expected counts build up. Type 3 starts at the
    // three imported postings, stays at 3 after No, then grows to 4 and 5. Type 1 starts at none
    // and stays at 1 after its own No.
    const Case cases[] = {
        // Type 3 is checked against the trading period, which began on 1 March.
        {"Trade Expenses Disallowed/Specific posting", "15/02/2023", "no", "outside the trading period", 3, 3},
        {"Trade Expenses Disallowed/Specific posting", "15/02/2023", "yes", "outside the trading period", 3, 4},
        {"Trade Expenses Disallowed/Specific posting", "15/03/2023", "", nullptr, 3, 5},
        // Miscellaneous income is checked against the accounting period, which began on 1 January.
        {"Miscellaneous Income/Specific posting", "15/02/2023", "", nullptr, 1, 1},
        {"Miscellaneous Income/Specific posting", "15/01/2024", "no", "outside the current accounting period", 1, 1},
    };
    for (const Case& c : cases) {
        std::string script = std::string("menu 20002\nselect Categories = Posting categories/") + c.category +
                             "\npush 1505\nset Description = Dated\nset Amount = 10\nset Date = " + c.date + "\n";
        // The expense form insists on a type, while miscellaneous income is keyed here without
        // one, so the step is added for type 3 alone.
        if (c.type == 3) script += "choose Expense Type = Depreciation\n";
        script += "ok\n";
        // The answer is scripted just where a question is due, between the form's "ok" and the
        // window's. Its place matters, since the posting is stored or dropped at that point.
        if (*c.answer != '\0') script += std::string("expect box Posting Date\nanswer ") + c.answer + "\n";
        script += "ok\n";
        const std::string t = Run(script);
        EXPECT_EQ(Postings(c.type, 3).size(), c.expected) << c.category << " " << c.date << "\n" << t;
        if (c.question != nullptr) {
            EXPECT_NE(t.find(c.question), std::string::npos) << t;
        }
    }
}

// After the warning the script chooses a type and presses "ok" again without keying the
// description or amount a second time, so the form must keep what was entered. One row is added,
// although "ok" was pressed twice on the form.
TEST_F(PostingScreensTest, MissingTypeKeepsTheFormOpenUntilOneIsChosen) {
    const std::string t = Run(std::string(kOpenExpenses) +
                              "push 1505\n"
                              "set Description = No type\n"
                              "set Amount = 10\n"
                              "ok\n"
                              "expect box Warning\n"
                              "answer ok\n"
                              "choose Expense Type = Fines and penalties\n"
                              "ok\n"
                              "ok\n");
    EXPECT_NE(t.find("An 'Expense Type' must be selected."), std::string::npos) << t;
    const auto rows = Postings(3, 3);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.back().tag, 72);  // the adjustment code of fines and penalties
}

// The row keeps its number and its description, and the count stays at three, so the change
// replaces the record and does not add one. The script has to choose an expense type because
// imported postings carry none, and the form would otherwise be held open.
TEST_F(PostingScreensTest, ChangingAPostingRewritesItInPlace) {
    (void)Run(std::string(kOpenExpenses) +
              "dblclick Postings = Imported 1\n"
              "expect form Posting\n"
              "expect field Amount = 100.00\n"
              "set Amount = 999\n"
              "choose Expense Type = Entertaining\n"
              "ok\n"
              "ok\n");
    const auto rows = Postings(3, 3);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].number, 1u);
    EXPECT_DOUBLE_EQ(rows[0].amount, 999.0);
    EXPECT_STREQ(rows[0].description, "Imported 1");
}

// The same account total is keyed twice, and the second attempt must end in a message with one
// record stored. For an account total the record's number is the account, 1100, and last_field the
// sub-account, 5. The "/7" after it is ignored.
TEST_F(PostingScreensTest, AnAccountTotalIsSavedOnceAndADuplicateIsRefused) {
    const std::string add =
        "select Categories = Posting categories/Miscellaneous Income/ORBA account total\n"
        "push 1505\n"
        "expect form Posting\n"
        "set Account number = 1100/5/7\n"
        "ok\n";
    // The box title and the message further down come from the string table by number, so the test
    // follows the table if the wording changes.
    const std::string t = Run("menu 20002\n" + add + add + "expect box " + std::string(CStringTableDEvu::GetString(143).c_str()) +
                              "\nanswer ok\nok\n");
    const auto totals = Postings(1, 5);
    ASSERT_EQ(totals.size(), 1u) << t;
    EXPECT_EQ(totals[0].number, 1100u);
    EXPECT_EQ(totals[0].last_field, 5u);
    EXPECT_NE(t.find(CStringTableDEvu::GetString(319).c_str()), std::string::npos) << t;
}

// Leaving the chooser by Cancel must not pass an account back. The field is then still empty, so
// "ok" on the form brings the warning, and the form has to be cancelled too.
TEST_F(PostingScreensTest, CancelInTheAccountChooserSavesNoPosting) {
    const std::string t = Run(
        "menu 20002\n"
        "select Categories = Posting categories/Miscellaneous Income/ORBA account total\n"
        "push 1505\n"
        "push Select account\n"
        "expect form Select Account\n"
        "cancel\n"
        "ok\n"
        "expect box Warning\n"
        "answer ok\n"
        "cancel\n"
        "ok\n");
    EXPECT_NE(t.find("You must enter an account number."), std::string::npos) << t;
    EXPECT_TRUE(Postings(1, 5).empty());
}

// The Depreciation row is refused because it is mapped to an account group, and the chooser stays
// open for another pick. Sales is then accepted and fills in 1000. It has no sub-account, so
// last_field is 0.
TEST_F(PostingScreensTest, TheAccountChooserFillsTheAccountTaken) {
    const std::string t = Run(
        "menu 20002\n"
        "select Categories = Posting categories/Miscellaneous Income/ORBA account total\n"
        "push 1505\n"
        "push Select account\n"
        "select Accounts = Depreciation\n"
        "ok\n"
        "select Accounts = Sales\n"
        "ok\n"
        "expect field Account number = 1000\n"
        "ok\n"
        "ok\n");
    const auto totals = Postings(1, 5);
    ASSERT_EQ(totals.size(), 1u) << t;
    EXPECT_EQ(totals[0].number, 1000u);
    EXPECT_EQ(totals[0].last_field, 0u);
    EXPECT_NE(t.find("mapped to an account group"), std::string::npos) << "the starred row is refused";
}

// One script tries to add, delete and use the other commands of the window, and then moves to
// account totals, all while write access is withdrawn. Comparing the whole file shows that none of
// these routes reaches the disk.
TEST_F(PostingScreensTest, WithoutWriteAccessNoScreenWritesARecord) {
    const std::string before = BtFileBytes();
    bustax::WithdrawWriteAccess(true);
    const std::string t = Run(std::string(kOpenExpenses) +
                              "push 1505\n"
                              "set Description = Refused\n"
                              "set Amount = 10\n"
                              "choose Expense Type = Depreciation\n"
                              "ok\n"
                              "select Postings = Imported 1\n"
                              "push 1506\n"
                              "push 1509\n"
                              "push 1502\n"
                              "select Categories = Posting categories/Miscellaneous Income/ORBA account total\n"
                              "push 1505\n"
                              "ok\n");
    // Write access is a setting that outlives the script, so it is given back before the checks.
    // Left withdrawn, it would carry over into whatever runs next.
    bustax::WithdrawWriteAccess(false);
    EXPECT_EQ(BtFileBytes(), before) << t;
    EXPECT_EQ(Postings(3, 3).size(), 3u);
}

// A specific posting of the selected entry, written through the posting file's owner.
void AddSpecific(std::uint16_t type, std::uint32_t number, double amount, const char* isoDate,
                 const std::string& description) {
    // Fields not set below are zero, so the record carries no expense type, trade or account.
    POSTING p{};
    p.kind = kKindSpecific;
    // The entry comes from the loaded client, so this helper must be called inside WhileLoaded.
    p.entry = g_CTaxCurrency.bt_posting_entry;
    p.posting_type = type;
    p.number = number;
    p.amount = amount;
    long day = 0;
    host::ParseIsoDate(isoDate, &day);
    p.date = static_cast<std::uint32_t>(day);
    std::snprintf(p.description, sizeof p.description, "%s", description.c_str());
    // A failed ASSERT in a helper leaves the helper but not the test that called it. The caller
    // goes on, with the failure already recorded.
    ASSERT_EQ(InsertBusinessTaxPosting(ClientBtPostingFile(), p), kBsOk);
}

// AfterPostingsChanged redoes part of the computation. This test holds its result against the full
// one: an expense of 400 must raise the property expenses by 400 and lower the net figure by 400,
// and the full computation must then arrive at the same two values.
TEST_F(PostingScreensTest, APropertyExpenseChangeRedoesThePropertyFiguresAsAFullComputationWould) {
    WhileLoaded("POST1", [&] {
        // Code 6 is the client's first CTAP, as it is throughout these tests. It is set first
        // because the recalculation works on the CTAP that this global names.
        g_ComputeCTAPCode = 6;
        ctap_datastruct* r = GetCTAPDataForCTAP(6);
        ASSERT_NE(r, nullptr);
        // The figures are copied out before the posting is added, as r points at live data that
        // the recalculation updates.
        const double expensesBefore = r->property_expenses, netBefore = r->sch_a_net;
        AddSpecific(5, 1, 400, "2023-05-10", "Repairs");
        AfterPostingsChanged(5);
        const double expenses = r->property_expenses, net = r->sch_a_net;
        EXPECT_DOUBLE_EQ(expenses - expensesBefore, 400.0);
        EXPECT_DOUBLE_EQ(netBefore - net, 400.0);
        ASSERT_TRUE(RunComputationForAllCTAPs(&g_CTaxCurrency));
        // The data is looked up afresh after the full computation, and not read through the
        // earlier pointer.
        r = GetCTAPDataForCTAP(6);
        ASSERT_NE(r, nullptr);
        EXPECT_DOUBLE_EQ(r->property_expenses, expenses);
        EXPECT_DOUBLE_EQ(r->sch_a_net, net);
    });
}

// Miscellaneous income postings (type 1) of the selected entry, written and removed through the posting file's owner.
void AddMiscellaneous(std::uint32_t number, double amount) {
    AddSpecific(1, number, amount, "2023-06-15", "Sundry " + std::to_string(number));
}
void RemoveMiscellaneous(std::uint32_t number) {
    // The key repeats the four values that AddSpecific stored: kind, entry, type and number.
    // Removing the record lets a later case insert the same number again.
    BtPostingKey key;
    key.kind = kKindSpecific;
    key.entry = g_CTaxCurrency.bt_posting_entry;
    key.posting_type = 1;
    key.number = number;
    ASSERT_EQ(DeleteBusinessTaxRecord(ClientBtPostingFile(), key), kBsOk);
}
// The stored record 210 of the CTAP (zeros when there is none).
ScheduleDVIRecord StoredScheduleDVI(std::int32_t code) {
    // The image is shared and the read fills it through the field table. Clearing it first means
    // that a CTAP without a record gives zeros and not the figures of the record read before.
    g_ScheduleDVIImage = ScheduleDVIRecord{};
    (void)ReadPageRecord(210, code, 0, ScheduleDVIFieldTable(), "test");  // none: zeros
    return g_ScheduleDVIImage;
}
// Returns a copy of the section as held in memory. StoredScheduleDVI reads the record on disk, so
// comparing the two shows whether a recalculated figure was also stored.
ScheduleDVIRecord Section(std::int32_t code) {
    ScheduleDVIRecord s{};
    EXPECT_TRUE(GetScheduleDVISection(code, &s));
    return s;
}

// Carried forward is brought forward less unavailable less utilised, and a loss counts as negative
// utilisation. With nothing brought forward and a posting of -300, that is 0 - 0 - (-300) = 300.
// The figure must appear in the section and in the stored record at once.
TEST_F(PostingScreensTest, AMiscellaneousPostingChangeRedoesTheLossesCarriedForwardAsAFreshReadWould) {
    WhileLoaded("POST1", [&] {
        g_CurrentCTAPCode = 6;
        AddMiscellaneous(1, -300);
        AfterPostingsChanged(1);
        EXPECT_DOUBLE_EQ(Section(6).utilised, -300);
        EXPECT_DOUBLE_EQ(Section(6).carried_forward, 300) << "the period's loss is carried forward";
        EXPECT_DOUBLE_EQ(StoredScheduleDVI(6).carried_forward, 300);
        // This copy is kept because the section is about to be unloaded and read again.
        const ScheduleDVIRecord after = Section(6);
        // A full computation and a fresh read of the section give the same figures.
        ASSERT_TRUE(RunComputationForAllCTAPs(&g_CTaxCurrency));
        ASSERT_TRUE(WriteScheduleDVI(6));  // unloads the section
        ASSERT_FALSE(IsScheduleDVILoaded(6));
        ASSERT_EQ(ReadScheduleDVI(6), 1);
        const ScheduleDVIRecord fresh = Section(6);
        // The whole record is compared byte for byte, so a difference in a field that has no check
        // of its own shows up as well.
        EXPECT_EQ(std::memcmp(&after, &fresh, sizeof after), 0);
        // A profit later in the period leaves nothing to carry forward: the stored figure is cleared too.
        AddMiscellaneous(2, 500);
        // The period now holds -300 and 500, a profit of 200. There are no losses brought forward
        // to set against it, so nothing is carried forward and the 300 stored earlier must go.
        AfterPostingsChanged(1);
        EXPECT_DOUBLE_EQ(Section(6).carried_forward, 0);
        EXPECT_DOUBLE_EQ(StoredScheduleDVI(6).carried_forward, 0);
    });
}

TEST_F(PostingScreensTest, MiscellaneousLossesCarriedForwardFollowTheLossesAndTheUtilisationGiven) {
    struct Case {
        const char* name;
        // The values are, in order, brought forward, unavailable, carried forward, utilised, and 1
        // when the utilisation was given and must be kept.
        ScheduleDVIRecord stored;
        double postings;
        double utilised, carried;
    } const cases[] = {
        // Other income of the period takes the losses brought forward as far as it goes (CTA 2010 s.91):
        // 1,000 less 100 unavailable less the 500 used.
        {"a profit takes the losses as far as it goes", {1000, 100, 0, 0, 0}, 500, 500, 400},
        {"a loss is added", {1000, 100, 0, 0, 0}, -300, -300, 1200},
        {"utilisation given, with a loss", {1000, 0, 0, 400, 1}, -300, 400, 900},
        {"utilisation given, with a profit", {1000, 0, 0, 400, 1}, 250, 400, 600},
        {"nothing left: a stale stored figure is cleared", {0, 0, 700, 0, 0}, 200, 0, 0},
        {"more unavailable than brought forward", {100, 300, 0, 0, 0}, 0, 0, 0},
    };
    WhileLoaded("POST1", [&] {
        g_CurrentCTAPCode = 6;
        for (const Case& c : cases) {
            // The section is set and then written, which stores it and unloads it.
            // AfterPostingsChanged therefore has to start from the stored record, as it would on a
            // client just opened.
            ASSERT_TRUE(SetScheduleDVISection(6, c.stored));
            ASSERT_TRUE(WriteScheduleDVI(6)) << c.name;
            // A case with no postings inserts no record, so it covers recalculation on the losses
            // alone.
            if (c.postings != 0) AddMiscellaneous(7, c.postings);
            AfterPostingsChanged(1);
            const ScheduleDVIRecord s = Section(6);
            EXPECT_DOUBLE_EQ(s.brought_forward, c.stored.brought_forward) << c.name;
            EXPECT_DOUBLE_EQ(s.unavailable, c.stored.unavailable) << c.name;
            EXPECT_DOUBLE_EQ(s.utilised, c.utilised) << c.name;
            EXPECT_DOUBLE_EQ(s.carried_forward, c.carried) << c.name;
            EXPECT_DOUBLE_EQ(StoredScheduleDVI(6).carried_forward, c.carried) << c.name << ": stored";
            // Each case needs a period without miscellaneous postings at the start. Left in place,
            // this one would count in the next case, and its number 7 would be in use.
            if (c.postings != 0) RemoveMiscellaneous(7);
        }
    });
}

// The stored record 96 of the CTAP (zeros when there is none).
CT600ScheduleALossesRecord StoredScheduleALosses(std::int32_t code) {
    // Cleared for the same reason as the other image: when there is no record, the caller must see
    // zeros and not leftovers.
    g_ScheduleALossesImage = CT600ScheduleALossesRecord{};
    (void)ReadPageRecord(96, code, 0, ScheduleALossesFieldTable(), "test");  // none: zeros
    return g_ScheduleALossesImage;
}

// Stores record 96 of the first CTAP: losses brought forward after the reform whose utilisation the user keeps
// (none utilised).
void StoreKeptPropertyLosses(double broughtForward) {
    // The same sum goes into the total brought forward and into its part after the reform, so the
    // two agree. The kept mark stops the recalculation from setting these losses against income by
    // itself.
    CT600ScheduleALossesRecord stored{};
    stored.brought_forward = broughtForward;
    stored.bf_post = broughtForward;
    stored.utilisation_kept = 1;
    g_ScheduleALossesImage = stored;
    ASSERT_TRUE(IsStored(WritePageRecord(96, 6, 0, ScheduleALossesFieldTable(), "test")));
    // As the section's own store would, the store unloads the section of a loaded client.
    if (CT600Struct* r = GetCT600StructForCTAP(6)) r->schedule_a_losses.loaded = 0;
}

// The period has an expense of 400 and the 1,000 brought forward stays unused, so 1,000 + 400 =
// 1,400 is carried forward. No full computation is run, so AfterPostingsChanged alone must have
// stored it.
TEST_F(PostingScreensTest, APropertyExpenseChangeStoresThePropertyLossesCarriedForwardAtOnce) {
    WhileLoaded("POST1", [&] {
        StoreKeptPropertyLosses(1000);
        g_ComputeCTAPCode = 6;
        AddSpecific(5, 1, 400, "2023-05-10", "Repairs");
        AfterPostingsChanged(5);
        const CT600ScheduleALossesRecord after = StoredScheduleALosses(6);
        EXPECT_DOUBLE_EQ(after.brought_forward, 1000);
        EXPECT_DOUBLE_EQ(after.carried_forward, 1400) << "stored before any computation runs";
        EXPECT_EQ(GetCT600StructForCTAP(6)->schedule_a_losses.loaded, 0) << "the store unloads the section";
    });
}

// The same sum as in the test before, but keyed by a person. The client is loaded three separate
// times: to store the losses, to run the script and to read the result. The figures therefore have
// to travel through the stored record, not through memory.
TEST_F(PostingScreensTest, APropertyExpensePostedThroughTheWindowStoresThePropertyLossesCarriedForward) {
    WhileLoaded("POST1", [&] {
        StoreKeptPropertyLosses(1000);
    });
    const std::string t = Run(
        "menu 20002\n"
        "expect form Posting\n"
        "select Categories = Posting categories/Property Expenses/Specific posting\n"
        "push 1505\n"
        "expect form Posting\n"
        "set Description = Repairs\n"
        "set Amount = 400\n"
        "set Date = 10/05/2023\n"
        "ok\n"
        "ok\n");
    ASSERT_EQ(Postings(5, 3).size(), 1u) << t;
    WhileLoaded("POST1", [&] {
        const CT600ScheduleALossesRecord after = StoredScheduleALosses(6);
        EXPECT_DOUBLE_EQ(after.brought_forward, 1000) << t;
        EXPECT_EQ(after.utilisation_kept, 1);
        EXPECT_DOUBLE_EQ(after.carried_forward, 1400) << "the expense is a loss carried forward with those brought forward";
        // The parts before and after the reform must add up to the whole, 1,400.
        EXPECT_DOUBLE_EQ(after.cf_pre + after.cf_post, 1400);
    });
}

// A period of fifteen months: two CTAPs.
class TwoCTAPPostingsTest : public PostingScreensTest {
protected:
    std::vector<host::ClientSpec> Clients() override {
        // The first CTAP covers the twelve months of 2023 and has code 6. The second covers the
        // remaining three months and has code 7.
        return {navtest::Company("POST1", 8002, "2023-01-01", "2024-03-31")};
    }
};

// The first CTAP carries forward 1,000 - 200 = 800, and the second must take those 800 in place of
// the 50 stored for it. With no postings in either CTAP, the 800 passes on unchanged.
TEST_F(TwoCTAPPostingsTest, TheSecondCTAPBringsForwardTheFirstsMiscellaneousLosses) {
    WhileLoaded("POST1", [&] {
        ASSERT_TRUE(SetScheduleDVISection(6, {1000, 200, 0, 0, 0}));
        ASSERT_TRUE(WriteScheduleDVI(6));
        ASSERT_TRUE(SetScheduleDVISection(7, {50, 0, 0, 0, 0}));  // its own figure is not used
        ASSERT_TRUE(WriteScheduleDVI(7));
        // Both sections were unloaded when they were written, so these reads rebuild them from the
        // stored records, the earlier CTAP first.
        ASSERT_EQ(ReadScheduleDVI(6), 1);
        ASSERT_EQ(ReadScheduleDVI(7), 1);
        EXPECT_DOUBLE_EQ(Section(6).carried_forward, 800);
        EXPECT_DOUBLE_EQ(Section(7).brought_forward, 800);
        EXPECT_DOUBLE_EQ(Section(7).carried_forward, 800);
    });
}

// A journal as the ledger holds it: the amount and the two account pairs of its two lines.
struct Journal {
    // A journal is two ledger lines in a row. The amount and the first account are the first
    // line's amount and debit account, and the second account is the credit account of the second
    // line.
    double amount;
    std::uint32_t first, second;
    bool operator==(const Journal&) const = default;
};
// Lets GoogleTest print a journal in readable form when two lists differ. It sits in the same
// namespace as the type so that the lookup finds it.
std::ostream& operator<<(std::ostream& o, const Journal& j) {
    return o << "{" << j.amount << " " << j.first << "/" << j.second << "}";
}

// The journals posted after the imported lines (one for each of the three totals) of entry 1.
std::vector<Journal> Journals(bool* flaggedBalancing) {
    std::vector<Journal> out;
    *flaggedBalancing = true;
    KQ_FCB* fcb = ORBAPostingsDataAccess::GetPostFCB();
    if (fcb == nullptr) return out;
    std::vector<ORBA_POSTING> lines;
    std::memset(fcb->key, 0, fcb->key_length);
    const std::uint32_t word = 10000, from = 4;
    std::memcpy(fcb->key, &word, 4);
    std::memcpy(fcb->key + 4, &from, 4);
    int status = _bt(kBtGetGreaterEqual, fcb, 0, "test", __LINE__, 0);
    while (status == kBsOk) {
        std::uint32_t w = 0;
        std::memcpy(&w, fcb->rec, 4);
        // The walk ends at the first line with another word, which is where the entry's lines
        // stop, or at one that cannot be unpacked. The word is tested first, so a line of another
        // entry is never unpacked.
        if (w != word || UnpackORBAPosting() != 0) break;
        // Unpacking fills the global orba_posting, so it must be copied before the next line
        // overwrites it.
        lines.push_back(orba_posting);
        status = _bt(kBtGetNext, fcb, 0, "test", __LINE__, 0);
    }
    // Lines are taken in pairs, and a single line left at the end makes no journal.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        out.push_back({lines[i].amount, lines[i].debit_account, lines[i + 1].credit_account});
        // The flag starts true and falls when a balancing line, one that credits account 692,
        // lacks the mark that keeps it out of the totals. With no journals at all it stays true.
        if (lines[i + 1].credit_account == 692 && lines[i + 1].flags != kLedgerLineLeftOutA) *flaggedBalancing = false;
    }
    return out;
}

// A changed figure is posted as two journals, the old amount reversed in full and the new one in
// full: 50,000 to 60,000 gives +50,000 and -60,000. An unchanged figure posts nothing, and a
// figure set to 0 posts just the reversal. Turnover goes to account 1 as a negative amount and
// expenses to account 27 as a positive one.
TEST_F(PostingScreensTest, UpdateProfitsPostsOnlyTheDifferencesFromTheStoredFigures) {
    struct Step {
        const char* name;
        double turnover, expenses;
        std::vector<Journal> journals;  // posted by this step
    };
    const Step steps[] = {
        {"turnover keyed", 50000, 0, {{-50000, 1, 692}}},
        {"turnover changed", 60000, 0, {{50000, 1, 692}, {-60000, 1, 692}}},
        {"unchanged", 60000, 0, {}},
        {"expenses keyed", 60000, 4000, {{4000, 27, 692}}},
        {"both back to 0", 0, 0, {{60000, 1, 692}, {-4000, 27, 692}}},
    };
    WhileLoaded("POST1", [&] {
        // Journals returns everything posted since the import, so this count marks where the
        // current step's journals begin.
        std::size_t seen = 0;
        for (const Step& s : steps) {
            ASSERT_TRUE(PostUpdateProfits(s.turnover, s.expenses, 0.0, false)) << s.name;
            bool flagged = false;
            const std::vector<Journal> all = Journals(&flagged);
            // Checked before the slice below, which would start past the end of the list if
            // journals had disappeared.
            ASSERT_GE(all.size(), seen) << s.name;
            EXPECT_EQ(std::vector<Journal>(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end()), s.journals)
                << s.name;
            EXPECT_TRUE(flagged) << s.name << ": the balancing side counts in no total";
            seen = all.size();
        }
    });
}

// With the last argument true, the call posts the given profit of 7,500 as one journal and does
// not reverse the 50,000 posted earlier, so there are two journals in all. If the kept record had
// survived, keying 50,000 again would count as unchanged and post nothing.
TEST_F(PostingScreensTest, ZeroValuesPostsTheCurrentProfitAwayAndDeletesTheRecord) {
    WhileLoaded("POST1", [&] {
        ASSERT_TRUE(PostUpdateProfits(50000, 0, 0.0, false));
        ASSERT_TRUE(PostUpdateProfits(0, 0, 7500.0, true));
        bool flagged = false;
        const std::vector<Journal> all = Journals(&flagged);
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[1], (Journal{7500, 27, 692}));
        // The record is gone: keying 50,000 again posts it in full.
        ASSERT_TRUE(PostUpdateProfits(50000, 0, 0.0, false));
        EXPECT_EQ(Journals(&flagged).back(), (Journal{-50000, 1, 692}));
    });
}

TEST_F(PostingScreensTest, ACharityChartPostsNoJournalsButKeepsTheFigures) {
    WhileLoaded("POST1", [&] {
        char saved[sizeof g_CTaxCurrency.base_chart];
        // The whole buffer is saved and put back at the end, because the chart name is part of the
        // loaded client's shared data and not of this test.
        std::memcpy(saved, g_CTaxCurrency.base_chart, sizeof saved);
        // The base chart name is what switches the journals off. The call still returns true,
        // since keeping the figures without posting them is the normal result for such a chart.
        std::strcpy(g_CTaxCurrency.base_chart, "CHAR");
        ASSERT_TRUE(PostUpdateProfits(50000, 2000, 0.0, false));
        std::strcpy(g_CTaxCurrency.base_chart, "ELTD");
        bool flagged = false;
        EXPECT_TRUE(Journals(&flagged).empty());
        // The figures were kept: the same figures on a posting chart now post nothing.
        ASSERT_TRUE(PostUpdateProfits(50000, 2000, 0.0, false));
        EXPECT_TRUE(Journals(&flagged).empty());
        std::memcpy(g_CTaxCurrency.base_chart, saved, sizeof saved);
    });
}

// The second call is the real proof. Had the refused call kept 50,000, the same figure would now
// look unchanged and post nothing, but one journal appears.
TEST_F(PostingScreensTest, WithoutWriteAccessUpdateProfitsPostsAndStoresNothing) {
    WhileLoaded("POST1", [&] {
        bustax::WithdrawWriteAccess(true);
        EXPECT_FALSE(PostUpdateProfits(50000, 0, 0.0, false));
        bustax::WithdrawWriteAccess(false);
        bool flagged = false;
        EXPECT_TRUE(Journals(&flagged).empty());
        ASSERT_TRUE(PostUpdateProfits(50000, 0, 0.0, false));
        EXPECT_EQ(Journals(&flagged).size(), 1u) << "nothing was stored, so the full figure posts now";
    });
}

// Runs SQL on a record file from a connection of its own, as another program on the same folder would.
bool ExecOn(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(file.string().c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // The handle is closed whether or not the statements worked. SQLite usually gives a handle
    // even when opening fails, and closing a null one does nothing.
    sqlite3_close(db);
    return ok;
}

// The update keeps the first 18 bytes of the record, so it can still be found, and puts 16 bytes
// of FF in place of the rest. An unreadable record must not pass for a missing one: posting 60,000
// in full would then add to the 50,000 already in the ledger.
TEST_F(PostingScreensTest, ProfitFiguresKeptThatCannotBeReadPostNothing) {
    const fs::path table = dir_ / "dvar1350.kql";
    WhileLoaded("POST1", [&] {
        ASSERT_TRUE(PostUpdateProfits(50000, 0, 0.0, false));
        // The profits record's data area is damaged as a failing disk would leave it.
        ASSERT_TRUE(ExecOn(table, "UPDATE records SET data = substr(data, 1, 18) || "
                                  "x'FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF' WHERE hex(substr(data, 1, 2)) = 'E200';"));
        EXPECT_FALSE(PostUpdateProfits(60000, 0, 0.0, false));
        bool flagged = false;
        EXPECT_EQ(Journals(&flagged), (std::vector<Journal>{{-50000, 1, 692}})) << "only the first figure is posted";
    });
}

// Losses are stored in one load, the record is damaged while the client is closed, and a second
// load recalculates. The update finds the record by its first two bytes, 60 00, which is 96 with
// the low byte first. A recalculation that read it as zeros would overwrite the person's 1,000.
TEST_F(PostingScreensTest, APropertyLossesRecordThatCannotBeReadIsNotWrittenOverWhenPostingsChange) {
    WhileLoaded("POST1", [&] {
        CT600ScheduleALossesRecord stored{};
        stored.brought_forward = 1000;
        g_ScheduleALossesImage = stored;
        ASSERT_TRUE(IsStored(WritePageRecord(96, 6, 0, ScheduleALossesFieldTable(), "test")));
    });
    // The record's data area is damaged as a failing disk would leave it.
    ASSERT_TRUE(ExecOn(dir_ / "dvar1350.kql", "UPDATE records SET data = substr(data, 1, 18) || "
                                              "x'FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF' WHERE hex(substr(data, 1, 2)) = '6000';"));
    WhileLoaded("POST1", [&] {
        g_ComputeCTAPCode = 6;
        // The failure is told to the person in a message, so an agent must be in place before the
        // call to receive it. Its transcript then holds the text to check.
        ua::UnattendedAgent agent;
        ua::ScopedAgent scoped(agent);
        AfterPostingsChanged(5);
        EXPECT_TRUE(agent.transcript().Contains("The property losses carried forward could not be stored."))
            << agent.transcript().Text();
        EXPECT_EQ(GetCT600StructForCTAP(6)->schedule_a_losses.loaded, 0) << "not taken as read";
        // The status must be neither success nor "key not found". Success would mean that the
        // record was replaced by a readable one, "not found" that it was deleted.
        const int status = ReadPageRecord(96, 6, 0, ScheduleALossesFieldTable(), "test");
        EXPECT_NE(status, kBsOk);
        EXPECT_NE(status, kBsKeyNotFound) << "the record is still there, neither deleted nor replaced";
    });
}

// POST1 with three directors: Ann, in office throughout; Bob, who resigned before the period; Cat, without dates.
class UpdateProfitsDirectorsTest : public PostingScreensTest {
protected:
    std::vector<host::ClientSpec> Clients() override {
        std::vector<host::ClientSpec> clients = PostingScreensTest::Clients();
        host::ClientSpec& c = clients.front();
        // An empty date text leaves the field at its default, which stands for no date. The order
        // follows from the id: 11, 12 and 13 become 1, 2 and 3.
        auto director = [](const char* name, std::uint32_t id, const char* appointed, const char* resigned) {
            host::DirectorSpec d;
            d.name = name;
            d.analysis_id = id;
            d.order = static_cast<std::int32_t>(id - 10);
            if (*appointed != '\0') host::ParseIsoDate(appointed, &d.appointed);
            if (*resigned != '\0') host::ParseIsoDate(resigned, &d.resigned);
            return d;
        };
        c.directors = {director("ANN SMITH", 11, "2020-05-01", ""), director("BOB JONES", 12, "2019-01-01", "2022-12-31"),
                       director("CAT BROWN", 13, "", "")};
        return clients;
    }
    // The remuneration record of the director; false when there is none.
    static bool Kept(std::uint32_t id, double* value) {
        // The table has one row, which sends the field straight into the caller's variable. The
        // empty row after it marks the end, as the table is passed without a length.
        const FAC_ROW rows[] = {{kDirectorRemunerationField, 8, kFacNumber, value}, {}};
        // The record is kept per director, so the analysis id goes where other page records have
        // the code of the CTAP.
        return ReadPageRecord(kDirectorRemunerationRecordType, static_cast<std::int32_t>(id), 0, rows, "test") == 0;
    }
};

// The pattern is that of turnover and expenses, with account 43 debited and 27 credited. From
// 10,000 to 12,000 the ledger gets -10,000 and then +12,000. Going back to 0 posts -12,000 and
// deletes the kept record, so a later figure would post in full.
TEST_F(UpdateProfitsDirectorsTest, RemunerationPostsOnlyTheDifferencesBetweenSalariesAndExpenses) {
    struct Step {
        const char* name;
        double remuneration;
        std::vector<Journal> journals;  // posted by this step
    };
    const Step steps[] = {
        {"keyed", 10000, {{10000, 43, 27}}},
        {"changed", 12000, {{-10000, 43, 27}, {12000, 43, 27}}},
        {"unchanged", 12000, {}},
        {"back to 0", 0, {{-12000, 43, 27}}},
    };
    WhileLoaded("POST1", [&] {
        std::size_t seen = 0;
        for (const Step& s : steps) {
            ASSERT_TRUE(PostDirectorRemuneration(11, s.remuneration)) << s.name;
            bool flagged = false;
            const std::vector<Journal> all = Journals(&flagged);
            ASSERT_GE(all.size(), seen) << s.name;
            EXPECT_EQ(std::vector<Journal>(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end()), s.journals)
                << s.name;
            seen = all.size();
            // Starts at -1, a value that no step keeps, so a read that left the variable alone
            // could not pass for a match.
            double kept = -1;
            EXPECT_EQ(Kept(11, &kept), s.remuneration != 0) << s.name << ": a figure of 0 keeps no record";
            if (s.remuneration != 0) {
                EXPECT_DOUBLE_EQ(kept, s.remuneration) << s.name;
            }
        }
        // The journals are of the directors' salaries sub-account and carry the director.
        KQ_FCB* fcb = ORBAPostingsDataAccess::GetPostFCB();
        ASSERT_NE(fcb, nullptr);
        // The key is built as in Journals, to reach the first line after the import. Journal does
        // not hold the sub-account, so the line itself is read here.
        std::memset(fcb->key, 0, fcb->key_length);
        const std::uint32_t word = 10000, from = 4;
        std::memcpy(fcb->key, &word, 4);
        std::memcpy(fcb->key + 4, &from, 4);
        ASSERT_EQ(_bt(kBtGetGreaterEqual, fcb, 0, "test", __LINE__, 0), kBsOk);
        ASSERT_EQ(UnpackORBAPosting(), 0);
        // Sub-account 1 of account 43 is where a director's salary is counted.
        EXPECT_EQ(orba_posting.debit_account, 43u);
        EXPECT_EQ(orba_posting.debit_sub_account, 1u);
    });
}

// Both refusals must come before anything is written, so the ledger and the kept record are
// checked after each. The id 99 belongs to none of the three directors.
TEST_F(UpdateProfitsDirectorsTest, NoRemunerationIsPostedOrKeptForAStrangerOrWithoutWriteAccess) {
    struct Case {
        const char* name;
        std::uint32_t id;
        bool withdrawn;
    } const cases[] = {{"not a director of the client", 99, false}, {"no write access", 11, true}};
    WhileLoaded("POST1", [&] {
        for (const Case& c : cases) {
            bustax::WithdrawWriteAccess(c.withdrawn);
            EXPECT_FALSE(PostDirectorRemuneration(c.id, 5000)) << c.name;
            // Given back inside the loop, so the checks and the next case run with access whatever
            // this case had set.
            bustax::WithdrawWriteAccess(false);
            bool flagged = false;
            EXPECT_TRUE(Journals(&flagged).empty()) << c.name;
            double kept = 0;
            EXPECT_FALSE(Kept(c.id, &kept)) << c.name;
        }
    });
}

// "ok" on the director's form posts and keeps the figure at once. The script then leaves Update
// Profits by Cancel, opens it again and must still find 10,000. The second visit ends in Cancel on
// both forms and adds nothing, so there is one journal.
TEST_F(UpdateProfitsDirectorsTest, TheScreenListsTheDirectorsOfThePeriodAndKeysTheirRemuneration) {
    const std::string t = Run(
        "menu 29015\n"
        "expect box Warning\n"
        "answer yes\n"
        "expect form Update Profits\n"
        "dblclick Directors' Remuneration = ANN SMITH\n"
        "expect form Director details\n"
        "expect field Name = ANN SMITH\n"
        "expect field Remuneration = 0.00\n"
        "set Remuneration = 10,000\n"
        "ok\n"
        "expect form Update Profits\n"
        "cancel\n"
        "menu 29015\n"
        "answer yes\n"
        "dblclick Directors' Remuneration = ANN SMITH\n"
        "expect field Remuneration = 10,000.00\n"
        "cancel\n"
        "cancel\n");
    EXPECT_EQ(t.find("error"), std::string::npos) << t;
    EXPECT_NE(t.find("ANN SMITH | \u00a30.00"), std::string::npos) << t;
    EXPECT_NE(t.find("CAT BROWN | \u00a30.00"), std::string::npos) << t;
    EXPECT_NE(t.find("ANN SMITH | \u00a310000.00"), std::string::npos) << t << "the screen shows what was kept";
    // This director resigned on 31 December 2022, one day before the period starts. The one
    // without dates is listed, as a missing date sets no limit.
    EXPECT_EQ(t.find("BOB JONES"), std::string::npos) << t << "his directorship ended before the period";
    WhileLoaded("POST1", [&] {
        double kept = 0;
        ASSERT_TRUE(Kept(11, &kept));
        EXPECT_DOUBLE_EQ(kept, 10000);
        bool flagged = false;
        EXPECT_EQ(Journals(&flagged), (std::vector<Journal>{{10000, 43, 27}}));
    });
}

// The remuneration follows the rule of the profit figures: if the kept 10,000 cannot be read, the
// amount to reverse is unknown, so the call fails and the ledger stays as it was.
TEST_F(UpdateProfitsDirectorsTest, AKeptRemunerationThatCannotBeReadPostsNothing) {
    const fs::path table = dir_ / "dvar1350.kql";
    ASSERT_TRUE(fs::exists(table));
    WhileLoaded("POST1", [&] {
        ASSERT_TRUE(PostDirectorRemuneration(11, 10000));
        // The record's data area is damaged as a failing disk would leave it.
        ASSERT_TRUE(ExecOn(table, "UPDATE records SET data = substr(data, 1, 18) || "
                                  "x'FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF' WHERE hex(substr(data, 1, 2)) = 'E300';"));
        EXPECT_FALSE(PostDirectorRemuneration(11, 12000));
        bool flagged = false;
        EXPECT_EQ(Journals(&flagged), (std::vector<Journal>{{10000, 43, 27}})) << "only the first figure is posted";
    });
}

// A date of 0 means none, and both ends of the period count as inside. In a period from 100 to
// 200, an appointment on day 200 is listed and one on 201 is not, while a resignation on day 100
// is listed and one on 99 is not.
TEST(UpdateProfitsDirectors, ADirectorIsListedWhenTheDirectorshipOverlapsThePeriod) {
    const long start = 100, end = 200;
    struct Case {
        long appointed, resigned;
        bool listed;
    } const cases[] = {{0, 0, true},     {50, 0, true},    {200, 0, true},  {201, 0, false}, {0, 99, false},
                       {0, 100, true},   {150, 160, true}, {50, 250, true}, {10, 20, false}, {300, 400, false}};
    for (const Case& c : cases)
        EXPECT_EQ(DirectorServedInPeriod(c.appointed, c.resigned, start, end), c.listed)
            << c.appointed << ".." << c.resigned;
}


// The two journals of one call belong together. If the second is refused, the first must be
// removed and no figure kept, or the next attempt would work from figures that the ledger does not
// hold.
TEST_F(PostingScreensTest, AJournalThatFailsTakesBackTheOnesPostedBeforeIt) {
    fs::path ledger;
    for (const auto& e : fs::directory_iterator(dir_ / "postings")) {
        const std::string name = e.path().filename().string();
        // The ledger's file starts with "eltd" and ends in "p.kql". The business-tax file starts
        // with "bteltd" and so fails the first test. The length is checked before the subtraction,
        // which would wrap round on a very short name.
        if (name.rfind("eltd", 0) == 0 && name.size() > 5 && name.substr(name.size() - 5) == "p.kql") ledger = e.path();
    }
    ASSERT_FALSE(ledger.empty());
    WhileLoaded("POST1", [&] {
        bool flagged = false;
        // The ledger takes the two lines of one journal, then refuses every line as a full disk would.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(ledger.string().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM records", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        // The trigger counts from the lines present now. With the limit at held + 2, the inserts
        // that find held and held + 1 records go through, and the third insert finds held + 2 and
        // is refused.
        const int held = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        // This connection is closed before the trigger is created and the module writes, so it
        // cannot hold a lock that gets in their way.
        sqlite3_close(db);
        ASSERT_TRUE(ExecOn(ledger, "CREATE TRIGGER full BEFORE INSERT ON records WHEN (SELECT count(*) FROM records) >= " +
                                       std::to_string(held + 2) + " BEGIN SELECT RAISE(ABORT, 'full'); END;"));
        // Turnover and expenses both keyed: the turnover journal goes in, the expenses journal is refused.
        EXPECT_FALSE(PostUpdateProfits(50000, 4000, 0.0, false));
        EXPECT_TRUE(Journals(&flagged).empty()) << "the turnover journal was taken back";
        ASSERT_TRUE(ExecOn(ledger, "DROP TRIGGER full;"));
        // Nothing was kept, so both figures post in full now.
        ASSERT_TRUE(PostUpdateProfits(50000, 4000, 0.0, false));
        EXPECT_EQ(Journals(&flagged), (std::vector<Journal>{{-50000, 1, 692}, {4000, 27, 692}}));
    });
}

// Two boxes appear, one after the other, and both are answered Yes before the window opens. The
// files are new and the imported postings went with the old ones, so the first posting keyed gets
// number 1 and stands alone.
TEST_F(PostingScreensTest, AClientWithoutPostingFilesGetsThemOnYesAndKeysAPosting) {
    const std::vector<std::string> removed = RemovePostingFiles();
    // One file is the ledger's and the other the business-tax file. The checks below mean
    // something only if both were there and are now gone.
    ASSERT_EQ(removed.size(), 2u);
    const std::string t = RunWithoutPostingEntry(
        "expect box Business Tax Posting Entry\n"
        "answer yes\n"
        "expect box Business Tax Posting Entry\n"
        "answer yes\n" +
        std::string(kOpenExpenses) +
        "push 1505\n"
        "set Description = First posting\n"
        "set Amount = 420\n"
        "choose Expense Type = Depreciation\n"
        "ok\n"
        "ok\n");
    for (const std::string& n : removed) EXPECT_TRUE(fs::exists(dir_ / "postings" / n)) << n << "\n" << t;
    const auto rows = Postings(3, 3);
    ASSERT_EQ(rows.size(), 1u) << t;
    EXPECT_EQ(rows[0].number, 1u);
    EXPECT_DOUBLE_EQ(rows[0].amount, 420.0);
}

// Calls the step that handles the result of loading a client directly, without the window. After
// Yes, both files exist again, the toolbar carries the chart and entry 1 of the ledger belongs to
// the client's last period.
TEST_F(PostingScreensTest, AMissingChartConnectionIsMadeOnYesWithAnEntryOfTheLatestPeriod) {
    const std::vector<std::string> removed = RemovePostingFiles();
    Select("POST1");
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("expect box Business Tax Posting Entry\nanswer yes\n");
    // The agent has to be in force before the setup runs, as the question is asked inside the
    // call.
    ua::ScopedAgent scoped(agent);
    ClientSetup setup(&g_CTaxCurrency);
    EXPECT_EQ(setup.ProcessLoadClientResult(4, &g_CTaxCurrency), 4) << agent.transcript().Text();
    for (const std::string& n : removed) EXPECT_TRUE(fs::exists(dir_ / "postings" / n)) << n;
    EXPECT_STREQ(GetToolBar()->chart_code, "ELTD");
    host::ClientSummary client;
    ASSERT_TRUE(host::FindClient("POST1", &client));
    ASSERT_FALSE(client.period_ids.empty());
    const std::string name = BtFile().filename().string();
    const std::string code = name.substr(6, name.size() - 6 - 4);
    // The ledger is opened by hand with the code cut from the business-tax file's name, since no
    // client is loaded here to supply it. It is closed again at the end of the test.
    KQ_FCB* ledger = ORBAPostingsDataAccess::OpenPostFCB(code.c_str(), "ELTD");
    ASSERT_NE(ledger, nullptr);
    PostingEntryRecord entry;
    ASSERT_EQ(ReadPostingEntryRecord(ledger, 1, &entry), kBsOk);
    EXPECT_EQ(entry.period_id, client.period_ids.back());
    ORBAPostingsDataAccess::ClosePostFCB();
}

// Two ways to end without files: the person says No, or says Yes while the posting folder is too
// deep for the file names. In the second case a message gives the reason and the folder stays
// empty.
TEST_F(PostingScreensTest, NoOrAnUnfitPostingFolderCreatesNothing) {
    const std::vector<std::string> removed = RemovePostingFiles();
    std::string t = RunWithoutPostingEntry("expect box Business Tax Posting Entry\nanswer no\n");
    for (const std::string& n : removed) EXPECT_FALSE(fs::exists(dir_ / "postings" / n)) << n << "\n" << t;
    EXPECT_EQ(t.find("form \"Posting\""), std::string::npos);

    // The folder name is sized so that the whole path has 250 characters. If dir_ has 40, the name
    // gets 250 - 40 - 1 = 209, the 1 being the separator. The folder itself fits within 255, but
    // not with a file name added.
    const fs::path deep = dir_ / std::string(250 - dir_.string().size() - 1, 'd');
    fs::create_directories(deep);
    ASSERT_TRUE(kq::IniSetString("CTAX", "POSTINGPATH", deep.string()));
    t = RunWithoutPostingEntry("expect box Business Tax Posting Entry\nanswer yes\nanswer ok\n");
    EXPECT_NE(t.find("longer than 255"), std::string::npos) << t;
    EXPECT_TRUE(fs::is_empty(deep)) << t;
}

// A chart or code becomes part of a file name, so an empty one, or one with a slash, dots or a
// blank, is refused. A refusal leaves the path empty and gives a reason, so a caller cannot go on
// with half a path.
TEST_F(PostingScreensTest, TheLedgerPathIsRefusedForUnsafeCodesOrWhenTooLong) {
    struct Case {
        const char* chart;
        const char* code;
        bool ok;
    } const cases[] = {{"ELTD", "AB1", true},  {"EL/D", "AB1", false}, {"ELTD", "..", false},
                       {"ELTD", "", false},    {"", "AB1", false},     {"ELTD", "A B", false}};
    for (const Case& c : cases) {
        std::string path, reason;
        EXPECT_EQ(LedgerPostingFilePath(c.chart, c.code, &path, &reason), c.ok) << c.chart << " " << c.code;
        if (c.ok) {
            EXPECT_EQ(fs::path(path).filename().string(), std::string(c.chart) + c.code + "p.kql");
        } else {
            EXPECT_TRUE(path.empty());
            EXPECT_FALSE(reason.empty());
        }
    }
    // A posting folder that fits, under a path that together with the file's name does not.
    const fs::path deep = dir_ / std::string(250 - dir_.string().size() - 1, 'd');
    fs::create_directories(deep);
    ASSERT_TRUE(kq::IniSetString("CTAX", "POSTINGPATH", deep.string()));
    std::string path, reason;
    // The folder has 250 characters, and the separator with "ELTDAB1p.kql" adds 13, which makes
    // 263 and passes the limit of 255.
    EXPECT_FALSE(LedgerPostingFilePath("ELTD", "AB1", &path, &reason));
    EXPECT_NE(reason.find("255"), std::string::npos) << reason;
}

// A company with two accounting periods, so two ledger entries and one business-tax entry each.
class PostingEntryChoiceTest : public navtest::ModuleFixture {
protected:
    std::vector<host::ClientSpec> Clients() override {
        host::ClientSpec c = navtest::Company("TWO1", 8002, "2022-01-01", "2022-12-31");
        // The second period is a copy of the first with new dates, so the two differ in nothing
        // else that the test sets.
        host::PeriodSpec next = c.periods[0];
        host::ParseIsoDate("2023-01-01", &next.start);
        host::ParseIsoDate("2023-12-31", &next.end);
        c.periods.push_back(next);
        return {c};
    }
};

// The number of entries for the period decides what happens. One is returned without asking,
// several are shown in a list, and none gives 0. Leaving the list also gives 0, so a caller can
// treat 0 as "no entry chosen" in both cases.
TEST_F(PostingEntryChoiceTest, OneEntryOfThePeriodIsTakenSeveralAreOfferedNoneGivesZero) {
    // Each variable starts at a value other than the one expected, so a call that never ran cannot
    // pass the checks after the load.
    std::uint32_t single = 1, unknown = 1, chosen = 0, left = 1;
    std::string heading;
    WhileLoaded(
        "TWO1",
        [&] {
            PostingEntryRecord second;
            // The ledger is opened first because the next line reads the entry through the global
            // g_post_fcb.
            ASSERT_NE(ORBAPostingsDataAccess::OpenPostFCB(g_CTaxCurrency.posting_code, g_CTaxCurrency.chart_code),
                      nullptr);
            ASSERT_EQ(ReadPostingEntryRecord(g_post_fcb, 2, &second), kBsOk);
            // The period asked about must differ from the loaded one, otherwise the test could
            // pass on the client's current entry.
            ASSERT_NE(second.period_id, g_CTaxCurrency.period_id);
            single = ChoosePostingFileEntry(second.period_id);
            unknown = ChoosePostingFileEntry(second.period_id + 7);
            // A second business-tax entry of the same ledger entry: the person is asked.
            ASSERT_EQ(WriteBusinessTaxEntry(ClientBtPostingFile(), 3, 2, "Restated", 0), kBsOk);
            // The description is cleared first and copied right after the choice, so the heading
            // checked is the one this call left, not an earlier one or that of the next call.
            std::memset(g_CTaxCurrency.entry_description, 0, sizeof g_CTaxCurrency.entry_description);
            chosen = ChoosePostingFileEntry(second.period_id);
            heading = g_CTaxCurrency.entry_description;
            left = ChoosePostingFileEntry(second.period_id);
        },
        "choose Restated\ncancel\n");
    EXPECT_EQ(single, 2u) << transcript_;
    EXPECT_EQ(unknown, 0u);
    EXPECT_EQ(chosen, 3u) << transcript_;
    EXPECT_EQ(left, 0u) << "leaving the list chooses nothing";
    EXPECT_EQ(heading, "No description");
    EXPECT_NE(transcript_.find("Select last year's Vazivudi Rur posting file entry"), std::string::npos)
        << transcript_;
}

// A company on a chart that is not version 2 with two named directors: the first voted 5,000 (account 335), the
// second nothing.
class DirectorsPostingTest : public PostingScreensTest {
protected:
    std::vector<host::ClientSpec> Clients() override {
        host::ClientSpec c = navtest::Company("POST1", 8002, "2023-01-01", "2023-12-31");
        c.accounts.push_back({335, 0, "Directors' remuneration", 0});
        // Expense totals are given as negative amounts, so -5,000 here is a voted total of 5,000.
        c.periods[0].totals[335] = -5000.0;
        host::DirectorSpec jane;
        jane.name = "Jane Smith";
        jane.ni_number = "AB123456C";
        host::DirectorSpec tom;
        tom.name = "Tom Brown";
        c.directors = {jane, tom};
        return {c};
    }

    // Writes the details record of a director slot of entry 1 through the posting file's owner.
    void WriteDetails(std::uint32_t slot, const char* description, double bonus, double notPaid) {
        const std::string name = BtFile().filename().string();
        const std::string code = name.substr(6, name.size() - 6 - 4);
        KQ_FCB* fcb = FCBBroker::Get(10, "ELTD", code.c_str());
        ASSERT_NE(fcb, nullptr);
        POSTING p{};
        p.kind = kKindSpecific;
        p.entry = 1;
        p.posting_type = kPostingTypeDirectors;
        p.number = slot + 1;
        std::snprintf(p.description, sizeof p.description, "%s", description);
        p.directors[0] = bonus;
        p.directors[1] = notPaid;
        ASSERT_EQ(WriteBusinessTaxPosting(fcb, p), kBsOk);
        FCBBroker::Release(10);
    }
};

// Leaves two forms open, the postings window and the director's form above it, so a script that
// follows needs "ok" for both.
constexpr const char* kOpenJane =
    "menu 20002\n"
    "select Categories = Posting categories/Directors' Remuneration\n"
    "select Postings = 1. Jane Smith\n"
    "push 1503\n"
    "expect form Edit Director\n";

// On this chart the voted 5,000 is fixed and the bonus is taken out of it. A bonus of 6,000 is
// refused; 1,000 leaves a salary of 4,000. With 750 not paid, 5,000 - 750 = 4,250 is allowable,
// and 750 + 300 brought forward - 100 now paid = 950 is carried forward.
TEST_F(DirectorsPostingTest, ABonusSplitsTheVotedTotalAndOneAboveItIsRefused) {
    const std::string t = Run(std::string(kOpenJane) +
                              "expect field 1615 = 5,000.00\n"
                              "set 1614 = 6,000\n"
                              "ok\n"
                              "set 1614 = 1,000\n"
                              "set 1616 = 750\n"
                              "set 1619 = 300\n"
                              "set 1620 = 100\n"
                              "set 1614 = 1,000\n"
                              "expect field 1613 = 4,000.00\n"
                              "expect field 1617 = 4,250.00\n"
                              "expect field 1622 = 950.00\n"
                              "ok\n"
                              "ok\n");
    EXPECT_NE(t.find(kDirectorFigureTooHigh), std::string::npos) << t;
    EXPECT_NE(t.find("Director successfully changed"), std::string::npos) << t;
    const auto details = Postings(kPostingTypeDirectors, kKindSpecific);
    ASSERT_EQ(details.size(), 1u) << t;
    EXPECT_EQ(details[0].number, 1u);
    EXPECT_EQ(details[0].last_field, 0u);
    EXPECT_STREQ(details[0].description, "AB123456C");
    EXPECT_DOUBLE_EQ(details[0].directors[0], 1000.0);
    EXPECT_DOUBLE_EQ(details[0].directors[1], 750.0);
    EXPECT_DOUBLE_EQ(details[0].directors[3], 300.0);
    EXPECT_DOUBLE_EQ(details[0].directors[4], 100.0);
}

// A details record with no figures left is deleted, but only if the number stored in it matches
// the one on the form. If it differs, the record stays with zero figures and takes the number
// shown.
TEST_F(DirectorsPostingTest, ClearedFiguresDeleteTheDetailsUnlessTheNumberShownDiffers) {
    struct Case {
        const char* stored;  // the description of the details record before
        std::size_t left;    // details records afterwards
    } const cases[] = {{"AB123456C", 0}, {"ZZ999999Z", 1}};
    for (const Case& c : cases) {
        // Run again for each case, as the first one ends with the record deleted.
        WriteDetails(0, c.stored, 500, 200);
        const std::string t = Run(std::string(kOpenJane) +
                                  "expect field 1614 = 500.00\n"
                                  "set 1614 = 0\n"
                                  "set 1616 = 0\n"
                                  "ok\n"
                                  "ok\n");
        const auto details = Postings(kPostingTypeDirectors, kKindSpecific);
        ASSERT_EQ(details.size(), c.left) << c.stored << "\n" << t;
        if (c.left == 1) {
            EXPECT_STREQ(details[0].description, "AB123456C");
            EXPECT_DOUBLE_EQ(details[0].directors[0], 0.0);
            EXPECT_DOUBLE_EQ(details[0].directors[1], 0.0);
        }
    }
}

// The second director has no details record, so deleting that row just gives a message. The first
// has one, and it goes after the question is answered Yes. The rows come from the client's
// directors, so deleting means removing the details and not the director.
TEST_F(DirectorsPostingTest, DeletingADirectorRowDeletesOnlyItsDetails) {
    WriteDetails(0, "AB123456C", 500, 0);
    const std::string t = Run(
        "menu 20002\n"
        "select Categories = Posting categories/Directors' Remuneration\n"
        "select Postings = 2. Tom Brown\n"
        "push 1506\n"
        "select Postings = 1. Jane Smith\n"
        "push 1506\n"
        "expect box Delete\n"
        "answer yes\n"
        "ok\n");
    EXPECT_NE(t.find("No details to delete for director"), std::string::npos) << t;
    EXPECT_TRUE(Postings(kPostingTypeDirectors, kKindSpecific).empty()) << t;
}

// Changing a figure on the form and pressing "ok" on both forms must leave the posting file byte
// for byte as it was.
TEST_F(DirectorsPostingTest, WithoutWriteAccessTheDirectorsFormWritesNothing) {
    const std::string before = BtFileBytes();
    bustax::WithdrawWriteAccess(true);
    const std::string t = Run(std::string(kOpenJane) + "set 1614 = 1,000\nok\nok\n");
    bustax::WithdrawWriteAccess(false);
    EXPECT_EQ(BtFileBytes(), before) << t;
}

// Available is the voted total of the slot less the bonus in the details: 5,000 - 1,000 = 4,000
// for the first director, 0 - 1,000 = -1,000 for the second. An override changes whose voted total
// is used, while the bonus still comes from the details passed in.
TEST_F(DirectorsPostingTest, TheDirectorIndexOverrideTakesTheVotedTotalOfItsSlotWhileItLasts) {
    // Jane (slot 0) voted 5,000; Tom (slot 1) nothing; the details of the row hold a bonus of 1,000.
    POSTING details{};
    details.directors[0] = 1000;
    struct Case {
        const char* name;
        int override_slot;  // kNoDirectorIndexOverride: none
        int row;
        double available;
    } const cases[] = {
        {"no override, Tom's row", kNoDirectorIndexOverride, 1, -1000},
        {"no override, Jane's row", kNoDirectorIndexOverride, 0, 4000},
        {"Jane's slot over Tom's row", 0, 1, 4000},
        {"Tom's slot over Jane's row", 1, 0, -1000},
    };
    WhileLoaded("POST1", [&] {
        for (const Case& c : cases) {
            {
                // The override ends with this object, so the inner block has to close before the
                // check that it was cleared.
                ScopedDirectorIndexOverride scope(c.override_slot);
                EXPECT_EQ(DirectorIndexOverride(), c.override_slot) << c.name;
                EXPECT_DOUBLE_EQ(GetDirectorRemunerationAvailable(c.row, details), c.available) << c.name;
                EXPECT_DOUBLE_EQ(GetDirectorRemunerationPosted(c.row, details), 1000.0) << c.name;
            }
            EXPECT_EQ(DirectorIndexOverride(), kNoDirectorIndexOverride) << c.name << ": cleared with its scope";
        }
    });
}

// Jane and Tom of a company with two trades; the allocations share their remuneration out between the trades.
class MultipleTradeDirectorsPostingTest : public DirectorsPostingTest {
protected:
    std::vector<host::ClientSpec> Clients() override {
        // The two directors and the voted total come from the base fixture. Both trades run for
        // the whole period, so neither is left out by its dates.
        std::vector<host::ClientSpec> clients = DirectorsPostingTest::Clients();
        host::ClientSpec& c = clients.front();
        for (const auto& [id, name] : {std::pair<std::uint32_t, const char*>{1, "Retail"}, {2, "Wholesale"}}) {
            host::TradeSpec t;
            t.id = id;
            t.name = name;
            t.start = c.periods[0].start;
            t.end = c.periods[0].end;
            c.trades.push_back(t);
        }
        // The accounts go whole to the first trade, so the client opens without the unallocated-figures warning.
        for (host::PeriodSpec& period : c.periods)
            for (const auto& [account, total] : period.totals) period.trade_allocations.push_back({account, 1, 100});
        return clients;
    }
    void SetUp() override {
        // The base comes first, as it imports the client whose number is looked up next and used
        // to store the allocations.
        DirectorsPostingTest::SetUp();
        using Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation;
        host::ClientSummary summary;
        ASSERT_TRUE(host::FindClient("POST1", &summary));
        const PMCO_INT_REF client{kClientKindCompany, summary.client_no};
        // The values are, in order, account, sub-account, trade, amount and director. The last
        // five rows hold entries that must not count for the first director.
        const CMultipleTradeAllocation allocations[] = {
            {43, 1, 1, 3000, 1},   // Jane (the first director), Retail: salary
            {43, 2, 1, 500, 1},    // and bonus
            {43, 1, 2, 1000, 1},   // Wholesale: salary
            {151, 3, 2, 250, 1},   // and a fee on another remuneration account
            {43, 4, 2, 0, 1},      // no amount
            {60, 1, 2, 700, 1},    // not a remuneration account
            {43, 5, 2, 800, 1},    // not a remuneration sub-account
            {43, 1, 1, 9000, 2},   // Tom
            {43, 1, 1, 4000, 0},   // no director
        };
        for (const CMultipleTradeAllocation& a : allocations)
            ASSERT_TRUE(CMultipleTradeAllocation::StoreTradeAllocation(client, 1, a));
    }
};

// Each trade has its own total to check against: 3,000 + 500 = 3,500 for Retail and 1,000 + 250 =
// 1,250 for Wholesale. So 1,300 not paid is refused in Wholesale. The 200 keyed for Retail must
// survive the change of trade, which gives two records.
TEST_F(MultipleTradeDirectorsPostingTest, EachTradeShowsTheDirectorsAllocationAndKeepsItsOwnDetails) {
    const std::string t = Run(std::string(kOpenJane) +
                              "expect field 1613 = 3,000.00\n"
                              "expect field 1614 = 500.00\n"
                              "expect field 1615 = 3,500.00\n"
                              "set 1616 = 200\n"
                              "choose 1644 = Wholesale\n"
                              "expect field 1613 = 1,000.00\n"
                              "expect field 1614 = 250.00\n"
                              "expect field 1615 = 1,250.00\n"
                              "expect field 1616 = 0.00\n"
                              "set 1616 = 1,300\n"
                              "ok\n"
                              "set 1616 = 100\n"
                              "ok\n"
                              "ok\n");
    EXPECT_NE(t.find(kDirectorFigureTooHigh), std::string::npos) << t;
    const auto details = Postings(kPostingTypeDirectors, kKindSpecific);
    ASSERT_EQ(details.size(), 2u) << t;
    struct Expected {
        std::uint32_t trade;
        double bonus, notPaid;
    } const expected[] = {{1, 500, 200}, {2, 250, 100}};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(details[i].number, 1u);
        // Both records have number 1, that of the director, so the trade in last_field is what
        // keeps them apart.
        EXPECT_EQ(details[i].last_field, expected[i].trade);
        EXPECT_EQ(details[i].trade_no, expected[i].trade);
        EXPECT_DOUBLE_EQ(details[i].directors[0], expected[i].bonus) << expected[i].trade;
        EXPECT_DOUBLE_EQ(details[i].directors[1], expected[i].notPaid) << expected[i].trade;
    }
}

// Sub-account 1 counts as salary and 2 to 4 as bonus; 0 and 5 count as neither. For the first
// trade and director, the salary is 3,000 + 100 = 3,100 and the bonus 500 + 20 + 5 = 525. Account
// 42 and the row for director 0 are passed over, and a trade or director without rows gives zeros.
TEST(DirectorTradeRemunerationSplit, OnlyTheTradeAndDirectorsRemunerationAccountsCount) {
    using Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation;
    const std::vector<CMultipleTradeAllocation> allocations = {
        {43, 1, 1, 3000, 1}, {388, 1, 1, 100, 1}, {43, 2, 1, 500, 1}, {344, 3, 1, 20, 1}, {220, 4, 1, 5, 1},
        {43, 1, 2, 1000, 1}, {43, 1, 1, 9000, 2}, {42, 1, 1, 70, 1}, {43, 0, 1, 60, 1}, {43, 5, 1, 60, 1},
        {43, 1, 1, 4000, 0}};
    struct Case {
        std::uint32_t trade, director;
        double salary, bonus;
    } const cases[] = {{1, 1, 3100, 525}, {2, 1, 1000, 0}, {1, 2, 9000, 0}, {3, 1, 0, 0}, {1, 3, 0, 0}};
    for (const Case& c : cases) {
        const DirectorRemunerationSplit split = DirectorTradeRemuneration(allocations, c.trade, c.director);
        EXPECT_DOUBLE_EQ(split.salary, c.salary) << "trade " << c.trade << " director " << c.director;
        EXPECT_DOUBLE_EQ(split.bonus, c.bonus) << "trade " << c.trade << " director " << c.director;
    }
}

// A company on a version-2 chart: its directors' figures come from the analysis of the remuneration accounts, in
// the ledger's order. Ann (order 1) has a salary of 30,000 and a bonus of 5,000; Bob (order 2) a salary of 20,000.
class Version2DirectorsPostingTest : public PostingScreensTest {
protected:
    std::vector<host::ClientSpec> Clients() override {
        host::ClientSpec c = navtest::Company("POST1", 8002, "2023-01-01", "2023-12-31");
        host::DirectorSpec bob;
        bob.name = "BOB JONES";
        bob.ni_number = "CD654321A";
        bob.analysis_id = 12;
        bob.order = 2;
        host::DirectorSpec ann;
        ann.name = "ANN SMITH";
        ann.ni_number = "AB123456C";
        ann.analysis_id = 11;
        ann.order = 1;
        // The directors are given in the opposite order to their order field, so the test fails if
        // the rows follow the list as imported.
        c.directors = {bob, ann};
        // The values are account, sub-account, the director's analysis id and the amount, negative
        // as for other expenses. The id, not the position in the list, ties the amount to the
        // director.
        c.periods[0].director_analysis = {{43, 1, 11, -30000}, {43, 2, 11, -5000}, {43, 1, 12, -20000}};
        return {c};
    }
    void SetUp() override {
        PostingScreensTest::SetUp();
        // The chart is turned into version 2 after the import and before a test loads the client,
        // because the version and the base chart are taken from this header on loading.
        ChartHeader header;
        header.version = 2;
        std::strcpy(header.family, "LTD2");
        ASSERT_EQ(WriteChartHeader("ELTD", header), kBsOk);
    }
};

// On this chart, available is the salary and posted the bonus, both from the analysis. That is why
// they are right here even though the details record passed in is empty.
TEST_F(Version2DirectorsPostingTest, RowsFollowTheFirstCTAPsDirectorsInTheLedgersOrder) {
    struct Row {
        const char* name;
        double salary, bonus;
    } const rows[] = {{"1. ANN SMITH", 30000, 5000}, {"2. BOB JONES", 20000, 0}};
    WhileLoaded("POST1", [&] {
        ASSERT_EQ(g_CTaxCurrency.version2, 1);
        EXPECT_STREQ(g_CTaxCurrency.base_chart, "LTD2");
        // The directors are put in order first, then their remuneration for the first CTAP is
        // read, so a row number means the same director in every call below.
        ReadDirectorsSorted();
        ASSERT_EQ(ReadDirectorsRemuneration(6), 1);
        const POSTING details{};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(DirectorRowName(i), rows[i].name);
            EXPECT_DOUBLE_EQ(GetDirectorRemunerationAvailable(i, details), rows[i].salary) << rows[i].name;
            EXPECT_DOUBLE_EQ(GetDirectorRemunerationPosted(i, details), rows[i].bonus) << rows[i].name;
            // The row's position names the director; an override of the ledger's slots does not apply.
            ScopedDirectorIndexOverride scope(1 - i);
            EXPECT_DOUBLE_EQ(GetDirectorRemunerationAvailable(i, details), rows[i].salary) << rows[i].name;
        }
        EXPECT_EQ(DirectorNodeAt(2), nullptr) << "no row past the last director";
    });
}

// The total is worked out as 30,000 + 5,000 = 35,000, so 35,001 not paid is refused by 1. With
// 2,000 not paid, 33,000 is allowable, and 2,000 + 500 - 200 = 2,300 is carried forward.
TEST_F(Version2DirectorsPostingTest, TheFormTotalsSalaryAndBonusAndChecksOnlyTheUnpaidFigures) {
    const std::string t = Run(
        "menu 20002\n"
        "select Categories = Posting categories/Directors' Remuneration\n"
        "select Postings = 1. ANN SMITH\n"
        "push 1503\n"
        "expect form Edit Director\n"
        "expect field 1612 = ANN SMITH\n"
        "expect field 1611 = AB123456C\n"
        "expect field 1613 = 30,000.00\n"
        "expect field 1614 = 5,000.00\n"
        "expect field 1615 = 35,000.00\n"
        "set 1616 = 35,001\n"
        "ok\n"
        "set 1616 = 2,000\n"
        "set 1619 = 500\n"
        "set 1620 = 200\n"
        "set 1618 = 0\n"
        "expect field 1617 = 33,000.00\n"
        "expect field 1621 = 2,000.00\n"
        "expect field 1622 = 2,300.00\n"
        "ok\n"
        "ok\n");
    EXPECT_NE(t.find(kDirectorFigureTooHigh), std::string::npos) << t;
    EXPECT_NE(t.find("Director successfully changed"), std::string::npos) << t;
    const auto details = Postings(kPostingTypeDirectors, kKindSpecific);
    ASSERT_EQ(details.size(), 1u) << t;
    EXPECT_EQ(details[0].number, 1u) << "the first position of the directors' list";
    EXPECT_STREQ(details[0].description, "AB123456C");
    EXPECT_DOUBLE_EQ(details[0].directors[1], 2000.0);
    EXPECT_DOUBLE_EQ(details[0].directors[3], 500.0);
    EXPECT_DOUBLE_EQ(details[0].directors[4], 200.0);
}

// The function is told which field was just left and returns that field's number if its figure is
// above the total, or 0 if all is well. When it holds a field it recalculates nothing. Otherwise
// it works out salary, allowable, voted and carried forward, and on version 2 the total too.
TEST(DirectorDetailsRecalculation, TotalsSalaryAndCarriedForwardFollowTheChart) {
    struct Case {
        const char* name;
        bool version2;
        long left;
        DirectorDetailsFigures in;
        long held;
        double salary, total, allowable, carried;
    };
    auto figures = [](double salary, double bonus, double total, double notPaid, double paye, double bf, double paid) {
        DirectorDetailsFigures f;
        f.salary = salary;
        f.bonus = bonus;
        f.total = total;
        f.not_paid = notPaid;
        f.paye_not_applied = paye;
        f.brought_forward = bf;
        f.now_paid = paid;
        return f;
    };
    // Version 2 accepts a bonus of 9,000 against a total of 4,000, because the total becomes 3,000
    // + 9,000 = 12,000. But 4,500 not paid is compared with the 4,000 on show before any
    // recalculation, so it is held although 3,000 + 2,000 would cover it.
    const Case cases[] = {
        {"bonus within the total", false, 1614, figures(0, 1000, 5000, 0, 0, 0, 0), 0, 4000, 5000, 5000, 0},
        {"bonus above the total", false, 1614, figures(0, 6000, 5000, 0, 0, 0, 0), 1614, 0, 5000, 0, 0},
        {"not paid above the total", false, 1616, figures(0, 0, 5000, 5001, 0, 0, 0), 1616, 0, 5000, 0, 0},
        {"PAYE above the total", false, 1618, figures(0, 0, 5000, 0, 5001, 0, 0), 1618, 0, 5000, 0, 0},
        {"carried forward", false, 1620, figures(0, 1000, 5000, 750, 0, 300, 100), 0, 4000, 5000, 4250, 950},
        {"version 2: total is salary and bonus", true, 1614, figures(3000, 9000, 4000, 0, 0, 0, 0), 0, 3000, 12000,
         12000, 0},
        {"version 2: not paid against the total shown", true, 1616, figures(3000, 2000, 4000, 4500, 0, 0, 0), 1616,
         3000, 4000, 0, 0},
    };
    for (const Case& c : cases) {
        DirectorDetailsFigures f = c.in;
        EXPECT_EQ(RecalculateDirectorDetails(&f, c.version2, c.left), c.held) << c.name;
        if (c.held != 0) {
            EXPECT_DOUBLE_EQ(f.total, c.in.total) << c.name << ": nothing is recalculated";
            EXPECT_DOUBLE_EQ(f.salary, c.in.salary) << c.name;
            // For a held case the expected columns other than the field number are not used, so
            // the remaining checks are left out.
            continue;
        }
        EXPECT_DOUBLE_EQ(f.salary, c.salary) << c.name;
        EXPECT_DOUBLE_EQ(f.total, c.total) << c.name;
        EXPECT_DOUBLE_EQ(f.allowable, c.allowable) << c.name;
        EXPECT_DOUBLE_EQ(f.voted, f.not_paid) << c.name;
        EXPECT_DOUBLE_EQ(f.carried_forward, c.carried) << c.name;
    }
}

// Each part is read as a number up to the first character that is not a digit. After the first
// slash, "5/7" therefore gives 5 and "12x" gives 12. A missing part gives 0, so "102" and "102/"
// mean the same account.
TEST(PostingAccountText, EverythingAfterTheFirstSlashIsTheSubAccount) {
    struct Case {
        const char* text;
        std::uint32_t account, sub;
    } const cases[] = {{"102/5/7", 102, 5}, {"102", 102, 0}, {"102/", 102, 0}, {"/5", 0, 5}, {"", 0, 0},
                       {"35/12x", 35, 12}};
    for (const Case& c : cases) {
        const BT_ORBA_ACCOUNT k = ParseAccountText(c.text);
        EXPECT_EQ(k.account, c.account) << c.text;
        EXPECT_EQ(k.sub_account, c.sub) << c.text;
    }
}

// The list of categories shrinks with the kind of client, and with the first argument true just
// specific postings are offered. A tag that the list does not know, such as 0 or -1, shows as not
// selected and not as an error.
TEST(PostingCategoriesModel, TablesAndTypeListsFollowTheClient) {
    EXPECT_EQ(PostingCategoryTable(false, true).size(), 12u);
    EXPECT_EQ(PostingCategoryTable(false, false).size(), 11u);
    EXPECT_EQ(PostingCategoryTable(true, true).size(), 9u);
    for (const PostingCategory& c : PostingCategoryTable(true, false)) EXPECT_EQ(c.kind, kKindSpecific) << c.name;
    EXPECT_EQ(TagText(IncomeTypes(), 0), kNotSelected);
    EXPECT_EQ(TagText(IncomeTypes(), kPatentBoxIncomeType), "Patent Box Adjustment");
    EXPECT_EQ(TagText(ExpenseTypes(), 32), "Depreciation");
    EXPECT_EQ(TagText(ExpenseTypes(), 12), "Entertaining");
    EXPECT_EQ(TagText(ExpenseTypes(), 0), kNotSelected);  // a posting imported without one
    EXPECT_EQ(TagText(ExpenseTypes(), -1), kNotSelected);
    EXPECT_EQ(std::string(ExpenseTypes().back().text), kNotSelected);
    // The trade name column needs both conditions: type 3 and a true second argument.
    EXPECT_FALSE(IsTradeNameColumnShown(3, false));
    EXPECT_TRUE(IsTradeNameColumnShown(3, true));
    EXPECT_FALSE(IsTradeNameColumnShown(1, true));
}

}  // namespace

// ---- The list of ledger postings a link is made to -------------------------------------------------------------

// POST1 with an expense account of no account group: 3300 Entertaining, whose one ledger line (the fourth of the
// entry) is the period's balance of 1,500, dated on its last day.
class LedgerListTest : public PostingScreensTest {
protected:
    std::vector<host::ClientSpec> Clients() override {
        // The base client is kept and gains one account. Its total becomes the fourth ledger line,
        // after the three that the tests on journals also skip.
        std::vector<host::ClientSpec> clients = PostingScreensTest::Clients();
        clients[0].accounts.push_back({3300, 0, "Entertaining", 0});
        clients[0].periods[0].totals[3300] = -1500.0;
        return clients;
    }
};

namespace {

// Opens the category's "ORBA posting" row and the list of the ledger postings of account 3300.
std::string OpenLedgerList(const char* category) {
    // An expense category wants its expense type before the list opens.
    const std::string type =
        std::string(category) == "Trade Expenses Disallowed" ? "choose Expense Type = Entertaining\n" : "";
    // Keying the account number and pressing "ok" does not store anything yet; it opens the list
    // of that account's ledger postings. The script ends there, with the list open for a pick.
    return std::string("menu 20002\nselect Categories = Posting categories/") + category +
           "/ORBA posting\npush 1505\nexpect form Posting\nset Account number = 3300\n" + type +
           "ok\nexpect form ORBA Posting\n";
}

}  // namespace

// Each category asks its own questions once a ledger posting is picked, and the link record keeps the answers:
// a charge asks whether it is wholly for the trade, and asks no date; the others ask whether the posting's date is
// to be used.
TEST_F(LedgerListTest, TheLedgerListAsksEachCategorysQuestionsAndTheLinkKeepsTheAnswers) {
    struct Case {
        const char* category;
        std::uint16_t type;
        const char* answers;  // the boxes after the pick, in order
        char trade_flag;
        std::uint8_t use_posting_date;
    };
    // All three cases link the same ledger posting. That is allowed because each link is of
    // another posting type, and each count looks at its own type, so links from earlier cases do
    // not disturb it.
    const Case cases[] = {
        {"Trade Expenses Disallowed", 3, "expect box Posting Date\nanswer No\n", 0, 0},
        {"Miscellaneous Income", 1, "expect box Posting Date\nanswer Yes\n", 0, 1},  // 31 December: inside
        {"Charges on Income", 2, "expect box Trade\nanswer Yes\n", 'Y', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        const std::string t = Run(OpenLedgerList(c.category) + "select Ledger postings = Balance at 2023-12-31\nok\n" +
                                  c.answers + "ok\n");
        const auto links = Postings(c.type, 4);
        ASSERT_EQ(links.size(), 1u) << t;
        EXPECT_EQ(links[0].number, 4u) << "the ledger posting of 3300, the fourth line of the entry";
        EXPECT_EQ(links[0].trade_flag, c.trade_flag);
        EXPECT_EQ(links[0].use_posting_date, c.use_posting_date);
        // Only the questions of the category were asked.
        EXPECT_EQ(t.find("Is this charge wholly for trade") != std::string::npos, c.type == 2) << t;
        EXPECT_EQ(t.find("Do you want to use the posting date") != std::string::npos, c.type != 2) << t;
        EXPECT_EQ(t.find("outside the"), std::string::npos) << t;
    }
}

// OK with no posting picked says so and keeps the list; the same posting linked twice is refused as a duplicate,
// and the first link stays alone.
TEST_F(LedgerListTest, TheLedgerListWantsAPickAndRefusesASecondLinkToThePosting) {
    // The pick includes the question about the date, because the duplicate is refused after that
    // answer and not when the posting is picked. The script uses it twice, and the warning follows
    // the second.
    const std::string pick = "select Ledger postings = Balance at 2023-12-31\nok\nexpect box Posting Date\nanswer No\n";
    const std::string t = Run(OpenLedgerList("Trade Expenses Disallowed") + "ok\nexpect box Warning\nanswer ok\n" + pick +
                              "push 1505\nexpect form Posting\nset Account number = 3300\n"
                              "choose Expense Type = Entertaining\nok\nexpect form ORBA Posting\n" +
                              pick + "expect box Warning\nanswer ok\nok\n");
    EXPECT_NE(t.find("Choose a posting from the list first."), std::string::npos) << t;
    EXPECT_NE(t.find("This posting is already linked."), std::string::npos) << t;
    EXPECT_EQ(Postings(3, 4).size(), 1u) << t;
}

// The linked posting reaches the computation: the trading profits rise by the entertaining it adds back, and the
// link is captioned by its ledger posting's narrative wherever the postings are read.
TEST_F(LedgerListTest, ALinkedLedgerPostingReachesTheComputationWithItsCaption) {
    // The profit is noted before the link exists, because the test checks the rise and not the
    // figure itself. The client already has other expenses added back.
    double before = 0;
    WhileLoaded("POST1", [&] {
        ASSERT_TRUE(RunComputationForAllCTAPs(&g_CTaxCurrency));
        before = GetCTAPDataForCTAP(6)->sch_d_case1;
    });
    const std::string t = Run(OpenLedgerList("Trade Expenses Disallowed") +
                              "select Ledger postings = Balance at 2023-12-31\nok\nexpect box Posting Date\nanswer No\nok\n");
    ASSERT_EQ(Postings(3, 4).size(), 1u) << t;
    WhileLoaded("POST1", [&] {
        ASSERT_TRUE(RunComputationForAllCTAPs(&g_CTaxCurrency));
        EXPECT_DOUBLE_EQ(GetCTAPDataForCTAP(6)->sch_d_case1 - before, 1500.0);
        std::vector<std::string> captions;
        // The key is set to the start of the entry's type 3 postings, and the loop then moves on
        // one record at a time. Each record lands in the global posting with its caption filled
        // in. The imported specific postings are passed over by kind.
        if (btpost_key != nullptr) SetBusinessTaxPostingKey1(btpost_key, g_CTaxCurrency.bt_posting_entry, 3);
        while (GetNextPostingCTax(3, 0, static_cast<std::int32_t>(g_CTaxCurrency.bt_posting_entry)))
            if (posting.kind == 4) captions.push_back(posting.description);
        EXPECT_EQ(captions, std::vector<std::string>{"Balance at 2023-12-31"});
        // A ledger posting without a narrative: its account's description stands.
        orba_posting.narrative[0] = '\0';
        // The ledger posting in memory must have the number of the link, as the caption is taken
        // from the posting last read. With its narrative emptied, the account's description is
        // used.
        orba_posting.posting_no = 4;
        POSTING bare{};
        bare.kind = 4;
        bare.number = 4;
        bare.account.account = 3300;
        CaptionLinkedPosting(bare);
        EXPECT_STREQ(bare.description, "Entertaining");
    });
}

// A link's caption is its ledger posting's narrative on one line without its outer blanks; a link whose ledger
// posting is gone keeps none.
TEST(LinkedPostingCaption, IsTheNarrativeOnOneLine) {
    // The line break of two characters becomes a single blank and the blanks at both ends go. In
    // the second case the numbers match but the account is 0, the sign that no ledger posting was
    // found, so the caption stays empty.
    struct Case {
        const char* narrative;
        std::uint32_t account;
        std::uint32_t ledger_number;  // the ledger posting last read
        const char* caption;
    };
    const Case cases[] = {
        {"  Balance at\r\nyear end  ", 3300, 7, "Balance at year end"},
        {"", 0, 7, ""},  // the ledger posting was not found: no account, no caption
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.narrative);
        // The ledger posting last read is a global, so it is reset for each case to keep an
        // earlier narrative or account out.
        orba_posting = ORBA_POSTING{};
        std::snprintf(orba_posting.narrative, sizeof orba_posting.narrative, "%s", c.narrative);
        orba_posting.posting_no = c.ledger_number;
        POSTING link{};
        link.kind = 4;
        link.number = 7;
        link.account.account = c.account;
        CaptionLinkedPosting(link);
        EXPECT_STREQ(link.description, c.caption);
    }
}
