// The directors of the period and each CTAP's figures lines, for both kinds of chart.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../computation/computation_fixture.h"
#include "bustaxaccounts/BT2021DataAccess.h"
#include "records/pages/framework/PageRecords.h"
#include "records/schedules/DirectorsAndLeasedCars.h"
#include "records/schedules/directors/Directors.h"
#include "taxdata/BusinessObjects.h"

namespace {

// Checks how ReadDirectorsRemuneration turns stored directors, account totals, analysed totals and
// postings into the linked list of figures held for CTAP 6. Tests on the twelve-slot chart start
// with Load and take amounts from the ledger and postings, while version 2 tests start with
// LoadVersion2 and mostly take them from analysed totals. Loading comes first because the helpers
// work on the loaded client and its period in g_CTaxCurrency. A test then stores its input, runs
// the read and compares the copies returned by Lines. Two further tests check the filtering and
// order of g_DirectorsTable after ReadDirectorsSorted.
DIR_REC Director(const char* name, const char* ni, std::uint32_t id = 0, std::int32_t order = 0, long from = 0,
                 long to = 0) {
    // The record starts zeroed and each copy stops one byte short of its field, so an overlong
    // text is cut but still terminated.
    DIR_REC d{};
    std::strncpy(d.name, name, sizeof d.name - 1);
    std::strncpy(d.ni_number, ni, sizeof d.ni_number - 1);
    d.analysis_id = id;
    d.order_key = order;
    d.commenced = static_cast<std::int32_t>(from);
    d.ceased = static_cast<std::int32_t>(to);
    return d;
}

struct Line {
    std::string name;
    std::string ni;
    double salary;
    double bonus;
    // On the twelve-slot chart this is the slot counted from 0, with 12 for unspecified directors;
    // on version 2 it is the place in sorted order counted from 1, with 0 for unspecified
    // directors.
    int number;
};

class DirectorsFiguresTest : public ComputationFixture {
protected:
    void Load() {
        LoadComputationClient(Day(2023, 4, 1), Day(2024, 3, 31), {1.0});
        // The same code is the default of Lines, so a read for CTAP 6 and the lines fetched
        // afterwards concern one struct.
        g_CurrentCTAPCode = 6;
    }
    // Load runs first and its globals are then switched to the version 2 chart; every test that
    // calls Analysis begins here.
    void LoadVersion2() {
        Load();
        g_CTaxCurrency.version2 = 1;
        std::strcpy(g_CTaxCurrency.base_chart, "LTD2");
    }

    // The position in the vector is the slot, so an unused slot before a used one needs a blank
    // Director to hold its place.
    void Directors(const std::vector<DIR_REC>& slots) {
        // A fatal assertion inside a helper ends only the helper; the calling test still goes on.
        ASSERT_TRUE(CBT2021DataAccess::ReplaceDirectors(kClient, slots));
    }
    // The third value of a row is matched to a director's analysis_id, with 0 for an amount that
    // belongs to no director. Expenses are stored as negative amounts.
    void Analysis(const std::vector<DirectorAnalysedTotal>& totals) {
        ASSERT_TRUE(CBT2021DataAccess::ReplaceAnalysedTotals(kClient, g_CTaxCurrency.period_id, totals));
    }
    // An expense of `amount` on the account (its total is -amount).
    void Expense(std::uint32_t account, double amount) {
        // The totals are read again after each new line, so the figures read later include it.
        AddLedgerLine(++ledger_, account, 0, amount, Day(2023, 6, 1));
        ReadTotals();
    }
    void DirectorPostingOf(int slot, double bonus, const char* description = "", double unpaid = 0,
                           double broughtForward = 0, double nowPaid = 0) {
        POSTING p{};
        p.kind = kPostingKindSpecific;
        p.entry = kBtEntry;
        p.posting_type = 11;
        // Callers count slots from 0 but postings number directors from 1, so slot 3 is stored as
        // 4.
        p.number = static_cast<std::uint32_t>(slot + 1);
        std::strncpy(p.description, description, sizeof p.description - 1);
        p.directors[0] = bonus;
        p.directors[1] = unpaid;
        p.directors[3] = broughtForward;
        p.directors[4] = nowPaid;
        ASSERT_EQ(WriteBusinessTaxPosting(btpost_fcb, p), kBsOk);
    }

    // Copies the list in its own order and leaves it untouched. The struct for the code must
    // exist, as its pointer is used unchecked; an empty list gives an empty vector.
    static std::vector<Line> Lines(int code = 6) {
        std::vector<Line> out;
        for (const DirectorFigures* l = GetCT600StructForCTAP(code)->directors_remuneration.directors; l != nullptr;
             l = l->next)
            out.push_back({l->name, l->niNumber, l->salary, l->bonus, l->directorNumber});
        return out;
    }

    // Raised before each use, so the first ledger line is 1 and no two lines of a test share a
    // number. Each test gets a new fixture and starts again.
    std::uint32_t ledger_ = 0;
};

TEST_F(DirectorsFiguresTest, TwelveSlotLines) {
    Load();
    // The two blanks keep CAROL JONES in slot 3, which her account and posting below rely on.
    Directors({Director("ANNE SMITH", "AB123456C", 0, 0, Day(2023, 5, 1)), Director("", ""),
               Director("", ""), Director("CAROL JONES", "CD654321A")});
    // Each slot's account lies 6 after the previous one, starting at 335: slot 1 uses 341 and slot
    // 3 uses 353.
    Expense(335 + 6 * 1, 4000);  // an unnamed slot with a total
    // The bonus is 0, so this posting adds only the description that becomes the line's second
    // text.
    DirectorPostingOf(1, 0, "MR X PART-TIME");
    Expense(335 + 6 * 3, 12000);
    DirectorPostingOf(3, 2000);

    ASSERT_EQ(ReadDirectorsRemuneration(6), 1);
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    // A named director with neither an account total nor a posting still gets a line of 0 and 0.
    EXPECT_EQ(lines[0].name, "ANNE SMITH");
    EXPECT_EQ(lines[0].ni, "AB123456C");
    EXPECT_EQ(lines[0].salary, 0);
    EXPECT_EQ(lines[0].bonus, 0);
    EXPECT_EQ(lines[0].number, 0);
    EXPECT_EQ(GetCT600StructForCTAP(6)->directors_remuneration.directors->dateCommenced, Day(2023, 5, 1));
    // An unnamed slot with an account total: "UNREGISTERED" with the posting's description.
    EXPECT_EQ(lines[1].name, "UNREGISTERED");
    EXPECT_EQ(lines[1].ni, "MR X PART-TIME");
    EXPECT_EQ(lines[1].salary, 4000);
    EXPECT_EQ(lines[1].number, 1);
    // The salary is the account less the bonus posted.
    EXPECT_EQ(lines[2].name, "CAROL JONES");
    EXPECT_EQ(lines[2].salary, 10000);
    EXPECT_EQ(lines[2].bonus, 2000);
    EXPECT_EQ(lines[2].number, 3);

    // A second read changes nothing.
    ASSERT_EQ(ReadDirectorsRemuneration(6), 1);
    EXPECT_EQ(Lines().size(), 3u);
}

// Account 407 is 335 + 6 * 12, one step past the last of the twelve slots, which is why the line
// carries number 12.
TEST_F(DirectorsFiguresTest, TwelveSlotUnspecifiedDirectorsAlone) {
    Load();
    Expense(407, 1200);
    ASSERT_EQ(ReadDirectorsRemuneration(6), 1);
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].name, "UNSPECIFIED DIRECTORS");
    EXPECT_EQ(lines[0].ni, "");
    EXPECT_EQ(lines[0].salary, 1200);
    EXPECT_EQ(lines[0].number, 12);
}

TEST_F(DirectorsFiguresTest, UnnamedSlotWithoutPostingHasAnEmptySecondText) {
    Load();
    Expense(335, 700);
    ASSERT_EQ(ReadDirectorsRemuneration(6), 1);
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].name, "UNREGISTERED");
    EXPECT_EQ(lines[0].ni, "");
}

// Without the file even a named director gets no line, yet the read returns 1 and is marked as
// done.
TEST_F(DirectorsFiguresTest, NoPostingFileLeavesTheListEmptyAndLoaded) {
    Load();
    Directors({Director("ANNE SMITH", "AB123456C")});
    WithoutPostings();
    ASSERT_EQ(ReadDirectorsRemuneration(6), 1);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(GetCT600StructForCTAP(6)->directors_remuneration.remuneration_read, 1);
}

// The period runs from 1 April 2023 to 31 March 2024, so the first two miss it by one day at
// either end. Their slots are blanked in place, leaving STAYED at index 2, and its zero dates set
// no limit.
TEST_F(DirectorsFiguresTest, DirectorsOutsideThePeriodAreNotListed) {
    Load();
    Directors({Director("LEFT EARLY", "", 0, 0, Day(2020, 1, 1), Day(2023, 3, 31)),
               Director("JOINED LATE", "", 0, 0, Day(2024, 4, 1)), Director("STAYED", "")});
    ReadDirectorsSorted();
    EXPECT_STREQ(g_DirectorsTable[0].name, "");
    EXPECT_STREQ(g_DirectorsTable[1].name, "");
    EXPECT_STREQ(g_DirectorsTable[2].name, "STAYED");
}

TEST(DirectorsSortKey, ComparesAsTheTableIsOrdered) {
    struct Case {
        std::int32_t left, right;
        int expected;
    };
    // The exact result matters as well as its sign: 1 or -1 when both keys are set, 2 or -2 when
    // one is zero. Comparing 0 with 3 gives 2, which puts the zero key after the other.
    for (const Case& c : {Case{5, 5, 0}, Case{0, 0, 0}, Case{0, 3, 2}, Case{3, 0, -2}, Case{4, 2, 1},
                          Case{2, 4, -1}}) {
        DIR_REC a{}, b{};
        a.order_key = c.left;
        b.order_key = c.right;
        EXPECT_EQ(CompareDirectorsBySortKey(&a, &b), c.expected) << c.left << " " << c.right;
    }
}

TEST_F(DirectorsFiguresTest, VersionTwoTableIsSortedWithKeyZeroLastAndTiesInOrder) {
    LoadVersion2();
    // Keys 0, 7, 2, 5, 5 come out as 2, 5, 5, 7, 0. The comparison calls the two fives equal, so
    // the sort itself has to keep their stored order.
    Directors({Director("NO KEY", "", 1, 0), Director("THIRD", "", 2, 7), Director("FIRST", "", 3, 2),
               Director("SECOND A", "", 4, 5), Director("SECOND B", "", 5, 5)});
    ReadDirectorsSorted();
    const char* expected[] = {"FIRST", "SECOND A", "SECOND B", "THIRD", "NO KEY"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(g_DirectorsTable[i].name, expected[i]) << i;
    EXPECT_STREQ(g_DirectorsTable[5].name, "");
}

struct RemainderCase {
    const char* what;
    double unallocatedSalary;  // beyond the directors' own totals, as an expense
    double unallocatedBonus;
    bool unspecifiedLine;
};

class DirectorsRemainderTest : public DirectorsFiguresTest, public ::testing::WithParamInterface<RemainderCase> {};

TEST_P(DirectorsRemainderTest, UnspecifiedDirectorsLine) {
    const RemainderCase& c = GetParam();
    LoadVersion2();
    Directors({Director("ANNE", "AB1", 11, 1), Director("BOB", "CD2", 12, 2)});
    // Second value 1 feeds the salary, while 2, 3 and 4 feed the bonus, whichever account the row
    // names. The last two rows have director 0, so they raise the whole without raising ANNE or
    // BOB.
    Analysis({{43, 1, 11, -20000}, {43, 2, 11, -1000}, {151, 1, 12, -15000}, {388, 4, 12, -500},
              {43, 1, 0, -c.unallocatedSalary}, {151, 3, 0, -c.unallocatedBonus}});
    ASSERT_EQ(ReadDirectorsRemuneration(6), 1);
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), c.unspecifiedLine ? 3u : 2u) << c.what;
    EXPECT_EQ(lines[0].name, "ANNE");
    EXPECT_EQ(lines[0].salary, 20000);
    EXPECT_EQ(lines[0].bonus, 1000);
    EXPECT_EQ(lines[0].number, 1);
    EXPECT_EQ(lines[1].salary, 15000);
    EXPECT_EQ(lines[1].bonus, 500);
    if (c.unspecifiedLine) {
        EXPECT_EQ(lines[2].name, "UNSPECIFIED DIRECTORS");
        EXPECT_EQ(lines[2].number, 0);
    }
}

// The extra line needs a positive remainder that survives rounding, in either salary or bonus. A
// value of -250 is negated into a refund of 250 and gives no line.
INSTANTIATE_TEST_SUITE_P(
    Remainders, DirectorsRemainderTest,
    ::testing::Values(RemainderCase{"analysed totals equal the accounts", 0, 0, false},
                      RemainderCase{"a remainder rounding below a penny", 0.004, 0.003, false},
                      RemainderCase{"a negative remainder", -250, 0, false},
                      RemainderCase{"a remainder of a pound in salary", 1, 0, true},
                      RemainderCase{"a remainder in bonus only", 0, 3, true}));

TEST_F(DirectorsFiguresTest, RoundingDifferenceGoesToTheFirstPositiveLine) {
    LoadVersion2();
    Directors({Director("ZERO", "", 1, 1), Director("ANNE", "", 2, 2), Director("BOB", "", 3, 3)});
    // Each director's salary rounds down; the whole rounds up.
    Analysis({{43, 1, 2, -100.4}, {43, 1, 3, -100.4}, {43, 2, 2, -10.3}, {151, 2, 3, -10.3}});
    ASSERT_EQ(ReadDirectorsRemuneration(6), 1);
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].salary, 0);  // a line of 0 never takes the difference
    EXPECT_EQ(lines[1].salary, 100 + 1);
    EXPECT_EQ(lines[1].bonus, 10 + 1);
    EXPECT_EQ(lines[2].salary, 100);
    EXPECT_EQ(lines[2].bonus, 10);
    const CT600DirectorsRemuneration& block = GetCT600StructForCTAP(6)->directors_remuneration;
    EXPECT_EQ(block.details.remuneration_claimed, 201 + 21);
}

// The whole of -200.8 rounds to -201 against lines adding up to -200, but with no positive line to
// take the -1 both stay at -100.
TEST_F(DirectorsFiguresTest, EveryLineNegativeTakesNoDifference) {
    LoadVersion2();
    Directors({Director("ANNE", "", 2, 2), Director("BOB", "", 3, 3)});
    Analysis({{43, 1, 2, 100.4}, {43, 1, 3, 100.4}});  // refunds: negative remuneration
    ASSERT_EQ(ReadDirectorsRemuneration(6), 1);
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].salary, -100);
    EXPECT_EQ(lines[1].salary, -100);
}

TEST_F(DirectorsFiguresTest, OrderKeyZeroIsListedLast) {
    LoadVersion2();
    Directors({Director("NO KEY", "", 1, 0), Director("KEYED", "", 2, 4)});
    Analysis({{43, 1, 1, -10}, {43, 1, 2, -20}});
    ASSERT_EQ(ReadDirectorsRemuneration(6), 1);
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].name, "KEYED");
    // The number follows the sorted place, not the stored slot: KEYED was stored second but is
    // numbered 1.
    EXPECT_EQ(lines[0].number, 1);
    EXPECT_EQ(lines[1].name, "NO KEY");
    EXPECT_EQ(lines[1].number, 2);
}

}  // namespace

namespace {

TEST_F(DirectorsFiguresTest, ForeignCurrencyFiguresAreDividedByTheAverageRate) {
    LoadVersion2();
    ASSERT_TRUE(taxdata::bo::SetExchangeRate(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 1.25));
    CAccountTotalHelper::SetPostingCurrency(1);
    Directors({Director("ANNE", "", 2, 2)});
    Analysis({{43, 1, 2, -10000}, {43, 2, 2, -2500}});
    ASSERT_EQ(ReadDirectorsRemuneration(6), 1);
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // 10000 / 1.25 = 8000 and 2500 / 1.25 = 2000; the rate used is also kept on the line.
    EXPECT_EQ(lines[0].salary, 8000);
    EXPECT_EQ(lines[0].bonus, 2000);
    EXPECT_DOUBLE_EQ(GetCT600StructForCTAP(6)->directors_remuneration.directors->exchangeRate, 1.25);
}

TEST_F(DirectorsFiguresTest, TwelveSlotForeignCurrency) {
    Load();
    ASSERT_TRUE(taxdata::bo::SetExchangeRate(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 2.0));
    Directors({Director("ANNE", "")});
    Expense(335, 10000);
    DirectorPostingOf(0, 2000);
    CAccountTotalHelper::SetPostingCurrency(1);  // after the totals read, which notes the entry's own currency
    ASSERT_EQ(ReadDirectorsRemuneration(6), 1);
    const std::vector<Line> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // Account and bonus are both halved, to 5000 and 1000, and the salary is the difference of
    // 4000.
    EXPECT_EQ(lines[0].salary, 4000);
    EXPECT_EQ(lines[0].bonus, 1000);
}

TEST_F(DirectorsFiguresTest, CharitySalaryIsNeverDividedByTheRate) {
    LoadVersion2();
    std::strcpy(g_CTaxCurrency.base_chart, "CHAR");
    ASSERT_TRUE(taxdata::bo::SetExchangeRate(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 2.0));
    CAccountTotalHelper::SetPostingCurrency(1);
    Directors({Director("TRUSTEE", "", 9, 1)});
    double salary = 3000;
    // The row holds the address of `salary`, so that variable has to live until the record is
    // written.
    const FAC_ROW fields[] = {{8200, 8, kFacNumber, &salary}, {}};
    // The record is stored under 9, the director's analysis_id, and is this test's only source of
    // the salary. Dividing by the rate of 2.0 would show 1500 below.
    ASSERT_TRUE(IsStored(WritePageRecord(227, 9, 0, fields, "test")));
    ASSERT_EQ(ReadDirectorsRemuneration(6), 1);
    ASSERT_FALSE(Lines().empty());
    EXPECT_EQ(Lines()[0].salary, 3000);
}

}  // namespace
