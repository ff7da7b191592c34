// Loans to participators kept loan by loan: the rate of the date each loan was made, participants grouped and
// numbered directors first, the totals by group of loans with the split at a change of rate, the tax due never
// below nothing, the CTAP's record following its loans, and loans outstanding brought forward into a new period.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "../base/base_test_folder.h"
#include "busobjects/CorpLoan.h"
#include "bustax/datafile.h"
#include "helpers/kqerror.h"
#include "recordstore/btrieve.h"
#include "taxdata/daynumber.h"

namespace {

long Day(int y, int m, int d) { return taxdata::DayNumber(y, m, d); }

const PMCO_INT_REF kClient{kClientKindCompany, 42};

CorpLoanEntry Loan(const std::string& name, bool director, long made, double broughtForward, double advanced,
                   double within = 0, double after = 0) {
    CorpLoanEntry e;
    e.name = name;
    e.director = director;
    e.date_made = made;
    e.brought_forward = broughtForward;
    e.advanced = advanced;
    e.within_9_months = CCorpLoanRepayment(within, 0, within != 0 ? made + 300 : 0);
    e.after_9_months = CCorpLoanRepayment(0, after, 0);
    return e;
}

class CorpLoanParticipantsTest : public DataFolderTest {};

TEST(CorpLoanRates, TheRateIsThatOfTheDayTheLoanWasMade) {
    const struct {
        long day;
        double rate;
    } cases[] = {{Day(1999, 4, 1), 0.25},     {Day(2016, 4, 5), 0.25},  {Day(2016, 4, 6), 0.325},
                 {Day(2022, 4, 5), 0.325},    {Day(2022, 4, 6), 0.3375}, {Day(2025, 1, 1), 0.3375}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(CorpLoanTaxRate(c.day), c.rate) << c.day;
}

TEST_F(CorpLoanParticipantsTest, ParticipantsAreGroupedByNameAndKindDirectorsFirst) {
    ASSERT_TRUE(CCorpLoan::StoreLoans(kClient, 7, 1, Day(2024, 3, 31),
                                      {Loan("Zed Other", false, Day(2023, 5, 1), 0, 100),
                                       Loan("Ann", true, Day(2023, 6, 1), 0, 1000, 250),
                                       Loan("Ann", false, Day(2023, 6, 2), 0, 10),  // not the director of that name
                                       Loan("Bob", true, Day(2021, 6, 1), 500, 0, 0, 200),
                                       Loan("Ann", true, Day(2023, 9, 1), 0, 2000)}));
    const auto loan = busobjects::GetCorpLoan(kClient, 7, 1);
    ASSERT_TRUE(loan->IsPopulated());
    ASSERT_TRUE(loan->IsReadWhole());
    ASSERT_EQ(loan->GetDirectors()->size(), 2u);
    ASSERT_EQ(loan->GetOtherParticipants()->size(), 2u);
    const auto all = loan->GetParticipants();
    ASSERT_EQ(all.size(), 4u);
    const char* names[] = {"Ann", "Bob", "Zed Other", "Ann"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(all[i]->GetName(), names[i]);
        EXPECT_EQ(all[i]->GetNumber(), i + 1);
        EXPECT_EQ(all[i]->IsDirector(), i < 2);
    }
    const CCorpLoanParticipant& ann = *all[0];
    EXPECT_EQ(ann.GetLoans().size(), 2u);
    EXPECT_DOUBLE_EQ(ann.GetLoanOutstanding().GetValue(), 3000);
    EXPECT_DOUBLE_EQ(ann.GetRepaymentWithin9MonthsTotal().GetRepaid(), 250);
    EXPECT_EQ(ann.GetRepaymentWithin9MonthsTotal().GetDate(), Day(2023, 6, 1) + 300);
    EXPECT_DOUBLE_EQ(ann.GetOutstandingAtEnd(), 3000);  // the 250 repaid after the CTAP does not lower it
    // Bob's loan of 2021 is brought forward: what is released on it is relief for 2021's period, not this CTAP's.
    const CCorpLoanParticipant& bob = *all[1];
    EXPECT_FALSE(bob.HasLoanOutstanding());
    EXPECT_FALSE(bob.HasRepaymentAfter9Months());
    EXPECT_DOUBLE_EQ(bob.GetOutstandingAtEnd(), 500);  // released after the CTAP's end
    EXPECT_EQ(loan->NumberOfItemsWithOutstanding(), 3u);
    EXPECT_EQ(loan->NumberOfItemsWithRepaidWithin9Months(), 1u);
    EXPECT_EQ(loan->NumberOfItemsWithRepaidAfter9Months(), 0u);
    EXPECT_TRUE(loan->RequiredCT600A());
    EXPECT_EQ(loan->GetCTAPEndDate(), Day(2024, 3, 31));

    // 3,110 made at 33.75% (1,049.63 to the penny), less 250 repaid at 33.75% (84.38). The 200 released on the
    // loan of 2021 (65.00 at its 32.5%) is that period's relief: it neither lowers this tax nor splits the rates.
    const CCorpLoanTotals t = loan->GetCorpLoansTotals();
    EXPECT_FALSE(t.HasSplitTax());
    EXPECT_DOUBLE_EQ(t.GetTotalLoanOutstanding(0), 3110);
    EXPECT_DOUBLE_EQ(t.GetTaxBeforeRelief(0), 1049.63);
    EXPECT_DOUBLE_EQ(t.GetReliefWithin9Months(0), 84.38);
    EXPECT_DOUBLE_EQ(t.GetReliefAfter9Months(0), 0);
    EXPECT_DOUBLE_EQ(t.GetTaxDue(0), 965.25);
    EXPECT_DOUBLE_EQ(t.GetRepaymentOfEarlierLoans(), 200);
    EXPECT_DOUBLE_EQ(t.GetReliefOnEarlierLoans(), 65);
    EXPECT_DOUBLE_EQ(t.GetTotalBroughtForward(), 500);
    EXPECT_DOUBLE_EQ(t.GetTotalOutstandingAtEnd(), 3610);  // 500 brought forward and 3,110 made
    EXPECT_DOUBLE_EQ(t.GetTaxRate(), 0.3375);
    EXPECT_EQ(t.GetTaxChargeableType(), CCorpLoanTotals::S455);
    EXPECT_FALSE(t.HasReliefAfter9Months());
}

// A loan brought forward and repaid within the CTAP is outstanding at its end only for what is left; a repayment
// dated after the end leaves it outstanding. Either window takes a date within the CTAP for such a loan, and no
// other; a loan made in the CTAP keeps its windows after the end.
TEST_F(CorpLoanParticipantsTest, ALoanBroughtForwardRepaidWithinTheCTAPIsNoLongerOutstandingAtItsEnd) {
    CorpLoanEntry repaid = Loan("Tom", true, Day(2023, 10, 2), 10000, 0);
    repaid.after_9_months = CCorpLoanRepayment(6000, 0, Day(2025, 6, 30));
    repaid.within_9_months = CCorpLoanRepayment(1000, 0, Day(2026, 5, 1));  // after the end: still outstanding then
    ASSERT_TRUE(CCorpLoan::StoreLoans(kClient, 7, 1, Day(2026, 3, 31), {repaid}));
    const auto loan = busobjects::GetCorpLoan(kClient, 7, 1);
    EXPECT_DOUBLE_EQ(loan->GetParticipants()[0]->GetOutstandingAtEnd(), 4000);
    const CCorpLoanTotals t = loan->GetCorpLoansTotals();
    EXPECT_DOUBLE_EQ(t.GetTotalOutstandingAtEnd(), 4000);
    EXPECT_DOUBLE_EQ(t.GetTaxDue(0), 0);
    EXPECT_DOUBLE_EQ(t.GetRepaymentOfEarlierLoans(), 7000);
    EXPECT_DOUBLE_EQ(t.GetReliefOnEarlierLoans(), 2362.5);  // 7,000 at 33.75%
    EXPECT_FALSE(loan->RequiredCT600A());

    const long start = Day(2025, 4, 1), end = Day(2026, 3, 31);
    const struct {
        bool within, earlier;
        long date;
        bool fits;
    } cases[] = {{true, true, Day(2025, 6, 30), true},   {false, true, Day(2025, 6, 30), true},
                 {true, true, Day(2025, 3, 31), false},  {false, true, Day(2026, 12, 31), false},
                 {true, false, Day(2025, 6, 30), false}, {false, false, Day(2025, 6, 30), false},
                 {true, false, Day(2026, 12, 31), true}, {false, false, Day(2027, 1, 1), true},
                 {true, true, 0, true}};
    for (const auto& c : cases)
        EXPECT_EQ(CorpLoanRepaymentDateFits(c.within, c.earlier, start, end, c.date), c.fits)
            << c.within << c.earlier << " " << c.date;
}

TEST_F(CorpLoanParticipantsTest, LoansOnBothSidesOfARateChangeAreSplitAndAddUp) {
    ASSERT_TRUE(CCorpLoan::StoreLoans(kClient, 7, 1, Day(2022, 12, 31),
                                      {Loan("Ann", true, Day(2022, 3, 1), 0, 1000, 100),
                                       Loan("Ann", true, Day(2022, 5, 1), 0, 2000, 0, 300),
                                       Loan("Bob", false, Day(2020, 1, 1), 700, 0)}));  // brought forward only
    const CCorpLoanTotals t = busobjects::GetCorpLoan(kClient, 7, 1)->GetCorpLoansTotals();
    ASSERT_TRUE(t.HasSplitTax());
    EXPECT_EQ(t.GetDateToSplitTax().GetDay(), Day(2022, 4, 6));
    EXPECT_DOUBLE_EQ(t.GetTaxRatePreSpllt(), 0.325);
    EXPECT_DOUBLE_EQ(t.GetTaxRate(), 0.3375);
    // Before: 1,000 at 32.5% less 100; after: 2,000 at 33.75% less 300. A loan only brought forward counts in
    // neither, so 2016's change does not split them.
    EXPECT_DOUBLE_EQ(t.GetTotalLoanOutstanding(1), 1000);
    EXPECT_DOUBLE_EQ(t.GetTaxBeforeRelief(1), 325);
    EXPECT_DOUBLE_EQ(t.GetReliefWithin9Months(1), 32.5);
    EXPECT_DOUBLE_EQ(t.GetTaxDue(1), 292.5);
    EXPECT_DOUBLE_EQ(t.GetTotalLoanOutstanding(2), 2000);
    EXPECT_DOUBLE_EQ(t.GetTaxBeforeRelief(2), 675);
    EXPECT_DOUBLE_EQ(t.GetReliefAfter9Months(2), 101.25);
    EXPECT_DOUBLE_EQ(t.GetTaxDue(2), 573.75);
    for (double (CCorpLoanTotals::*f)(int) const :
         {&CCorpLoanTotals::GetTotalLoanOutstanding, &CCorpLoanTotals::GetTaxBeforeRelief,
          &CCorpLoanTotals::GetReliefWithin9Months, &CCorpLoanTotals::GetReliefAfter9Months,
          &CCorpLoanTotals::GetTaxDue, &CCorpLoanTotals::GetTotalRepaymentWithin9Months,
          &CCorpLoanTotals::GetTotalRepaymentAfter9Months})
        EXPECT_DOUBLE_EQ((t.*f)(0), (t.*f)(1) + (t.*f)(2));
    EXPECT_DOUBLE_EQ(t.GetTotalBroughtForward(), 700);
    EXPECT_DOUBLE_EQ(t.GetTotalOutstandingAtEnd(), 3700);
}

TEST_F(CorpLoanParticipantsTest, ReliefBeyondTheTaxLeavesNoTaxDueAndEarlyPeriodsAreUnderS419) {
    // Relief within nine months above the tax (a loan repaid by more than was lent): no tax is due, not a negative.
    CorpLoanEntry over = Loan("Ann", true, Day(2023, 5, 1), 0, 100);
    over.within_9_months = CCorpLoanRepayment(100, 5000, Day(2024, 5, 1));
    ASSERT_TRUE(CCorpLoan::StoreLoans(kClient, 7, 1, Day(2024, 3, 31), {over}));
    const auto loan = busobjects::GetCorpLoan(kClient, 7, 1);
    EXPECT_DOUBLE_EQ(loan->GetCorpLoansTotals().GetTaxDue(0), 0);

    ASSERT_TRUE(CCorpLoan::StoreLoans(kClient, 7, 2, Day(2010, 3, 31), {Loan("Ann", true, Day(2009, 6, 1), 0, 100)}));
    EXPECT_EQ(busobjects::GetCorpLoan(kClient, 7, 2)->GetCorpLoansTotals().GetTaxChargeableType(),
              CCorpLoanTotals::S419);
    ASSERT_TRUE(CCorpLoan::StoreLoans(kClient, 7, 3, Day(2010, 4, 1), {Loan("Ann", true, Day(2009, 6, 1), 0, 100)}));
    EXPECT_EQ(busobjects::GetCorpLoan(kClient, 7, 3)->GetCorpLoansTotals().GetTaxChargeableType(),
              CCorpLoanTotals::S455);
}

TEST_F(CorpLoanParticipantsTest, StoringReplacesTheLoansAndTheTotalsOnlyRecordDropsThem) {
    ASSERT_TRUE(CCorpLoan::StoreLoans(kClient, 7, 1, Day(2024, 3, 31),
                                      {Loan("Ann", true, Day(2023, 5, 1), 0, 100), Loan("Bob", true, Day(2023, 5, 1), 0, 50)}));
    ASSERT_TRUE(CCorpLoan::StoreLoans(kClient, 7, 1, Day(2024, 3, 31), {Loan("Cat", false, Day(2023, 5, 1), 0, 10)}));
    auto loan = busobjects::GetCorpLoan(kClient, 7, 1);
    ASSERT_EQ(loan->GetParticipants().size(), 1u);
    EXPECT_EQ(loan->GetParticipants()[0]->GetName(), "Cat");
    // Another CTAP and another client keep theirs.
    ASSERT_TRUE(CCorpLoan::StoreLoans(kClient, 7, 2, Day(2025, 3, 31), {Loan("Dan", true, Day(2024, 5, 1), 0, 10)}));
    ASSERT_TRUE(CCorpLoan::StoreLoans(PMCO_INT_REF{kClientKindCompany, 43}, 7, 1, Day(2024, 3, 31),
                                      {Loan("Eve", true, Day(2023, 5, 1), 0, 10)}));
    // A CTAP kept as its tax due only: the loans kept before are gone, the tax due is the one stored.
    ASSERT_TRUE(CCorpLoan::Store(kClient, 7, 1, 42.5, true, true));
    loan = busobjects::GetCorpLoan(kClient, 7, 1);
    EXPECT_TRUE(loan->GetParticipants().empty());
    EXPECT_DOUBLE_EQ(loan->GetCorpLoansTotals().GetTaxDue(0), 42.5);
    EXPECT_TRUE(loan->RequiredCT600A());
    EXPECT_EQ(busobjects::GetCorpLoan(kClient, 7, 2)->GetParticipants().size(), 1u);
    EXPECT_EQ(busobjects::GetCorpLoan(PMCO_INT_REF{kClientKindCompany, 43}, 7, 1)->GetParticipants().size(), 1u);
    // No loans: no record at all.
    ASSERT_TRUE(CCorpLoan::StoreLoans(kClient, 7, 2, Day(2025, 3, 31), {}));
    EXPECT_FALSE(busobjects::GetCorpLoan(kClient, 7, 2)->IsPopulated());
}

TEST_F(CorpLoanParticipantsTest, ANameFillingItsFieldIsKeptWhole) {
    const std::string name(kCorpLoanNameBytes, 'N');
    ASSERT_TRUE(CCorpLoan::StoreLoans(kClient, 7, 1, Day(2024, 3, 31), {Loan(name, true, Day(2023, 5, 1), 0, 1)}));
    EXPECT_EQ(busobjects::GetCorpLoan(kClient, 7, 1)->GetParticipants().at(0)->GetName(), name);
}

TEST_F(CorpLoanParticipantsTest, OutstandingLoansAreBroughtForwardKeepingTheirDates) {
    ASSERT_TRUE(CCorpLoan::StoreLoans(kClient, 701, 2, Day(2023, 12, 31),
                                      {Loan("Ann", true, Day(2023, 5, 1), 0, 1000, 400),
                                       Loan("Ann", true, Day(2021, 5, 1), 300, 0),
                                       Loan("Bob", false, Day(2023, 6, 1), 0, 500, 500)}));  // repaid whole
    std::vector<std::pair<std::string, double>> listed;
    bool failed = true;
    ASSERT_TRUE(busobjects::BringForwardCorpLoans(kClient, 701, 2, 702, Day(2024, 12, 31), &listed, &failed));
    EXPECT_FALSE(failed);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].first, "Ann");
    EXPECT_DOUBLE_EQ(listed[0].second, 900);
    auto loan = busobjects::GetCorpLoan(kClient, 702, 1);
    ASSERT_EQ(loan->GetParticipants().size(), 1u);
    const auto& ann = *loan->GetParticipants()[0];
    EXPECT_DOUBLE_EQ(ann.GetBroughtForward().GetValue(), 900);
    ASSERT_EQ(ann.GetLoans().size(), 2u);
    EXPECT_EQ(ann.GetLoans()[0].date_made, Day(2023, 5, 1));
    EXPECT_DOUBLE_EQ(ann.GetLoans()[0].brought_forward, 600);
    // Loans only brought forward call for no CT600A.
    EXPECT_FALSE(loan->RequiredCT600A());
    EXPECT_EQ(loan->GetCTAPEndDate(), Day(2024, 12, 31));

    // Brought forward again: the same loans are not doubled.
    listed.clear();
    ASSERT_TRUE(busobjects::BringForwardCorpLoans(kClient, 701, 2, 702, Day(2024, 12, 31), &listed, &failed));
    loan = busobjects::GetCorpLoan(kClient, 702, 1);
    EXPECT_DOUBLE_EQ(loan->GetParticipants().at(0)->GetBroughtForward().GetValue(), 900);
    EXPECT_EQ(loan->GetParticipants().at(0)->GetLoans().size(), 2u);

    // Nothing outstanding: nothing brought forward.
    EXPECT_FALSE(busobjects::BringForwardCorpLoans(kClient, 703, 1, 704, Day(2024, 12, 31), &listed, &failed));
    EXPECT_FALSE(failed);
    EXPECT_FALSE(busobjects::GetCorpLoan(kClient, 704, 1)->IsPopulated());
}

TEST_F(CorpLoanParticipantsTest, ALoanMadeAndClearedWithinTheCTAPTicksBoxA1AndBearsNoTax) {
    CorpLoanEntry cleared = Loan("Ann", true, Day(2023, 6, 1), 0, 0);
    cleared.released_in_period = 750;
    const struct {
        const char* what;
        std::vector<CorpLoanEntry> loans;
        bool released;
        bool required;
        double tax;
    } cases[] = {
        // Cleared before the CTAP's end: no tax (s455 charges what is outstanding at the end), but the page is
        // needed to say so.
        {"cleared only", {cleared}, true, true, 0},
        // 2,000 outstanding at 33.75%: 675.
        {"cleared and outstanding", {cleared, Loan("Bob", false, Day(2023, 7, 1), 0, 2000)}, true, true, 675},
        {"outstanding only", {Loan("Bob", false, Day(2023, 7, 1), 0, 2000)}, false, true, 675},
        {"brought forward only", {Loan("Cy", false, Day(2020, 7, 1), 300, 0)}, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(CCorpLoan::StoreLoans(kClient, 7, 1, Day(2024, 3, 31), c.loans));
        const auto loan = busobjects::GetCorpLoan(kClient, 7, 1);
        EXPECT_EQ(loan->GetReleasedDuringReturnPeriod(), c.released);
        EXPECT_EQ(loan->RequiredCT600A(), c.required);
        EXPECT_DOUBLE_EQ(loan->GetCorpLoansTotals().GetTaxBeforeRelief(0), c.tax);
        std::vector<CorpLoanEntry> read;
        ASSERT_TRUE(busobjects::ReadCorpLoans(kClient, 7, 1, &read));
        ASSERT_EQ(read.size(), c.loans.size());
        EXPECT_DOUBLE_EQ(read[0].released_in_period, c.loans[0].released_in_period);
    }
}

TEST_F(CorpLoanParticipantsTest, ALoansFileThatCannotBeReadIsReportedWithItsPathAndGivesNoLoans) {
    ASSERT_TRUE(CCorpLoan::StoreLoans(kClient, 7, 1, Day(2024, 3, 31), {Loan("Ann", true, Day(2023, 6, 1), 0, 100)}));
    // The loans file replaced by a record file of another layout: the store opens it, the loans cannot be read.
    const std::filesystem::path file = recordstore::RecordFilePath(folder_.string().c_str(), kCorpLoanParticipantsFile);
    recordstore::CloseAllFiles();
    std::filesystem::remove(file);
    KQ_FCB* other = bustax::OpenOrCreateDataFile(kCorpLoanParticipantsFile,
                                                 bustax::OneKeyFileSpec(40, {{0, 16, KeyType::Bytes}}), 16, "test");
    ASSERT_NE(other, nullptr);
    _btclose(&other, "test", __LINE__, 0);
    kq::ClearErrors();
    const int before = busobjects::CorpLoanReadFailures();
    const auto loan = busobjects::GetCorpLoan(kClient, 7, 1);
    EXPECT_TRUE(loan->IsPopulated());
    EXPECT_FALSE(loan->IsReadWhole());
    EXPECT_TRUE(loan->GetParticipants().empty());
    EXPECT_EQ(busobjects::CorpLoanReadFailures(), before + 1);
    ASSERT_FALSE(kq::Errors().empty());
    EXPECT_NE(kq::Errors().back().message.find(file.string()), std::string::npos) << kq::Errors().back().message;
    std::vector<CorpLoanEntry> read;
    EXPECT_FALSE(busobjects::ReadCorpLoans(kClient, 7, 1, &read));
    EXPECT_TRUE(read.empty());
    kq::ClearErrors();
}

}  // namespace
