// Three further income notes of a CTAP of the non-dimensional tagged computation: the income from UK land and
// buildings of a company that is not a property company, the chargeable gains (the figures entered for the CTAP, or
// the capital-assets module's own report of the CTAP printed inside the computation) and the non-corporate
// distributions, which the non-corporate distributions module prints.

#include <algorithm>
#include <string>

#include "capassets/CGTDevuCalculation.h"
#include "ncd/NCDAccountPeriod.h"
#include "ncd/NCDMemos.h"
#include "outputs/computation_report/calculators/CorpTaxCalcChargeableGains.h"
#include "outputs/computation_report/calculators/CorpTaxCalcIncome.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesPieces.h"
#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionsNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/NoteRowsNonDimensional.h"
#include "records/client/Brokers.h"
#include "reportwriter/rp.h"

using namespace notesnd;

namespace {

constexpr const char* kPropertyReceipts = "IncomeFromUKLandBuildingsAdjustmentsPropertyReceiptsPerAccounts";
constexpr const char* kLandRemediation = "IncomeFromUKLandBuildingsAdjustmentsLandRemediationAdditionalDeduction";
constexpr const char* kPropertyExpenses = "IncomeFromUKLandBuildingsAdjustmentsPropertyExpensesPerAccounts";
constexpr const char* kPropertyProfit = "IncomeFromUKLandBuildingsAdditionsProfitPerAccounts";

constexpr const char* kChargeableGainsFragment = "ChargeableGains";
constexpr const char* kDistributionsFragment = "NonCorporateDistributions";

constexpr const char* kRentReceivable = "Rent receivable";
constexpr const char* kLandRemediationLabel = "Land remediation enhanced expenditure";

// The three contexts of the trade with the multiple-trade id, else the CTAP's own.
YearContextsNonDimensional GetTradeContexts(const CTAPReportDataNonDimensional& data, long tradeId) {
    if (data.TradeYearContexts != nullptr) {
        const auto it = data.TradeYearContexts->find(static_cast<std::int32_t>(tradeId));
        if (it != data.TradeYearContexts->end()) return it->second;
    }
    return YearContextsNonDimensional{data.BroughtForwardContext, data.CarriedForwardContext, data.YearContext};
}

// A label after the trade's name and a blank, or alone when the client has no such trade.
std::string TradeLabel(const CCorpTaxReportContextNonDimensional& report, long tradeId, const char* label) {
    const CCorpTaxReportContextNonDimensional::Trade* trade = report.FindTrade(tradeId);
    return trade != nullptr ? trade->GetName() + " " + label : std::string(label);
}

// The rows of the land and buildings note.
class LandBuildingsRows {
public:
    static constexpr int kA = 1, kB = 2, kC = 3;
    LandBuildingsRows(const CCorpTaxReportContextNonDimensional& report, const CTAPReportDataNonDimensional& data,
                      const CorpTaxCalcLandBuildingsIncome& calc, CXBRLTable* table)
        : report_(report), data_(data), calc_(calc), rows_(table) {}

    void PrintRows() const {
        const double totalIncome = calc_.income_and_charges_subtotal;
        const double totalDeductions = calc_.total_deductions;
        const double loss = std::max(totalIncome, 0.0) - std::max(totalDeductions, 0.0);
        PrintRent();
        const struct {
            const char* label;
            double amount;
        } charges[] = {
            {"Balancing Charges", calc_.balancing_charges},
            {"Business Premises Renovation Charges", calc_.business_premises_renovation_charges},
            {"Enterprise Zones", calc_.enterprise_zones_charges},
            {"Zero Emissions Goods Vehicles", calc_.zero_emission_goods_vehicles_charges},
        };
        for (const auto& c : charges)
            if (!IsNil(c.amount)) rows_.Item(c.label, kB, c.amount, Layout16D0Blank);
        if (!IsNil(totalDeductions)) PrintDeductions(loss);
        if (calc_.has_figures != 0) {
            const double net = calc_.net_income_unclamped;
            CXBRLDataValue* v = rows_.Item("Income from UK land and buildings", kC, net, Layout16D0Zero);
            // A loss is shown but not tagged.
            if (!IsBelow(net)) Tag(v, kPropertyProfit, report_.MoneyAttributes.get(), data_.YearContext, false);
            rows_.Double(kC);
        }
    }

private:
    // The rent, by trade where it is allocated; an allocation above the total leaves a negative remainder row.
    void PrintRent() const {
        const double rent = calc_.rent_receivable;
        if (IsNil(rent)) return;
        CXBRLTableRow* row = rows_.Row();
        if (calc_.allocated_rent.empty()) {
            row->AddValue(0, kRentReceivable);
        } else {
            double allocated = 0.0;
            for (const auto& [tradeId, amount] : calc_.allocated_rent) {
                row->AddValue(0, TradeLabel(report_, tradeId, kRentReceivable));
                NoteRows::Amount(row, kA, amount, Layout16D0Zero);
                allocated += amount;
                row = rows_.Row();
            }
            if (kqdoubcmp(allocated, rent) > 0) {
                row->AddValue(0, kRentReceivable);
                NoteRows::Amount(row, kA, rent - allocated, Layout16D0Zero);
                row = rows_.Row();
            }
        }
        Tag(NoteRows::Amount(row, kB, rent, Layout16D0Zero), kPropertyReceipts, report_.MoneyAttributes.get(),
            data_.YearContext, false);
    }

    void PrintDeductions(double loss) const {
        // Without expense lines the other deductions stand in the second column.
        const int x = calc_.expense_lines.empty() ? kB : kA;
        rows_.Blank();
        rows_.Row("Less:");
        for (const IncomeLine& line : calc_.expense_lines)
            if (!IsNil(line.amount)) rows_.Item(line.description, kA, line.amount, Layout16D0Blank);
        PrintLandRemediation(x);
        const struct {
            const char* label;
            double amount;
        } allowances[] = {
            {"Annual Investment Allowance", calc_.annual_investment_allowance},
            {"Capital allowances", calc_.capital_allowances},
            {"Business Premises Renovation Allowance", calc_.business_premises_renovation_allowance},
            {"Enterprise Zones", calc_.enterprise_zones_allowance},
            {"Zero Emissions Goods Vehicles", calc_.zero_emission_goods_vehicles_allowance},
        };
        for (const auto& a : allowances)
            if (!IsNil(a.amount)) rows_.Item(a.label, x, a.amount, Layout16D0Blank);
        rows_.Single(x);
        Tag(NoteRows::Amount(rows_.Row(), kB, calc_.total_deductions, Layout16D0Blank), kPropertyExpenses,
            report_.GetSignedMoneyAttributes(calc_.total_deductions), data_.YearContext, false);
        rows_.Single(kB);
        if (IsBelow(loss)) {
            rows_.Item("Property losses", kB, loss, Layout16D0Blank);
            rows_.Single(kB);
        }
    }

    void PrintLandRemediation(int x) const {
        if (IsNil(calc_.land_remediation_enhanced_expenditure)) return;
        if (calc_.land_remediation_adjustment.empty()) {
            Tag(rows_.Item(kLandRemediationLabel, x, calc_.land_remediation_enhanced_expenditure, Layout16D0Blank),
                kLandRemediation, report_.MoneyAttributes.get(), data_.YearContext, false);
            return;
        }
        for (const auto& [tradeId, amount] : calc_.land_remediation_adjustment)
            Tag(rows_.Item(TradeLabel(report_, tradeId, kLandRemediationLabel), x, amount, Layout16D0Blank),
                kLandRemediation, report_.MoneyAttributes.get(), GetTradeContexts(data_, tradeId).YearContext, false);
    }

    const CCorpTaxReportContextNonDimensional& report_;
    const CTAPReportDataNonDimensional& data_;
    const CorpTaxCalcLandBuildingsIncome& calc_;
    NoteRows rows_;
};

// The context ids handed to the capital-assets module: kept for the whole run, set anew on each call, so that the
// texts outlive the call whatever the module does with them.
std::string& KeptYearContextId() {
    static std::string id;
    return id;
}
std::string& KeptBroughtForwardContextId() {
    static std::string id;
    return id;
}

// The CTAP's data of the non-corporate distributions module for the report's client; null when it keeps none.
CNCDCTAPData* NCDDataOf(const CCorpTaxReportContextNonDimensional& report, CTAPNo ctap) {
    CNCDAccountPeriod* period = CNCDBroker::Instance().GetAccountPeriod(&report.ClientRecord);
    return period != nullptr ? period->Get(static_cast<int>(ctap)) : nullptr;
}

}  // namespace

// ---- Income from UK land and buildings ----------------------------------------------------------------------------

void CCorpTaxSectionLandBuildingsIncomeNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const CorpTaxCalcLandBuildingsIncome* calc = data.landBuildingsIncome;
    if (calc == nullptr || report->OptionsModel.getSuppressPropertyIncome()) return;
    // A property company's property business is its trade: the trade note shows it.
    if (report->ClientRecord.subtype == 1) return;
    if (IsNil(calc->income_and_charges_subtotal) && IsNil(calc->total_deductions) &&
        IsNil(calc->land_remediation_enhanced_expenditure))
        return;
    StartNote(report, SectionKey::LandBuildingsIncome, " INCOME FROM UK LAND AND BUILDINGS",
              " - Income from UK Land and Buildings");
    CXBRLTable* table = CreateTable();
    AddDescriptionColumn(table);
    for (int i = 0; i < 3; ++i) AddInnerMoneyColumn(table);
    LandBuildingsRows(*report, data, *calc, table).PrintRows();
}

// ---- Chargeable gains ----------------------------------------------------------------------------------------------

void CCorpTaxSectionChargeableGainsNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const CorpTaxCalcChargeableGains* calc = data.chargeableGains;
    if (calc == nullptr || report->OptionsModel.getSuppressCapitalGains()) return;
    if (IsNil(calc->gross_gains) && IsNil(calc->losses_utilised) && IsNil(calc->allowable_losses_in_year) &&
        IsNil(calc->losses_brought_forward) && IsNil(calc->total_losses) && IsNil(calc->losses_carried_forward) &&
        calc->has_capital_assets_data == 0)
        return;
    StartNote(report, SectionKey::ChargeableGains, " CHARGEABLE GAINS", " - Chargeable Gains");
    // Gains from the capital-assets module are printed by that module.
    if (calc->taken_from_result == 0) {
        CreateEmbededFragment(kChargeableGainsFragment);
        return;
    }
    CXBRLTable* table = CreateTable();
    AddDescriptionColumn(table);
    for (int i = 0; i < 3; ++i) AddInnerMoneyColumn(table);
    constexpr int kA = 1, kB = 2, kC = 3;
    const NoteRows rows(table);
    // None of these rows is tagged: the summary tags the net gains.
    if (!IsNil(calc->gross_gains))
        rows.Item("Gross gains", kB, calc->gross_gains, calc->gains_stand_alone != 0 ? Layout16D0Zero : Layout16D0Blank);
    if (!IsNil(calc->losses_utilised)) rows.Item("Less: Losses utilised", kB, calc->losses_utilised, Layout16D0Blank);
    if (!IsNil(calc->allowable_losses_in_year))
        rows.Item("Allowable losses in year", kA, calc->allowable_losses_in_year, Layout16D0Blank);
    if (!IsNil(calc->losses_brought_forward))
        rows.Item("Losses brought forward", kA, calc->losses_brought_forward, Layout16D0Blank);
    if (!IsNil(calc->total_losses)) AddAmount(rows.Row(), kB, calc->total_losses, Layout16D0Blank);
    rows.Single(kB);
    AddAmount(rows.Row(), kC, std::max(calc->net_chargeable_gains, 0.0), Layout16D0Zero);
    rows.Double(kC);
    if (IsAbove(calc->losses_carried_forward))
        rows.Item("Losses carried forward", kB, calc->losses_carried_forward, Layout16D0NilUK);
}

void CCorpTaxSectionChargeableGainsNonDimensional::PrintEmbededFragment(const std::string& name,
                                                                       CXBRLReportContext* context) {
    if (name != kChargeableGainsFragment) return;
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    KeptYearContextId() = data.YearContext != nullptr ? data.YearContext->GetContextRefId() : std::string();
    KeptBroughtForwardContextId() =
        data.BroughtForwardContext != nullptr ? data.BroughtForwardContext->GetContextRefId() : std::string();
    CapitalGainsEmbedParameters parameters;
    parameters.yearContextId = KeptYearContextId().c_str();
    parameters.broughtForwardContextId = KeptBroughtForwardContextId().c_str();
    rp_flushlb();
    const G_CURRENCY& client = report->ClientRecord;
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(GetCTAPNo(), false));
    // A module that cannot be reached has been reported by the lookup; the note stays without its report.
    static_cast<void>(PrintCapitalAssetsReportOfCTAP(client.period_start.GetDay(), client.period_end.GetDay(), code,
                                                     client.period_id, &parameters));
}

// ---- Non-corporate distributions -------------------------------------------------------------------------------

void CCorpTaxSectionNonCorporateDistributionsNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CNCDCTAPData* data = NCDDataOf(*report, GetCTAPNo());
    if (data == nullptr) return;
    if (!data->DoesNCDApply() && !data->GetNoDistributionsPaidInCTAP() && !data->GetAllDistributionsCorporate()) return;
    StartNote(report, SectionKey::NonCorporateDistributions, " NON CORPORATE DISTRIBUTIONS",
              " - Non Corporate Distributions");
    CreateEmbededFragment(kDistributionsFragment);
}

void CCorpTaxSectionNonCorporateDistributionsNonDimensional::PrintEmbededFragment(const std::string& name,
                                                                                 CXBRLReportContext* context) {
    if (name != kDistributionsFragment) return;
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    CNCDCTAPData* data = NCDDataOf(*report, GetCTAPNo());
    if (data == nullptr) return;
    // The note has its own title; the held data is left as the printed computation expects it.
    const bool suppressed = data->GetSuppressTitle();
    data->SetSuppressTitle(true);
    RunNonCorporateDistributionMemo(data, context->GetRPInit());
    data->SetSuppressTitle(suppressed);
}
