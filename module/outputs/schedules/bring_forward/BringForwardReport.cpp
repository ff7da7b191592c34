#include "outputs/schedules/bring_forward/BringForwardReport.h"

#include <cstdio>
#include <string>

#include "busobjects/Assets.h"
#include "bustaxperiod/BringForwardDataCollection.h"
#include "outputs/computation_report/calculators/CorpTaxCalcNotes.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "helpers/kqerror.h"
#include "helpers/kqhelpers.h"
#include "reporting/WrapReporting.h"
#include "taxdata/GroupCompanyText.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "records/client/ClientRecord.h"

namespace {

constexpr const char* kSource = "BringForwardReport.cpp";
constexpr const char* kMoney = "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:bl";
constexpr const char* kPoolMoney = "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ze";
constexpr int kHeading = 51;

const RP_COLUMN_ROW kColumns[] = {
    {1000, 45, 0, 0, 0, 1, 0, 0},
    {1001, 20, 0, 0, 0, 2, 0, 0},
    {1002, 0, 0, 0, 0, 1, 0, 0},
    {1003, 0, 0, 0, 0, 1, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

void Heading(const char* title, bool money) {
    rp_print("\n%a%s%a\n", kHeading, title, 0);
    if (money) rp_print("@%a£%a\n", 1001, kHeading, 0);
}
void Amount(const char* label, double amount, const char* spec = kMoney) {
    rp_print("@%s@%ulf\n", 1000, label, 1001, amount, spec);
}
void TextLine(const char* label, const char* value) { rp_print("@%s@%s\n", 1000, label, 1001, value); }
void Whole(const char* label, long value) { rp_print("@%s@%d\n", 1000, label, 1001, static_cast<int>(value)); }
bool NonZero(double v) { return kqdoubcmp(v, 0.0) != 0; }

const char* CompanyTypeText(std::int32_t code) {
    static const char* const kTypes[] = {"No company type specified",
                                         "Unit trust or open-investment company",
                                         "Close investment-holding company",
                                         "Company in liquidation",
                                         "Investment trust with housing investment profits",
                                         "Insurance",
                                         "Members club or voluntary association",
                                         "Property management company",
                                         "Charity or owned by a charity",
                                         "Real estate investment trust C - residual company",
                                         "Real estate investment trust C - tax-exempt company"};
    return code >= 0 && code <= 10 ? kTypes[code] : nullptr;
}

const char* SizeText(int size, int small) {
    if (size == small) return "Small";
    if (size == small + 1) return "Medium";
    if (size == small + 2) return "Large";
    if (small == 1 && size == 4) return "End";
    return "Invalid";
}

}  // namespace

BringForwardReportCtax::BringForwardReportCtax(G_CURRENCY* client, long periodStart, long periodEnd)
    : client_(client), period_start_(periodStart), period_end_(periodEnd) {}

BringForwardReportCtax::~BringForwardReportCtax() {
    if (columns_ != 0) rp_destroyset(columns_, 0);
}

bool BringForwardReportCtax::AnyLossesToReport() const {
    const CBringForwardDataCollection& c = *client_->bring_forward;
    const BF1204& t = c.GetBFTradingData();
    using F = CBringForwardDataCollection;
    return NonZero(t.field_42) || NonZero(t.field_50) || NonZero(t.field_53) || NonZero(t.field_72) ||
           NonZero(t.surplus_act_brought_forward) || NonZero(t.surplus_act_carried_back) || NonZero(t.field_80) ||
           c.GetFlag(F::kFlagScheduleDCaseVI) || c.GetFlag(F::kFlagScheduleDCaseIII) ||
           c.GetFlag(F::kFlagScheduleALosses) || c.GetFlag(F::kFlagManagementExpenses) || c.GetFlag(F::kFlagScheduleDV);
}

void BringForwardReportCtax::PrintLosses() {
    const CBringForwardDataCollection& c = *client_->bring_forward;
    using F = CBringForwardDataCollection;
    if (!c.GetFlag(F::kFlagTradingData) && !AnyLossesToReport()) return;
    if (!AnyLossesToReport()) return;
    Heading("Losses and Reliefs", true);
    const BF1204& t = c.GetBFTradingData();
    if (NonZero(t.field_42)) Amount("Chargeable losses", t.field_42);
    if (NonZero(t.field_50)) Amount("Schedule DI losses brought forward", t.field_50);
    if (NonZero(t.field_53)) Amount("Schedule DI losses carried back", t.field_53);
    if (NonZero(t.field_72)) Amount("ACT brought forward", t.field_72);
    if (NonZero(t.surplus_act_brought_forward)) Amount("Surplus ACT brought forward", t.surplus_act_brought_forward);
    if (NonZero(t.surplus_act_carried_back)) Amount("Surplus ACT carried back", t.surplus_act_carried_back);
    if (NonZero(t.field_80)) Amount("Schedule A losses brought forward", t.field_80);
    if (c.GetFlag(F::kFlagScheduleDCaseVI)) Amount("Schedule case VI losses", c.GetSchDCaseVI());
    if (c.GetFlag(F::kFlagScheduleDCaseIII))
        Amount("Non-Trading loan relationship deficit brought forward ", c.GetSchDCaseIII());
    if (c.GetFlag(F::kFlagScheduleALosses)) Amount("Schedule A losses", c.GetSchALosseD());
    if (c.GetFlag(F::kFlagManagementExpenses)) Amount("Management expenses", c.GetExcessManExp());
    if (c.GetFlag(F::kFlagScheduleDV)) {
        Heading("Schedule D Case V", true);
        for (const SchDVTradesListStruct& row : c.GetSchDVTradeList())
            if (kqdoubcmp(row.amount, 0.0) > 0) Amount(row.description.c_str(), row.amount);
        for (const SchDVOvLandPropListStruct& row : c.GetSchDVLandPropList())
            if (kqdoubcmp(row.amount, 0.0) > 0) Amount(row.description.c_str(), row.amount);
    }
}

void BringForwardReportCtax::PrintPostings() {
    const CBringForwardDataCollection& c = *client_->bring_forward;
    if (c.GetFlag(CBringForwardDataCollection::kFlagPostingData)) {
        Heading("Postings", true);
        return;
    }
    rp_print("\n%aPostings\n", kHeading);
    rp_print("@%aNo posting data to bring forward%a\n\n", 1000, 2, 0);
}

void BringForwardReportCtax::PrintNotes() {
    CorpTaxCalcNotes notes(client_, nullptr, nullptr, nullptr);
    notes.Calculate();
    if (notes.has_notes == 0) return;
    rp_print("\n%aNotes\n", kHeading);
    rp_print("\n");
    for (const std::string& line : notes.lines) rp_print("%s\n", line == "\r\n" ? "" : line.c_str());
}

bool BringForwardReportCtax::Print() {
    if (client_ == nullptr || client_->bring_forward == nullptr) return false;
    const CBringForwardDataCollection& c = *client_->bring_forward;
    using F = CBringForwardDataCollection;
    columns_ = rp_columnset(0, kColumns, 0, 0, 0);
    rp_selectset(columns_);

    PrintLosses();
    if (c.GetFlag(F::kFlagPools)) {
        Heading("Assets Pool Data", true);
        Amount("General pool WDV brought forward ", c.GetGeneralPool(), kPoolMoney);
        Amount("Special pool WDV brought forward", c.GetSpecialPool(), kPoolMoney);
        if (period_start_ < CDatesDEvu::MAPoolsCutOffDate)
            Amount("Motor pool WDV brought forward", c.GetMotorPool(), kPoolMoney);
    }
    if (c.GetFlag(F::kFlagNonTradingLosses)) {
        Heading("Non Trading Assets", true);
        Amount("Non Trading Assets", c.GetNonTradingLosses());
    }
    if (c.GetFlag(F::kFlagNCD)) {
        Heading("Non Corporate Distribution", true);
        Amount("Non corporate distribution", c.GetNCDLosses());
    }
    if (c.GetFlag(F::kFlagCompanyInfo)) {
        const CompInfoStruct& info = c.GetCompanyInfo();
        rp_print("\n%aCompany Information\n", kHeading);
        TextLine("Close company", YesNo(info.close_company));
        if (const char* type = CompanyTypeText(info.company_type); type != nullptr) TextLine("Company type", type);
        Amount("Name type", info.name_type);
    }
    if (c.GetFlag(F::kFlagDeclaration)) {
        rp_print("\n%aDeclaration\n\n", kHeading);
        TextLine("Name", c.GetDeclaration().name);
        TextLine("Status", c.GetDeclaration().status);
    }
    if (c.GetFlag(F::kFlagBankDetails)) {
        const RepaymentStruct& bank = c.GetBankDetails();
        rp_print("\n%aBank Details\n\n", kHeading);
        Whole("Account ID", bank.bank_account_id);
        TextLine("Don't pay sum of £20 or less", YesNo(bank.do_not_pay_20_or_less));
        Amount("Don't pay sum of", bank.do_not_pay_under);
    }
    if (c.GetFlag(F::kFlagDeferredTax)) {
        rp_print("\n%aDeferred Tax\n\n", kHeading);
        char rate[32];
        std::snprintf(rate, sizeof rate, "%.2f", c.GetDefferedTax());
        TextLine("Tax rate", rate);
    }
    if (c.GetFlag(F::kFlagCharityExemptions)) {
        const ExemptionStruct& e = c.GetExemption();
        rp_print("\n%aCharity Repayment Reference\n\n", kHeading);
        if (e.registration_number[0] != '\0') TextLine("Registration Number", e.registration_number);
        if (e.repayment_reference[0] != '\0') TextLine("Repayment Reference", e.repayment_reference);
        TextLine("Company was charity now claiming", YesNo(e.was_charity_now_claiming));
        TextLine("All income and gains exempt from tax", YesNo(e.all_exempt));
        TextLine("Some income and gains not exempted", YesNo(e.some_not_exempt));
        if (e.name[0] != '\0') TextLine("Name", e.name);
        if (e.status[0] != '\0') TextLine("Status", e.status);
    }
    if (c.GetFlag(F::kFlagCharityAssets)) {
        const SEInfoRequired2Struct& a = c.GetCharityAssets();
        rp_print("\n%aCharity Assets\n\n", kHeading);
        TextLine("All Investments + loan were Qualifying", YesNo(a.all_qualifying));
        if (a.number_of_associates != 0) Whole("No. of associates", a.number_of_associates);
    }
    if (c.GetFlag(F::kFlagCorpLoans)) {
        Heading("Loans to Participators", true);
        for (const CCorpLoanBFReportData& loan : c.GetCorpLoans()) Amount(loan.GetName().c_str(), loan.GetAmount());
    }
    if (c.GetFlag(F::kFlagTonnageTaxInfo)) {
        const SFTonnageTaxInfoStruct& t = c.GetTonnageTaxInfo();
        rp_print("\n%aTonnage Tax Data\n\n", kHeading);
        if (t.group_name[0] != '\0') TextLine("Group name", t.group_name);
        if (t.representative_name[0] != '\0') TextLine("Representative name", t.representative_name);
        char reference[32];
        std::snprintf(reference, sizeof reference, "%s/%s/%s", t.tax_reference_1, t.tax_reference_2, t.tax_reference_3);
        TextLine("Tax reference", reference);
        TextLine("Tax group election", YesNo(t.tax_group_election));
        TextLine("Representative", YesNo(t.representative));
        TextLine("Cover selected", YesNo(t.cover_selected));
        TextLine("Company met limit", YesNo(t.company_met_limit));
        TextLine("Group met limit", YesNo(t.group_met_limit));
        TextLine("Offshore activities", YesNo(t.offshore_activities));
    }
    if (c.GetFlag(F::kFlagTonnageTaxProfits) && !c.GetTonnegeTaxProfit().empty()) {
        rp_print("\n%aTonnage Tax Data Details\n\n", kHeading);
        for (const SFTonnageTaxProfitsList& ship : c.GetTonnegeTaxProfit()) {
            if (ship.name_of_ship[0] != '\0') TextLine("Name of ship", ship.name_of_ship);
            if (ship.imo_number[0] != '\0') TextLine("IMO number", ship.imo_number);
            if (ship.interest_in_ship[0] != '\0')
                rp_print("@%s@ %s\n", 1000, "Interest in ship", 1001, ship.interest_in_ship);
            if (ship.net_tonnage != 0) Whole("Net tonnage", ship.net_tonnage);
        }
    }
    if (c.GetFlag(F::kFlagAssociatedCompanies) && c.GetAssociatedCompaniesFY1() != 0) {
        const CGroupCompanyText text = CTaxBusinessObjectBroker::GetGroupCompanyText(period_start_);
        rp_print("\n%a%s\n", kHeading, text.GetBringForwardReportGroupCompaniesHeader().c_str());
        Whole(text.GetGroupCompaniesText().c_str(), c.GetAssociatedCompaniesFY1());
    }
    if (c.GetFlag(F::kFlagBusinessSizeUK) || c.GetFlag(F::kFlagBusinessSizeEC)) {
        if (c.GetFlag(F::kFlagBusinessSizeUK)) {
            rp_print("\n%aCompany Size\n", kHeading);
            TextLine("UK", SizeText(c.GetBusinessSizeUK(), 1));
        }
        if (c.GetFlag(F::kFlagBusinessSizeEC)) TextLine("EC", SizeText(c.GetBusinessSizeEC(), 35));
    }
    if (c.GetFlag(F::kFlagTaxAvoidance)) {
        rp_print("\n%aTax Avoidance\n", kHeading);
        for (const TAX_AVOIDANCE_INFO& scheme : c.GetTaxAvoidance()) {
            if (scheme.scheme_reference[0] != '\0') TextLine("Scheme reference No.", scheme.scheme_reference);
            if (scheme.tax_year != 0) Whole("Tax Year", scheme.tax_year);
        }
    }
    if (c.GetFlag(F::kFlagAssetPeriodData)) {
        const auto assets = busobjects::GetAssetCollection(client_->client_ref, client_->chart_code, period_start_, period_end_, false);
        bool headed = false;
        for (const ASSET_PERIOD_DATA& record : c.GetAssetPeriodData()) {
            if (!NonZero(record.wdv_bf)) continue;
            if (!headed) rp_print("\n%aIndividual Assets WDV Brought Forward\n", kHeading);
            headed = true;
            const auto asset = assets != nullptr ? assets->GetAsset(static_cast<std::uint32_t>(record.group),
                                                                    static_cast<std::uint32_t>(record.asset_no))
                                                 : nullptr;
            if (asset == nullptr) continue;  // an asset the collection does not find is left out
            Amount(asset->GetDesc1().c_str(), kqround(record.wdv_bf, 2, 2));
        }
    }
    PrintPostings();
    if (c.GetFlag(F::kFlagNotes)) PrintNotes();
    return false;
}

void RunBringForwardDataReport(RP_INIT_t* block) {
    G_CURRENCY& client = g_CTaxCurrency;
    if (block == nullptr) return;
    IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting();
    if (wrapper != nullptr) {
        wrapper->BeginReportRun(block);
        wrapper->BeginReport(block);
    }
    // The client's heading, then what this run brought forward (nothing outside a run).
    static_cast<void>(PrintTaxDistrictHeader());
    {
        BringForwardReportCtax report(&client, client.period_start.GetDay(), client.period_end.GetDay());
        static_cast<void>(report.Print());  // answers false by design; what it printed is the report
    }
    rp_logicalclose();
    if (wrapper != nullptr) {
        wrapper->EndReport();
        if (!wrapper->EndReportRun())
            _exgen_error(0, "The bring forward data report could not be written", 0, kSource, __LINE__);
    }
}
