// The per-CTAP section base: the report context and the CTAP's record, note numbers per CTAP, sections with nil
// figures taking no number, the CTAP's company contexts and the cells a section adds.
#include "sections_fixture.h"

#include <map>

#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"

namespace {

using namespace taggedtest;

// A section that shows one figure per CTAP when it is not nil, with a reference to its own note.
class FigureSection : public CCorpTaxSectionCTAP {
public:
    FigureSection(CTAPNo ctap, double figure) : CCorpTaxSectionCTAP(CCTAPEnumerationSupport(ctap), 0), figure_(figure) {}
    // The record is looked up before the nil test, so even a section that prints nothing has its
    // data pointer set. The note starts only after that test, which is why a nil figure uses up no
    // number.
    void BuildContent(CXBRLReportContext* context) override {
        CCorpTaxReportContext* report = ReportContextOf(context);
        data = CTAPDataOf(report);
        if (IsNil(figure_)) return;
        StartNote(report, "InvestmentIncome", " INVESTMENT INCOME", "Investment Income");
        CXBRLTable* table = CreateTable();
        table->CreateColumn(20, 17);
        table->CreateColumn(6, 10);
        table->CreateColumn(10, 6);
        // One row with the figure, then a single and a double rule under column 2: the three lines
        // the test reads back.
        CXBRLTableRow* row = table->CreateRow();
        row->AddValue(0, "Interest");
        AddNoteRef(row, 1, "InvestmentIncome");
        AddFigure(row, 2, figure_, WholeAmountZeroLayout)
            ->SetTag("AnnualPayments", report->MoneyAttributes.get(), CompanyPeriodContext(report), nullptr, true);
        AddSingleLineRow(table, 2);
        AddDoubleLineRow(table, 2);
    }
    // Belongs to the report context, not to the section. It is null until BuildContent has run, so
    // a non-null value also proves that the section was built.
    CTAPReportData* data = nullptr;

private:
    double figure_;
};

TEST_F(TaggedSectionsTest, EachCTAPRegistersItsOwnNoteAndNilFiguresTakeNoNumber) {
    LoadTwoCTAPs();
    // Numbers follow the sections with content, not the CTAPs: with 0 and 200 the second CTAP's
    // note is number 1. In the third case 0.0000001 counts as nil, so only the first CTAP has a
    // note.
    const struct {
        double first, second;
        std::map<std::string, std::string> notes;
    } cases[] = {
        {100, 200, {{"CTAP1.InvestmentIncome", "1"}, {"CTAP2.InvestmentIncome", "2"}}},
        {0, 200, {{"CTAP2.InvestmentIncome", "1"}}},
        {100, 0.0000001, {{"CTAP1.InvestmentIncome", "1"}}},
        {0, 0, {}},
    };
    for (const auto& c : cases) {
        // Holds plain pointers to sections handed to the report, so they are read only while the
        // report of the same pass exists.
        std::vector<FigureSection*> made;
        SectionsReport report(&g_CTaxCurrency, Day(2022, 1, 1), 0,
                              [&](SectionsReport& r, CXBRLSection* contents, CTAPNo ctap) {
                                  auto* s = new FigureSection(ctap, ctap == CTAPNo_1 ? c.first : c.second);
                                  made.push_back(s);
                                  r.AddSubSection(contents, s);
                              });
        ASSERT_TRUE(report.Process(nullptr));
        // Copied into a std::map so that it compares with the expected map and can be indexed by
        // key below.
        std::map<std::string, std::string> notes(report.GetContext()->GetNotes().begin(),
                                                 report.GetContext()->GetNotes().end());
        EXPECT_EQ(notes, c.notes) << c.first << " " << c.second;
        // A section is made for each CTAP even when its figure is nil. CTAPs are walked in
        // ascending order, so index 0 is CTAP 1.
        ASSERT_EQ(made.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            // Every section finds its own CTAP's record.
            ASSERT_NE(made[i]->data, nullptr);
            EXPECT_EQ(made[i]->data, report.ReportContext().GetCTAPData(made[i]->GetCTAPNo()));
            EXPECT_EQ(made[i]->data->ctap, g_CTaxCurrency.account_period->GetCTAPCollection()->Get(made[i]->GetCTAPNo()));
            const std::string key = MakeCTAPNoteKey(made[i]->GetCTAPNo(), "InvestmentIncome");
            // No registered note means the figure was nil: the section must have neither content
            // nor title, and the table checks below do not apply.
            if (notes.count(key) == 0) {
                EXPECT_FALSE(made[i]->HasContent());
                EXPECT_TRUE(made[i]->GetSectionTitle().empty());
                continue;
            }
            const std::string n = notes[key];
            // StartNote was given the heading with a leading space, so number 1 yields "1
            // INVESTMENT INCOME", while the title is composed as "Note 1 - Investment Income".
            EXPECT_EQ(HeadingsOf(*made[i]), std::vector<std::string>{n + " INVESTMENT INCOME"});
            EXPECT_EQ(made[i]->GetSectionTitle(), "Note " + n + " - Investment Income");
            const auto tables = TablesOf(*made[i]);
            ASSERT_EQ(tables.size(), 1u);
            const auto lines = RowLines(*tables[0], report.GetContext());
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_EQ(lines[1], "||-");
            EXPECT_EQ(lines[2], "||=");
            // The note column prints the note's number; the figure is tagged in the CTAP's own period context.
            EXPECT_EQ(CellText(*tables[0]->GetRows()[0], 1, report.GetContext()), n);
            const CXBRLDataValue* figure = CellValue(*tables[0]->GetRows()[0], 2);
            ASSERT_NE(figure, nullptr);
            EXPECT_EQ(figure->GetUsingString().GetSpec(), kWholeAmountZeroLayout);
            ASSERT_EQ(figure->GetTags().size(), 1u);
            const CXBRLContext* context = figure->GetTags()[0].context;
            ASSERT_NE(context, nullptr);
            // Compares pointers: the tag must use the context held in the CTAP's own set, not an
            // equal copy.
            EXPECT_EQ(context, report.ReportContext()
                                   .GetCompanyContextSet(static_cast<std::int32_t>(made[i]->GetCTAPNo()))
                                   ->GetPeriodContext(NoQualifiers));
            const auto* period = dynamic_cast<const CXBRLContextPeriod*>(context);
            ASSERT_NE(period, nullptr);
            EXPECT_EQ(period->GetEndDate(), i == 0 ? Day(2022, 12, 31) : Day(2023, 3, 31));
        }
        // Runs for every case, so the document must also pass with no notes at all, as in the last
        // one.
        const auto check = ctaxtest::CheckTaggedDocument(report.GetDocument());
        EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
    }
}

TEST_F(TaggedSectionsTest, ASectionBuiltWithAnotherContextRaisesInvalidReportContext) {
    LoadTwoCTAPs();
    // A plain base context, not the corporation tax one. BuildContent asks ReportContextOf for the
    // report first, so the exception comes before any note or block is made.
    CXBRLReportContext foreign;
    FigureSection section(CTAPNo_1, 100);
    try {
        section.BuildContent(&foreign);
        // Records the failure without throwing, so the handler below cannot swallow it.
        ADD_FAILURE() << "a section was built with a foreign context";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Invalid report context");
    }
    EXPECT_FALSE(section.HasContent());
    EXPECT_EQ(foreign.GetNotes().size(), 0u);
}

TEST_F(TaggedSectionsTest, ZeroTestsKeepTheStoresTolerance) {
    // A difference of 0.0000001 counts as zero on either side, while 0.01 does not. The three
    // tests have to agree: a value within the tolerance is neither above nor below zero.
    EXPECT_TRUE(IsNil(0.0));
    EXPECT_TRUE(IsNil(-0.0000001));
    EXPECT_FALSE(IsNil(0.01));
    EXPECT_TRUE(IsAboveZero(0.01));
    EXPECT_FALSE(IsAboveZero(0.0000001));
    EXPECT_TRUE(IsBelowZero(-0.01));
    EXPECT_FALSE(IsBelowZero(-0.0000001));
}

}  // namespace
