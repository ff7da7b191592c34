// The group relief notes of a CTAP in the non-dimensional tagged computation (one section per kind: claims to and
// surrenders of group relief and of eligible unrelieved foreign tax) and the note of loans to participators with
// the s455 (or s419) tax on them. The group relief rows are tagged as tuples; the loans note tags nothing.

#include <array>
#include <cstring>

#include "outputs/tagged/TaggedReportConstants.h"
#include "busobjects/CorpLoan.h"
#include "outputs/tagged/SharedNoteTables.h"
#include "outputs/tagged/TaggedTableRows.h"
#include "outputs/tagged/dimensional/GroupReliefData.h"
#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionsNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/NoteRowsNonDimensional.h"

using namespace notesnd;

namespace {

// ---- Group relief: the texts and element names of each kind -------------------------------------------------------

struct GroupReliefKindTexts {
    // Handed to NoteKey and RegisterNote when the section starts; the other texts go straight into
    // the headings, tuple ids and total row.
    const char* noteKey;
    const char* heading;
    const char* tuplePrefix;
    const char* nameHeading;
    const char* periodHeading;
    const char* totalLabel;
    // Tuple, name, period, reference, amount, total.
    std::array<const char*, 6> elements;
};

// Looked up by position as kind_ - 1, so kind 1 reads the first row and kind 4 the last.
// Reordering the rows, or adding one in the middle, would give a kind the texts and elements of
// another.
const std::array<GroupReliefKindTexts, 4> kGroupReliefKinds{{
    {SectionKey::GroupReliefClaim,
     " GROUP RELIEF - Claims to Group Relief",
     "GroupReliefClaim",
     "Name of surrendering company",
     "Accounting period of\rsurrendering company",
     "Total amount claimed",
     {"OtherIncomeAndReliefsGroupReliefClaimsIndividualItem",
      "OtherIncomeAndReliefsGroupReliefClaimsSurrenderingCompanyName",
      "OtherIncomeAndReliefsGroupReliefClaimsSurrenderingCompanyAccountingPeriod",
      "OtherIncomeAndReliefsGroupReliefClaimsSurrenderingCompanyTaxReference",
      "OtherIncomeAndReliefsGroupReliefClaimsAmountClaimed", "OtherIncomeAndReliefsGroupReliefClaimed"}},
    {SectionKey::GroupReliefSurrender,
     " GROUP RELIEF - Surrender as Group Relief",
     "GroupReliefSurrender",
     "Name of claimant company",
     "Accounting period of\rclaimant company",
     "Total amount surrendered",
     {"OtherIncomeAndReliefsGroupReliefSurrendersIndividualItem",
      "OtherIncomeAndReliefsGroupReliefSurrendersClaimantCompanyName",
      "OtherIncomeAndReliefsGroupReliefSurrendersClaimantCompanyAccountingPeriod",
      "OtherIncomeAndReliefsGroupReliefSurrendersClaimantCompanyTaxReference",
      "OtherIncomeAndReliefsGroupReliefSurrendersAmountSurrendered",
      "OtherIncomeAndReliefsLossesAvailableForSurrenderTotalSurrendered"}},
    {SectionKey::GroupReliefEUFTClaim,
     " GROUP RELIEF - Claims to EUFT",
     "EUFTClaim",
     "Name of surrendering company",
     "Accounting period of\rsurrendering company",
     "Total EUFT amount claimed",
     {"OverseasIncomeEligibleUnrelievedForeignTaxClaimedIndividualItem",
      "OverseasIncomeEligibleUnrelievedForeignTaxClaimedSurrenderingCompanyName",
      "OverseasIncomeEligibleUnrelievedForeignTaxClaimedSurrenderingCompanyAccountingPeriod",
      "OverseasIncomeEligibleUnrelievedForeignTaxClaimedSurrenderingCompanyTaxReference",
      "OverseasIncomeEligibleUnrelievedForeignTaxClaimedAmountClaimed",
      "OverseasIncomeEligibleUnrelievedForeignTaxClaimedFromGroupCompanyTotal"}},
    {SectionKey::GroupReliefEUFTSurrender,
     " GROUP RELIEF - Amounts of EUFT surrendered",
     "EUFTSurrender",
     "Name of claimant company",
     "Accounting period of\rclaimant company",
     "Total EUFT amount surrendered",
     {"OverseasIncomeEligibleUnrelievedForeignTaxSurrenderedIndividualItem",
      "OverseasIncomeEligibleUnrelievedForeignTaxSurrenderedClaimantCompanyName",
      "OverseasIncomeEligibleUnrelievedForeignTaxSurrenderedClaimantCompanyAccountingPeriod",
      "OverseasIncomeEligibleUnrelievedForeignTaxSurrenderedClaimantCompanyTaxReference",
      "OverseasIncomeEligibleUnrelievedForeignTaxSurrenderedAmountSurrendered",
      "OverseasIncomeEligibleUnrelievedForeignTaxSurrenderedToGroupCompanyTotal"}},
}};

// Positions in GroupReliefKindTexts::elements, which are also the low indexes GetTagName accepts.
// The order must match the initialisers above: kAmount is 4 and picks the fifth string of a kind.
// Indexes from 15 upwards belong to the totals of the losses table.
enum GroupReliefElement { kTuple = 0, kName = 1, kPeriod = 2, kReference = 3, kAmount = 4, kTotal = 5 };

// The losses-available table: column headings and, for a surrender, the element of each column's total (none for
// the trading losses of Northern Ireland). A claim's totals are untagged.
constexpr std::array<const char*, 9> kLossHeadings{"Trading\rLosses\rtotal",
                                                   "Trading\rLosses\rNI",
                                                   "Excess non\rtrade capital\rallowances",
                                                   "Non-trading\rlosses on\rintangible\rfixed assets",
                                                   "Non-trading\rdefecit on\rloan\rrelationship",
                                                   "Excess\rcharges\rover\rprofits",
                                                   "Excess of\rproperty\rlosses over\rprofits",
                                                   "Excess of\rmanagement\rexpenses\rover profit",
                                                   "Total"};
// Runs parallel to kLossHeadings, so the empty second entry must stay to keep the later elements
// under their own columns. The last entry is the same element as the total of the surrender kind
// above, which is why the two tables must not both tag it.
constexpr std::array<const char*, 9> kSurrenderTotalElements{
    "OtherIncomeAndReliefsLossesAvailableForSurrenderTradingLossesSurrendered",
    "",
    "OtherIncomeAndReliefsLossesAvailableForSurrenderExcessOfNonTradeCapAllowSurrendered",
    "OtherIncomeAndReliefsLossesAvailableForSurrenderNonTradingLossesOnIntangibleFixedAssetsSurrendered",
    "OtherIncomeAndReliefsLossesAvailableForSurrenderNonTradingDeficitSurrendered",
    "OtherIncomeAndReliefsLossesAvailableForSurrenderExcessChargesSurrendered",
    "OtherIncomeAndReliefsLossesAvailableForSurrenderExcessScheduleALossesSurrendered",
    "OtherIncomeAndReliefsLossesAvailableForSurrenderExcessOfManagementExpensesSurrendered",
    "OtherIncomeAndReliefsLossesAvailableForSurrenderTotalSurrendered"};

}  // namespace

// ---- Group relief --------------------------------------------------------------------------------------------------

std::string CCorpTaxSectionGroupReliefNonDimensional::GetTagName(int index) const {
    // Keeps kind_ - 1 within the four rows of the table. An unknown kind gives an empty name here,
    // whereas BuildContent and AddClaimsTable use at(), which throws.
    if (kind_ < 1 || kind_ > 4) return {};
    if (index >= kTuple && index <= kTotal)
        return kGroupReliefKinds[kind_ - 1].elements[static_cast<std::size_t>(index)];
    // The totals of the losses-available table: a surrender's only.
    if (kind_ == kGroupReliefSurrender && index >= 15 && index <= 22) {
        // Eight indexes cover nine columns because column 1, the Northern Ireland losses, has no
        // element. Index 17 gives position 2, which holds 3, the intangible fixed assets element;
        // index 22 gives position 7, which holds 8, the overall total.
        static constexpr std::array<std::size_t, 8> kColumns{0, 2, 3, 4, 5, 6, 7, 8};
        return kSurrenderTotalElements[kColumns[static_cast<std::size_t>(index - 15)]];
    }
    // Reached by a claim asking for indexes 15 to 22, which is how the totals of its losses table
    // come out untagged, and by any index outside both ranges.
    return {};
}

void CCorpTaxSectionGroupReliefNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const GroupReliefData* relief = data.GetGroupRelief(kind_);
    // Relief data whose own kind is 0 is treated like absent data, and the section stays empty.
    if (relief == nullptr || relief->kind == 0) return;
    // ignore_options_ overrides only the suppress option; a section without relief data has
    // already returned above.
    if (!ignore_options_ && report->OptionsModel.getSuppressGroupRelief()) return;
    const GroupReliefKindTexts& texts = kGroupReliefKinds.at(kind_ - 1);
    // Registered only after the early returns, so a section that prints nothing does not register
    // a note. The same note text is then used in both the subheading and the section title.
    const std::string note = report->RegisterNote(NoteKey(texts.noteKey));
    CreateSubHeading(note + texts.heading);
    SetSectionTitle("Note " + note + " - Group and Consortium");
    AddClaimsTable(report, data, *relief);
    // The two foreign tax kinds stop at the claims table. For the other two the detail lines
    // decide, and AddClaimsTable tests the same list for a surrender when it chooses whether to
    // tag its total, so the two conditions must change together.
    if ((kind_ == kGroupReliefClaim || kind_ == kGroupReliefSurrender) && !relief->surrenderDetailLines.empty())
        AddLossesAvailableTable(report, data, *relief);
}

void CCorpTaxSectionGroupReliefNonDimensional::AddClaimsTable(CCorpTaxReportContextNonDimensional* report,
                                                              const CTAPReportDataNonDimensional& data,
                                                              const GroupReliefData& relief) {
    const GroupReliefKindTexts& texts = kGroupReliefKinds.at(kind_ - 1);
    CXBRLTable* table = CreateTable();
    table->SetBlankLineBeforeTable(true);
    table->SetBlankLineAfterHeadings(true);
    // Columns are numbered in the order they are created, and the constants kNameColumn to
    // kTotalColumn below rely on that order.
    CXBRLTableColumn* name = table->CreateColumn(24, 17);
    // Wide enough for "01/04/2023 - 31/03/2024" and "123 / 12345 67890" with a blank after each.
    CXBRLTableColumn* period = table->CreateColumn(kClaimPeriodWidth, 8);
    CXBRLTableColumn* reference = table->CreateColumn(kClaimReferenceWidth, 8);
    CXBRLTableColumn* amount = table->CreateColumn(8, 4);
    // Has no heading and holds only the total, which therefore stands to the right of the
    // individual amounts.
    table->CreateColumn(8, 4);
    name->SetHeadingJustify(1);
    name->AddToHeading(texts.nameHeading);
    period->AddToHeading(texts.periodHeading);
    reference->AddToHeading("Tax Reference");
    amount->AddToHeading("Amount");
    constexpr int kNameColumn = 0, kPeriodColumn = 1, kReferenceColumn = 2, kAmountColumn = 3, kTotalColumn = 4;

    // Tuple ids carry the CTAP in a report of several CTAPs: GroupReliefClaim1, GroupReliefClaim_CTAP2_1.
    std::string idBase = texts.tuplePrefix;
    // The number of CTAPs in the report decides the form of the id, not the number of this one, so
    // CTAP 1 of two also carries its number. The count n restarts for each table, so the kind's
    // prefix and the CTAP number are what keep ids of different tables apart.
    if (report->CTAPData.size() >= 2) idBase += "_CTAP" + std::to_string(static_cast<int>(GetCTAPNo())) + "_";
    const CXBRLContext* year = data.YearContext;
    int n = 0;
    for (const GroupReliefLine& line : relief.claimLines) {
        // Created before the cells because the name, period, reference and amount of a line are
        // each tagged with this tuple, which ties them together as one item. The first line gets
        // number 1, as n is raised before use.
        const CXBRLTuple* tuple = report->CreateTupleInstance(GetTagName(kTuple), idBase + std::to_string(++n));
        CXBRLTableRow* row = table->CreateRow();
        row->AddValue(kNameColumn, line.companyName)->SetTag(GetTagName(kName), nullptr, year, tuple, false);
        row->AddValue(kPeriodColumn, line.periodStart.string_value() + " - " + line.periodEnd.string_value())
            ->SetTag(GetTagName(kPeriod), nullptr, year, tuple, false);
        row->AddValue(kReferenceColumn, line.reference)->SetTag(GetTagName(kReference), nullptr, year, tuple, false);
        row->AddValue(kAmountColumn,
                      report->CreateMoneyValue(line.currentYearAmount, GetTagName(kAmount), year, tuple, false));
    }
    tagged::AddRuleRow(table, kPeriodColumn, kAmountColumn, true);
    // A surrender's total is the losses surrendered: where the losses-available table prints, its total states it
    // and this one stays untagged (one concept of the period, one value).
    const bool lossesTableStatesTotal = kind_ == kGroupReliefSurrender && !relief.surrenderDetailLines.empty();
    CXBRLTableRow* totalRow = table->CreateRow();
    totalRow->AddValue(kNameColumn, texts.totalLabel)->SetBold();
    // The figure is taken from relief.currentYearTotal and not added up from the rows. It is
    // tagged without a tuple because it belongs to no single line, and an empty element name is
    // passed where the losses table states it.
    totalRow
        ->AddValue(kTotalColumn, report->CreatePoundMoneyValue(relief.currentYearTotal,
                                                               lossesTableStatesTotal ? std::string() : GetTagName(kTotal),
                                                               year, nullptr, false))
        ->SetBold();
    AddDoubleLineRow(table, kTotalColumn);
}

void CCorpTaxSectionGroupReliefNonDimensional::AddLossesAvailableTable(CCorpTaxReportContextNonDimensional* report,
                                                                       const CTAPReportDataNonDimensional& data,
                                                                       const GroupReliefData& relief) {
    CXBRLTable* table = CreateTable();
    table->SetBlankLineBeforeTable(true);
    table->SetBlankLineAfterHeadings(true);
    CXBRLTableColumn* name = table->CreateColumn(28, 17);
    name->SetHeadingJustify(1);
    name->AddToHeading("Name of surrendering company");
    // The name is column 0, so the nine headings become columns 1 to 9.
    for (const char* heading : kLossHeadings) table->CreateColumn(11, 4)->AddToHeading(heading);
    // Both the number of figures and the column of the overall total, 9. Adding a heading also
    // means extending kSurrenderTotalElements, kTotalIndexes and the amounts read from the relief
    // data.
    constexpr int kLast = static_cast<int>(kLossHeadings.size());

    // A surrender is this company's own, whatever the row holds.
    const std::string ownName(report->ClientRecord.name,
                              strnlen(report->ClientRecord.name, sizeof report->ClientRecord.name));
    for (const SurrenderDetailsLine& line : relief.surrenderDetailLines) {
        CXBRLTableRow* row = table->CreateRow();
        // Only a claim shows the company held on the line. ownName was read with a length bounded
        // by the size of the field, so a name that fills it without a terminator is not read past
        // its end.
        row->AddValue(0, kind_ == kGroupReliefClaim ? line.companyName : ownName);
        for (int c = 1; c <= kLast; ++c) {
            // Table columns count from 1 and amounts from 0: column 1 shows amounts[0] and column
            // 9 shows amounts[8]. The cells carry no element or context, since only the totals
            // below can be tagged.
            CXBRLDataValue* value = row->AddValue(
                c,
                report->CreateMoneyValue(line.amounts[static_cast<std::size_t>(c - 1)], "", nullptr, nullptr, false));
            if (c == kLast) value->SetBold();
        }
    }
    tagged::AddRuleRow(table, 1, kLast, false);
    // The index of each column's total element (-1: the Northern Ireland trading losses, never tagged).
    static constexpr std::array<int, 9> kTotalIndexes{15, -1, 16, 17, 18, 19, 20, 21, 22};
    CXBRLTableRow* totals = table->CreateRow();
    totals->AddValue(0, "Total")->SetBold();
    for (int c = 1; c <= kLast; ++c) {
        // For a surrender, column 3 reads 16 here, and GetTagName(16) turns that into entry 2 of
        // kSurrenderTotalElements, the capital allowances. This list and kColumns in GetTagName
        // are two halves of one mapping and must be changed together. For a claim the same index
        // gives an empty name.
        const int index = kTotalIndexes[static_cast<std::size_t>(c - 1)];
        // The totals come ready made from relief.detailTotals, in the same order as the amounts of
        // a line; nothing is summed here.
        totals
            ->AddValue(c, report->CreateMoneyValue(relief.detailTotals[static_cast<std::size_t>(c - 1)],
                                                   index < 0 ? std::string() : GetTagName(index), data.YearContext,
                                                   nullptr, false))
            ->SetBold();
    }
    tagged::AddRuleRow(table, 1, kLast, true);
}

// ---- Loans to participators ----------------------------------------------------------------------------------------

void CCorpTaxSectionDirectorLoansNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    // Unlike the group relief figures, the loan is not in the CTAP's report data but is fetched by
    // client, period and CTAP number. The counted pointer keeps it alive while its participants
    // are read below.
    const counted_ptr<CCorpLoan> loan = busobjects::GetCorpLoan(
        report->ClientRecord.client_ref, report->ClientRecord.period_id, static_cast<int>(GetCTAPNo()));
    // The null test must stand before RequiredCT600A, which is called through the pointer. A loan
    // that does not require the CT600A gives no note at all, even if participants have data.
    if (report->OptionsModel.getSuppressOverdrawnDirectorsLoanAccount() || loan == nullptr || !loan->RequiredCT600A())
        return;
    // Read once and used twice, for the total row and for the tax table, so both rest on the same
    // figures.
    const CCorpLoanTotals totals = loan->GetCorpLoansTotals();
    StartNote(report, SectionKey::DirectorLoans, " LOANS TO PARTICIPATORS AND ASSOCIATES",
              " - Loans to Participators and Associates");

    CXBRLTable* table = tagged::CreateLoansTable(*this);
    const NoteRows rows(table);
    int added = 0;
    // Used for directors and for other participants alike, so both lists share one layout and one
    // count. Columns 1 to 5 must keep the same meaning as in the total row further down.
    const auto participant = [&](const CCorpLoanParticipant& p) {
        // A participant without data gets no row and is not counted, so it cannot bring about a
        // total row.
        if (!p.HasData()) return;
        ++added;
        CXBRLTableRow* row = rows.Row(p.GetName());
        NoteRows::Amount(row, 1, p.GetBroughtForward().GetValue(), Layout16D0Blank);
        NoteRows::Amount(row, 2, p.GetLoanOutstanding().GetValue(), Layout16D0Blank);
        NoteRows::Amount(row, 3, p.GetOutstandingAtEnd(), Layout16D0Blank);
        NoteRows::Amount(row, 4, p.GetRepaymentWithin9MonthsTotal().GetTotal(), Layout16D0Blank);
        NoteRows::Amount(row, 5, p.GetRepaymentAfter9MonthsTotal().GetTotal(), Layout16D0Blank);
    };
    // The list itself may be null, so it is tested before it is walked. Directors are printed
    // ahead of the other participants.
    if (const auto directors = loan->GetDirectors())
        for (const auto& d : *directors) participant(*d);
    if (const auto others = loan->GetOtherParticipants())
        for (const auto& p : *others) participant(*p);
    // The count runs over both lists: one director and one other participant make 2 and get a
    // total, while a single row would only be repeated by it.
    if (added >= 2) {
        tagged::AddRuleRow(table, 1, 5, false);
        CXBRLTableRow* row = rows.Row();
        NoteRows::Amount(row, 1, totals.GetTotalBroughtForward(), Layout16D0NilUK);
        // The totals come from the loan's own totals object, not from the rows printed above;
        // AllLoans is passed for the columns whose getter takes a choice of loans.
        NoteRows::Amount(row, 2, totals.GetTotalLoanOutstanding(CCorpLoanTotals::AllLoans), Layout16D0NilUK);
        NoteRows::Amount(row, 3, totals.GetTotalOutstandingAtEnd(), Layout16D0NilUK);
        NoteRows::Amount(row, 4, totals.GetTotalRepaymentWithin9Months(CCorpLoanTotals::AllLoans), Layout16D0NilUK);
        NoteRows::Amount(row, 5, totals.GetTotalRepaymentAfter9Months(CCorpLoanTotals::AllLoans), Layout16D0NilUK);
    }
    // Outside the condition above, so the table is closed in the same way with or without a total
    // row.
    tagged::AddRuleRow(table, 1, 5, true);
    // Follows whenever the note is printed, however many participants had a row.
    tagged::AddLoansTaxTable(*this, totals);
}
