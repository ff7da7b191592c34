// The group relief notes of a CTAP, one per kind: the claims tables (printed only) and, for claims to and
// surrenders as group relief, the analysis of the losses surrendered by type of loss, whose total row is tagged
// for a surrender.

#include <array>
#include <cstring>

#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "outputs/tagged/dimensional/GroupReliefData.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

using namespace ctcomp;

namespace {

// Prints the group relief tables of one kind from a record already collected for the CTAP.
// BuildContent picks the record by kind_, writes the heading and then handles the current-year
// part and the brought-forward part, each a claims table followed, where there is detail, by an
// analysis by type of loss. One claims builder and one analysis template serve both parts; the
// column arrays tell the template which amounts to read and which element a total takes. Kinds 3
// and 4 stop after the current-year claims table. This type holds the wording that changes with
// the kind.
struct KindTexts {
    const char* noteKey;
    const char* heading;
    const char* currentYearTotal;
    // Empty for kinds 3 and 4, for which BuildContent never builds a brought-forward table.
    const char* broughtForwardTotal;
};

const KindTexts& TextsOf(int kind) {
    static const std::array<KindTexts, 4> texts{{
        {"GroupReliefClaim", " GROUP RELIEF - Claims to Group Relief", "Total amount claimed", "Total amount claimed"},
        {"GroupReliefSurrender", " GROUP RELIEF - Surrender as Group Relief", "Total amount surrendered",
         "Total amount surrendered"},
        {"GroupReliefEUFTClaim", " GROUP RELIEF - Claims to EUFT", "Total EUFT amount claimed", ""},
        {"GroupReliefEUFTSurrender", " GROUP RELIEF - Amounts of EUFT surrendered", "Total EUFT amount surrendered",
         ""},
    }};
    // Kinds count from 1 and the array from 0. A kind outside 1 to 4 makes at() throw: 0 wraps
    // round to a huge index, and 5 gives index 4, one past the end.
    return texts.at(static_cast<std::size_t>(kind - 1));
}

// Kinds 1 and 3 list the surrendering companies, kinds 2 and 4 the claimant companies.
bool ListsSurrenderingCompanies(int kind) { return kind == 1 || kind == 3; }

// One money column of an analysis table: its heading, the index of a line's amount, the index of the record's
// detail total (-1 for the grand total of the current year, read through its accessor) and the element name of
// its total (none when empty).
struct AnalysisColumn {
    const char* heading;
    // Index into a surrender line's amounts. It is kept apart from detailTotal because the two can
    // differ: the brought-forward property column reads line amount 11 but record total 12.
    std::size_t lineAmount;
    std::size_t detailTotal;
    // An empty string, not a null pointer, stands for no tag, since the template reads the first
    // character.
    const char* element;
};

// In this table the two indexes are equal in every column. The order here is the printed order,
// and kExcessChargesColumn below depends on it.
const std::array<AnalysisColumn, 9> kCurrentYearColumns{{
    {"Trading\rLosses\rtotal", 0, 0, kTradingLossesSurrendered},
    {"Trading\rLosses\rNI", 1, 1, ""},
    {"Excess non\rtrade capital\rallowances", 2, 2, kExcessNon_tradeCapitalAllowancesSurrendered},
    {"Non-trading\rlosses on\rintangible\rfixed assets", 3, 3, kNon_tradingLossesOnIntangibleFixedAssetsSurrendered},
    {"Non-trading\rdeficit on\rloan\rrelationship", 4, 4, kNon_tradingDeficitSurrendered},
    {"Excess\rcharges\rover\rprofits", 5, 5, ""},  // tagged on its own below
    {"Excess of\rproperty\rlosses over\rprofits", 6, 6, kExcessUKPropertyBusinessLossesSurrendered},
    {"Excess of\rmanagement\rexpenses\rover profit", 7, 7, kExcessManagementExpensesSurrendered},
    {"Total", 8, 8, kGroupReliefTotalSurrendered},
}};
// Has to move with the excess charges entry in the array above, or the special tagging would land
// on another total.
constexpr std::size_t kExcessChargesColumn = 5;

// Line amounts and totals are numbered differently here. The NI column, second in print, reads
// line amount 15 and total 10, while the grand total reads 14 and 15.
const std::array<AnalysisColumn, 7> kBroughtForwardColumns{{
    {"B/Fwd Trading\rLosses\rtotal", 9, 9, ""},
    {"B/Fwd Trading\rLosses\rNI", 15, 10, ""},
    {"B/Fwd Loan\rRelationships\rDeficit", 10, 11, kNon_tradingDeficitCarriedForwardTotalSurrendered},
    {"B/Fwd Property\rlosses", 11, 12, ""},
    {"B/Fwd Excess\rmanagement\rExpenses", 12, 13, ""},
    {"B/Fwd Non\rTrading\rloss on\rfixed assets", 13, 14,
     kNon_tradingLossesOnIntangibleFixedAssetsCarriedForwardTotalSurrendered},
    {"Total", 14, 15, kGroupReliefForCarriedForwardLossesTotalSurrendered},
}};

// The attribute set of a tagged money total: the dash set for a zero total.
const CXBRLAttributes* TotalAttributes(const CCorpTaxReportContext& report, double total) {
    return IsNil(total) ? report.MoneyDashAttributes.get() : report.MoneyAttributes.get();
}

}  // namespace

// Returns without a heading when there is no record, when the record's kind is 0, or when the
// option suppresses the note and IgnoreSuppressOption does not override it. RegisterNote comes
// after these tests, so a note stopped by them is not registered.
void CCorpTaxSectionGroupRelief::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
    ctap_data_ = report->GetCTAPData(GetCTAPNo());
    if (ctap_data_->groupRelief == nullptr) return;  // a CTAP not collected has no records
    record_ = ctap_data_->groupRelief->at(kind_);
    if (record_ == nullptr || record_->kind == 0) return;
    if (!IgnoreSuppressOption && report->OptionsModel.getSuppressGroupRelief()) return;

    const KindTexts& texts = TextsOf(kind_);
    const std::string note = report->RegisterNote(NoteKey(texts.noteKey));
    CreateSubHeading(note + texts.heading);
    SetSectionTitle("Note " + note + " - Group and Consortium");

    const bool analysed = kind_ == 1 || kind_ == 2;
    if (record_->HasCurrentYearData()) {
        BuildCurrentYearClaimsTable(context);
        if (record_->hasCurrentYearDetail && analysed) BuildCurrentYearAnalysisTable(context);
    }
    // Here the kind is tested for the whole part, whereas above it limits just the analysis, so an
    // EUFT kind still gets its current-year claims table.
    if (record_->HasBroughtForwardData() && analysed) {
        BuildBroughtForwardClaimsTable(context);
        if (record_->hasBroughtForwardDetail) BuildBroughtForwardAnalysisTable(context);
    }
}

void CCorpTaxSectionGroupRelief::BuildCurrentYearClaimsTable(CXBRLReportContext* context) {
    BuildClaimsTable(CCorpTaxReportContext::GetReportContext(context), true);
}

void CCorpTaxSectionGroupRelief::BuildBroughtForwardClaimsTable(CXBRLReportContext* context) {
    BuildClaimsTable(CCorpTaxReportContext::GetReportContext(context), false);
}

void CCorpTaxSectionGroupRelief::BuildClaimsTable(CCorpTaxReportContext* report, bool currentYear) {
    const bool surrendering = ListsSurrenderingCompanies(kind_);
    CXBRLTable* table = CreateTable();
    table->SetBlankLineBeforeTable(true);
    table->SetBlankLineAfterHeadings(true);
    CXBRLTableColumn* c0 = table->CreateColumn(24, 17);
    // Wide enough for "01/04/2023 - 31/03/2024" and "123 / 12345 67890" with a blank after each.
    CXBRLTableColumn* c1 = table->CreateColumn(kClaimPeriodWidth, 8);
    CXBRLTableColumn* c2 = table->CreateColumn(kClaimReferenceWidth, 8);
    CXBRLTableColumn* c3 = table->CreateColumn(8, 4);
    // The fifth column has no heading: it holds just the total, set to the right of the line
    // amounts in column 3.
    table->CreateColumn(8, 4);
    c0->SetHeadingJustify(1);
    c0->AddToHeading(std::string(surrendering ? "Name of surrendering company" : "Name of claimant company") +
                     (currentYear ? "\r(Current Year Losses)" : "\r(Brought Forward Losses)"));
    c1->AddToHeading(surrendering ? "Accounting period of\rsurrendering company"
                                  : "Accounting period of\rclaimant company");
    c2->AddToHeading("Tax\rReference");
    c3->AddToHeading("Amount");

    for (const GroupReliefLine& line : record_->claimLines) {
        const double amount = currentYear ? line.currentYearAmount : line.broughtForwardAmount;
        // Both claims tables read the same lines, and nil or negative amounts are passed over: a
        // line with 500 for the current year and 0 brought forward is listed in the current-year
        // table alone.
        if (!IsAboveZero(amount)) continue;
        CXBRLTableRow* row = table->CreateRow();
        row->AddValue(0, line.companyName);
        row->AddValue(1, line.periodStart.string_value() + " - " + line.periodEnd.string_value());
        row->AddValue(2, line.reference);
        row->AddValue(3, report->CreateMoneyValue(amount, "", nullptr, nullptr, false));
    }
    CXBRLTableRow* rules = table->CreateRow();
    for (int c = 1; c <= 3; ++c) rules->AddValue(c, new CXBRLDoubleLine());

    const KindTexts& texts = TextsOf(kind_);
    CXBRLTableRow* totalRow = table->CreateRow();
    totalRow->AddValue(0, currentYear ? texts.currentYearTotal : texts.broughtForwardTotal)->SetBold();
    // The total is the record's own figure and is not added up from the rows, so lines passed over
    // above do not alter it.
    const double total = currentYear ? record_->currentYearTotal : record_->broughtForwardTotal;
    totalRow->AddValue(4, report->CreateMoneyValue(total, "", nullptr, nullptr, false))->SetBold();
    AddDoubleLineRow(table, 4);
}

namespace {

// Both analysis tables: the company rows whose total (line amount `totalAmount`) is not zero, then the totals,
// tagged for a surrender when `tagged` holds.
template <std::size_t N>
void BuildAnalysisTable(CXBRLSection& section, CCorpTaxReportContext* report, const GroupReliefData& record,
                        CTAPNo ctap, const std::array<AnalysisColumn, N>& columns, const char* firstHeading,
                        std::size_t totalAmount, bool tagged, bool currentYear) {
    const ContextSet* set = report->GetCompanyContextSet(static_cast<std::int32_t>(ctap));
    const CXBRLContext* period = set != nullptr ? set->GetPeriodContext(NoQualifiers) : nullptr;

    CXBRLTable* table = section.CreateTable();
    table->SetBlankLineBeforeTable(true);
    table->SetBlankLineAfterHeadings(true);
    CXBRLTableColumn* c0 = table->CreateColumn(28, 17);
    c0->SetHeadingJustify(1);
    c0->AddToHeading(firstHeading);
    for (const AnalysisColumn& column : columns) table->CreateColumn(11, 4)->AddToHeading(column.heading);

    // The length is capped at the size of the field, so a name that fills it without a terminating
    // zero is not read past its end.
    const std::string ownName(report->ClientRecordCopy.name,
                              strnlen(report->ClientRecordCopy.name, sizeof report->ClientRecordCopy.name));
    for (const SurrenderDetailsLine& line : record.surrenderDetailLines) {
        // A row is judged by its grand total alone, amount 8 for the current year and 14 for
        // brought forward, not by its separate amounts.
        if (IsNil(line.amounts[totalAmount])) continue;
        CXBRLTableRow* row = table->CreateRow();
        // A claim names the company on each line; for a surrender the client is the one giving up
        // the losses, so its own name is repeated on each row.
        row->AddValue(0, record.kind == static_cast<std::int32_t>(kGroupReliefClaim) ? line.companyName : ownName);
        for (std::size_t c = 0; c < N; ++c)
            row->AddValue(static_cast<int>(c + 1),
                          report->CreateMoneyValue(line.amounts[columns[c].lineAmount], "", nullptr, nullptr, false));
    }
    CXBRLTableRow* rules = table->CreateRow();
    for (std::size_t c = 0; c < N; ++c) rules->AddValue(static_cast<int>(c + 1), new CXBRLSingleLine());

    CXBRLTableRow* totals = table->CreateRow();
    totals->AddValue(0, "Total")->SetBold();
    for (std::size_t c = 0; c < N; ++c) {
        const double total = record.detailTotals[columns[c].detailTotal];
        CXBRLDataValue* value = report->CreateMoneyValue(total, "", nullptr, nullptr, false);
        totals->AddValue(static_cast<int>(c + 1), value);
        value->SetBold();
        // Claims, and brought-forward surrenders under a taxonomy id below 25, stop here with the
        // total printed but untagged.
        if (!tagged) continue;
        const CXBRLAttributes* attributes = TotalAttributes(*report, total);
        // The position is tested together with currentYear because index 5 of the brought-forward
        // array is the loss on fixed assets, which takes its element from the array.
        if (currentYear && c == kExcessChargesColumn) {
            value->SetTag(CCorpTaxReportContext::GetTaxonomyId() == 12 ? kExcessChargesSurrendered
                                                                       : kQualifyingChartitableDonationsSurrendered,
                          attributes, period, nullptr, false);
            value->SetTag(kQualifyingChartitableDonationsSurrendered, attributes, period, nullptr, true);
        } else if (*columns[c].element != '\0') {
            value->SetTag(columns[c].element, attributes, period, nullptr, true);
        }
    }
    CXBRLTableRow* doubles = table->CreateRow();
    for (std::size_t c = 0; c < N; ++c) doubles->AddValue(static_cast<int>(c + 1), new CXBRLDoubleLine());
}

}  // namespace

void CCorpTaxSectionGroupRelief::BuildCurrentYearAnalysisTable(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
    // The 8 must match the lineAmount of the last column, as it decides which rows are shown.
    // Current-year totals of a surrender are tagged whatever the taxonomy.
    BuildAnalysisTable(*this, report, *record_, GetCTAPNo(), kCurrentYearColumns,
                       "Name of surrendering company\r(Current year losses)", 8,
                       record_->kind == static_cast<std::int32_t>(kGroupReliefSurrender), true);
}

void CCorpTaxSectionGroupRelief::BuildBroughtForwardAnalysisTable(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
    // Here the deciding amount is 14, again the lineAmount of the last column, and tagging asks
    // for a taxonomy id of 25 or higher as well as a surrender.
    BuildAnalysisTable(*this, report, *record_, GetCTAPNo(), kBroughtForwardColumns,
                       "Name of surrendering company\r(Brought Forward Losses)", 14,
                       record_->kind == static_cast<std::int32_t>(kGroupReliefSurrender) &&
                           CCorpTaxReportContext::GetTaxonomyId() >= 25,
                       false);
}
