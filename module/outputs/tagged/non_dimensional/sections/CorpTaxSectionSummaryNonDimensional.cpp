/*
 * Lays out one CTAP's summary as a single five-column table that reads from top to bottom as a
 * calculation. BuildContent sets data_, then the table with its columns, and then runs the row
 * builders, which rely on all of these and print in the order they are called. A builder reads its
 * figures from data_ through the summary functions, decides which rows have something to show and
 * adds them through AddAmountRow, whose returned value goes to Tag when the row states a fact. The
 * amounts arrive computed; the arithmetic left here turns signs, nets other losses against other
 * income and adds up the other liabilities.
 */
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionSummaryNonDimensional.h"

#include <cstdint>

#include "bustaxperiod/AccountPeriod.h"
#include "forms/forms.h"
#include "recordstore/kqhelpers.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/LegislationDates.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"
#include "outputs/tagged/dimensional/sections/SummaryFigures.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"

namespace {

// The elements of the summary's facts.
constexpr const char* kNetTradingProfits = "TradingProfitsNetTradingProfits";
// Two elements serve the label "UK Land and Buildings": this one when a property company's trade
// computation is the row, kLandAndBuildings when land income is a row of its own beside a trade.
constexpr const char* kPropertyAdjustedProfit = "IncomeFromUKLandAndBuildingsAdjustedProfitBeforeAPAdjustments";
constexpr const char* kNonTradingLoanRelationships =
    "InvestmentIncomeAndReliefsNonTradingLoanRelationshipsProfitsAndGainsFromNTLR";
constexpr const char* kNonTradingGainsOnIntangibles = "OtherIncomeNonTradingGainsOnIntangibleFixedAssets";
constexpr const char* kOverseasIncome = "OverseasIncomeTotalGrossIncome";
constexpr const char* kTonnageTaxProfits = "OtherIncomeTonnageTaxProfits";
constexpr const char* kOtherIncome = "OtherIncomeIncomeWithinSchDCaseVI";
constexpr const char* kTaxedIncome = "IncomeFromWhichITDeductedTotal";
constexpr const char* kIntraGroupIncome = "IntraGroupIncomeS247Total";
constexpr const char* kLandAndBuildings = "IncomeFromUKLandBuildingsAssessable";
constexpr const char* kNetChargeableGains = "CGSummaryNetChargeableGains";
// Stands on the row labelled PROFIT BEFORE CHARGES AND GROUP RELIEF, while kProfitsBeforeCharges
// stands on the Caption(569) row that leads into the charges. Go by the rows in
// BuildProfitsChargeableRows, not by the wording, before moving either.
constexpr const char* kProfitsBeforeOtherDeductions = "CalculationOfCTLiabilityProfitsBeforeOtherDeductionsReliefs";
constexpr const char* kDeductionsReliefs = "CalculationOfCTLiabilityDeductionsReliefs";
constexpr const char* kProfitsBeforeCharges = "CalculationOfCTLiabilityProfitsBeforeChargesGroupRelief";
constexpr const char* kChargesUsed = "InvestmentIncomeAndReliefsChargesUsedAgainstProfitsOfThePeriod";
constexpr const char* kGroupReliefClaimed = "OtherIncomeAndReliefsGroupReliefClaimed";
constexpr const char* kProfitsChargeable = "CalculationOfCTLiabilityProfits";
// The tax is stated at three stages with three elements: this one before the reliefs in terms of
// tax, kCTLiability after them, and kTaxChargeable on the total under the other liabilities.
constexpr const char* kCTChargeable = "CalculationOfCTLiabilityCTChargeable";
constexpr const char* kReliefsInTermsOfTax = "CalculationOfCTLiabilityTotalReliefsDeductionsInTermsOfTax";
constexpr const char* kCTLiability = "CalculationOfCTLiabilityCTLiability";
constexpr const char* kLoansToParticipatorsTax = "OtherLiabilitiesLoansToParticipatorsTaxPayableUnderS419";
constexpr const char* kControlledForeignCompaniesTax = "OtherLiabilitiesControlledForeignCompaniesTaxPayableUnderS747";
constexpr const char* kSupplementaryCharge = "OtherLiabilitiesSupplementaryChargeUnderS501AICTA";
constexpr const char* kTaxChargeable = "CalculationOfCTLiabilityTaxChargeable";
constexpr const char* kIncomeTaxDeducted = "CalculationOfCTLiabilityIncomeTaxDeducted";
constexpr const char* kACTOnFIDsSetOff = "CalculationOfCTLiabilityACTOnFIDsSetOff";
constexpr const char* kIncomeTaxRepayable = "CalculationOfCTLiabilityITRepayable";
constexpr const char* kResearchDevelopmentCredit = "CalculationOfCTLiabilityResearchDevelopmentTaxCreditClaimed";
constexpr const char* kFilmCredit = "CalculationOfCTLiabilityFilmTaxCreditTotal";
constexpr const char* kLandRemediationCredit = "CalculationOfCTLiabilityLandRemediationOrLACompanyTaxCreditClaimed";
constexpr const char* kFirstYearAllowanceCredit = "CalculationOfCTLiabilityFYATaxCreditPayable";
constexpr const char* kAmountDue = "CalculationOfCTLiabilityAmountDue";

// Returns a string the caller owns, so that a caption can be stored in a row list or joined to
// other text.
std::string Caption(std::uint32_t id) { return std::string(CStringTableDEvu::GetString(id).c_str()); }

// Settles three things together: the label of the trade row, its element, and whether the separate
// land and buildings row may print.
bool IsPropertyCompany(const G_CURRENCY& client) { return client.subtype == 1; }

// The number of CTAPs whose records the report holds.
int CollectedCTAPs(const CCorpTaxReportContextNonDimensional& report) {
    // CTAPData can hold entries without records, so its size is not the count: three entries of
    // which one is empty give 2, still enough for BuildContent to put the dates in the title.
    int n = 0;
    for (const auto& [number, data] : report.CTAPData)
        if (!data.IsEmpty()) ++n;
    return n;
}

}  // namespace

std::string CCorpTaxSectionSummaryNonDimensional::GetTradingProfitElement(int index, const G_CURRENCY& client) {
    if (index != 0) return {};
    return IsPropertyCompany(client) ? kPropertyAdjustedProfit : kNetTradingProfits;
}

// Delegates to the dimensional summary, so that both outputs word the caption alike for a given
// date.
std::string CCorpTaxSectionSummaryNonDimensional::GetLoansToParticipatorsCaption(long date) {
    return CCorpTaxSectionSummary::GetLoansToParticipatorsCaption(date);
}

void CCorpTaxSectionSummaryNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    // The row builders and Tag use data_ without checking it, so it has to be set before the first
    // row is added.
    data_ = &CTAPDataOf(report);
    CreateSubHeading("CORPORATION TAX SUMMARY");
    std::string title = "Corporation Tax Summary";
    // The period is named when at least two collected CTAPs would otherwise give summaries with
    // the same title. With one collected CTAP, or no period object to take the dates from, the
    // plain title stands.
    if (CollectedCTAPs(*report) >= 2 && data_->ctap != nullptr)
        title += " (for the period from " +
                 fpw_DATE_VALUE{static_cast<std::int32_t>(data_->ctap->GetStartDate())}.string_value() + " to " +
                 fpw_DATE_VALUE{static_cast<std::int32_t>(data_->ctap->GetEndDate())}.string_value() + ")";
    SetSectionTitle(title);

    table_ = CreateTable();
    // The columns are created in the order of the Column enum, whose values the rows use as
    // positions. A column inserted here shifts the later ones, so the enum has to change with it.
    description_column_ = AddDescriptionColumn(table_);
    note_column_ = AddNoteColumn(table_);
    // Three money columns of the inner width: the right-hand totals too.
    first_money_column_ = AddInnerMoneyColumn(table_);
    second_money_column_ = AddInnerMoneyColumn(table_);
    third_money_column_ = AddInnerMoneyColumn(table_);

    // The call order is the print order. The builders hand no totals to one another: each reads
    // its own figures again, so a row that one of them leaves out changes no amount further down.
    BuildIncomeRows(report);
    BuildProfitsChargeableRows(report);
    BuildTaxChargeableRows(report);
    BuildOtherLiabilitiesRows(report);
    BuildIncomeTaxRows(report);
    BuildTaxCreditRows(report);
    BuildAmountDueRows(report);
}

// With an empty label this gives a blank row, which the builders use as a spacer between blocks
// and, through AddAmountRow, as an unlabelled total line.
CXBRLTableRow* CCorpTaxSectionSummaryNonDimensional::AddRow(const std::string& label, bool bold) {
    CXBRLTableRow* row = table_->CreateRow();
    if (!label.empty()) {
        CXBRLDataValue* text = row->AddValue(kDescription, label);
        if (bold) text->SetBold();
    }
    return row;
}

// The bold flag reaches the label, not the amount. The value is returned so that the caller can
// tag it; a caller that drops the result, as for the investment income, leaves the row untagged.
CXBRLDataValue* CCorpTaxSectionSummaryNonDimensional::AddAmountRow(const std::string& label, const std::string& noteKey,
                                                                   int column, double amount,
                                                                   const CXBRLUsingString& layout, bool bold) {
    CXBRLTableRow* row = AddRow(label, bold);
    if (!noteKey.empty()) AddNoteRef(row, kNote, noteKey);
    return AddAmount(row, column, amount, layout);
}

// The facts tagged here share one context, that of the CTAP's year, and belong to no tuple, hence
// the null fourth argument.
void CCorpTaxSectionSummaryNonDimensional::Tag(CXBRLDataValue* value, const std::string& element,
                                               const CXBRLAttributes* attributes, bool flag) const {
    value->SetTag(element, attributes, data_->YearContext, nullptr, flag);
}

// The rows differ in how they treat zero and negative amounts. The trade row prints
// unconditionally. Non-trading loan relationships, investment income and other income print at
// zero when they have entries but not below it. Overseas, taxed and intra-group income and the
// chargeable gains must be above zero. A new row has to choose one of these rules on purpose.
void CCorpTaxSectionSummaryNonDimensional::BuildIncomeRows(CCorpTaxReportContextNonDimensional* report) {
    const summary::IncomeFigures f = summary::ReadIncomeFigures(*data_);
    // "Suppress Trade Computation" leaves out the trade's note, not its profit: the row stays (without its note's
    // reference), so that the income adds up to the profits chargeable.
    const bool tradeSuppressed = report->OptionsModel.getSuppressTradeComputation();
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    const bool property = IsPropertyCompany(report->ClientRecord);
    AddRow("INCOME", true);
    // Under the suppress option the trade section returns before it starts its note, so a
    // reference here would point to a note that does not exist. The empty key makes AddAmountRow
    // leave the reference out.
    Tag(AddAmountRow(property ? "UK Land and Buildings" : "Trading profit",
                     tradeSuppressed ? std::string() : std::string(SectionKey::NetTradingProfit), kSecondMoney,
                     f.netTradingProfit, Layout16D0Zero),
        GetTradingProfitElement(0, report->ClientRecord), money, true);
    if (f.profitGainHasLines && !IsBelowZero(f.profitGainTotal))
        Tag(AddAmountRow("Non-trading loan relationships", SectionKey::ProfitsAndGainsFromNonTradingLoanRelationships,
                         kSecondMoney, f.profitGainTotal, Layout16D0Zero),
            kNonTradingLoanRelationships, money, true);
    // The flag alone decides here, so a gain of zero or a negative one prints as well.
    if (f.hasNonTradingGain)
        Tag(AddAmountRow("Non-trading gains on intangible fixed assets",
                         SectionKey::NonTradingGainsOnIntangibleFixedAssets, kSecondMoney, f.nonTradingGain,
                         Layout16D0Zero),
            kNonTradingGainsOnIntangibles, money, true);
    // Gated by the number of items rather than by the amount, and left untagged.
    if (f.annualProfitsItems > 0)
        AddAmountRow("Annual profits and gains not falling under any other heading", SectionKey::AnnualProfitsGains,
                     kSecondMoney, f.annualProfitsTotal, Layout16D0Zero);
    // The investment income note tags its line or its total to the penny whenever it prints: the summary's row,
    // rounded to the pound, would state the same fact again with another value.
    if (f.investmentIncomeHasLines && !IsBelowZero(f.investmentIncomeTotal))
        AddAmountRow("Investment Income", SectionKey::InvestmentIncome, kSecondMoney, f.investmentIncomeTotal,
                     Layout16D0Zero);
    if (IsAboveZero(f.overseasIncomeTotal))
        Tag(AddAmountRow("Overseas Income", SectionKey::OverseasIncome, kSecondMoney, f.overseasIncomeTotal,
                         Layout16D0Zero),
            kOverseasIncome, money, true);
    // Unlike the other income rows, this one sits in the first money column and has no note
    // reference. It prints for an amount other than nil, negative ones included.
    if (!IsNil(f.tonnageTaxProfits))
        Tag(AddAmountRow("Tonnage tax profits", "", kFirstMoney, f.tonnageTaxProfits, Layout16D0Blank),
            kTonnageTaxProfits, money, false);
    // The losses are netted before the test: income of 5,000 with losses of 1,200 prints 3,800,
    // while losses of 6,000 would give -1,000 and no row. A net of exactly zero still prints when
    // there are entries.
    const double otherIncome = f.otherIncomeTotal - f.otherLosses;
    if (f.otherIncomeCount != 0 && !IsBelowZero(otherIncome))
        Tag(AddAmountRow("Other Income", SectionKey::OtherIncome, kSecondMoney, otherIncome, Layout16D0Zero),
            kOtherIncome, money, true);
    if (IsAboveZero(f.unfrankedIncomeTotal))
        Tag(AddAmountRow("Taxed Income", SectionKey::UnfrankedIncome, kSecondMoney, f.unfrankedIncomeTotal,
                         Layout16D0Zero),
            kTaxedIncome, money, true);
    if (IsAboveZero(f.intraGroupIncome))
        Tag(AddAmountRow("Intra-Group Income", SectionKey::IntraGroupIncome, kSecondMoney, f.intraGroupIncome,
                         Layout16D0Blank),
            kIntraGroupIncome, money, true);
    // A property company's land and buildings stand on the trade computation's row.
    if (!property && f.landBuildingsHasIncome)
        Tag(AddAmountRow("UK Land and Buildings", SectionKey::LandBuildingsIncome, kSecondMoney, f.landBuildingsIncome,
                         Layout16D0Zero),
            kLandAndBuildings, money, true);
    if (IsAboveZero(f.netChargeableGains))
        Tag(AddAmountRow("Net Chargeable Gains", SectionKey::ChargeableGains, kSecondMoney, f.netChargeableGains,
                         Layout16D0Zero),
            kNetChargeableGains, money, true);
}

// Walks from the income to the profits chargeable in optional blocks. The spacer rows stand inside
// the conditions, so a block with nothing to show leaves no gap behind.
void CCorpTaxSectionSummaryNonDimensional::BuildProfitsChargeableRows(CCorpTaxReportContextNonDimensional* report) {
    const summary::ProfitFigures f = summary::ReadProfitFigures(*data_);
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    if (f.hasNonTradeDeductions) {
        // The subtotal a block starts from may be nil and is then left out, but the deduction row
        // and the rule under it still print.
        if (!IsNil(f.profitBeforeDeductions)) {
            AddRow("");
            AddAmountRow("PROFIT BEFORE DEDUCTIONS", "", kSecondMoney, f.profitBeforeDeductions, Layout16D0Zero);
        }
        AddRow("");
        AddAmountRow("Deductions from non-trade profits", SectionKey::DeductionsSpecificallyFromNonTradeProfits,
                     kSecondMoney, f.nonTradeDeductionsTotal, Layout16D0Zero);
        AddSingleLineRow(table_, kSecondMoney);
    }
    // Counts items instead of testing the total, so reliefs that cancel out to zero still show
    // their row.
    if (f.deductionsAndReliefsItems > 0) {
        if (!IsNil(f.profitsBeforeOtherDeductionsAndReliefs)) {
            AddRow("");
            Tag(AddAmountRow("PROFIT BEFORE CHARGES AND GROUP RELIEF", "", kSecondMoney,
                             f.profitsBeforeOtherDeductionsAndReliefs, Layout16D0Zero),
                kProfitsBeforeOtherDeductions, money, true);
        }
        AddRow("");
        // The total is printed with its sign turned, so a stored -1,200 shows as 1,200. Its
        // attributes are the fixed plus sign set, not chosen from the amount as they are for the
        // charges and the group relief below.
        Tag(AddAmountRow("Deductions and reliefs", SectionKey::DeductionsAndReliefs, kSecondMoney,
                         f.deductionsAndReliefsTotal * -1, Layout16D0Zero),
            kDeductionsReliefs, report->PlusSignAttributes.get(), true);
        AddSingleLineRow(table_, kSecondMoney);
    }
    // The two loss rows go straight into the third column, untagged and without a note reference.
    if (!IsNil(f.currentYearTradingLosses))
        AddAmountRow("Current year trading losses", "", kThirdMoney, f.currentYearTradingLosses, Layout16D0Zero);
    if (!IsNil(f.lossesCarriedBack))
        AddAmountRow("Losses carried back from later years", "", kThirdMoney, f.lossesCarriedBack, Layout16D0Zero);
    if (!IsNil(f.chargesPaid)) {
        // Shown when there are profits before other deductions, with the profits before charges.
        if (!IsNil(f.profitsBeforeOtherDeductionsAndReliefs)) {
            AddRow("");
            Tag(AddAmountRow(Caption(569), "", kSecondMoney, f.profitsBeforeChargesAndGroupRelief, Layout16D0Zero),
                kProfitsBeforeCharges, money, true);
        }
        AddRow("");
        // The attributes are chosen from the same value that is printed. If the printed sign is
        // ever turned, the argument has to be turned with it, as BuildIncomeTaxRows does.
        Tag(AddAmountRow("Charges Paid", SectionKey::ChargesPaid, kSecondMoney, f.chargesPaid, Layout16D0Zero),
            kChargesUsed, report->GetSignedMoneyAttributes(f.chargesPaid), true);
    }
    if (!IsNil(f.groupReliefClaimed)) {
        AddRow("");
        Tag(AddAmountRow("GROUP RELIEF", SectionKey::GroupReliefClaim, kThirdMoney, f.groupReliefClaimed,
                         Layout16D0Zero),
            kGroupReliefClaimed, report->GetSignedMoneyAttributes(f.groupReliefClaimed), true);
    }
    // The closing total has no condition: it prints between its rules even at zero, so the upper
    // half of the table ends the same way for a CTAP without profits.
    AddSingleLineRow(table_, kThirdMoney);
    Tag(AddAmountRow("PROFITS CHARGEABLE TO CORPORATION TAX", "", kThirdMoney, f.profitsChargeable, Layout16D0Zero),
        kProfitsChargeable, money, true);
    AddDoubleLineRow(table_, kThirdMoney);
}

void CCorpTaxSectionSummaryNonDimensional::BuildTaxChargeableRows(CCorpTaxReportContextNonDimensional* report) {
    const summary::TaxFigures f = summary::ReadTaxFigures(*data_);
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    // Prints at zero too, which keeps the start of the tax half in place when no tax arises.
    Tag(AddAmountRow("CORPORATION TAX CHARGEABLE", SectionKey::CorporationTaxChargeable, kSecondMoney,
                     f.corporationTaxChargeable, Layout14D2Zero, true),
        kCTChargeable, money, true);
    if (!IsNil(f.reliefsInTermsOfTax)) {
        AddRow("");
        Tag(AddAmountRow("RELIEFS AND DEDUCTIONS", SectionKey::TaxReliefsAndDeductions, kSecondMoney,
                         f.reliefsInTermsOfTax, Layout14D2Zero),
            kReliefsInTermsOfTax, report->PlusSignAttributes.get(), true);
    }
    AddRow("");
    // This is the calculator's own net figure, not a subtraction made here, so it prints whether
    // or not the reliefs row above it does.
    Tag(AddAmountRow(Caption(253), "", kThirdMoney, f.netCorporationTaxPayable, Layout14D2Zero, true), kCTLiability,
        money, true);
    AddRow("");
}

void CCorpTaxSectionSummaryNonDimensional::BuildOtherLiabilitiesRows(CCorpTaxReportContextNonDimensional* report) {
    const summary::TaxFigures f = summary::ReadTaxFigures(*data_);
    // The date picks the captions that depend on legislation. Without a period object the report's
    // start date stands in for the CTAP's.
    const long start = data_->ctap != nullptr ? data_->ctap->GetStartDate() : report->GetReportStartDate();
    // Loans to participators, controlled foreign companies, the supplementary charge and the other liability (the
    // tax figures' first four); a fifth liability has no row of its own but counts in the total.
    const struct {
        // Held by value because the caption functions return temporary strings. The elements are
        // literals that outlive the list, so pointers are enough for them.
        std::string label;
        double amount;
        const char* element;
    } rows[] = {
        {GetLoansToParticipatorsCaption(start), f.otherTax[0], kLoansToParticipatorsTax},
        {Caption(CBusinessTaxLegislation::IsCFCChargeUnderTIOPA(static_cast<std::int32_t>(start)) ? 639 : 257),
         f.otherTax[1], kControlledForeignCompaniesTax},
        {Caption(258), f.otherTax[2], kSupplementaryCharge},
        {Caption(626), f.otherTax[3], ""},
    };
    // Remembers the latest row printed, because the liabilities' total goes on that same row
    // rather than on a new one.
    CXBRLTableRow* last = nullptr;
    for (const auto& r : rows) {
        if (IsNil(r.amount)) continue;
        last = AddRow(r.label);
        Tag(AddAmount(last, kSecondMoney, r.amount, Layout14D2Zero), r.element, report->MoneyAttributes.get(), true);
    }
    // Without a printed row there is nowhere to put the total, and without a tax chargeable figure
    // nothing to lead up to, so the block ends here.
    if (last == nullptr || !f.totalTaxChargeableSet || IsNil(f.totalTaxChargeable)) return;
    // With amounts of 100, 0, 50, 0 and 25 the rows show 100 and 50, and 175 stands in the third
    // column beside the 50.
    double total = 0;
    for (double amount : f.otherTax) total += amount;
    AddAmount(last, kThirdMoney, total, Layout14D2Zero);
    AddSingleLineRow(table_, kThirdMoney);
    Tag(AddAmountRow("", "", kSecondMoney, f.totalTaxChargeable, Layout14D2Zero), kTaxChargeable,
        report->MoneyAttributes.get(), false);
}

void CCorpTaxSectionSummaryNonDimensional::BuildIncomeTaxRows(CCorpTaxReportContextNonDimensional* report) {
    const summary::TaxFigures f = summary::ReadTaxFigures(*data_);
    bool added = false;
    if (!IsNil(f.incomeTaxSetOff)) {
        // The sign is turned once and the result serves both the print and the attributes: a
        // set-off of 250 shows as -250 and gets the attributes for a negative amount.
        const double shown = f.incomeTaxSetOff * -1;
        Tag(AddAmountRow(Caption(489), "", kThirdMoney, shown, Layout14D2Zero), kIncomeTaxDeducted,
            report->GetSignedMoneyAttributes(shown), false);
        added = true;
    }
    if (!IsNil(f.optionalDeduction)) {
        Tag(AddAmountRow(Caption(490), "", kThirdMoney, f.optionalDeduction, Layout14D2Zero), kACTOnFIDsSetOff,
            report->GetSignedMoneyAttributes(f.optionalDeduction), false);
        added = true;
    }
    if (!IsNil(f.incomeTaxRepayable)) {
        Tag(AddAmountRow(Caption(491), "", kThirdMoney, f.incomeTaxRepayable, Layout14D2Zero), kIncomeTaxRepayable,
            report->PlusSignAttributes.get(), false);
        added = true;
    }
    // Tested before the rule is drawn, so that no rule is left standing above a missing total.
    if (!f.netOfDeductionSet || IsNil(f.taxPayableNetOfDeduction)) return;
    // The rule closes the rows above it, so it is drawn only when at least one of them printed;
    // the net amount prints either way.
    if (added) AddSingleLineRow(table_, kThirdMoney);
    AddAmountRow("", "", kSecondMoney, f.taxPayableNetOfDeduction, Layout14D2Zero);
}

void CCorpTaxSectionSummaryNonDimensional::BuildTaxCreditRows(CCorpTaxReportContextNonDimensional* report) {
    const summary::TaxFigures f = summary::ReadTaxFigures(*data_);
    // Index into the tax figures' credits, in print order.
    enum Credit {
        // These are fixed positions in the credits array, not a running count: 6 and 10 to 12 are
        // passed over. An added credit needs its index in the array, not the next free number.
        kResearchDevelopment = 0, kVaccine = 1, kFilm = 2, kDrama = 3, kDocumentary = 4, kAnimation = 5,
        kVideoGames = 7, kTheatreTouring = 8, kTheatreMain = 9, kAboveTheLine = 13, kLandRemediation = 14,
        kLifeAssurance = 15, kEnhancedCapitalAllowances = 16, kAlreadyPaid = 17
    };
    // None means that Tag is not called at all, so an element entered on such a row has no effect
    // until the set is changed as well.
    enum class Set { None, Plus, Signed };
    const struct {
        const char* label;
        Credit credit;
        const char* element;
        Set set;
    } rows[] = {
        {"Research & Development tax credit", kResearchDevelopment, kResearchDevelopmentCredit, Set::Plus},
        {"Vaccine tax credit", kVaccine, "", Set::None},
        {"Film tax credit", kFilm, kFilmCredit, Set::Plus},
        {"Drama tax credit", kDrama, "", Set::None},
        {"Documentary tax credit", kDocumentary, "", Set::None},
        {"Animation tax credit", kAnimation, "", Set::None},
        {"Video Games tax credit", kVideoGames, "", Set::None},
        {"Theatre (touring production) tax credit", kTheatreTouring, "", Set::None},
        {"Theatre (main rate) tax credit", kTheatreMain, "", Set::None},
        {"Above the Line tax credit", kAboveTheLine, "", Set::None},
        {"Land remediation tax credit", kLandRemediation, kLandRemediationCredit, Set::Signed},
        {"Life assurance company tax credit", kLifeAssurance, "", Set::None},
        {"Enhanced capital allowances tax credit", kEnhancedCapitalAllowances, kFirstYearAllowanceCredit, Set::Plus},
        {"Corporation tax already paid", kAlreadyPaid, "", Set::None},
    };
    for (const auto& r : rows) {
        const double amount = f.credits[r.credit];
        // Only credits with an amount get a row; the rule after the loop is drawn even when there
        // are none.
        if (IsNil(amount)) continue;
        CXBRLDataValue* value = AddAmountRow(r.label, "", kThirdMoney, amount, Layout14D2Zero);
        if (r.set == Set::Plus) Tag(value, r.element, report->PlusSignAttributes.get(), false);
        if (r.set == Set::Signed) Tag(value, r.element, report->GetSignedMoneyAttributes(amount), false);
    }
    AddSingleLineRow(table_, kThirdMoney);
}

void CCorpTaxSectionSummaryNonDimensional::BuildAmountDueRows(CCorpTaxReportContextNonDimensional* report) {
    const double amountDue = summary::ReadTaxFigures(*data_).netTaxPayable;
    // Zero counts as an amount due and is tagged. A figure of -300 takes the other branch and
    // prints as 300 under the repayable caption.
    if (!IsBelowZero(amountDue)) {
        Tag(AddAmountRow(Caption(254), "", kThirdMoney, amountDue, Layout16D2NilUK, true), kAmountDue,
            report->MoneyAttributes.get(), false);
    } else {
        // A repayment shows as a positive amount and is not tagged.
        AddAmountRow(Caption(255), "", kThirdMoney, amountDue * -1, Layout16D2NilUK, true);
    }
    AddDoubleLineRow(table_, kThirdMoney);
}
