// The chargeable gains note of a CTAP in the dimensional tagged computation. Totals the computation holds print as
// a small untagged table; gains that come from the capital-assets module print as that module's own report, which
// the module tags through the context callback below: it is called once while the report is built (pass 1) and
// once when the note's fragment prints (pass 0).

#include <string>

#include "capassets/CGTDevuCalculation.h"
#include "outputs/computation_report/BlackBox.h"
#include "outputs/computation_report/TaxPostings.h"
#include "outputs/computation_report/calculators/CorpTaxCalcChargeableGains.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"
#include "records/client/Brokers.h"
#include "records/client/HostContext.h"
#include "reportwriter/rp.h"
#include "taxdata/CTAPEnumerationSupport.h"

CCorpTaxReportContext* g_ChargeableGainsReportContext = nullptr;
std::int32_t g_ChargeableGainsCTAPNo = -1;

namespace {

constexpr const char* kSource = "ChargeableGainsSection";
constexpr const char* kFragmentName = "ChargeableGains";
constexpr int kLastField = -1;

// The text the callback last gave; it lives until the callback's next call.
std::string& CallbackResult() {
    static std::string text;
    return text;
}

// Sets the process-wide pair for one call into the module and puts it back to none when the call ends, however it
// ends: a late callback then finds no report context that may be gone.
class CapitalAssetsCall {
public:
    CapitalAssetsCall(CCorpTaxReportContext* report, std::int32_t ctap) {
        g_ChargeableGainsReportContext = report;
        g_ChargeableGainsCTAPNo = ctap;
    }
    ~CapitalAssetsCall() {
        g_ChargeableGainsReportContext = nullptr;
        g_ChargeableGainsCTAPNo = -1;
    }
    CapitalAssetsCall(const CapitalAssetsCall&) = delete;
    CapitalAssetsCall& operator=(const CapitalAssetsCall&) = delete;
};

}  // namespace

const char* ChargeableGainContextCallback(int kind, int assetType, int gainNumber, const char* gainKey,
                                          const char* instanceId) {
    std::string& result = CallbackResult();
    if (g_ChargeableGainsReportContext == nullptr) return result.c_str();
    ContextSet* set = g_ChargeableGainsReportContext->GetChargeableGainsContextSet(
        g_ChargeableGainsCTAPNo, gainNumber, assetType, gainKey != nullptr ? std::string(gainKey) : std::string());
    if (set == nullptr) return result.c_str();
    CXBRLContext* picked = nullptr;
    switch (kind) {
    case 0: picked = set->GetBroughtForwardContext(NoQualifiers); break;
    case 1: picked = set->GetPeriodContext(NoQualifiers); break;
    case 2: picked = set->GetCarriedForwardContext(NoQualifiers); break;
    default: break;
    }
    if (picked != nullptr) {
        result = picked->GetContextRefId();
        if (instanceId != nullptr) picked->CreateInstanceId(instanceId);
    }
    return result.c_str();
}

void CCorpTaxSectionChargeableGains::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    data_ = CTAPDataOf(report);
    calculator_ = data_ != nullptr ? data_->chargeableGains : nullptr;
    if (calculator_ == nullptr || report->OptionsModel.getSuppressCapitalGains()) return;
    const CorpTaxCalcChargeableGains& c = *calculator_;
    if (IsNil(c.gross_gains) && IsNil(c.losses_utilised) && IsNil(c.allowable_losses_in_year) &&
        IsNil(c.losses_brought_forward) && IsNil(c.total_losses) && IsNil(c.losses_carried_forward) &&
        c.has_capital_assets_data == 0)
        return;
    StartNote(report, "ChargeableGains", " CHARGEABLE GAINS", "Chargeable Gains");
    if (c.taken_from_result != 0) {
        AddTotalsTable();
        return;
    }
    CallCapitalAssetsModule(report, 1);
    CreateEmbededFragment(kFragmentName);
}

void CCorpTaxSectionChargeableGains::PrintEmbededFragment(const std::string& name, CXBRLReportContext* context) {
    if (name != kFragmentName) return;
    CCorpTaxReportContext* report = ReportContextOf(context);
    rp_flushlb();
    CallCapitalAssetsModule(report, 0);
}

void CCorpTaxSectionChargeableGains::CallCapitalAssetsModule(CCorpTaxReportContext* report, int pass) {
    const std::int32_t ctapNumber = static_cast<std::int32_t>(GetCTAPNo());
    const auto ctapCode = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(GetCTAPNo(), false));
    const CapitalAssetsCall call(report, ctapNumber);
    // The record and the context id it points to live until the module returns.
    const ContextSet* company = report->GetCompanyContextSet(ctapNumber);
    const CXBRLContext* period = company != nullptr ? company->GetPeriodContext(NoQualifiers) : nullptr;
    const std::string contextId = period != nullptr ? period->GetContextRefId() : std::string();
    CapitalGainsEmbedParameters record;
    record.kind = kCapitalGainsEmbedDimensional;
    record.context_callback = &ChargeableGainContextCallback;
    record.pass = pass;
    record.context_reference = contextId.c_str();
    record.last = kLastField;
    // The losses the computation brings into the CTAP beside the module's own: the module's report then states the
    // gains the computation charges.
    record.losses_brought_in = CapitalLossesBroughtInBesideTheModule(ctapCode);
    const G_CURRENCY& client = report->ClientRecordCopy;
    const BlackBoxTemplate::ModuleFunction holder =
        BlackBoxTemplate::MakeModuleHandle("kelvcar1.dll", "CGTDevuReportEmbedded", __LINE__, kSource);
    // What the module answers is not used; a module that cannot be reached has been reported by the look-up.
    static_cast<void>(CallModuleFunctionFor<int>(holder, static_cast<const kqdllctl*>(g_HostContext),
                                                 static_cast<long>(client.period_start.GetDay()),
                                                 static_cast<long>(client.period_end.GetDay()), ctapCode,
                                                 static_cast<std::uint32_t>(client.period_id),
                                                 static_cast<const CapitalGainsEmbedParameters*>(&record)));
}

void CCorpTaxSectionChargeableGains::AddTotalsTable() {
    const CorpTaxCalcChargeableGains& c = *calculator_;
    table_ = CreateTable();
    description_ = table_->CreateColumn(20, 17);
    inner_ = table_->CreateColumn(10, 6);
    subtotal_ = table_->CreateColumn(10, 6);
    net_ = table_->CreateColumn(10, 6);
    inner_->AddToHeading(kPoundSign);
    subtotal_->AddToHeading(kPoundSign);
    net_->AddToHeading(kPoundSign);
    constexpr int kDescription = 0, kInner = 1, kSubtotal = 2, kNet = 3;
    if (!IsNil(c.gross_gains)) {
        CXBRLTableRow* row = table_->CreateRow();
        row->AddValue(kDescription, "Gross gains");
        AddFigure(row, kSubtotal, c.gross_gains, c.gains_stand_alone != 0 ? WholeAmountZeroLayout : WholeAmountLayout);
    }
    if (!IsNil(c.allowable_losses_in_year)) {
        CXBRLTableRow* row = table_->CreateRow();
        row->AddValue(kDescription, "Allowable losses in year");
        AddFigure(row, kInner, c.allowable_losses_in_year, WholeAmountLayout);
    }
    if (!IsNil(c.losses_brought_forward)) {
        CXBRLTableRow* row = table_->CreateRow();
        row->AddValue(kDescription, "Losses brought forward");
        AddFigure(row, kInner, c.losses_brought_forward, WholeAmountLayout);
    }
    if (!IsNil(c.total_losses)) AddFigure(table_->CreateRow(), kSubtotal, c.total_losses, WholeAmountLayout);
    AddSingleLineRow(table_, kSubtotal);
    AddFigure(table_->CreateRow(), kNet, IsBelowZero(c.net_chargeable_gains) ? 0.0 : c.net_chargeable_gains,
              WholeAmountZeroLayout);
    AddDoubleLineRow(table_, kNet);
    if (IsAboveZero(c.losses_carried_forward)) {
        CXBRLTableRow* row = table_->CreateRow();
        row->AddValue(kDescription, "Losses carried forward");
        AddFigure(row, kSubtotal, c.losses_carried_forward, WholeCurrencyLayout);
    }
}
