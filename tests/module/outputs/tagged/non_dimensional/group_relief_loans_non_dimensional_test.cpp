// The group relief notes (four kinds, with and without the suppress option) and the loans to participators note of
// the non-dimensional tagged computation of a 2012 CTAP: tuples and their ids, tags, the dash of a zero amount, the
// losses-available table, and the loans' rows and s455 / s419 tax table.
#include <cstring>
#include <string>
#include <vector>

#include "busobjects/CorpLoan.h"
#include "notes_fixture.h"
#include "outputs/tagged/dimensional/GroupReliefData.h"

namespace {

using namespace notestest;
using GroupRelief = CCorpTaxSectionGroupReliefNonDimensional;
using Loans = CCorpTaxSectionDirectorLoansNonDimensional;

// Period and reference are the same for every claim, so rows differ by name and amount only. The
// tests cut their lines at the first bar or at the reference and so need not spell out how the
// dates print.
GroupReliefLine Claim(const char* name, double amount) {
    GroupReliefLine line;
    line.companyName = name;
    line.periodStart = fpw_DATE_VALUE::FromDay(static_cast<std::int32_t>(Day(2012, 1, 1)));
    line.periodEnd = fpw_DATE_VALUE::FromDay(static_cast<std::int32_t>(Day(2012, 12, 31)));
    line.reference = "123 / 456 789";
    line.currentYearAmount = amount;
    return line;
}

// The group relief of a kind put into the CTAP's record: the claim rows and their total, optionally one
// surrender-detail row.
void PutGroupRelief(CTAPReportDataNonDimensional& d, std::uint32_t kind, const std::vector<GroupReliefLine>& claims,
                    bool detail = false) {
    // The kind is used directly as the index of the record, and the same number is written into
    // it.
    GroupReliefData& r = *d.groupRelief->at(kind);
    r.kind = static_cast<std::int32_t>(kind);
    r.hasCurrentYearData = true;
    r.claimLines = claims;
    // The total is always worked out from the claims given, so it can't disagree with the rows:
    // 4,000 and 0 give 4,000.
    r.currentYearTotal = 0;
    for (const auto& c : claims) r.currentYearTotal += c.currentYearAmount;
    if (detail) {
        SurrenderDetailsLine line;
        line.companyName = "Other Ltd";
        // The last of the nine amounts is the sum of the eight before it: 100 + 20 + 30 + 50 =
        // 200. It has to be kept in step if one of them is changed.
        line.amounts = {100, 0, 20, 0, 0, 30, 0, 50, 200};
        r.surrenderDetailLines = {line};
        // With a single detail row the totals are simply that row's amounts.
        r.detailTotals = line.amounts;
        r.hasCurrentYearDetail = true;
    }
}

// Only the repayment within nine months can be set, and it is zero unless given. The loans table
// then leaves that column empty and the tax table has no relief lines.
CorpLoanEntry Loan(const std::string& name, bool director, long made, double advanced, double repaidWithin = 0) {
    CorpLoanEntry e;
    e.name = name;
    e.director = director;
    e.date_made = made;
    e.advanced = advanced;
    e.within_9_months = CCorpLoanRepayment(repaidWithin, 0, 0);
    return e;
}

class GroupReliefLoansNonDimensionalTest : public NotesNonDimensionalTest {
protected:
    // Loads the year for the tests of this fixture. The test with two CTAPs has a fixture of its
    // own, because it loads a longer period instead.
    void SetUp() override {
        NotesNonDimensionalTest::SetUp();
        LoadYear();
    }
    // The group relief section of the kind among the first CTAP's sections.
    const GroupRelief& KindNote(std::uint32_t kind) const {
        // All four kinds share one class, so the type alone can't pick the section and its kind is
        // compared too. A kind that isn't there throws, which fails the test instead of handing
        // back a reference to nothing.
        const CXBRLSection* contents = report_->GetSections().at(1);
        for (const CXBRLSection* s : contents->GetSubSections().at(0)->GetSubSections())
            if (const auto* found = dynamic_cast<const GroupRelief*>(s); found != nullptr && found->GetKind() == kind)
                return *found;
        throw std::logic_error("no group relief section of the kind");
    }
    void StoreLoans(long ctapEnd, const std::vector<CorpLoanEntry>& loans) {
        // The loans are kept under the CTAP end date passed in, which may lie outside the loaded
        // year; the tests use it to choose between the s455 and s419 wording. A failed assertion
        // leaves this helper only, not the test that called it.
        ASSERT_TRUE(CCorpLoan::StoreLoans(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, ctapEnd, loans));
    }
};

TEST_F(GroupReliefLoansNonDimensionalTest, ClaimsAreTuplesWithTheirTotalAndAZeroAmountKeepsItsElement) {
    // The second claim is zero on purpose, to show that it keeps its row, its tuple and its
    // element.
    Run([](CTAPReportDataNonDimensional& d) {
        PutGroupRelief(d, 1, {Claim("Sister <Co> Ltd", 4000), Claim("Brother Ltd", 0)});
    });
    const GroupRelief& note = KindNote(1);
    ASSERT_TRUE(note.HasContent());
    const std::string number = NoteNumber("GroupReliefClaim");
    ASSERT_FALSE(number.empty());
    EXPECT_EQ(note.GetSectionTitle(), "Note " + number + " - Group and Consortium");
    EXPECT_EQ(HeadingsOf(note), std::vector<std::string>{number + " GROUP RELIEF - Claims to Group Relief"});
    // No surrender-detail rows: the claims table only.
    const auto tables = TablesOf(note);
    ASSERT_EQ(tables.size(), 1u);
    const CXBRLTable& t = *tables[0];
    EXPECT_EQ(Columns(t), (std::vector<std::pair<int, unsigned>>{{24, 17}, {19, 8}, {15, 8}, {8, 4}, {8, 4}}));
    EXPECT_TRUE(t.HasBlankLineBeforeTable());
    EXPECT_EQ(Heading(t, 0), "Name of surrendering company");
    EXPECT_EQ(Heading(t, 2), "Tax Reference");
    const std::vector<std::string> lines = RowLines(t, Context());
    // Two claims, a double rule, the total and a closing rule make five lines; the indexes below
    // depend on that order.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].substr(0, lines[0].find('|')), "Sister <Co> Ltd");
    // Searching from the right for the start of the reference skips the name and the period and
    // leaves the reference and amount columns to compare.
    EXPECT_EQ(lines[0].substr(lines[0].rfind("123")), "123 / 456 789|4,000|");
    EXPECT_EQ(lines[1].substr(lines[1].rfind("123")), "123 / 456 789| - |");
    EXPECT_EQ(lines[2], "|=|=|=|");
    // The total stands one column to the right of the claimed amounts, with a pound sign that the
    // claims' own amounts don't have.
    EXPECT_EQ(lines[3], "Total amount claimed||||\u00a34,000");
    EXPECT_EQ(lines[4], "||||=");

    const auto& tuples = Context()->GetTuples();
    std::vector<std::string> ids;
    for (const auto& tuple : tuples) ids.push_back(tuple->GetId());
    // The ids are looked for among all the tuples of the context, so the check doesn't depend on
    // what other tuples it holds or on their order.
    EXPECT_NE(std::find(ids.begin(), ids.end(), "GroupReliefClaim1"), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), "GroupReliefClaim2"), ids.end());
    const CXBRLTag name = TagOf(CellAt(t, 0, 0));
    EXPECT_EQ(name.element, "OtherIncomeAndReliefsGroupReliefClaimsSurrenderingCompanyName");
    // The tuple must exist before its id is read in the next line.
    ASSERT_NE(name.tuple, nullptr);
    EXPECT_EQ(name.tuple->GetId(), "GroupReliefClaim1");
    EXPECT_EQ(name.context, Data().YearContext);
    EXPECT_EQ(TagOf(CellAt(t, 0, 3)).element, "OtherIncomeAndReliefsGroupReliefClaimsAmountClaimed");
    EXPECT_EQ(TagOf(CellAt(t, 0, 3)).attributes, Money());
    // The zero amount shows a dash and keeps its element, with the dash attributes.
    const CXBRLTag zero = TagOf(CellAt(t, 1, 3));
    EXPECT_EQ(zero.element, "OtherIncomeAndReliefsGroupReliefClaimsAmountClaimed");
    // The zero amount takes the report's dash attributes where the 4,000 above takes the money
    // attributes, though both have the same element.
    EXPECT_EQ(zero.attributes, Report().DashAttributes.get());
    EXPECT_EQ(zero.tuple->GetId(), "GroupReliefClaim2");
    // Row 3 follows the two claims and their rule, and column 4 is the total's own column.
    const CXBRLDataValue* total = CellAt(t, 3, 4);
    EXPECT_EQ(TagOf(total), InYear("OtherIncomeAndReliefsGroupReliefClaimed", Money()));
    EXPECT_TRUE(total->IsBold());
    EXPECT_TRUE(CellAt(t, 3, 0)->IsBold());
}

TEST_F(GroupReliefLoansNonDimensionalTest, EachKindHasItsTextsAndOnlyGroupReliefKindsTheLossesTable) {
    // The table count is 2 for the two group relief kinds, which add the losses table, and 1 for
    // the two EUFT kinds, although all four are given a detail row.
    const struct {
        std::uint32_t kind;
        const char* key;
        const char* heading;
        const char* firstHeading;
        const char* tupleId;
        const char* total;
        std::size_t tables;
    } cases[] = {
        {1, "GroupReliefClaim", " GROUP RELIEF - Claims to Group Relief", "Name of surrendering company",
         "GroupReliefClaim1", "Total amount claimed", 2},
        {2, "GroupReliefSurrender", " GROUP RELIEF - Surrender as Group Relief", "Name of claimant company",
         "GroupReliefSurrender1", "Total amount surrendered", 2},
        {3, "GroupReliefEUFTClaim", " GROUP RELIEF - Claims to EUFT", "Name of surrendering company", "EUFTClaim1",
         "Total EUFT amount claimed", 1},
        {4, "GroupReliefEUFTSurrender", " GROUP RELIEF - Amounts of EUFT surrendered", "Name of claimant company",
         "EUFTSurrender1", "Total EUFT amount surrendered", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Every kind has a surrender-detail row: the EUFT kinds never show it.
        Run([&](CTAPReportDataNonDimensional& d) { PutGroupRelief(d, c.kind, {Claim("Sister Ltd", 900)}, true); });
        const GroupRelief& note = KindNote(c.kind);
        const std::string number = NoteNumber(c.key);
        ASSERT_FALSE(number.empty());
        EXPECT_EQ(HeadingsOf(note), std::vector<std::string>{number + c.heading});
        const auto tables = TablesOf(note);
        // The count is asserted before any table is indexed, since the losses table is read
        // further down as the second one.
        ASSERT_EQ(tables.size(), c.tables);
        EXPECT_EQ(Heading(*tables[0], 0), c.firstHeading);
        EXPECT_EQ(TagOf(CellAt(*tables[0], 0, 0)).tuple->GetId(), c.tupleId);
        // With one claim the total is in row 2, after the claim and its rule. Only the start of
        // the line is compared, which leaves the amount out.
        EXPECT_EQ(RowLines(*tables[0], Context()).at(2).substr(0, std::strlen(c.total)), c.total);
        // Only this kind printed.
        for (std::uint32_t other = 1; other <= 4; ++other)
            if (other != c.kind) {
                EXPECT_FALSE(KindNote(other).HasContent());
            }
        // A surrender's losses are stated once, by the losses-available table's total: the claims total beside it
        // prints untagged.
        const CXBRLDataValue* claimsTotal = CellAt(*tables[0], 2, 4);
        if (c.kind == 2) EXPECT_TRUE(Untagged(claimsTotal));
        else EXPECT_FALSE(Untagged(claimsTotal));
        // The EUFT kinds have no second table, so the checks below are for kinds 1 and 2 only.
        if (c.tables < 2) continue;
        const CXBRLTable& losses = *tables[1];
        ASSERT_EQ(losses.GetColumns().size(), 10u);
        const std::vector<std::string> lines = RowLines(losses, Context());
        ASSERT_EQ(lines.size(), 4u);
        // A surrender is the client's own, whatever the row holds.
        const std::string own(g_CTaxCurrency.name, strnlen(g_CTaxCurrency.name, sizeof g_CTaxCurrency.name));
        EXPECT_EQ(lines[0].substr(0, lines[0].find('|')), c.kind == 1 ? std::string("Other Ltd") : own);
        // The amounts of a single row stay untagged for claims and surrenders alike; only the
        // totals row can carry tags. Column 9 is the row's own total and is bold.
        for (int col = 1; col <= 9; ++col) EXPECT_TRUE(Untagged(CellAt(losses, 0, col))) << col;
        EXPECT_TRUE(CellAt(losses, 0, 9)->IsBold());
        // The totals row: tagged for a surrender only, never the Northern Ireland column.
        const CXBRLDataValue* tradingTotal = CellAt(losses, 2, 1);
        if (c.kind == 2) {
            EXPECT_EQ(TagOf(tradingTotal),
                      InYear("OtherIncomeAndReliefsLossesAvailableForSurrenderTradingLossesSurrendered", Money()));
            EXPECT_EQ(TagOf(CellAt(losses, 2, 9)),
                      InYear("OtherIncomeAndReliefsLossesAvailableForSurrenderTotalSurrendered", Money()));
            EXPECT_EQ(TagOf(CellAt(losses, 2, 6)).element,
                      "OtherIncomeAndReliefsLossesAvailableForSurrenderExcessChargesSurrendered");
        } else {
            EXPECT_TRUE(Untagged(tradingTotal));
            EXPECT_TRUE(Untagged(CellAt(losses, 2, 9)));
        }
        // Column 2 is the Northern Ireland column, which stays untagged even for a surrender,
        // where its neighbours carry tags.
        EXPECT_TRUE(Untagged(CellAt(losses, 2, 2)));
        EXPECT_EQ(lines[1], "|-|-|-|-|-|-|-|-|-");
        EXPECT_EQ(lines[3], "|=|=|=|=|=|=|=|=|=");
    }
}

// Without the losses-available table a surrender's claims total is the one statement of the losses surrendered.
TEST_F(GroupReliefLoansNonDimensionalTest, ASurrenderWithoutItsLossesTableTagsTheClaimsTotal) {
    // Without a detail row only the claims table is printed, and its total of 900 takes the same
    // element that the losses table's last column carries in the test above.
    Run([&](CTAPReportDataNonDimensional& d) { PutGroupRelief(d, 2, {Claim("Sister Ltd", 900)}, false); });
    const auto tables = TablesOf(KindNote(2));
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(TagOf(CellAt(*tables[0], 2, 4)).element, "OtherIncomeAndReliefsLossesAvailableForSurrenderTotalSurrendered");
}

// A period of fifteen months to 31 December 2012: two CTAPs, each with its own claims.
class GroupReliefTwoCTAPsNonDimensionalTest : public NotesNonDimensionalTest {};

TEST_F(GroupReliefTwoCTAPsNonDimensionalTest, TupleIdsNameTheCTAPInAReportOfSeveral) {
    // The shares follow the split of the fifteen months into twelve and three: 12 / 15 = 0.8 and 3
    // / 15 = 0.2.
    LoadComputationClient(Day(2011, 10, 1), Day(2012, 12, 31), {0.8, 0.2});
    BuildPostingMaster();
    g_ComputeCTAPCode = 6;
    g_CurrentCTAPCode = 6;
    // The same two claims go into each CTAP's data, so the ids can differ only by the CTAP they
    // name.
    Run([](CTAPReportDataNonDimensional& d) {
        PutGroupRelief(d, 1, {Claim("Sister Ltd", 900), Claim("Brother Ltd", 100)});
    });
    std::vector<std::string> ids;
    // Keeps the tuples of single claims only, so others in the context don't disturb the exact
    // list compared below.
    for (const auto& tuple : Context()->GetTuples())
        if (tuple->GetElement() == "OtherIncomeAndReliefsGroupReliefClaimsIndividualItem")
            ids.push_back(tuple->GetId());
    // Numbering starts again at 1 in each CTAP, so without the CTAP in the id the first claims of
    // both would share one, and ids have to be unique in the document. A report of one CTAP uses
    // the shorter GroupReliefClaim1.
    EXPECT_EQ(ids, (std::vector<std::string>{"GroupReliefClaim_CTAP1_1", "GroupReliefClaim_CTAP1_2",
                                             "GroupReliefClaim_CTAP2_1", "GroupReliefClaim_CTAP2_2"}));
    // Each CTAP's note under its own key.
    int keys = 0;
    // Each CTAP's note adds one to the count, so a note missing for either of them leaves it short
    // of 2.
    for (const auto& [key, n] : Context()->GetNotes())
        if (key == "CTAP1.GroupReliefClaim" || key == "CTAP2.GroupReliefClaim") ++keys;
    EXPECT_EQ(keys, 2);
}

TEST_F(GroupReliefLoansNonDimensionalTest, SuppressOptionHidesTheReportsNotesButNotOnesThatIgnoreIt) {
    SetOption(&CCorpTaxComputationOptionsModel::setSuppressGroupRelief);
    // A claim is put in so that the note would print if the option were not set.
    Run([](CTAPReportDataNonDimensional& d) { PutGroupRelief(d, 1, {Claim("Sister Ltd", 900)}); });
    EXPECT_FALSE(KindNote(1).HasContent());
    EXPECT_TRUE(NoteNumber("GroupReliefClaim").empty());
    // The sections the report builds for itself have the flag off, which is why the option hides
    // them.
    EXPECT_FALSE(KindNote(1).IgnoresOptions());

    // A section built as the group-and-consortium report builds it.
    CCorpTaxSectionGroupReliefNonDimensional own(static_cast<CTAPNo>(1), 1, true);
    // Builds against the report of the Run above, so the claim is still in its data. The note
    // number, empty until now, is given out by this call, which is why the check that it's empty
    // comes first.
    own.BuildContent(&Report());
    EXPECT_TRUE(own.HasContent());
    EXPECT_FALSE(NoteNumber("GroupReliefClaim").empty());
}

TEST_F(GroupReliefLoansNonDimensionalTest, TagNamesOfEachKindAndIndex) {
    // These sections are never built: the names depend on kind and index alone. Kind 7 is none of
    // the four and must give empty names.
    const GroupRelief claim(static_cast<CTAPNo>(1), 1, false), surrender(static_cast<CTAPNo>(1), 2, false),
        euft(static_cast<CTAPNo>(1), 3, false), other(static_cast<CTAPNo>(1), 7, false);
    EXPECT_EQ(claim.GetTagName(0), "OtherIncomeAndReliefsGroupReliefClaimsIndividualItem");
    EXPECT_EQ(claim.GetTagName(5), "OtherIncomeAndReliefsGroupReliefClaimed");
    // From index 15 on the names belong to the losses table's totals, which are tagged for a
    // surrender only, so a claim gets an empty name.
    EXPECT_EQ(claim.GetTagName(15), "");
    EXPECT_EQ(surrender.GetTagName(15), "OtherIncomeAndReliefsLossesAvailableForSurrenderTradingLossesSurrendered");
    // The losses table's total and the claims total of a surrender share one element, which is why
    // only one of them may be tagged in a note.
    EXPECT_EQ(surrender.GetTagName(22), surrender.GetTagName(5));
    // An index beyond the last name, or below zero as in the last check, gives an empty name and
    // not an error.
    EXPECT_EQ(surrender.GetTagName(23), "");
    EXPECT_EQ(euft.GetTagName(4), "OverseasIncomeEligibleUnrelievedForeignTaxClaimedAmountClaimed");
    EXPECT_EQ(euft.GetTagName(16), "");
    EXPECT_EQ(other.GetTagName(0), "");
    EXPECT_EQ(claim.GetTagName(-1), "");
}

TEST_F(GroupReliefLoansNonDimensionalTest, LoansOneParticipantAndTheS455TaxInTheNextRow) {
    // A loan at the 32.5% rate kept against the CTAP: 10,000 outstanding, 3,250 tax.
    StoreLoans(Day(2016, 12, 31), {Loan("Ann Director", true, Day(2016, 6, 1), 10000)});
    Run();
    ASSERT_TRUE(Printed<Loans>());
    const std::string number = NoteNumber("DirectorLoans");
    ASSERT_FALSE(number.empty());
    EXPECT_EQ(Note<Loans>().GetSectionTitle(), "Note " + number + " - Loans to Participators and Associates");
    EXPECT_EQ(HeadingsOf(Note<Loans>()), std::vector<std::string>{number + " LOANS TO PARTICIPATORS AND ASSOCIATES"});
    // A single participant has a double rule straight under the row and no totals row. The columns
    // without a repayment stay empty.
    EXPECT_EQ(LinesOf<Loans>(0), (std::vector<std::string>{"Ann Director||10,000|10,000||", "|=|=|=|=|="}));
    const CXBRLTable& tax = TableOf<Loans>(1);
    // With nothing repaid there are no relief lines, so the tax due equals the tax chargeable:
    // 10,000 x 32.5% = 3,250.
    EXPECT_EQ(RowLines(tax, Context()),
              (std::vector<std::string>{"s455 tax chargeable||", "|\u00a310,000.00 x 32.5%|\u00a33,250.00", "||-",
                                        "s455 Tax Due||\u00a33,250.00", "||="}));
    EXPECT_TRUE(CellAt(tax, 3, 2)->IsBold());
    EXPECT_TRUE(CellAt(tax, 3, 0)->IsBold());
    // Nothing of the note is tagged.
    for (const CXBRLTable* t : TablesOf(Note<Loans>()))
        for (const auto& row : t->GetRows())
            for (const auto& cell : row->GetCells()) EXPECT_TRUE(cell.value->GetTags().empty());
}

TEST_F(GroupReliefLoansNonDimensionalTest, LoansDirectorsFirstTotalsAndTheS419TaxOfOldPeriods) {
    // Kept against a CTAP ending before April 2010: s419.
    StoreLoans(Day(2009, 12, 31),
               {Loan("Other Person", false, Day(2009, 5, 1), 3000), Loan("Idle Director", true, Day(2009, 5, 1), 0),
                Loan("Ann Director", true, Day(2009, 6, 1), 8000, 2000)});
    Run();
    ASSERT_TRUE(Printed<Loans>());
    // The totals are 8,000 + 3,000 = 11,000 and 2,000 repaid. A column adding up to nothing shows
    // NIL in the totals row, where the rows above leave it empty.
    EXPECT_EQ(LinesOf<Loans>(0),
              (std::vector<std::string>{"Ann Director||8,000|8,000|2,000|", "Other Person||3,000|3,000||", "|-|-|-|-|-",
                                        "|NIL|11,000|11,000|2,000|NIL", "|=|=|=|=|="}));
    // The tax on 11,000 at 25% is 2,750. The 2,000 repaid within nine months gives relief of 500
    // at the same rate, leaving 2,250 due.
    EXPECT_EQ(
        LinesOf<Loans>(1),
        (std::vector<std::string>{"s419 tax chargeable||", "|\u00a311,000.00 x 25.0%|\u00a32,750.00",
                                  "Less Relief Due within 9 months of CTAP||", "|\u00a32,000.00 x 25.0%|\u00a3500.00",
                                  "||-", "s419 Tax Due||\u00a32,250.00", "||="}));
}

TEST_F(GroupReliefLoansNonDimensionalTest, NoLoansNoteWithoutLoansOrUnderTheOption) {
    // The first Run comes before any loan is stored, so it shows that the note needs loans to
    // print.
    Run();
    EXPECT_FALSE(Printed<Loans>());
    StoreLoans(Day(2012, 12, 31), {Loan("Ann Director", true, Day(2012, 6, 1), 10000)});
    // The loan is stored by now, so the option alone keeps the note out of the second Run.
    SetOption(&CCorpTaxComputationOptionsModel::setSuppressOverdrawnDirectorsLoanAccount);
    Run();
    EXPECT_FALSE(Printed<Loans>());
    EXPECT_TRUE(NoteNumber("DirectorLoans").empty());
}

}  // namespace
