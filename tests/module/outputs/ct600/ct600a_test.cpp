// Page CT600A (loans to participators): five loans or six repayments to a page, a longer list on its schedule (3, 4
// or 5) with the page's reference, every row in the electronic return with directors first, the totals each page
// writes and leaves out, and the loans schedules as they print.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "supplementary_page_fixture.h"
#include "busobjects/CorpLoan.h"
#include "electronicreturn/ElectronicTaxReturn.h"
#include "outputs/ct600/CT600A.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "facsimile_print.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "recordstore/kqhelpers.h"
#include "reportlayouts/lrd.h"
#include "reportwriter/rp.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/daynumber.h"
#include "useragent/agents.h"

namespace {

// Fixture for the loans page. A test stores a list of loans with Keep, Loans or Repayments, then
// either prints the page with PrintPageA and searches its text, or calls a page filler in mode 2
// and looks up the elements it wrote. The schedule marks can be read after both.
class CT600ALoans : public SupplementaryPageFixture {
protected:
    CT600ALoans() : SupplementaryPageFixture("Acme Ltd") {}
    void SetUp() override {
        SupplementaryPageFixture::SetUp();
        // This id becomes part of the page's reference to its schedule, "See Schedule ACME -
        // CT600A".
        strncpy2(g_CTaxCurrency.visible_id, "ACME", sizeof g_CTaxCurrency.visible_id);
    }
    static int Ctap() { return static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(6)); }

    // The loan is dated 1 June 2021, inside the period ending 31 December 2021 that Keep uses. An
    // amount of 0 makes a participant without a loan.
    static CorpLoanEntry Loan(const std::string& name, double advanced, bool director = false) {
        CorpLoanEntry e;
        e.name = name;
        e.director = director;
        e.date_made = Day(2021, 6, 1);
        e.advanced = advanced;
        return e;
    }
    // The entry advances nothing, so it adds to the repayments without adding to the loans made.
    // The flag alone picks the member that is filled; the date is not consulted.
    static CorpLoanEntry Repaid(const std::string& name, double repaid, double released, long date, bool later) {
        CorpLoanEntry e = Loan(name, 0);
        (later ? e.after_9_months : e.within_9_months) = CCorpLoanRepayment(repaid, released, date);
        return e;
    }
    // Storing replaces the earlier list: after Loans(5) and then Loans(6) a test expects a total
    // of 21,000, not 36,000. A failed assertion here leaves this helper but does not stop the
    // calling test.
    void Keep(const std::vector<CorpLoanEntry>& loans) {
        ASSERT_TRUE(CCorpLoan::StoreLoans(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, Ctap(),
                                          Day(2021, 12, 31), loans));
    }
    // Participants "Participant 1" .. n, each with a loan of 1000 times its number.
    void Loans(int count) {
        std::vector<CorpLoanEntry> loans;
        for (int i = 1; i <= count; ++i) loans.push_back(Loan("Participant " + std::to_string(i), 1000.0 * i));
        Keep(loans);
    }
    // The two dates lie on either side of nine months after the period end of 31 December 2021, so
    // they agree with the member that the flag selects.
    void Repayments(int count, bool later) {
        std::vector<CorpLoanEntry> loans;
        for (int i = 1; i <= count; ++i)
            loans.push_back(Repaid("Repayer " + std::to_string(i), 100.0 * i, 0, later ? Day(2023, 1, 10)
                                                                                      : Day(2022, 3, 1), later));
        Keep(loans);
    }
    // The facsimile of page A alone, then its schedules; the text of every page.
    std::string PrintPageA(const std::vector<std::string>& missing = {}) {
        // Report, layout and schedule marks are reset before printing, so that a second print in
        // the same test does not find the pages or marks of the first.
        rp_reset();
        lrd_reset();
        ClearRequiredSchedules();
        InstallLayout("29.layout", missing);
        return PrintInstalledFacsimilePage(0);
    }
    static bool Marked(std::uint32_t id) { return GetPrintedScheduleTable()[id].required == 1; }
};

TEST_F(CT600ALoans, FiveLoansPrintOnThePageAndSixGoOntoScheduleThree) {
    Loans(5);
    std::string text = PrintPageA();
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(Has(text, "Participant " + std::to_string(i))) << text;
    EXPECT_TRUE(Has(text, "5,000.00")) << text;
    EXPECT_FALSE(Has(text, "See Schedule"));
    EXPECT_FALSE(Marked(3));
    EXPECT_FALSE(Has(text, "Part 1: Loans Made During The Return Period"));

    Loans(6);
    text = PrintPageA();
    EXPECT_TRUE(Marked(3));
    EXPECT_TRUE(Has(text, "See Schedule ACME - CT600A")) << text;
    const std::size_t schedule = text.find("Part 1: Loans Made During The Return Period");
    // The test must stop here if the title is missing, since substr would throw when given npos as
    // its start.
    ASSERT_NE(schedule, std::string::npos) << text;
    // Page and schedule come back as one text. Cutting it at the schedule's title shows that the
    // names have moved: none on the page, all six behind it.
    const std::string page = text.substr(0, schedule);
    EXPECT_FALSE(Has(page, "Participant 1")) << page;
    // The total of the loans and the tax on them stay on the page: 21,000 at 25% (loans before 6 April 2016 are
    // not among these; the rate of a loan made in June 2021 is 32.5%).
    EXPECT_TRUE(Has(page, "21,000.00")) << page;
    // 21,000 x 32.5% = 6,825.
    EXPECT_TRUE(Has(page, "6,825.00")) << page;
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(Has(text.substr(schedule), "Participant " + std::to_string(i))) << text;
    // The schedule prints whole pounds with a pound sign, unlike the page's boxes with their
    // pence.
    EXPECT_TRUE(Has(text.substr(schedule), "\u00a36,000"));
    EXPECT_TRUE(Has(text.substr(schedule), "\u00a321,000"));
}

// Six participants have a loan, one more than the page holds, so schedule 3 is marked even though
// this fill prints nothing and the return lists all six.
TEST_F(CT600ALoans, TheElectronicReturnCarriesEveryLoanDirectorsFirstAndStillMarksTheSchedule) {
    std::vector<CorpLoanEntry> loans{Loan("Associate One", 100), Loan("No Loan Here", 0),
                                     Loan("Associate Two", 200)};
    for (int i = 1; i <= 3; ++i) loans.push_back(Loan("Associate " + std::to_string(i + 2), 300));
    // The director is added last and still has to come out as number 1; the associates follow in
    // the order they were stored.
    loans.push_back(Loan("Director Dan", 5000, true));
    loans[1].within_9_months = CCorpLoanRepayment(10, 0, Day(2022, 2, 1));  // a participant without a loan
    Keep(loans);
    ASSERT_TRUE(FillCT600APage1(nullptr, 2));
    const std::string list = "LoansMadeDuringTheReturnPeriodList";
    EXPECT_EQ(Element(list, "AssociateName1"), "Director Dan");
    EXPECT_EQ(Element(list, "LoanAmount1"), "5000.00");
    EXPECT_EQ(Element(list, "AssociateName2"), "Associate One");
    // The participant without a loan takes no number: the rows go on without a gap.
    EXPECT_EQ(Element(list, "AssociateName3"), "Associate Two");
    EXPECT_EQ(Element(list, "AssociateName6"), "Associate 5");
    EXPECT_EQ(Element(list, "AssociateName7"), "-");
    // 100 + 200 + 3 x 300 + 5,000 = 6,200.
    EXPECT_EQ(Element("LoansMadeDuringTheReturnPeriod", "TotalLoans"), "6200.00");
    EXPECT_EQ(Element("LoansMadeDuringTheReturnPeriod", "ContinuationSheet"), "-");
    EXPECT_TRUE(Marked(3));
    // The company is written too; its name only on the page.
    EXPECT_EQ(Element("CompanyInformation", "PeriodFrom"), "2021-01-01");
    EXPECT_EQ(Element("CompanyInformation", "Null"), "-");
}

// Six repayments are the most the page takes; the seventh moves the whole list, not just the
// surplus row, onto schedule 4.
TEST_F(CT600ALoans, RepaymentPagesHoldSixRowsAndTheirTotals) {
    Repayments(6, false);
    std::string text = PrintPageA();
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(Has(text, "Repayer " + std::to_string(i))) << text;
    EXPECT_TRUE(Has(text, "01 03 2022")) << text;  // the date boxes print day, month and year
    EXPECT_FALSE(Marked(4));

    Repayments(7, false);
    text = PrintPageA();
    EXPECT_TRUE(Marked(4));
    const std::size_t schedule = text.find("Part 2: Loans made during the return period - Relief");
    ASSERT_NE(schedule, std::string::npos) << text;
    EXPECT_FALSE(Has(text.substr(0, schedule), "Repayer 1")) << text;
    EXPECT_TRUE(Has(text.substr(0, schedule), "See Schedule ACME - CT600A")) << text;
    for (int i = 1; i <= 7; ++i) EXPECT_TRUE(Has(text.substr(schedule), "Repayer " + std::to_string(i))) << text;
    // The schedule writes the date with slashes, where the page's date boxes separate the parts
    // with blanks.
    EXPECT_TRUE(Has(text.substr(schedule), "01/03/2022"));
    EXPECT_TRUE(Has(text.substr(schedule), "\u00a32,800"));  // 100 + 200 + ... + 700

    // In the electronic return all seven, each with its date, and the totals of page 2 but no zero.
    Library().Clear();
    ASSERT_TRUE(FillCT600APage2(nullptr, 2));
    EXPECT_EQ(Element("ReliefForAmountsRepaidList", "AssociateName7"), "Repayer 7");
    EXPECT_EQ(Element("ReliefForAmountsRepaidList", "AmountRepaid7"), "700.00");
    // Nothing was released, so neither the row's released amount nor its total is sent, and the
    // combined total equals the 2,800 repaid.
    EXPECT_EQ(Element("ReliefForAmountsRepaidList", "AmountReleasedOrWrittenOff7"), "-");
    EXPECT_EQ(Element("ReliefForAmountsRepaidList", "DateOfRepaymentReleaseOrWriteOff7"), "2022-03-01");
    EXPECT_EQ(Element("ReliefForAmountsRepaid", "TotalAmountRepaid"), "2800.00");
    EXPECT_EQ(Element("ReliefForAmountsRepaid", "TotalAmountReleasedOrWrittenOff"), "-");
    EXPECT_EQ(Element("ReliefForAmountsRepaid", "A6Total"), "2800.00");
}

TEST_F(CT600ALoans, PageThreeSendsItsTotalsAsZeroOnceALaterRepaymentExists) {
    Keep({Loan("Borrower", 1000)});
    ASSERT_TRUE(FillCT600APage3(nullptr, 2));
    // A loan without a later repayment leaves this whole part of the return out, zero totals
    // included.
    EXPECT_EQ(Under("PartThreeDecision"), 0);

    Library().Clear();
    Keep({Loan("Borrower", 1000), Repaid("Late Payer", 400, 0, Day(2023, 2, 1), true)});
    ASSERT_TRUE(FillCT600APage3(nullptr, 2));
    EXPECT_EQ(Element("PartThreeDecision", "TotalAmountRepaid"), "400.00");
    // Unlike page 2, a zero total is sent here once the part has a row.
    EXPECT_EQ(Element("PartThreeDecision", "TotalAmountReleasedOrWrittenOff"), "0.00");
    // The borrower stored first has no later repayment and takes no number, so the late payer is
    // row 1.
    EXPECT_EQ(Element("PartThreeDecisionList", "AssociateName1"), "Late Payer");
    EXPECT_EQ(Element("PartThreeDecisionList", "DateOfRepaymentReleaseOrWriteOff1"), "2023-02-01");
    EXPECT_FALSE(Marked(5));
}

TEST_F(CT600ALoans, LoansOutstandingAtTheEndAreWrittenOnlyAboveZero) {
    // Repaid in full: nothing outstanding, box A12 stays empty; the tax payable is still written.
    Keep({Repaid("Paid Up", 500, 0, Day(2022, 2, 1), false)});
    ASSERT_TRUE(FillCT600APage4(nullptr, 2));
    // The entry has a repayment of 500 and no advance, so the amount outstanding is not above zero
    // and the element is left out.
    EXPECT_EQ(Element("OtherInformation", "TotalLoansOutstandingAtEndOfReturnPeriod"), "-");

    Library().Clear();
    Keep({Loan("Borrower", 1000)});
    ASSERT_TRUE(FillCT600APage4(nullptr, 2));
    EXPECT_EQ(Element("OtherInformation", "TotalLoansOutstandingAtEndOfReturnPeriod"), "1000.00");
    // 1,000 x 32.5% = 325.
    EXPECT_EQ(Element("WhatS419ICTA1988TaxIsPayable", "TaxPayableUnderS419ICTA"), "325.00");

    // An overwritten total stands as it is, without the loans brought forward; otherwise both count.
    CorpLoanEntry broughtForward = Loan("Old Loan", 0);
    broughtForward.brought_forward = 700;
    const CCorpLoanTotals totals({Loan("New", 300), broughtForward}, Day(2021, 12, 31));
    // Not overwritten, the 300 is added to the 700 brought forward in the totals, which gives
    // 1,000.
    COverwriteValue<double> outstanding(300);
    EXPECT_DOUBLE_EQ(GetLoansOutstandingAtPeriodEnd(totals, outstanding), 1000);
    outstanding.Overwrite(250);
    EXPECT_DOUBLE_EQ(GetLoansOutstandingAtPeriodEnd(totals, outstanding), 250);
    // Even a negative figure stands once it is overwritten; the above-zero rule belongs to the
    // page filler, not to this function.
    outstanding.Overwrite(-5);
    EXPECT_DOUBLE_EQ(GetLoansOutstandingAtPeriodEnd(totals, outstanding), -5);
}

TEST_F(CT600ALoans, WithoutLoansOnlyTheCompanyIsWrittenAndACTAPWithoutARecordWritesNothing) {
    for (auto fill : {FillCT600APage1, FillCT600APage2, FillCT600APage3, FillCT600APage4})
        ASSERT_TRUE(fill(nullptr, 2));
    // The company's details are written by the page fillers whether or not there are loans, so no
    // other parent may turn up.
    for (const auto& w : Library().Writes()) EXPECT_EQ(w.parent, "CompanyInformation") << w.element;

    Library().Clear();
    Loans(6);
    // This CTAP has no return record. The six loans just stored would otherwise mark schedule 3,
    // so the missing mark shows that the fillers stop before they look at the list.
    g_ComputeCTAPCode = 7;
    for (auto fill : {FillCT600APage1, FillCT600APage2, FillCT600APage3, FillCT600APage4})
        EXPECT_TRUE(fill(nullptr, 2));
    EXPECT_TRUE(Library().Writes().empty());
    EXPECT_FALSE(Marked(3));
}

TEST_F(CT600ALoans, TheCursorMovesEveryIndexTogether) {
    // Indexes that start at 0 move on as well: 5, 11, 0 and 0 become 6, 12, 1 and 1.
    LoanRowCursor cursor{5, 11, 0, 0, nullptr, 1};
    EXPECT_EQ(AdvanceLoanRowCursor(&cursor), &cursor);
    EXPECT_EQ(cursor.name, 6u);
    EXPECT_EQ(cursor.first_amount, 12u);
    EXPECT_EQ(cursor.second_amount, 1u);
    EXPECT_EQ(cursor.date, 1u);
    // The cursor passed in is returned, and a null one is handed back without being touched.
    EXPECT_EQ(AdvanceLoanRowCursor(nullptr), nullptr);
}

TEST_F(CT600ALoans, LoanSchedulesPrintPoundsWithCommasAndATotalsLineWhenEmpty) {
    Keep({Loan("Big Loan", 15000), Loan("Small Loan", 950)});
    rp_reset();
    // The schedule can be printed on its own, without the page; its rows come from the loans
    // stored above.
    PrintLoansMadeSchedule(nullptr);
    std::string text = rp_rendertext(rp_currentreport());
    EXPECT_TRUE(Has(text, "Name of participator")) << text;
    EXPECT_TRUE(Has(text, "\u00a315,000")) << text;
    EXPECT_TRUE(Has(text, "\u00a3950")) << text;
    // 15,000 + 950 = 15,950.
    EXPECT_TRUE(Has(text, "\u00a315,950")) << text;

    // No repayments: the title, the headings, the rules and the totals line alone.
    rp_reset();
    PrintLoansRepaidWithinNineMonthsSchedule(nullptr);
    text = rp_rendertext(rp_currentreport());
    EXPECT_TRUE(Has(text, "Part 2: Loans made during the return period")) << text;
    EXPECT_TRUE(Has(text, "Amount released or")) << text;
    EXPECT_TRUE(Has(text, "  Date of")) << text;
    EXPECT_TRUE(Has(text, "Total")) << text;
    EXPECT_TRUE(Has(text, "\u00a30")) << text;
    EXPECT_FALSE(Has(text, "Big Loan")) << text;

    rp_reset();
    PrintLoansRepaidAfterNineMonthsSchedule(nullptr);
    text = rp_rendertext(rp_currentreport());
    EXPECT_TRUE(Has(text, "more than 9  months after the end of the period")) << text;
}

TEST_F(CT600ALoans, ABoxTheLayoutLacksIsNamedAndThePageStillPrints) {
    Repayments(2, false);
    // The two ids are left out of the installed layout, so the page filler cannot fetch those
    // boxes.
    const std::string text = PrintPageA({"124", "230"});
    const std::vector<std::string> boxes = agent_.transcript().Of(ua::EntryKind::Box);
    // Both phrases must occur in the same message box; finding them in two different ones does not
    // count.
    const auto shown = [&](const std::string& what) {
        for (const std::string& b : boxes)
            if (b.find(what) != std::string::npos && b.find("CT600A Form Error") != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(shown("<Box A1> could not be retrieved")) << ::testing::PrintToString(boxes);
    // The fifth date box of page 2 is named without its blank.
    EXPECT_TRUE(shown("<Part2Date5> could not be retrieved")) << ::testing::PrintToString(boxes);
    // Missing boxes cost just their own values: the second repayment still reaches the page.
    EXPECT_TRUE(Has(text, "Repayer 2")) << text;
}

}  // namespace
