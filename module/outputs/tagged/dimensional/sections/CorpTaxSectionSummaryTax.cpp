// The corporation tax summary's later blocks: corporation tax with its reliefs, the other charges, income tax,
// the tax credits and the ending with the tax payable or repayable, its due date or quarterly instalments.
#include <cstdint>
#include <string>

#include "bustaxperiod/AccountPeriod.h"
#include "reporting/Reporting.h"
#include "sharedstrings/StringTableDEvu.h"
#include "sharedtypes/dates.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"
#include "outputs/tagged/dimensional/sections/SummaryFigures.h"
#include "taxdata/LegislationDates.h"

using namespace ctcomp;

namespace {

// Resolves the id when called, so a caption chosen by date or taxonomy is looked up as its row is
// built.
std::string Caption(std::uint32_t id) { return std::string(CStringTableDEvu::GetString(id).c_str()); }

// "<d> <Month> <yyyy>".
std::string DueDateText(long day) {
    const civil::CivilDate d = civil::ToCivil(static_cast<std::int32_t>(day));
    return std::to_string(d.day) + " " + GetMonthName(d.month) + " " + std::to_string(d.year);
}

// A day number, compared with the return period's start in AddTaxPayableRows. The test there is
// inclusive, so a period that starts on 1 April 2015 itself gets the later captions and the extra
// row.
constexpr long kFrom1April2015 = civil::DayNumber(2015, 4, 1);

// The legislation date from which tax on loans to participators is charged under s455 CTA 2010.
constexpr int kLoansToParticipatorsS455Date = 95;

}  // namespace

std::string CCorpTaxSectionSummary::GetLoansToParticipatorsCaption(long ctapStart) {
    return Caption(ctapStart >= CBusinessTaxLegislationDates::GetDate(kLoansToParticipatorsS455Date) ? 614 : 256);
}

// Either option is enough. The report's own setting is asked only when the practice-wide options
// fail to load or do not suppress, so a report cannot bring back dates the practice has switched
// off.
bool CCorpTaxSectionSummary::IsPaymentDueDateSuppressed(CCorpTaxReportContext* report) {
    CComputationOptions options;
    if (options.Load() && options.GetSuppressPaymentDueDate()) return true;
    return report->OptionsModel.getSuppressPaymentDueDateDetails();
}

std::string CCorpTaxSectionSummary::MakeTaxDueLabel(const CTAPReportData& data, const std::string& caption,
                                                    bool suppressed) {
    if (suppressed) return caption;
    const summary::TaxFigures f = summary::ReadTaxFigures(data);
    // Must come before front(), which needs at least one payment. It also keeps " due:" off a kind
    // 3 caption when there are no instalments to list.
    if (f.payments.empty()) return caption;
    // Only the first payment's date is used. With a day number for 1 January 2017 the label gets a
    // second line, "due by 1 January 2017".
    if (f.paymentKind == 2) return caption + "\ndue by " + DueDateText(f.payments.front().date);
    if (f.paymentKind == 3) return caption + " due:";
    return caption;
}

// Like the other row methods, reads the figures afresh from the CTAP's record, which must
// therefore exist before the summary is built. The chargeable and net rows print even at zero;
// only the reliefs block depends on its amount.
void CCorpTaxSectionSummary::AddCorporationTaxRows(CCorpTaxReportContext* report) {
    const summary::TaxFigures f = summary::ReadTaxFigures(*CTAPDataOf(report));
    const CXBRLContext* period = CompanyPeriodContext(report);
    CXBRLTableRow* r = AddRow("CORPORATION TAX CHARGEABLE", true);
    AddNoteRef(r, kNote, "CorporationTaxChargeable");
    // Tagged once, at the total of the corporation tax chargeable note the row refers to.
    AddFigure(r, kMiddle, f.corporationTaxChargeable, NarrowPenceZeroLayout);
    if (!IsNil(f.reliefsInTermsOfTax)) {
        AddRow("");
        r = AddRow("RELIEFS AND DEDUCTIONS");
        AddNoteRef(r, kNote, "TaxReliefsAndDeductions");
        AddFigure(r, kMiddle, f.reliefsInTermsOfTax, NarrowPenceZeroLayout)
            ->SetTag(kTotalReliefsAndDeductionsInTermsOfTaxPayable, report->MoneyPlusSignAttributes.get(), period,
                     nullptr, true);
    }
    AddRow("");
    AddAmountRow(Caption(253), kRight, f.netCorporationTaxPayable, NarrowPenceZeroLayout, true)
        ->SetTag(kNetCorporationTaxPayable, report->MoneyAttributes.get(), period, nullptr, true);
    AddRow("");
}

// Prints one row per non-zero charge, then writes their sum beside the last of them and the total
// tax chargeable below a rule. Start date and taxonomy decide captions and element names.
void CCorpTaxSectionSummary::AddOtherTaxRows(CCorpTaxReportContext* report) {
    const CTAPReportData* data = CTAPDataOf(report);
    const summary::TaxFigures f = summary::ReadTaxFigures(*data);
    const CXBRLContext* period = CompanyPeriodContext(report);
    const bool older = CCorpTaxReportContext::GetTaxonomyId() == 12;
    // Without a CTAP object the return period's start stands in, so the date-dependent captions
    // can still be chosen.
    const long start = data->ctap != nullptr ? data->ctap->GetStartDate() : report->GetReturnPeriodStart();
    // Entry i labels and tags f.otherTax[i], so the order here must match that array. Taxonomy id
    // 12 takes the older element names, and an empty name marks a row that has no element.
    const struct {
        std::string label;
        const char* element;
    } rows[5] = {
        {GetLoansToParticipatorsCaption(start), older ? kTaxPayableUnderSection419ICTA1988 : kTaxPayableOnLoansToParticipators},
        {Caption(CBusinessTaxLegislation::IsCFCChargeUnderTIOPA(static_cast<std::int32_t>(start)) ? 639 : 257),
         older ? kTotalS747TaxPayable : kTotalCFCTaxPayable},
        {Caption(258), older ? kTaxPayableUnderS501AICTA : kSupplementaryChargeRingFenceTradesPayable},
        {Caption(626), older ? "" : kBankLevyChargeable},
        {Caption(629), ""},
    };
    // Remembers the latest printed row, because which charge comes last is known only after the
    // loop. With amounts 100, 0, 50, 0, 0 two rows print and the second also carries the sum, 150.
    CXBRLTableRow* last = nullptr;
    double sum = 0;
    for (int i = 0; i < 5; ++i) {
        if (IsNil(f.otherTax[i])) continue;
        last = AddRow(rows[i].label);
        AddFigure(last, kMiddle, f.otherTax[i], NarrowPenceZeroLayout)
            ->SetTag(rows[i].element, report->MoneyAttributes.get(), period, nullptr, true);
        sum += f.otherTax[i];
    }
    // Has to follow the loop: with no charge printed there is no row to hold the sum. An unset or
    // zero total leaves the charge rows standing without sum, rule or total.
    if (last == nullptr || !f.totalTaxChargeableSet || IsNil(f.totalTaxChargeable)) return;
    AddFigure(last, kRight, sum, NarrowPenceZeroLayout);
    AddSingleLineRow(table_, kRight);
    AddFigure(AddRow(""), kMiddle, f.totalTaxChargeable, NarrowPenceZeroLayout)
        ->SetTag(kTaxChargeable, report->MoneyAttributes.get(), period, nullptr, false);
}

void CCorpTaxSectionSummary::AddIncomeTaxRows(CCorpTaxReportContext* report) {
    const summary::TaxFigures f = summary::ReadTaxFigures(*CTAPDataOf(report));
    const CXBRLContext* period = CompanyPeriodContext(report);
    bool printed = false;
    if (!IsNil(f.incomeTaxSetOff)) {
        // The set-off prints with its sign reversed, and the attributes are picked from that
        // printed value, not the stored one. A stored 250 is shown as -250 and tagged with the
        // attributes for -250.
        const double shown = f.incomeTaxSetOff * -1;
        AddAmountRow(Caption(489), kRight, shown, NarrowPenceZeroLayout)
            ->SetTag(kIncomeTaxSuffered, report->GetSignedMoneyAttributes(shown), period, nullptr, false);
        printed = true;
    }
    if (!IsNil(f.optionalDeduction)) {
        AddAmountRow(Caption(490), kRight, f.optionalDeduction, NarrowPenceZeroLayout);
        printed = true;
    }
    if (!IsNil(f.incomeTaxRepayable)) {
        AddAmountRow(Caption(491), kRight, f.incomeTaxRepayable, NarrowPenceZeroLayout)
            ->SetTag(kIncomeTaxRepayable, report->MoneyPlusSignAttributes.get(), period, nullptr, false);
        printed = true;
    }
    // The net figure needs both its flag and a non-zero amount. The rule above it is drawn only if
    // one of the three rows was printed, so it never closes an empty block.
    if (!f.netOfDeductionSet || IsNil(f.taxPayableNetOfDeduction)) return;
    if (printed) AddSingleLineRow(table_, kRight);
    AddAmountRow("", kMiddle, f.taxPayableNetOfDeduction, NarrowPenceZeroLayout);
}

void CCorpTaxSectionSummary::AddTaxCreditRows(CCorpTaxReportContext* report) {
    const summary::TaxFigures f = summary::ReadTaxFigures(*CTAPDataOf(report));
    const CXBRLContext* period = CompanyPeriodContext(report);
    const std::int32_t taxonomy = CCorpTaxReportContext::GetTaxonomyId();
    // Entry i labels and tags f.credits[i]; inserting or moving an entry shifts the rest away from
    // their amounts. The taxonomy tests blank elements by id: under id 24 the orchestra credit has
    // one, while both museum rows still print but with an empty name.
    const struct {
        const char* label;
        const char* element;
    } rows[18] = {
        {"Research & Development tax credit", kResearchDevelopmentTaxCreditPayable},
        {"Vaccine tax credit", ""},
        {"Film tax credit", kFilmTaxCreditsPayable},
        {"Drama tax credit", kTelevisionDramaTaxCreditsPayable},
        {"Documentary tax credit", kTelevisionDocumentaryTaxCreditsPayable},
        {"Animation tax credit", kTelevisionAnimationTaxCreditsPayable},
        {"Children's programming tax credit", kTelevisionChildrensTaxCreditsPayable},
        {"Video games tax credit", kVideoGameTaxCreditsPayable},
        {"Theatre (touring production) tax credit", kTheatreTouringProductionTaxCreditsPayable},
        {"Theatre (main rate) tax credit", kTheatreMainRateTaxCreditsPayable},
        {"Orchestra tax credit", taxonomy >= 24 ? kOrchestraTaxCreditsPayable : ""},
        {"Museums (touring) tax credit", taxonomy >= 25 ? kMuseumsAndGalleriesTouringTaxCreditsPayable : ""},
        {"Museums (main rate) tax credit", taxonomy >= 25 ? kMuseumsAndGalleriesMainRateTaxCreditsPayable : ""},
        {"Research and Development expenditure credit", kResearchDevelopmentTaxCreditPayable},
        {"Land remediation tax credit", kLandRemediationTaxCreditPayable},
        {"Life assurance company tax credit", ""},
        {"Enhanced capital allowances tax credit", kFirst_yearTaxCreditPayable},
        {"Corporation tax already paid", ""},
    };
    // Positions in the table above, to be changed along with it. AddTaxRepayableRows holds its own
    // copy of the expenditure credit's position.
    constexpr int kExpenditureCredit = 13;
    constexpr int kLandRemediation = 14;
    for (int i = 0; i < 18; ++i) {
        const double amount = f.credits[i];
        if (IsNil(amount)) continue;
        CXBRLTableRow* r = AddRow(rows[i].label);
        if (i == kExpenditureCredit) AddNoteRef(r, kNote, "AboveTheLine");
        // Land remediation takes its attributes from the sign of its amount; the other credits use
        // the plus-sign attributes whatever their sign.
        const CXBRLAttributes* attributes =
            i == kLandRemediation ? report->GetSignedMoneyAttributes(amount) : report->MoneyPlusSignAttributes.get();
        AddFigure(r, kRight, amount, NarrowPenceZeroLayout)->SetTag(rows[i].element, attributes, period, nullptr, false);
    }
    // Drawn even when no credit was printed, since it also sets off the tax due rows.
    AddSingleLineRow(table_, kRight);
}

void CCorpTaxSectionSummary::AddTaxDueRows(CCorpTaxReportContext* report) {
    const summary::TaxFigures f = summary::ReadTaxFigures(*CTAPDataOf(report));
    // Zero, or a negative amount within the tolerance of IsBelowZero, goes to the payable ending.
    if (IsBelowZero(f.netTaxPayable)) AddTaxRepayableRows(report);
    else AddTaxPayableRows(report);
}

void CCorpTaxSectionSummary::AddTaxPayableRows(CCorpTaxReportContext* report) {
    const CTAPReportData* data = CTAPDataOf(report);
    const summary::TaxFigures f = summary::ReadTaxFigures(*data);
    const bool suppressed = IsPaymentDueDateSuppressed(report);
    // One positive adjustment is enough to make the net tax a subtotal, with the adjusted total as
    // the closing figure. Otherwise the net tax is itself the closing figure, and only then is it
    // tagged as tax payable.
    if (IsAboveZero(f.restitutionTax) || IsAboveZero(f.coronavirusOverpayment)) {
        const bool from2015 = report->GetReturnPeriodStart() >= kFrom1April2015;
        AddAmountRow(MakeTaxDueLabel(*data, Caption(from2015 ? 631 : 638), suppressed), kRight, f.netTaxPayable,
                     NarrowPenceZeroLayout, true);
        AddRow("");
        // The instalments sit directly under the net tax they belong to, ahead of the adjustments.
        // The blank row after them is added even if the payments are not instalments and nothing
        // was listed.
        if (!suppressed) {
            AddQuarterlyInstalmentRows(report);
            AddRow("");
        }
        if (from2015) AddAmountRow(Caption(636), kRight, f.coronavirusOverpayment, NarrowPenceZeroLayout);
        // Prints at zero too, because the coronavirus overpayment alone can lead here.
        AddAmountRow(Caption(630), kRight, f.restitutionTax, NarrowPenceZeroLayout);
        AddSingleLineRow(table_, kRight);
        AddAmountRow(Caption(254), kRight, f.totalAfterAdjustments, PenceCurrencyLayout, true);
        AddDoubleLineRow(table_, kRight);
        return;
    }
    AddAmountRow(MakeTaxDueLabel(*data, Caption(254), suppressed), kRight, f.netTaxPayable, PenceCurrencyLayout, true)
        ->SetTag(kTaxPayable, report->MoneyAttributes.get(), CompanyPeriodContext(report), nullptr, false);
    AddDoubleLineRow(table_, kRight);
    if (!suppressed) AddQuarterlyInstalmentRows(report);
}

// The record holds a repayment as a negative, so each figure is negated to print as a positive
// amount under a repayable caption. Net tax of -1200 prints as 1200, and restitution tax of 100
// prints as -100, reducing it.
void CCorpTaxSectionSummary::AddTaxRepayableRows(CCorpTaxReportContext* report) {
    const summary::TaxFigures f = summary::ReadTaxFigures(*CTAPDataOf(report));
    if (IsAboveZero(f.restitutionTax) || IsAboveZero(f.coronavirusOverpayment)) {
        AddAmountRow(Caption(632), kRight, f.netTaxPayable * -1, NarrowPenceZeroLayout, true);
        AddRow("");
        AddAmountRow(Caption(636), kRight, f.coronavirusOverpayment * -1, NarrowPenceZeroLayout);
        AddAmountRow(Caption(630), kRight, f.restitutionTax * -1, NarrowPenceZeroLayout);
        AddSingleLineRow(table_, kRight);
        AddAmountRow(Caption(255), kRight, f.totalAfterAdjustments * -1, PenceCurrencyLayout, true);
    } else {
        AddAmountRow(Caption(255), kRight, f.netTaxPayable * -1, PenceCurrencyLayout, true);
        constexpr int kExpenditureCredit = 13;
        // Depends on the credit, not on the adjustment, so the extra rows appear even for a zero
        // adjustment. With net tax -1000 and an adjustment of 200 the rows read 1000, -200 and
        // 800.
        if (!IsNil(f.credits[kExpenditureCredit])) {
            const double adjustment = f.researchAndDevelopmentAdjustment;
            AddRow("");
            AddAmountRow("Research and Development adjustment", kRight, adjustment * -1, NarrowPenceZeroLayout);
            AddSingleLineRow(table_, kRight);
            AddAmountRow("CORPORATION TAX REPAYABLE", kRight, f.netTaxPayable * -1 - adjustment, PenceCurrencyLayout,
                         true);
        }
    }
    AddDoubleLineRow(table_, kRight);
}

void CCorpTaxSectionSummary::AddQuarterlyInstalmentRows(CCorpTaxReportContext* report) {
    const summary::TaxFigures f = summary::ReadTaxFigures(*CTAPDataOf(report));
    // Kind 3 alone has instalments, so callers need not test the kind, but they must check
    // suppression themselves.
    if (f.paymentKind != 3) return;
    AddRow("Quarterly Instalments", true);
    AddRow("");
    // Payments print in the order the record holds them, without sorting. An empty list leaves the
    // heading on its own.
    for (const summary::Payment& p : f.payments)
        AddAmountRow(DueDateText(p.date), kRight, p.amount, NarrowPenceZeroLayout);
}
