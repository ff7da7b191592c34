// The user's notes, the chargeable gains, the non-corporate distributions and the warnings notes of the dimensional
// tagged computation: when each prints, its rows and layouts, the hidden text fact of the notes, the capital-assets
// module's two calls with the context callback, and the non-corporate distributions module's memos printed into
// their fragments.
#include "sections_fixture.h"

#include <cstring>

#include "capassets/CGTDevuCalculation.h"
#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "ncd/NCDMemos.h"
#include "outputs/computation_report/calculators/CTAPWarningFlags.h"
#include "outputs/computation_report/calculators/CorpTaxCalcChargeableGains.h"
#include "outputs/computation_report/calculators/CorpTaxCalcNotes.h"
#include "outputs/computation_report/calculators/CorpTaxCalcWarnings.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "records/client/Brokers.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "records/pages/return/NotesDataAccess.h"
#include "sharedtypes/toolbar.h"
#include "suite/toolbar.h"
#include "taxdata/CTAPEnumerationSupport.h"

namespace {

using namespace taggedtest;
using Figures = std::function<void(CTAPReportData&, CTAPNo)>;

// Finds the report's sections of one class by their dynamic type, in print order, so with two
// CTAPs index 0 is the first CTAP's section. The const_cast is there because the report gives out
// const pointers while some tests call PrintEmbededFragment on what they find. The pointers refer
// to sections of that report and must not be kept across another Run.
template <class Section>
std::vector<Section*> SectionsOf(const CXBRLReport& report) {
    std::vector<Section*> out;
    for (const CXBRLSection* s : report.GetSectionsInPrintOrder())
        if (auto* found = dynamic_cast<const Section*>(s)) out.push_back(const_cast<Section*>(found));
    return out;
}

// The lines printed into the section's fragments, and the fragments' names.
std::string FragmentText(const CXBRLSection& section) {
    // Each printed line gets a newline after it, so a find for a phrase succeeds only when the
    // phrase stands within one line. A section without fragments gives an empty string.
    std::string text;
    for (const auto& block : section.GetBlocks())
        if (block.fragment)
            for (const std::string& line : block.fragment->printed) text += line + "\n";
    return text;
}
// The names tell which way a section took: an empty list means that it built tables or nothing, a
// name means that a module's report has its place there. A fragment counts here even when nothing
// was printed into it.
std::vector<std::string> FragmentNames(const CXBRLSection& section) {
    std::vector<std::string> out;
    for (const auto& block : section.GetBlocks())
        if (block.fragment) out.push_back(block.fragment->name);
    return out;
}
// The section's content in order: "H:" a heading, "T:" a table with its first row's first cell, "F:" a fragment.
std::vector<std::string> BlockOutline(const CXBRLSection& section, const CXBRLReportContext* context) {
    // A block's heading, table and fragment are tested one after another and not as alternatives,
    // so a block holding several gives several entries. A table without rows gives a bare "T:",
    // which still shows its place in the order.
    std::vector<std::string> out;
    for (const auto& b : section.GetBlocks()) {
        if (b.heading) out.push_back("H:" + b.heading->GetText());
        if (b.table) {
            const auto& rows = b.table->GetRows();
            out.push_back("T:" + (rows.empty() ? std::string() : CellText(*rows[0], 0, context)));
        }
        if (b.fragment) out.push_back("F:" + b.fragment->name);
    }
    return out;
}

// Shared ground of the tests below: a test loads a client, stores what the modules or options
// files should hold, calls Run or RunOne, and then reads the sections, the hidden facts and the
// recorded module calls. Stored data must be written before the run, because the sections are
// built and printed inside it.
class NotesGainsWarningsTest : public TaggedSectionsTest {
protected:
    void SetUp() override {
        TaggedSectionsTest::SetUp();
        // Tests compare the exact number of recorded calls, so both lists start empty. Several
        // runs within one test add to the same list unless the test clears it in between.
        ClearCGTDevuEmbeddedCalls();
        ClearNCDMemoCalls();
    }
    void TearDown() override {
        // The report was given the address of g_CTaxCurrency, so it ends before the base fixture
        // takes its own things down.
        report_.reset();
        TaggedSectionsTest::TearDown();
    }
    // The report of the loaded client's CTAPs holding, for each, the sections `add` makes, with the figures put in.
    void Run(const std::function<void(SectionsReport&, CXBRLSection*, CTAPNo)>& add, const Figures& figures,
             long date = Day(2020, 4, 1)) {
        // Without this the old report would still be alive while make_unique builds the new one,
        // since an assignment works out its right side first. Section pointers taken from the
        // earlier run are dead from here on.
        report_.reset();
        report_ = std::make_unique<SectionsReport>(&g_CTaxCurrency, date, 0, add);
        // This has to be in place before Process, which runs it. A test may pass nullptr for the
        // figures; the empty function is then skipped, as calling it would throw, and the
        // calculators keep what they read from the stored records.
        report_->setUp = [figures](CTAPReportData& data, CTAPNo ctap) {
            if (figures) figures(data, ctap);
        };
        // A failed ASSERT leaves this helper but not the test that called it, so the tests still
        // check their section pointer for null before using it.
        ASSERT_TRUE(report_->Process(nullptr));
        // Every run has its document checked, whatever the test itself is about. EXPECT lets the
        // test's own checks follow, which often show where a bad document comes from.
        const auto check = ctaxtest::CheckTaggedDocument(report_->GetDocument());
        EXPECT_TRUE(check.ok) << ctaxtest::Describe(check);
    }
    // The lambda runs once for each CTAP of the loaded period, so a client with two CTAPs gets two
    // sections of the class in one report.
    template <class Section>
    void RunOne(const Figures& figures, long date = Day(2020, 4, 1)) {
        Run([](SectionsReport& r, CXBRLSection* contents,
               CTAPNo ctap) { r.AddSubSection(contents, new Section(CCTAPEnumerationSupport(ctap))); },
            figures, date);
    }
    // Gives null both for no section and for several, so tests with two CTAPs use SectionsOf
    // instead. A section that printed nothing is still found, which is why the tests for a missing
    // note ask HasContent and not for a null pointer.
    template <class Section>
    Section* Only() const {
        const auto all = SectionsOf<Section>(*report_);
        return all.size() == 1 ? all[0] : nullptr;
    }
    const CXBRLReportContext* Ctx() const { return report_->GetContext(); }
    CCorpTaxReportContext& Context() { return report_->ReportContext(); }
    // A row becomes one string with "|" between its cells: "1,200|Plant|1,000|" is four cells, the
    // last one empty. A table number that does not exist makes at() throw, which fails the test.
    std::vector<std::string> Lines(const CXBRLSection& s, std::size_t table = 0) const {
        return RowLines(*TablesOf(s).at(table), Ctx());
    }
    // The pointers refer to the entries of the context's own list, so they serve until the next
    // Run replaces the report.
    std::vector<const CXBRLHiddenTag*> HiddenOf(const std::string& element) const {
        std::vector<const CXBRLHiddenTag*> out;
        for (const CXBRLHiddenTag& h : report_->GetContext()->GetHiddenTags())
            if (h.tag.element == element) out.push_back(&h);
        return out;
    }
    // Options are kept by client and period, so they must be saved after the client is loaded and
    // before the run that should obey them. One saving serves several runs of the same test.
    static void SaveOptions(const std::function<void(CCorpTaxComputationOptionsModel&)>& set) {
        CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
        set(options);
        ASSERT_TRUE(options.Save());
    }
    // The text of the whole current report. Taken before and after a call, two equal texts prove
    // that the call printed nothing.
    std::string PrintedText() const { return rp_rendertext(rp_currentreport()); }

    std::unique_ptr<SectionsReport> report_;
};

// ---- Notes ----------------------------------------------------------------------------------------------------

const Figures kThreeLines = [](CTAPReportData& d, CTAPNo) {
    d.notes->has_notes = 1;
    // "\r\n" stands for an empty line, the form in which the notes calculator gives one; the test
    // with stored notes below shows it coming from a lone NUL.
    d.notes->lines = {"A", "\r\n", "B"};
};

// The figures are put straight into the calculator here, so this test covers the layout and the
// fact without the notes file.
TEST_F(NotesGainsWarningsTest, NotesPrintEachLineAndKeepTheWholeTextAsOneHiddenFact) {
    LoadOneYear();
    RunOne<CCorpTaxSectionNotes>(kThreeLines);
    const auto* notes = Only<CCorpTaxSectionNotes>();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(HeadingsOf(*notes), std::vector<std::string>{"1 Notes "});
    EXPECT_EQ(notes->GetSectionTitle(), "Note 1 - Notes");
    ASSERT_EQ(TablesOf(*notes).size(), 1u);
    // Three lines give four rows, as the table ends with an empty row.
    EXPECT_EQ(Lines(*notes), (std::vector<std::string>{"A", "\r\n", "B", ""}));
    EXPECT_EQ(TablesOf(*notes)[0]->GetColumns().size(), 1u);
    const auto facts = HiddenOf("TextNote");
    ASSERT_EQ(facts.size(), 1u);
    // The fact joins the lines with a space after each one, the last included: "A " and "\r\n "
    // and "B " make "A \r\n B ". The empty closing row of the table is no part of it.
    EXPECT_EQ(facts[0]->value, "A \r\n B ");
    EXPECT_EQ(facts[0]->tag.attributes, nullptr);
    ASSERT_NE(facts[0]->tag.context, nullptr);
    // The pointers are compared, so the fact must use the very context object of CTAP 1's company
    // set, not another one with the same dates.
    EXPECT_EQ(facts[0]->tag.context, Context().GetCompanyContextSet(1)->GetPeriodContext(NoQualifiers));
}

TEST_F(NotesGainsWarningsTest, NotesUnderTheOldestTaxonomyPrintWithoutAFact) {
    LoadOneYear(Day(2013, 4, 1), Day(2014, 3, 31));
    RunOne<CCorpTaxSectionNotes>(kThreeLines, Day(2013, 4, 1));
    // The date passed to the run chooses the taxonomy. If it chose another one, the missing fact
    // below would say nothing about this taxonomy, so the test stops here.
    ASSERT_EQ(CCorpTaxReportContext::GetTaxonomyId(), 12);
    const auto* notes = Only<CCorpTaxSectionNotes>();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(Lines(*notes), (std::vector<std::string>{"A", "\r\n", "B", ""}));
    // The rows are the same as under later taxonomies; the hidden fact alone is left out.
    EXPECT_TRUE(HiddenOf("TextNote").empty());
}

// The notes as the notes file keeps them, read by the notes calculator; user text reaches the document escaped.
TEST_F(NotesGainsWarningsTest, StoredNotesReachTheNoteAndTheDocumentEscaped) {
    LoadOneYear();
    // The text holds NULs, so its length is given: 21 bytes of the first line and its NUL, a lone
    // NUL for the empty line, 5 bytes of the last line and its NUL, 29 in all. Built from the
    // literal alone, the string would stop after the first line.
    ASSERT_TRUE(WriteNotes(g_CTaxCurrency.period_id, 1, std::string("Fees & charges <2023>\0\0Caf\xC3\xA9\0", 29), false));
    RunOne<CCorpTaxSectionNotes>(nullptr);
    const auto* notes = Only<CCorpTaxSectionNotes>();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(Lines(*notes), (std::vector<std::string>{"Fees & charges <2023>", "\r\n", "Caf\xC3\xA9", ""}));
    const auto facts = HiddenOf("TextNote");
    ASSERT_EQ(facts.size(), 1u);
    // The fact's value is still the raw text at this point; the escaping belongs to the writing of
    // the document, checked next.
    EXPECT_EQ(facts[0]->value, "Fees & charges <2023> \r\n Caf\xC3\xA9 ");
    const std::string& doc = report_->GetDocument();
    EXPECT_NE(doc.find("Fees &amp; charges &lt;2023&gt;"), std::string::npos);
    EXPECT_EQ(doc.find("<2023>"), std::string::npos) << "user text never becomes mark-up";
}

// Two CTAPs of a period: each shows the notes stored for it, each fact in its own CTAP's period.
TEST_F(NotesGainsWarningsTest, EachCTAPShowsItsOwnStoredNotes) {
    LoadTwoCTAPs();
    // Both records have the same period and differ in the CTAP number. The lengths count the
    // closing NUL: 10 + 1 and 12 + 1.
    ASSERT_TRUE(WriteNotes(g_CTaxCurrency.period_id, 1, std::string("First year\0", 11), false));
    ASSERT_TRUE(WriteNotes(g_CTaxCurrency.period_id, 2, std::string("Short period\0", 13), false));
    RunOne<CCorpTaxSectionNotes>(nullptr, Day(2022, 1, 1));
    const auto sections = SectionsOf<CCorpTaxSectionNotes>(*report_);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(Lines(*sections[0]), (std::vector<std::string>{"First year", ""}));
    EXPECT_EQ(Lines(*sections[1]), (std::vector<std::string>{"Short period", ""}));
    // Note numbers run on through the CTAPs of a report and do not start again at 1 for the
    // second.
    EXPECT_EQ(sections[1]->GetSectionTitle(), "Note 2 - Notes");
    const auto facts = HiddenOf("TextNote");
    ASSERT_EQ(facts.size(), 2u);
    EXPECT_EQ(facts[0]->value, "First year ");
    EXPECT_EQ(facts[0]->tag.context, Context().GetCompanyContextSet(1)->GetPeriodContext(NoQualifiers));
    EXPECT_EQ(facts[1]->value, "Short period ");
    EXPECT_EQ(facts[1]->tag.context, Context().GetCompanyContextSet(2)->GetPeriodContext(NoQualifiers));
    // Without this the two context checks above would also pass if both CTAPs shared one context.
    EXPECT_NE(facts[0]->tag.context, facts[1]->tag.context);
}

// A CTAP without notes takes no number: the next note is note 1; a note record without text is no note either.
TEST_F(NotesGainsWarningsTest, WithoutNotesNoNumberIsTaken) {
    LoadOneYear();
    // The loaded client has one CTAP, and these notes belong to number 2. They must not turn up in
    // the note of CTAP 1 merely because the period is the same.
    ASSERT_TRUE(WriteNotes(g_CTaxCurrency.period_id, 2, std::string("Another CTAP\0", 13), false));
    const auto addBoth = [](SectionsReport& r, CXBRLSection* contents, CTAPNo ctap) {
        r.AddSubSection(contents, new CCorpTaxSectionNotes(CCTAPEnumerationSupport(ctap)));
        r.AddSubSection(contents, new CCorpTaxSectionChargeableGains(CCTAPEnumerationSupport(ctap)));
    };
    // Gains that are sure to make a note, placed after the notes section, so that their number
    // shows whether the section before them took one.
    const Figures gains = [](CTAPReportData& d, CTAPNo) {
        d.chargeableGains->gross_gains = 100;
        d.chargeableGains->net_chargeable_gains = 100;
        d.chargeableGains->gains_stand_alone = 1;
        d.chargeableGains->taken_from_result = 1;
    };
    Run(addBoth, gains);
    const auto* notes = Only<CCorpTaxSectionNotes>();
    ASSERT_NE(notes, nullptr);
    EXPECT_FALSE(notes->HasContent());
    EXPECT_TRUE(HiddenOf("TextNote").empty());
    EXPECT_EQ(Only<CCorpTaxSectionChargeableGains>()->GetSectionTitle(), "Note 1 - Chargeable Gains");

    // The same two sections, now with lines in the first: the gains move from note 1 to note 2, so
    // the number depends on what printed and not on the section's place.
    Run(addBoth, [gains](CTAPReportData& d, CTAPNo c) {
        kThreeLines(d, c);
        gains(d, c);
    });
    EXPECT_EQ(Only<CCorpTaxSectionNotes>()->GetSectionTitle(), "Note 1 - Notes");
    EXPECT_EQ(Only<CCorpTaxSectionChargeableGains>()->GetSectionTitle(), "Note 2 - Chargeable Gains");
}

// ---- Chargeable gains: the totals the computation holds ----------------------------------------------------------

struct GainsCase {
    const char* name;
    // The figures as the calculator would hold them, losses positive but their total negative. In
    // the first case below 3,000 and 4,000 make -7,000, and 7,000 less the gains of 5,000 leaves
    // 2,000 to carry forward and a net of 0. The section is given each of them and works none out
    // in the test's sight.
    double gross, inYear, broughtForward, total, carriedForward, net;
    // Goes into gains_stand_alone: 1 where there are gains and no losses, and the gross gains then
    // take the layout that shows a zero.
    int standAlone;
    // The expected rows as "label|inner|outer|net", where "-" is a single rule and "=" a double
    // one.
    std::vector<std::string> lines;
    const char* grossLayout;
};

TEST_F(NotesGainsWarningsTest, EnteredGainsPrintAsAnUntaggedTable) {
    // The cases differ in which rows appear. Losses of both kinds bring the unlabelled total
    // (7,000); a total of 0 leaves that row out, even with 1,000 of losses in the year; losses
    // left over bring the carried forward row below the double rule.
    const GainsCase cases[] = {
        {"gains less both kinds of losses, with losses left over",
         5000, 3000, 4000, -7000, 2000, 0, 0,
         {"Gross gains||5,000|", "Allowable losses in year|3,000||", "Losses brought forward|4,000||", "||(7,000)|",
          "||-|", "|||0", "|||=", "Losses carried forward||2,000|"},
         kWholeAmountLayout},
        {"gains alone", 10000, 0, 0, 0, 0, 10000, 1, {"Gross gains||10,000|", "||-|", "|||10,000", "|||="},
         kWholeAmountZeroLayout},
        {"gains less losses of the year only: no unlabelled total",
         5000, 1000, 0, 0, 0, 4000, 0,
         {"Gross gains||5,000|", "Allowable losses in year|1,000||", "||-|", "|||4,000", "|||="}, kWholeAmountLayout},
    };
    LoadOneYear();
    for (const GainsCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearCGTDevuEmbeddedCalls();
        // The case is captured by reference, which holds because the array outlives the runs of
        // the loop.
        RunOne<CCorpTaxSectionChargeableGains>([&c](CTAPReportData& d, CTAPNo) {
            CorpTaxCalcChargeableGains& g = *d.chargeableGains;
            g.gross_gains = c.gross;
            g.allowable_losses_in_year = c.inYear;
            g.losses_brought_forward = c.broughtForward;
            g.total_losses = c.total;
            g.losses_carried_forward = c.carriedForward;
            g.net_chargeable_gains = c.net;
            g.gains_stand_alone = c.standAlone;
            // This marks the totals as entered, and so picks the table; with 0 and module data the
            // section would hand over to the capital-assets module.
            g.taken_from_result = 1;
        });
        const auto* section = Only<CCorpTaxSectionChargeableGains>();
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(HeadingsOf(*section), std::vector<std::string>{"1 CHARGEABLE GAINS"});
        EXPECT_EQ(section->GetSectionTitle(), "Note 1 - Chargeable Gains");
        ASSERT_EQ(TablesOf(*section).size(), 1u);
        // A table and no fragment: the two forms of this note do not mix.
        EXPECT_TRUE(FragmentNames(*section).empty());
        const CXBRLTable& table = *TablesOf(*section)[0];
        EXPECT_EQ(Lines(*section), c.lines);
        // Layouts: the gross gains as the case says; the net always shows its zero; the carried forward its sign.
        const auto& rows = table.GetRows();
        EXPECT_EQ(CellValue(*rows[0], 2)->GetUsingString().GetSpec(), c.grossLayout);
        for (const auto& row : rows) {
            // ValuesIn is used here because a cell can hold more than one value, and a tag on any
            // of them would be a failure.
            for (int col = 0; col < 4; ++col)
                for (const CXBRLDataValue* v : row->ValuesIn(col)) EXPECT_TRUE(v->GetTags().empty()) << "nothing tagged";
            // The rules under the net stand in the same column as values of their own. They have a
            // rule other than 0 and no amount layout to compare, so they are passed over.
            if (const CXBRLDataValue* net = CellValue(*row, 3); net != nullptr && net->GetRule() == 0) {
                EXPECT_EQ(net->GetUsingString().GetSpec(), kWholeAmountZeroLayout);
            }
            // This row exists in the first case alone; in the others the check is never reached.
            if (CellText(*row, 0, Ctx()) == "Losses carried forward") {
                EXPECT_EQ(CellValue(*row, 2)->GetUsingString().GetSpec(), kWholeCurrencyLayout);
            }
        }
        // The three amount columns have the pound sign as their one heading; the label column,
        // checked after the loop, has none.
        for (std::size_t col = 1; col < 4; ++col) {
            ASSERT_EQ(table.GetColumns()[col]->GetHeading().size(), 1u);
            EXPECT_EQ(table.GetColumns()[col]->GetHeading()[0]->GetPrintedText(Ctx()), kPoundSign);
        }
        EXPECT_TRUE(table.GetColumns()[0]->GetHeading().empty());
        EXPECT_TRUE(CGTDevuEmbeddedCalls().empty()) << "entered totals never reach the capital-assets module";
    }
}

TEST_F(NotesGainsWarningsTest, TheCapitalGainsOptionLeavesTheNoteOutAndTheModuleUncalled) {
    LoadOneYear();
    SaveOptions([](CCorpTaxComputationOptionsModel& o) { o.setSuppressCapitalGains(true, true); });
    // The option has to win over both sources of the figures. With entered totals the table would
    // print, and with module data the module would already be called while the report is built.
    for (const bool entered : {true, false}) {
        SCOPED_TRACE(entered ? "entered totals" : "the module's figures");
        RunOne<CCorpTaxSectionChargeableGains>([entered](CTAPReportData& d, CTAPNo) {
            d.chargeableGains->gross_gains = 5000;
            d.chargeableGains->taken_from_result = entered ? 1 : 0;
            d.chargeableGains->has_capital_assets_data = entered ? 0 : 1;
        });
        EXPECT_FALSE(Only<CCorpTaxSectionChargeableGains>()->HasContent());
        // Besides printing nothing, the section must not register a note, or the notes after it
        // would be numbered one too high.
        EXPECT_TRUE(Context().GetNotes().empty());
        EXPECT_TRUE(CGTDevuEmbeddedCalls().empty());
    }
}

TEST_F(NotesGainsWarningsTest, NoGainsNoLossesAndNoModuleFiguresNoNote) {
    LoadOneYear();
    // Neither taken_from_result nor any gain or loss is set, and the module has no data, so
    // neither form of the note has a reason to appear.
    RunOne<CCorpTaxSectionChargeableGains>([](CTAPReportData& d, CTAPNo) {
        d.chargeableGains->net_chargeable_gains = 0;
        d.chargeableGains->has_capital_assets_data = 0;
    });
    EXPECT_FALSE(Only<CCorpTaxSectionChargeableGains>()->HasContent());
    EXPECT_TRUE(CGTDevuEmbeddedCalls().empty());
}

// ---- Chargeable gains: the capital-assets module's own report ---------------------------------------------------

class CapitalAssetsGainsTest : public NotesGainsWarningsTest {
protected:
    // The module's results for the CTAP, kept for the client of the toolbar.
    void StoreModuleResults(CTAPNo ctap, double gains) {
        // The toolbar record is shared by the process, so it is cleared whole before the client
        // number goes in and nothing from an earlier user of it remains.
        TBCTRL* toolbar = GetToolBar();
        std::memset(toolbar, 0, sizeof *toolbar);
        toolbar->business_no = g_CTaxCurrency.client_no;
        CAPASS_RESULTS r{};
        r.gains = gains;
        r.net_gains = gains;
        // The results are filed under the module's code for the CTAP and not under its number: the
        // calls recorded below carry 6 for CTAP 1 and 7 for CTAP 2. Stored under the plain number,
        // they would not be found.
        const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap));
        ASSERT_EQ(WriteCapAssResults(g_CTaxCurrency.client_ref, 0, g_CTaxCurrency.period_id, code, r), kBsOk);
    }
    // These figures only send the section to the module: not entered, and module data present. The
    // amounts that print come from the stored results, as the test with two CTAPs shows, where the
    // second prints 2,000 although its calculator holds 8,000 too.
    static void ModuleFigures(CTAPReportData& d, CTAPNo) {
        d.chargeableGains->taken_from_result = 0;
        d.chargeableGains->has_capital_assets_data = 1;
        d.chargeableGains->gross_gains = 8000;
        d.chargeableGains->gains_stand_alone = 1;
        d.chargeableGains->net_chargeable_gains = 8000;
    }
};

// The first call, during building, prints nothing; the second prints the report at the fragment's
// place. Apart from the pass and the printing, both must carry the same dates, code and contexts,
// or the module's facts would point to other contexts in one pass than in the other.
TEST_F(CapitalAssetsGainsTest, TheModuleIsCalledWhileBuildingAndAgainInPlaceWhenPrinting) {
    LoadOneYear();
    StoreModuleResults(static_cast<CTAPNo>(1), 8000);
    RunOne<CCorpTaxSectionChargeableGains>(&ModuleFigures);
    const auto* section = Only<CCorpTaxSectionChargeableGains>();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->GetSectionTitle(), "Note 1 - Chargeable Gains");
    EXPECT_EQ(HeadingsOf(*section), std::vector<std::string>{"1 CHARGEABLE GAINS"});
    EXPECT_TRUE(TablesOf(*section).empty()) << "the module's report stands in place of the table";
    EXPECT_EQ(FragmentNames(*section), std::vector<std::string>{"ChargeableGains"});

    const auto& calls = CGTDevuEmbeddedCalls();
    // Asserted and not merely expected, because the loop and the checks after it index both
    // entries.
    ASSERT_EQ(calls.size(), 2u);
    const std::string companyPeriod = Context().GetCompanyContextSet(1)->GetPeriodContext(NoQualifiers)->GetContextRefId();
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const CGTDevuEmbeddedCall& call = calls[i];
        EXPECT_EQ(call.start, g_CTaxCurrency.period_start.GetDay());
        EXPECT_EQ(call.end, g_CTaxCurrency.period_end.GetDay());
        // The module's code of CTAP 1, the same one its results were stored under.
        EXPECT_EQ(call.ctap_code, 6);
        EXPECT_EQ(call.period_id, g_CTaxCurrency.period_id);
        ASSERT_TRUE(call.tagged);
        EXPECT_EQ(call.tagging.kind, kCapitalGainsEmbedDimensional);
        EXPECT_EQ(call.tagging.last, -1);
        // The module asks for contexts through this function, which takes no report of its own and
        // finds it through the process-wide pair checked at the end of this test.
        EXPECT_EQ(call.tagging.context_callback, &ChargeableGainContextCallback);
        EXPECT_EQ(call.context_reference, companyPeriod);
        // The gain's own contexts, as the chargeable-gains hypercube gives them.
        ContextSet* gain = Context().GetChargeableGainsContextSet(1, 1, 2, "Chargeable gains");
        ASSERT_NE(gain, nullptr);
        // The order is brought forward, period, carried forward. The test asks the context set for
        // the same gain as the module does, so equal ids mean that the callback reached the same
        // set.
        EXPECT_EQ(call.gain_contexts,
                  (std::vector<std::string>{gain->GetBroughtForwardContext(NoQualifiers)->GetContextRefId(),
                                            gain->GetPeriodContext(NoQualifiers)->GetContextRefId(),
                                            gain->GetCarriedForwardContext(NoQualifiers)->GetContextRefId()}));
    }
    // Pass 1 is the building call and pass 0 the printing call.
    EXPECT_EQ(calls[0].tagging.pass, 1);
    EXPECT_FALSE(calls[0].printed);
    EXPECT_EQ(calls[1].tagging.pass, 0);
    EXPECT_TRUE(calls[1].printed);
    // Printed in place: the module's report is the fragment's text.
    const std::string fragment = FragmentText(*section);
    EXPECT_NE(fragment.find("CAPITAL ASSETS REPORT"), std::string::npos) << fragment;
    EXPECT_NE(fragment.find("8,000"), std::string::npos) << fragment;
    // After each call the process-wide pair is back to none.
    EXPECT_EQ(g_ChargeableGainsReportContext, nullptr);
    // The pair is reset so that a callback made later does not reach into a report that has ended.
    EXPECT_EQ(g_ChargeableGainsCTAPNo, -1);
}

// Two CTAPs: each CTAP's calls carry its own code and its own company context; the period's dates are the same.
TEST_F(CapitalAssetsGainsTest, EachCTAPCallsWithItsOwnCodeAndContext) {
    LoadTwoCTAPs();
    StoreModuleResults(static_cast<CTAPNo>(1), 8000);
    StoreModuleResults(static_cast<CTAPNo>(2), 2000);
    // ModuleFigures puts the same 8,000 into both CTAPs, so the differing amounts checked at the
    // end can only come from the stored results.
    RunOne<CCorpTaxSectionChargeableGains>(&ModuleFigures, Day(2022, 1, 1));
    const auto& calls = CGTDevuEmbeddedCalls();
    // Two CTAPs with two calls each. The codes run 6, 7, 6, 7 and not 6, 6, 7, 7.
    ASSERT_EQ(calls.size(), 4u);
    // Both CTAPs are built before anything prints.
    EXPECT_EQ(calls[0].ctap_code, 6);
    EXPECT_EQ(calls[1].ctap_code, 7);
    EXPECT_EQ(calls[2].ctap_code, 6);
    EXPECT_EQ(calls[3].ctap_code, 7);
    for (const CGTDevuEmbeddedCall& call : calls) {
        // Turns the module's code back into the CTAP's number: 6 gives 1, 7 gives 2.
        const std::int32_t ctap = call.ctap_code - 5;
        EXPECT_EQ(call.context_reference,
                  Context().GetCompanyContextSet(ctap)->GetPeriodContext(NoQualifiers)->GetContextRefId());
        EXPECT_EQ(call.start, g_CTaxCurrency.period_start.GetDay());
        EXPECT_EQ(call.end, g_CTaxCurrency.period_end.GetDay());
        ASSERT_EQ(call.gain_contexts.size(), 3u);
        // Entry 1 of the three is the period context, between brought forward and carried forward.
        EXPECT_EQ(call.gain_contexts[1],
                  Context().GetChargeableGainsContextSet(ctap, 1, 2, "Chargeable gains")->GetPeriodContext(NoQualifiers)
                      ->GetContextRefId());
    }
    // The loop compares each call with its own CTAP's set; this line makes sure that the two sets
    // really differ.
    EXPECT_NE(calls[0].context_reference, calls[1].context_reference);
    const auto sections = SectionsOf<CCorpTaxSectionChargeableGains>(*report_);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_NE(FragmentText(*sections[0]).find("8,000"), std::string::npos);
    EXPECT_NE(FragmentText(*sections[1]).find("2,000"), std::string::npos);
}

TEST_F(CapitalAssetsGainsTest, TheCallbackAnswersOnlyWithinACallAndKeepsItsLastText) {
    LoadOneYear();
    RunOne<CCorpTaxSectionChargeableGains>(&ModuleFigures);
    // The context set takes the gain's two numbers as 3, 0, while the callback below takes them as
    // 0, 3. The name and both numbers must match for the two to mean the same gain.
    ContextSet* gain = Context().GetChargeableGainsContextSet(1, 3, 0, "Shares in X");
    ASSERT_NE(gain, nullptr);
    const std::string period = gain->GetPeriodContext(NoQualifiers)->GetContextRefId();
    const std::string broughtForward = gain->GetBroughtForwardContext(NoQualifiers)->GetContextRefId();

    // Outside a call: whatever it last gave, and no context is asked for.
    const std::string before = ChargeableGainContextCallback(1, 0, 3, "Shares in X", nullptr);
    // The text left over belongs to another gain. Had the callback looked this gain up outside a
    // call, it would have given the period context.
    EXPECT_NE(before, period);

    // Setting the pair by hand puts the test in the place of the section during a call to the
    // module. The checks until the pair is reset use EXPECT, so a failure among them does not skip
    // the reset.
    g_ChargeableGainsReportContext = &Context();
    g_ChargeableGainsCTAPNo = 1;
    // Kind 1 gives the period context. The result is copied into a string at once, as the next
    // call may replace the text.
    EXPECT_EQ(std::string(ChargeableGainContextCallback(1, 0, 3, "Shares in X", nullptr)), period);
    EXPECT_EQ(std::string(ChargeableGainContextCallback(3, 0, 3, "Shares in X", nullptr)), period)
        << "another kind picks no context";
    // Kind 0 gives the brought forward context, and the disposal's name in the last argument makes
    // no difference to it.
    EXPECT_EQ(std::string(ChargeableGainContextCallback(0, 0, 3, "Shares in X", "Disposal1")), broughtForward);
    g_ChargeableGainsReportContext = nullptr;
    g_ChargeableGainsCTAPNo = -1;
    // The pair is gone, so kind 2 is not looked up and the text of the last answered call comes
    // back.
    EXPECT_EQ(std::string(ChargeableGainContextCallback(2, 0, 3, "Shares in X", nullptr)), broughtForward);
}

TEST_F(CapitalAssetsGainsTest, AnotherFragmentNamePrintsNothing) {
    LoadOneYear();
    RunOne<CCorpTaxSectionChargeableGains>(&ModuleFigures);
    auto* section = Only<CCorpTaxSectionChargeableGains>();
    ASSERT_NE(section, nullptr);
    // The run has made its own two calls; clearing them leaves the list to the direct calls below.
    ClearCGTDevuEmbeddedCalls();
    const std::string printed = PrintedText();
    section->PrintEmbededFragment("NonCorporateDistributions", report_->GetContext());
    // The name is compared with its case, so the right word in small letters is another name.
    section->PrintEmbededFragment("chargeablegains", report_->GetContext());
    EXPECT_TRUE(CGTDevuEmbeddedCalls().empty());
    EXPECT_EQ(PrintedText(), printed);
    // The right name does print, which shows that the silence above came from the names and not
    // from a section unable to print by now.
    section->PrintEmbededFragment("ChargeableGains", report_->GetContext());
    ASSERT_EQ(CGTDevuEmbeddedCalls().size(), 1u);
    EXPECT_EQ(CGTDevuEmbeddedCalls()[0].tagging.pass, 0);
}

// ---- Non-corporate distributions --------------------------------------------------------------------------------

class DistributionsSectionTest : public NotesGainsWarningsTest {
protected:
    // The module's answers and distributions of a CTAP, read afresh by the broker.
    static void StoreAnswers(int ctap, bool noneePaid, bool allCorporate, double distributions = 0) {
        // The broker saves the period it holds when it lets it go: it goes before the file is written.
        static_cast<void>(CNCDBroker::Instance().Reset(nullptr));
        // The answers are filed by CTAP, so calling this for a second CTAP leaves the first one's
        // answers in the file.
        ASSERT_EQ(WriteNCDTicks(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctap, noneePaid, allCorporate),
                  kBsOk);
        // Zero means that no distributions are written, not that a zero is: an amount already in
        // the file stays.
        if (distributions != 0) {
            ASSERT_EQ(WriteNCDDistributions(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctap, distributions),
                      kBsOk);
        }
        // The broker reads the file again here, so the sections see what was just written.
        ASSERT_NE(CNCDBroker::Instance().Reset(&g_CTaxCurrency), nullptr);
    }
    // Looked up afresh at each call, because a Reset replaces the broker's data and a pointer kept
    // from before it would be stale. Gives null for a CTAP the module holds nothing for.
    static CNCDCTAPData* DataOf(int ctap) {
        return CNCDBroker::Instance().GetAccountPeriod(&g_CTaxCurrency)->Get(ctap);
    }
};

// The module's file keeps the answers and the distributions side by side: writing one leaves the other.
TEST_F(DistributionsSectionTest, AnswersAndDistributionsAreKeptSideBySide) {
    LoadOneYear();
    StoreAnswers(1, true, false, 900);
    ASSERT_NE(DataOf(1), nullptr);
    EXPECT_TRUE(DataOf(1)->GetNoDistributionsPaidInCTAP());
    EXPECT_FALSE(DataOf(1)->GetAllDistributionsCorporate());
    EXPECT_DOUBLE_EQ(DataOf(1)->distributions, 900);
    // The broker goes first here as well; saving its 900 after the write would undo the 1,200.
    static_cast<void>(CNCDBroker::Instance().Reset(nullptr));
    ASSERT_EQ(WriteNCDDistributions(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 1200), kBsOk);
    ASSERT_NE(CNCDBroker::Instance().Reset(&g_CTaxCurrency), nullptr);
    EXPECT_TRUE(DataOf(1)->GetNoDistributionsPaidInCTAP());
    EXPECT_DOUBLE_EQ(DataOf(1)->distributions, 1200);
    // Reads the file directly, so the broker and the file are shown to agree.
    EXPECT_DOUBLE_EQ(ReadNCDDistributions(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1), 1200);
}

TEST_F(DistributionsSectionTest, NothingRecordedAndRulesNotApplyingNoNote) {
    LoadOneYear();
    // Both answers are no and no amount is given: the module has a record of the CTAP, yet nothing
    // in it calls for a note.
    StoreAnswers(1, false, false);
    RunOne<CCorpTaxSectionNonCorporateDistributions>(nullptr);
    EXPECT_FALSE(Only<CCorpTaxSectionNonCorporateDistributions>()->HasContent());
    EXPECT_TRUE(Context().GetNotes().empty());
    EXPECT_TRUE(NCDMemoCalls().empty());
}

TEST_F(DistributionsSectionTest, AllDistributionsCorporatePrintsTheModulesMemoWithoutItsTitle) {
    LoadOneYear();
    StoreAnswers(1, false, true);
    ASSERT_NE(DataOf(1), nullptr);
    // The rules do not apply, and still the note prints: the answer that the distributions went to
    // companies is reason enough for it.
    EXPECT_FALSE(DataOf(1)->DoesNCDApply());
    EXPECT_TRUE(DataOf(1)->GetAllDistributionsCorporate()) << "the answer is kept in the module's file";
    RunOne<CCorpTaxSectionNonCorporateDistributions>(nullptr);
    const auto* section = Only<CCorpTaxSectionNonCorporateDistributions>();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(HeadingsOf(*section), std::vector<std::string>{"1 NON CORPORATE DISTRIBUTIONS"});
    EXPECT_EQ(section->GetSectionTitle(), "Note 1 - Non Corporate Distributions");
    EXPECT_EQ(FragmentNames(*section), std::vector<std::string>{"NonCorporateDistributions"});
    EXPECT_TRUE(TablesOf(*section).empty());
    // One call, made at printing. Unlike the capital-assets module, this one is not called while
    // the report is built.
    ASSERT_EQ(NCDMemoCalls().size(), 1u);
    const NCDMemoCall& call = NCDMemoCalls()[0];
    EXPECT_EQ(call.memo, NCDMemoCall::Memo::NonCorporateDistributions);
    // The memo gets the broker's own object and not a copy, which is why the suppressed title has
    // to be undone afterwards.
    EXPECT_EQ(call.data, DataOf(1));
    EXPECT_TRUE(call.title_suppressed) << "the title is suppressed before the memo runs";
    EXPECT_EQ(call.block, report_->GetContext()->GetRPInit());
    const std::string text = FragmentText(*section);
    EXPECT_NE(text.find("All distributions of this CTAP were made to companies."), std::string::npos) << text;
    // The section has a heading of its own, so the memo's title would stand there twice.
    EXPECT_EQ(text.find("MEMO:"), std::string::npos) << text;
    EXPECT_FALSE(DataOf(1)->GetSuppressTitle()) << "the printed computation keeps its title";
}

TEST_F(DistributionsSectionTest, EachCTAPPrintsItsOwnMemo) {
    LoadTwoCTAPs();
    StoreAnswers(1, true, false);
    // The two CTAPs get different answers, so that a memo printed for the wrong CTAP shows in its
    // wording.
    StoreAnswers(2, false, true);
    RunOne<CCorpTaxSectionNonCorporateDistributions>(nullptr, Day(2022, 1, 1));
    const auto sections = SectionsOf<CCorpTaxSectionNonCorporateDistributions>(*report_);
    ASSERT_EQ(sections.size(), 2u);
    ASSERT_EQ(NCDMemoCalls().size(), 2u);
    EXPECT_EQ(NCDMemoCalls()[0].data, DataOf(1));
    EXPECT_EQ(NCDMemoCalls()[1].data, DataOf(2));
    EXPECT_NE(FragmentText(*sections[0]).find("No distributions were paid"), std::string::npos);
    EXPECT_NE(FragmentText(*sections[1]).find("made to companies"), std::string::npos);
    EXPECT_EQ(sections[0]->GetSectionTitle(), "Note 1 - Non Corporate Distributions");
    EXPECT_EQ(sections[1]->GetSectionTitle(), "Note 2 - Non Corporate Distributions");
}

TEST_F(DistributionsSectionTest, NoModuleDataAtPrintTimePrintsNothing) {
    LoadOneYear();
    StoreAnswers(1, true, false);
    RunOne<CCorpTaxSectionNonCorporateDistributions>(nullptr);
    // The run printed its own memo; from here on the list holds the direct calls alone.
    ClearNCDMemoCalls();
    const std::string printed = PrintedText();
    // A section of a CTAP the module holds nothing for, asked to print its fragment.
    CCorpTaxSectionNonCorporateDistributions orphan(CCTAPEnumerationSupport(static_cast<CTAPNo>(3)));
    // Makes sure of the case meant here: the broker has no data at all for CTAP 3, so there is
    // nothing a memo could be given.
    ASSERT_EQ(DataOf(3), nullptr);
    orphan.PrintEmbededFragment("NonCorporateDistributions", report_->GetContext());
    // The warnings section prints a memo of the same module under another fragment name and has to
    // stand the missing data too.
    CCorpTaxSectionWarnings warnings(CCTAPEnumerationSupport(static_cast<CTAPNo>(3)));
    warnings.PrintEmbededFragment("NonCorporateDistributionsWarnings", report_->GetContext());
    EXPECT_TRUE(NCDMemoCalls().empty());
    EXPECT_EQ(PrintedText(), printed);
    // Another name prints nothing either, even where there are data.
    CCorpTaxSectionNonCorporateDistributions first(CCTAPEnumerationSupport(static_cast<CTAPNo>(1)));
    // CTAP 1 has data, so here the name alone keeps the memo from running: each section answers to
    // its own fragment's name and not to the other's.
    first.PrintEmbededFragment("NonCorporateDistributionsWarnings", report_->GetContext());
    EXPECT_TRUE(NCDMemoCalls().empty());
}

// ---- Warnings -------------------------------------------------------------------------------------------------

class WarningsSectionTest : public DistributionsSectionTest {
protected:
    static constexpr std::uint32_t kDisallowed = 6000;  // account group 313
    // An expense on a disallowed-items account that has no expense type: the trade computation flags it.
    void LoadUnallocatedExpense() {
        LoadOneYear();
        g_CTaxCurrency.version2 = 1;
        // The trade computation runs on these records. A factor of 1 leaves the amounts as
        // entered, and the trading days follow the CTAP's share of the period.
        for (ctap_datastruct* r = g_CTaxCurrency.ctap_data; r != nullptr; r = r->next) {
            r->currency_factor = 1.0;
            r->trading_days_fraction = r->period_share;
        }
        // The ledger line and the group's mapping come before the two builds, which work from
        // them.
        AddLedgerLine(1, kDisallowed, 0, 300, Day(2020, 5, 1));
        MapGroup(313, {kDisallowed});
        BuildGroups();
        BuildPostingMaster();
    }
    // The additions check as the warnings calculator makes it, with the accounts' additions given.
    static Figures Additions(std::vector<AdditionsCheckLine> lines, double total, bool distributions = false) {
        // The lines are captured by value, because the function is kept and run after the caller's
        // own list may be gone.
        return [lines, total, distributions](CTAPReportData& d, CTAPNo) {
            CorpTaxCalcWarnings& w = *d.warnings;
            // The calculator keeps the address of the flags, so they are static and outlast this
            // function; the section still needs the calculator when the lambda has returned.
            static CTAPWarningFlags flags{};
            flags.flags[3] = 1;
            w.warning_flags = &flags;
            // Calculate goes first and works from the flag; the test's figures are put in after it
            // so that it cannot replace them. The additions_warning field is left to it and is not
            // set by hand as in the other tests.
            w.Calculate();
            w.additions_per_fixed_assets = 1500;
            w.additions_lines = lines;
            w.additions_lines_total = total;
            w.ncd_warnings = distributions ? 1 : 0;
        };
    }
};

TEST_F(WarningsSectionTest, OnlyUnallocatedExpenseAccounts) {
    LoadUnallocatedExpense();
    RunOne<CCorpTaxSectionWarnings>([](CTAPReportData& d, CTAPNo) {
        // These check that the ledger line has had its effect. A failure leaves the lambda only,
        // so the run goes on and the test reports both.
        ASSERT_TRUE(d.tradeProfitLoss->IsExpenseTypeMissing());
        ASSERT_FALSE(d.tradeProfitLoss->IsIncomeTypeMissing());
        // The other two reasons for a warnings note are switched off, so whatever prints comes
        // from the expense accounts.
        d.warnings->additions_warning = 0;
        d.warnings->ncd_warnings = 0;
    });
    const auto* section = Only<CCorpTaxSectionWarnings>();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(HeadingsOf(*section), std::vector<std::string>{"1 *** WARNINGS ***"});
    EXPECT_EQ(section->GetSectionTitle(), "Note 1 - Warnings");
    ASSERT_EQ(TablesOf(*section).size(), 1u);
    EXPECT_EQ(Lines(*section),
              (std::vector<std::string>{"", "There are accounts added which have not been allocated to an Expense Type.",
                                        "Please go to Edit | Vazivudi Rur Accounts | Global Disallowed Trading Expenses "
                                        "and allocate the relevant Expense Type"}));
    EXPECT_TRUE(FragmentNames(*section).empty());
}

TEST_F(WarningsSectionTest, TheOptionThatKeepsTheAdditionsWarningOffLeavesNoWarningsNote) {
    LoadUnallocatedExpense();
    // All the reasons are given at once: an account without an expense type, the additions check
    // and distributions of 900.
    StoreAnswers(1, false, false, 900);
    SaveOptions([](CCorpTaxComputationOptionsModel& o) { o.setSCAAW(true, true); });
    RunOne<CCorpTaxSectionWarnings>([](CTAPReportData& d, CTAPNo) {
        ASSERT_TRUE(d.tradeProfitLoss->IsExpenseTypeMissing());
        d.warnings->additions_warning = 1;
        d.warnings->ncd_warnings = 1;
    });
    // The option takes away the whole note and not just the additions part, and the distributions
    // memo is not run either.
    EXPECT_FALSE(Only<CCorpTaxSectionWarnings>()->HasContent());
    EXPECT_TRUE(Context().GetNotes().empty());
    EXPECT_TRUE(NCDMemoCalls().empty());
}

TEST_F(WarningsSectionTest, AdditionsCheckWithTheAccountsListed) {
    struct Case {
        const char* name;
        std::vector<AdditionsCheckLine> lines;
        // Put into additions_lines_total. With one account it is left at 0, as no total row prints
        // then.
        double total;
        std::vector<std::string> accounts;  // the rows of the accounts' table
    };
    // 35 bytes: the first 31 end inside the "é", which goes whole.
    const std::string longName = "Plant and machinery additions \xC3\xA9t\xC3\xA9";
    // In the second case 1,000 and 500 give the total of 1,500 in the last column. The long name
    // is cut back to the 30 bytes before the split character, and its closing space stays in the
    // cell.
    const Case cases[] = {
        {"one account: no total", {{1200, "Plant", 1000}}, 0, {"1,200|Plant|1,000|", "|||", "|||"}},
        {"two accounts: rules, the total and double rules",
         {{1200, "Plant", 1000}, {1210, longName, 500}},
         1500,
         {"1,200|Plant|1,000|", "1,210|Plant and machinery additions |500|", "||-|-", "|||1,500", "||=|=", "|||"}},
    };
    LoadOneYear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunOne<CCorpTaxSectionWarnings>(Additions(c.lines, c.total));
        const auto* section = Only<CCorpTaxSectionWarnings>();
        ASSERT_NE(section, nullptr);
        const auto tables = TablesOf(*section);
        // In order: the underlined heading, the additions of the fixed asset screens, the heading
        // of the accounts, the accounts themselves and the reminder.
        ASSERT_EQ(tables.size(), 5u);
        const auto heading = RowLines(*tables[0], Ctx());
        ASSERT_EQ(heading.size(), 3u);
        EXPECT_EQ(heading[0], "CAPITAL ALLOWANCES COMPUTATION -");
        EXPECT_TRUE(CellValue(*tables[0]->GetRows()[0], 0)->IsUnderlined());
        // Only the beginning of the line is compared; rfind from position 0 is a test for a
        // prefix.
        EXPECT_EQ(heading[1].rfind("ADDITIONS ENTERED ON FIXED ASSET SCREENS DO NOT AGREE WITH ", 0), 0u) << heading[1];
        // The 1,500 is additions_per_fixed_assets, which Additions sets alike for both cases; it
        // does not come from the listed accounts.
        EXPECT_EQ(RowLines(*tables[1], Ctx()), (std::vector<std::string>{"Additions registered in Vazivudi Rur|1,500", "|"}));
        EXPECT_EQ(RowLines(*tables[2], Ctx()), std::vector<std::string>{"Additions registered in Ruvizevo Duzedorada:"});
        EXPECT_EQ(RowLines(*tables[3], Ctx()), c.accounts);
        EXPECT_EQ(RowLines(*tables[4], Ctx()),
                  std::vector<std::string>{"    PLEASE CHECK THE ENTRIES ON THE FIXED ASSET SCREENS FOR ACCURACY"});
    }
}

TEST_F(WarningsSectionTest, AdditionsCheckWithoutAccountsShowsTheirNilAfterTheDistributionsWarnings) {
    LoadOneYear();
    StoreAnswers(1, false, false, 900);
    RunOne<CCorpTaxSectionWarnings>(Additions({}, 0, true));
    const auto* section = Only<CCorpTaxSectionWarnings>();
    ASSERT_NE(section, nullptr);
    // Without accounts the memo stands before the line with their nil; with accounts, in the next
    // test, it stands after their table.
    EXPECT_EQ(BlockOutline(*section, Ctx()),
              (std::vector<std::string>{"H:1 *** WARNINGS ***", "T:CAPITAL ALLOWANCES COMPUTATION -",
                                        "T:Additions registered in Vazivudi Rur", "F:NonCorporateDistributionsWarnings",
                                        "T:Additions registered in Ruvizevo Duzedorada:",
                                        "T:    PLEASE CHECK THE ENTRIES ON THE FIXED ASSET SCREENS FOR ACCURACY"}));
    const auto tables = TablesOf(*section);
    // One row with NIL replaces both the heading and the table of the accounts, so the note has
    // four tables and not five.
    EXPECT_EQ(RowLines(*tables[2], Ctx()), (std::vector<std::string>{"Additions registered in Ruvizevo Duzedorada:|NIL", "|"}));
    ASSERT_EQ(NCDMemoCalls().size(), 1u);
    EXPECT_EQ(NCDMemoCalls()[0].memo, NCDMemoCall::Memo::Warnings);
    EXPECT_TRUE(NCDMemoCalls()[0].title_suppressed);
    const std::string text = FragmentText(*section);
    EXPECT_NE(text.find("Distributions to non-corporate shareholders"), std::string::npos) << text;
    // The 900 was stored in the module's file, so the memo reads the module's data and not the
    // warnings calculator.
    EXPECT_NE(text.find("900"), std::string::npos) << text;
    EXPECT_EQ(text.find("WARNING:"), std::string::npos) << text;
    // In the printed report the memo stands between the accounts additions and the reminder.
    const std::string printed = PrintedText();
    const auto memo = printed.find("Distributions to non-corporate shareholders");
    const auto accounts = printed.find("Additions registered in Vazivudi Rur");
    const auto reminder = printed.find("PLEASE CHECK THE ENTRIES");
    // The memo is asserted first because npos is the largest value, and the comparison with the
    // accounts' place would pass if the memo were missing.
    ASSERT_NE(memo, std::string::npos);
    EXPECT_LT(accounts, memo);
    EXPECT_LT(memo, reminder);
}

TEST_F(WarningsSectionTest, DistributionsWarningsWithAnAdditionsCheckOfAccounts) {
    LoadOneYear();
    StoreAnswers(1, false, false, 900);
    // One account is enough to bring the accounts' table, and with it the other place of the memo.
    RunOne<CCorpTaxSectionWarnings>(Additions({{1200, "Plant", 1000}}, 0, true));
    const auto* section = Only<CCorpTaxSectionWarnings>();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(BlockOutline(*section, Ctx()),
              (std::vector<std::string>{"H:1 *** WARNINGS ***", "T:CAPITAL ALLOWANCES COMPUTATION -",
                                        "T:Additions registered in Vazivudi Rur",
                                        "T:Additions registered in Ruvizevo Duzedorada:", "T:1,200",
                                        "F:NonCorporateDistributionsWarnings",
                                        "T:    PLEASE CHECK THE ENTRIES ON THE FIXED ASSET SCREENS FOR ACCURACY"}));
}

// The distributions warnings alone: the note is the heading and the module's memo, with no table of its own, and
// the report prints it whole (in the dimensional and the non-dimensional computation alike).
TEST_F(WarningsSectionTest, TheDistributionsWarningsAloneMakeANoteOfTheMemoOnly) {
    LoadOneYear();
    StoreAnswers(1, false, false, 30000);
    RunOne<CCorpTaxSectionWarnings>([](CTAPReportData& d, CTAPNo) {
        // Neither kind of account is without its type, so the distributions are the one reason
        // left for the note.
        ASSERT_FALSE(d.tradeProfitLoss->IsExpenseTypeMissing() || d.tradeProfitLoss->IsIncomeTypeMissing());
        d.warnings->additions_warning = 0;
        d.warnings->ncd_warnings = 1;
    });
    const auto* section = Only<CCorpTaxSectionWarnings>();
    ASSERT_NE(section, nullptr);
    // A fragment counts as content by itself. If tables alone counted, the heading and the memo
    // would be dropped from the report.
    EXPECT_TRUE(section->HasContent());
    EXPECT_EQ(BlockOutline(*section, Ctx()),
              (std::vector<std::string>{"H:1 *** WARNINGS ***", "F:NonCorporateDistributionsWarnings"}));
    EXPECT_TRUE(TablesOf(*section).empty());
    EXPECT_EQ(section->GetSectionTitle(), "Note 1 - Warnings");
    ASSERT_EQ(NCDMemoCalls().size(), 1u);
    EXPECT_EQ(NCDMemoCalls()[0].memo, NCDMemoCall::Memo::Warnings);
    EXPECT_EQ(NCDMemoCalls()[0].data, DataOf(1));
    const std::string printed = PrintedText();
    EXPECT_NE(printed.find("*** WARNINGS ***"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Distributions to non-corporate shareholders"), std::string::npos) << printed;
    EXPECT_NE(printed.find("30,000"), std::string::npos) << printed;
}

TEST_F(WarningsSectionTest, NothingToWarnOfNoNote) {
    LoadOneYear();
    // The client has no ledger line without a type, and both flags are put to 0, so no reason for
    // the note remains.
    RunOne<CCorpTaxSectionWarnings>([](CTAPReportData& d, CTAPNo) {
        d.warnings->additions_warning = 0;
        d.warnings->ncd_warnings = 0;
    });
    EXPECT_FALSE(Only<CCorpTaxSectionWarnings>()->HasContent());
    // No note is registered, so a section after this one would still get number 1.
    EXPECT_TRUE(Context().GetNotes().empty());
}

}  // namespace
