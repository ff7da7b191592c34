// The loans to participators note: which participants get rows and in which loan contexts, the totals row, the
// s455 / s419 tax table with its rate text, relief and split at the date the rate changed, and when the note does
// not print at all (no note number taken).
#include "sections_fixture.h"

#include <clocale>

#include "busobjects/CorpLoan.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"

namespace {

using namespace taggedtest;

// Builds one stored loan. The repayments default to nothing, so a test names them only where
// relief matters. Entries with the same name are treated as one participant by the note.
CorpLoanEntry Loan(const std::string& name, bool director, long made, double broughtForward, double advanced,
                   double repaidWithin = 0, double repaidAfter = 0) {
    CorpLoanEntry e;
    e.name = name;
    e.director = director;
    e.date_made = made;
    e.brought_forward = broughtForward;
    e.advanced = advanced;
    // Repayments are split by whether they fall within nine months of the period's end or later,
    // because the note gives each its own column and its own relief row.
    e.within_9_months = CCorpLoanRepayment(repaidWithin, 0, 0);
    e.after_9_months = CCorpLoanRepayment(repaidAfter, 0, 0);
    return e;
}

// Stores loans for the loaded client, runs a report that holds just this note, and reads the
// tables back. A test must load its year first, then call Store, then Run, since both helpers take
// the client and period from the global state.
class DirectorLoansSectionTest : public TaggedSectionsTest {
protected:
    // Saves the loans under CTAP 1, the one the loaded year has. It returns void because a fatal
    // assertion leaves its function with a plain return.
    void Store(long ctapEnd, const std::vector<CorpLoanEntry>& loans) {
        ASSERT_TRUE(CCorpLoan::StoreLoans(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, ctapEnd, loans));
    }
    void Run(long date) {
        // The old report goes before the new one is built, and the pointer is cleared with it so
        // that it cannot refer to a section of the earlier report.
        report_.reset();
        section_ = nullptr;
        // The report calls back to have its contents filled. The section is created there and
        // handed to the report, while the fixture keeps a plain pointer to inspect it afterwards.
        report_ = std::make_unique<SectionsReport>(&g_CTaxCurrency, date, 0,
                                                   [this](SectionsReport& r, CXBRLSection* contents, CTAPNo ctap) {
                                                       section_ = new CCorpTaxSectionDirectorLoans(
                                                           CCTAPEnumerationSupport(ctap));
                                                       r.AddSubSection(contents, section_);
                                                   });
        ASSERT_TRUE(report_->Process(nullptr));
        // Each run also has its whole document checked, including those where the note is expected
        // to be absent.
        const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
        EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
    }
    const CXBRLReportContext* Ctx() const { return report_->GetContext(); }
    std::vector<const CXBRLTable*> Tables() const { return TablesOf(*section_); }
    // at() throws for a row that does not exist, so a wrong index fails the test instead of
    // reading past the end.
    static const CXBRLTableRow& RowOf(const CXBRLTable& t, int i) { return *t.GetRows().at(static_cast<std::size_t>(i)); }
    // Gives the tag when there is exactly one. A missing value, no tag and several tags all come
    // back as an empty tag, which then fails the comparison with the expected element.
    static CXBRLTag TagOf(const CXBRLDataValue* v) {
        return v != nullptr && v->GetTags().size() == 1 ? v->GetTags()[0] : CXBRLTag{};
    }
    // The placeholder keeps the failure text readable when a value has no tag or its tag has no
    // context.
    static std::string ContextId(const CXBRLDataValue* v) {
        const CXBRLTag t = TagOf(v);
        return t.context != nullptr ? t.context->GetContextRefId() : "<none>";
    }

    std::unique_ptr<SectionsReport> report_;
    // Not owned: it points into report_ and is valid until the next Run.
    CXBRLSection* section_ = nullptr;
};

// Three participants with figures and one without. Of the 17,000 outstanding, the 3,000 brought
// forward is not taxed again, so the charge is 14,000 x 32.5% = 4,550. Relief of 650 on 2,000 and
// 162.50 on 500 leaves 3,737.50.
TEST_F(DirectorLoansSectionTest, ParticipantsWithDataAreNumberedThroughDirectorsAndOthersAndTotalled) {
    LoadOneYear();
    const long end = Day(2021, 3, 31);
    // The idle director has no amounts and must get no row. The third name contains markup
    // characters, which have to survive into a valid document. The last person is not a director,
    // has an older loan, and is listed after the directors.
    Store(end, {Loan("Ann Director", true, Day(2020, 6, 1), 0, 10000, 2000),
                Loan("Idle Director", true, Day(2019, 6, 1), 0, 0),
                Loan("Bea <Director> & Co", true, Day(2020, 7, 1), 0, 4000, 0, 500),
                Loan("Other Person", false, Day(2019, 5, 1), 3000, 0, 0, 700)});
    Run(Day(2020, 4, 1));
    ASSERT_EQ(Tables().size(), 2u);
    EXPECT_EQ(section_->GetSectionTitle(), "Note 1 - Loans to Participators and Associates");
    EXPECT_EQ(HeadingsOf(*section_), std::vector<std::string>{"1 LOANS TO PARTICIPATORS AND ASSOCIATES"});
    const CXBRLTable& loans = *Tables()[0];
    ASSERT_EQ(loans.GetColumns().size(), 6u);
    EXPECT_TRUE(loans.HasBlankLineBeforeTable());
    EXPECT_EQ(loans.GetColumns()[0]->GetWidth(), 20);
    EXPECT_EQ(loans.GetColumns()[4]->GetHeading().size(), 6u);
    // The loans outstanding at the CTAP's end as the CT600A states them (brought forward and made), then what was
    // repaid after the end, each on its own. The 700 repaid on the loan of 2019 brought forward is relief for 2019's
    // period, not this CTAP's: it is in no column.
    EXPECT_EQ(RowLines(loans, Ctx()), (std::vector<std::string>{
                                          "Ann Director||10,000|10,000|2,000|",
                                          "Bea <Director> & Co||4,000|4,000||500",
                                          "Other Person|3,000||3,000||",
                                          "|-|-|-|-|-",
                                          "|3,000|14,000|17,000|2,000|500",
                                          "|=|=|=|=|=",
                                      }));
    // Each participant in its own loan context, numbered 1 to 3 though a director without figures is skipped.
    const char* expectedSuffix[] = {"_Loan1", "_Loan2", "_Loan3"};
    // Checks the tags of the three participant rows. Row and loan number run together: row 0 has
    // the suffix _Loan1.
    for (int i = 0; i < 3; ++i) {
        const CXBRLTableRow& row = RowOf(loans, i);
        const CXBRLDataValue* name = CellValue(row, 0);
        EXPECT_EQ(TagOf(name).element, "NameOfParticipator");
        // A name is text, so its tag has no money attributes.
        EXPECT_EQ(TagOf(name).attributes, nullptr);
        // The suffixes are six characters long, which is why the last six of the id are compared.
        const std::string id = ContextId(name);
        EXPECT_EQ(id.substr(id.size() - 6), expectedSuffix[i]) << id;
        EXPECT_EQ(id.find("Director"), std::string::npos) << "context ids are never built from the name: " << id;
        // The amount brought forward and the amount outstanding share this element and are told
        // apart by their contexts, two different instants. The first is tagged even where it
        // prints blank, as for Ann, who had nothing brought forward.
        EXPECT_EQ(TagOf(CellValue(row, 1)).element, "LoanBroughtForwardCarriedForward");
        EXPECT_TRUE(TagOf(CellValue(row, 1)).context->IsInstant());
        EXPECT_EQ(TagOf(CellValue(row, 2)).element, "LoansMadeAndOutstanding");
        // The loans made in the period are stated in the same context as the name, which ties the
        // two facts to one participant.
        EXPECT_EQ(ContextId(CellValue(row, 2)), id);
        EXPECT_EQ(TagOf(CellValue(row, 3)).element, "LoanBroughtForwardCarriedForward");
        EXPECT_TRUE(TagOf(CellValue(row, 3)).context->IsInstant());
        EXPECT_NE(ContextId(CellValue(row, 3)), ContextId(CellValue(row, 1)));
        // Repayments are not tagged per participant; their facts are stated once, in the totals
        // row.
        EXPECT_TRUE(CellValue(row, 4)->GetTags().empty());
        EXPECT_TRUE(CellValue(row, 5)->GetTags().empty());
        EXPECT_EQ(CellValue(row, 2)->GetUsingString().GetSpec(), "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:bl");
    }
    // Row 3 is the rule, so the totals are in row 4. The 14,000 made is 10,000 + 4,000, and adding
    // the 3,000 brought forward gives 17,000.
    const CXBRLTableRow& totals = RowOf(loans, 4);
    EXPECT_EQ(TagOf(CellValue(totals, 4)).element, "TotalRepaidOrReleasedWithin9Months");
    EXPECT_EQ(TagOf(CellValue(totals, 5)).element, "TotalRepaidOrReleasedAfter9Months");
    // The repayment totals cover every participant, so their contexts must not be those of a
    // single loan.
    EXPECT_EQ(ContextId(CellValue(totals, 4)).find("_Loan"), std::string::npos);
    EXPECT_TRUE(CellValue(totals, 1)->GetTags().empty());
    EXPECT_TRUE(CellValue(totals, 3)->GetTags().empty());
    // The totals are laid out differently from the rows above, whose spec ends differently, so the
    // two are checked separately.
    EXPECT_EQ(CellValue(totals, 2)->GetUsingString().GetSpec(), "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ni cs:uk");
    // The tax: 14,000 at 32.5% less the relief on 2,000 and 500 repaid, all loans made at that rate.
    EXPECT_EQ(RowLines(*Tables()[1], Ctx()), (std::vector<std::string>{
                                                 "s455 tax chargeable||",
                                                 "|\u00a314,000.00 x 32.5%|\u00a34,550.00",
                                                 "Less Relief Due within 9 months of CTAP||",
                                                 "|\u00a32,000.00 x 32.5%|\u00a3650.00",
                                                 "Less Relief Due 9 months after CTAP||",
                                                 "|\u00a3500.00 x 32.5%|\u00a3162.50",
                                                 "||-",
                                                 "s455 Tax Due||\u00a33,737.50",
                                                 "||=",
                                             }));
}

// With one participant a totals row would repeat the line above, so the double rule follows
// directly. Nothing was repaid, so no relief rows print and the tax due equals the charge: 10,000
// x 32.5% = 3,250.
TEST_F(DirectorLoansSectionTest, OneParticipantHasNoTotalsRowAndItsTaxIsShownAtTheLoansRate) {
    LoadOneYear();
    Store(Day(2021, 3, 31), {Loan("Ann Director", true, Day(2020, 6, 1), 0, 10000)});
    Run(Day(2020, 4, 1));
    ASSERT_EQ(Tables().size(), 2u);
    EXPECT_EQ(RowLines(*Tables()[0], Ctx()),
              (std::vector<std::string>{"Ann Director||10,000|10,000||", "|=|=|=|=|="}));
    const CXBRLTable& tax = *Tables()[1];
    ASSERT_EQ(tax.GetColumns().size(), 3u);
    EXPECT_EQ(RowLines(tax, Ctx()), (std::vector<std::string>{"s455 tax chargeable||",
                                                              "|\u00a310,000.00 x 32.5%|\u00a33,250.00", "||-",
                                                              "s455 Tax Due||\u00a33,250.00", "||="}));
    EXPECT_TRUE(CellValue(RowOf(tax, 0), 0)->IsBold());
    // The composite cell: the base amount with its prefix and layout, then the rate text.
    const auto cell = RowOf(tax, 1).ValuesIn(1);
    ASSERT_EQ(cell.size(), 2u);
    EXPECT_DOUBLE_EQ(cell[0]->GetNumericValue(), 10000);
    EXPECT_EQ(cell[0]->GetUsingString().GetSpec(), "le:14 de:2 ne:br ro:ne co:ye ju:ri ze:ze");
    EXPECT_EQ(cell[1]->GetPrintedText(Ctx()), " x 32.5%");
    const CXBRLDataValue* due = CellValue(RowOf(tax, 3), 2);
    EXPECT_TRUE(due->IsBold());
    // The pound sign is a prefix of the value, which leaves the value itself numeric.
    EXPECT_EQ(due->GetPrefix(), "\u00a3");
    EXPECT_TRUE(CellValue(RowOf(tax, 3), 0)->IsBold());
    // The tax table explains a calculation and states no facts: none of the values in its three
    // columns may be tagged.
    for (const auto& row : tax.GetRows())
        for (int c = 0; c < 3; ++c)
            for (const CXBRLDataValue* v : row->ValuesIn(c)) EXPECT_TRUE(v->GetTags().empty());
}

// The rate follows the date each loan was made. 4,000 x 25% = 1,000 and 10,000 x 32.5% = 3,250;
// the 2,000 repaid belongs to the later loan, so its relief is 650 at the later rate. The tax due
// is 1,000 + 3,250 - 650 = 3,600.
TEST_F(DirectorLoansSectionTest, LoansStraddlingTheRateChangeAreSplitAtItsDate) {
    // The year runs across 6 April 2016, so that one period can contain loans on both sides of the
    // change.
    LoadOneYear(Day(2015, 10, 1), Day(2016, 9, 30));
    // Both loans are in the same name, made in January and June, so they share one row in the
    // first table but fall into different parts of the second.
    Store(Day(2016, 9, 30), {Loan("Ann Director", true, Day(2016, 1, 4), 0, 4000),
                             Loan("Ann Director", true, Day(2016, 6, 1), 0, 10000, 2000)});
    Run(Day(2015, 10, 1));
    // One participant: the two loans add up in one row.
    EXPECT_EQ(RowLines(*Tables()[0], Ctx()),
              (std::vector<std::string>{"Ann Director||14,000|14,000|2,000|", "|=|=|=|=|="}));
    const CXBRLTable& tax = *Tables()[1];
    EXPECT_EQ(RowLines(tax, Ctx()), (std::vector<std::string>{
                                        "Loans made before 6 April 2016||",
                                        "s455 tax chargeable||",
                                        "|\u00a34,000.00 x 25.0%|\u00a31,000.00",
                                        "||",
                                        "Loans made after 6 April 2016||",
                                        "s455 tax chargeable||",
                                        "|\u00a310,000.00 x 32.5%|\u00a33,250.00",
                                        "Less Relief Due within 9 months of CTAP||",
                                        "|\u00a32,000.00 x 32.5%|\u00a3650.00",
                                        "||-",
                                        "||",
                                        "s455 Tax Due||\u00a33,600.00",
                                        "||=",
                                    }));
    // The heading of each part is underlined as well as bold, which sets it apart from the tax
    // headings inside the part.
    EXPECT_TRUE(CellValue(RowOf(tax, 0), 0)->IsBold());
    EXPECT_TRUE(CellValue(RowOf(tax, 0), 0)->IsUnderlined());
}

// For an older period the same calculation is labelled s419 in place of s455, both in the heading
// and in the row for the tax due: 8,000 x 25% = 2,000.
TEST_F(DirectorLoansSectionTest, PeriodsEndingBeforeApril2010AreUnderS419) {
    LoadOneYear(Day(2008, 4, 1), Day(2009, 3, 31));
    Store(Day(2009, 3, 31), {Loan("Ann Director", true, Day(2008, 6, 1), 0, 8000)});
    Run(Day(2008, 4, 1));
    EXPECT_EQ(RowLines(*Tables().at(1), Ctx()),
              (std::vector<std::string>{"s419 tax chargeable||", "|\u00a38,000.00 x 25.0%|\u00a32,000.00", "||-",
                                        "s419 Tax Due||\u00a32,000.00", "||="}));
}

// The relief cancels the charge, 3,375 - 3,375 = 0. Both calculations still print, but the row for
// the tax due is dropped and the table closes with a blank row instead of a double rule.
TEST_F(DirectorLoansSectionTest, ALoanRepaidWithinNineMonthsLeavesNoTaxDueRow) {
    LoadOneYear(Day(2022, 4, 1), Day(2023, 3, 31));
    Store(Day(2023, 3, 31), {Loan("Ann Director", true, Day(2022, 6, 1), 0, 10000, 10000)});
    Run(Day(2022, 4, 1));
    EXPECT_EQ(RowLines(*Tables().at(1), Ctx()),
              (std::vector<std::string>{"s455 tax chargeable||", "|\u00a310,000.00 x 33.75%|\u00a33,375.00",
                                        "Less Relief Due within 9 months of CTAP||",
                                        "|\u00a310,000.00 x 33.75%|\u00a33,375.00", "||-", "||"}));
}

TEST_F(DirectorLoansSectionTest, NothingPrintsWithoutLoansNeedingTheCT600AOrWithTheOption) {
    LoadOneYear();
    // Runs the report afresh against whatever is stored at that moment and expects neither content
    // nor title. The reason is shown on failure, since several steps share these checks.
    const auto nothing = [this](const char* why) {
        Run(Day(2020, 4, 1));
        EXPECT_FALSE(section_->HasContent()) << why;
        EXPECT_TRUE(section_->GetSectionTitle().empty()) << why;
    };
    nothing("no loans kept");
    // Loans only brought forward call for no CT600A.
    Store(Day(2021, 3, 31), {Loan("Ann Director", true, Day(2019, 6, 1), 5000, 0)});
    nothing("loans only brought forward");
    // This loan was made in the period and would print, so the absence that follows is due to the
    // option saved next.
    Store(Day(2021, 3, 31), {Loan("Ann Director", true, Day(2020, 6, 1), 0, 5000)});
    {
        CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
        options.setSuppressOverdrawnDirectorsLoanAccount(true, true);
        ASSERT_TRUE(options.Save());
    }
    nothing("the option suppresses the note");
    {
        CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
        // Lifts the suppression again. The note then prints from the same stored loan, which
        // proves that the option was what hid it, and the last step starts with the option off.
        options.setSuppressOverdrawnDirectorsLoanAccount(false, true);
        ASSERT_TRUE(options.Save());
    }
    Run(Day(2020, 4, 1));
    EXPECT_TRUE(section_->HasContent());
    // A CTAP kept only as its tax due has no participants and no CT600A flag: nothing either.
    ASSERT_TRUE(CCorpLoan::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 500));
    nothing("a CTAP kept as its tax due only");
}

// RateText is static and needs no report, so this is a plain test that loads no client.
TEST(DirectorLoansRateText, RatesKeepTheirDecimalsAndADecimalPointInAnyLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The name is copied because the text setlocale returns may be overwritten by the calls that
    // follow.
    const std::string saved = previous != nullptr ? previous : "C";
    // A locale whose decimal mark is a comma, where the machine has one.
    for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8", "C"})
        if (std::setlocale(LC_ALL, locale) != nullptr) break;
    // One decimal is kept as a minimum and a second is added when needed: 0.25 gives 25.0% and
    // 0.3375 gives 33.75%. A nil rate still prints as 0.0%.
    const struct {
        double rate;
        const char* text;
    } cases[] = {{0.25, " x 25.0%"}, {0.325, " x 32.5%"}, {0.3375, " x 33.75%"}, {0.0, " x 0.0%"}};
    for (const auto& c : cases) EXPECT_EQ(CCorpTaxSectionDirectorLoans::RateText(c.rate), c.text) << c.rate;
    // The locale belongs to the whole process, so it is put back for the tests that run
    // afterwards. The checks above do not stop on failure, so this line is reached even when one
    // of them fails.
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
