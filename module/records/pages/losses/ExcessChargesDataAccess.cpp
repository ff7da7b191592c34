#include "records/pages/losses/ExcessChargesDataAccess.h"

#include <cmath>
#include <cstring>

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ExcessChargesSection.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/ManagementExpenses.h"
#include "records/pages/losses/ScheduleDIII.h"
#include "records/pages/return/IncomeDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"

namespace {

constexpr const char* kSource = "ExcessChargesDataAccess";
constexpr std::uint16_t kRecordType = 97;

ExcessChargesRecord g_image{};
PerCTAPCache<ExcessChargesRecord> g_caches;

const FAC_ROW g_table[] = {
    {4400, 8, kFacNumber, &g_image.amount_4400},
    {4401, 8, kFacNumber, &g_image.amount_4401},
    {4402, 8, kFacNumber, &g_image.surrendered},
    {4403, 8, kFacNumber, &g_image.amount_4403},
    {},
};

constexpr std::size_t kLoadedFlag = sizeof(ExcessChargesRecord);

std::uint8_t& Loaded(CT600Struct& r) { return r.excess_charges.data[kLoadedFlag]; }

double SectionSurrendered(const CT600Struct& r) { return ExcessChargesSurrendered(r); }
void SetSectionSurrendered(CT600Struct& r, double amount) {
    std::memcpy(r.excess_charges.data + kExcessChargesSurrendered, &amount, sizeof amount);
}

// The image as the module stores it: only the group relief surrendered.
void ImageFromSection(const CT600Struct& r) {
    g_image = ExcessChargesRecord{};
    g_image.surrendered = SectionSurrendered(r);
}

}  // namespace

const FAC_ROW* ExcessChargesFieldTable() { return g_table; }

void ResetExcessChargesState() {
    g_image = ExcessChargesRecord{};
    g_caches.ClearAll();
}

int ReadExcessCharges(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    ExcessChargesRecord* cache = g_caches.For(code);
    if (Loaded(*r) != 1) {
        if (cache != nullptr) *cache = ExcessChargesRecord{};
        // A missing record reads as a zero amount.
        static_cast<void>(ReadPageImage(kRecordType, code, g_table, &g_image, kSource, PageFileUse::ModuleFileOnly));
        if (cache != nullptr) *cache = g_image;
    } else if (cache != nullptr) {
        g_image = *cache;
    }
    std::memset(r->excess_charges.data, 0, sizeof r->excess_charges.data);
    Loaded(*r) = 1;
    SetSectionSurrendered(*r, g_image.surrendered);
    return 1;
}

int WriteExcessCharges(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    ImageFromSection(*r);
    const PageStore op = WritePageRecord(kRecordType, code, 0, g_table, kSource, PageFileUse::ModuleFileOnly);
    if (op == PageStore::Failed) return 0;
    if (IsStored(op)) Loaded(*r) = 0;
    return 1;
}

int SaveExcessChargesGroupRelief(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    const int status =
        ReadPageImage(kRecordType, code, g_table, &g_image, kSource, PageFileUse::ModuleFileOnly);
    if (status != 0 && status != kBsKeyNotFound) return 0;  // never store over a record that cannot be read
    g_image.surrendered = SectionSurrendered(*r);
    return WritePageRecord(kRecordType, code, 0, g_table, kSource, PageFileUse::ModuleFileOnly) == PageStore::Failed
               ? 0
               : 1;
}

double ChargesOfCTAP(std::int32_t code) {
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    return result != nullptr ? std::fabs(result->trade_charges + result->non_trade_charges) : 0.0;
}

double GetGroupReliefSurrenderLimit(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (r == nullptr || result == nullptr) return 0.0;
    static_cast<void>(ReadIncome(code));        // always 1
    static_cast<void>(ReadScheduleDIII(code));  // a missing record reads as zeros
    static_cast<void>(ManagementExpensesDataAccess().Read(code));
    ReadNonTradingIntangibleFixedAssets(code);

    // What may be surrendered.
    const double propertyLoss = kqdoubcmp(result->sch_a_net, 0.0) < 0 ? -result->sch_a_net : 0.0;
    const CT600NonTradingIntangibleFixedAssets& intangibles = r->non_trading_intangible_fixed_assets;
    const double intangiblesLoss = intangibles.incurred_pre + intangibles.incurred_post;
    const double surrenderable =
        ChargesOfCTAP(code) + propertyLoss + r->management_expenses.incurred_total + intangiblesLoss;

    // The gross profits, tonnage tax profits left out.
    const CT600IncomeBlockA& a = r->income.a;
    const CT600IncomeBlockB& b = r->income.b;
    double loanRelationships = FloorAtZero(a.LoanRelationshipProfits);
    if (a.NetOfDeficitCarriedBack == 1) loanRelationships -= r->schedule_d_case_3.record.brought_back;
    const double gross = std::fabs(a.TradingProfits + loanRelationships + a.AnnualPayments + a.NonExemptDividends +
                                   a.IncomeTaxDeducted + a.IntraGroupIncome + a.PropertyIncome + intangibles.gains +
                                   a.OtherIncome + b.NetChargeableGains);
    return FloorAtZero(surrenderable - gross);
}
