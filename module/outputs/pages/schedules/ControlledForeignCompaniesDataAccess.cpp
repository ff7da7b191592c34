/*
 * Fills the controlled foreign companies part of a CT600 record: the bank levy, the first-period
 * mark, one row for each company and the totals. ReadControlledForeignCompanies empties the shared
 * row list and the record's part, moves an old stored amount to the tax payable page where the
 * period allows it, and then copies the figures from the wrapper. The result stays in the record,
 * with its code in g_ControlledForeignCompaniesCode, so a repeated read for the same code returns
 * at once unless forced. The page images used on the way are shared globals, so these steps must
 * not run inside one another.
 */
#include "records/pages/schedules/ControlledForeignCompaniesDataAccess.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "busobjects/ControlledForeignCompanies.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/return/TaxPayable.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"

namespace {

constexpr const char* kSource = "ControlledForeignCompaniesDataAccess";
constexpr std::uint16_t kLegacyType = 84;
constexpr std::uint16_t kTaxPayableType = 55;

// The old CT600B record: six amounts and a flag; only the sixth amount is still used.
struct LegacyCT600B {
    double amounts[6];
    std::uint8_t flag;
};
LegacyCT600B g_legacy{};

// The rows point into g_legacy, so a read fills that struct and a write stores what it holds at
// that moment. The table is passed without a length; the empty row ends it.
const FAC_ROW g_legacyTable[] = {
    {3000, 8, kFacNumber, &g_legacy.amounts[0]},
    {3001, 8, kFacNumber, &g_legacy.amounts[1]},
    {3002, 8, kFacNumber, &g_legacy.amounts[2]},
    {3003, 8, kFacNumber, &g_legacy.amounts[3]},
    {3004, 8, kFacNumber, &g_legacy.amounts[4]},
    {3005, 8, kFacNumber, &g_legacy.amounts[5]},
    {3006, 1, kFacNumber, &g_legacy.flag},
    {},
};

// The cast to unsigned char is needed because tolower is undefined for a negative char other than
// EOF.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void CopyText(char* to, std::size_t size, const std::string& from) { strncpy2(to, from.c_str(), static_cast<int>(size)); }

// Moves a legacy amount above 0 out of the old record into the tax payable record, once.
void MoveLegacyAmount(std::int32_t code, CT600Struct* r) {
    if (ReadPageImage(kLegacyType, code, g_legacyTable, &g_legacy, kSource) != 0) return;
    const double amount = g_legacy.amounts[5];
    if (kqdoubcmp(amount, 0.0) <= 0) return;
    // The write takes its values from g_legacy, so the amount is zeroed first. Once that is
    // stored, a later read finds 0 and stops at the test above: 500 is moved one time. If the
    // write fails, nothing is moved.
    g_legacy.amounts[5] = 0.0;
    if (WritePageRecord(kLegacyType, code, 0, g_legacyTable, kSource) == PageStore::Failed) return;
    static_cast<void>(MigrateCT600BAmount(code, r, amount));
}

}  // namespace

bool MigrateCT600BAmount(std::int32_t code, CT600Struct* record, double amount) {
    // The tax payable page's work image is shared: it is kept and put back around the move.
    const CT600Deductions saved = g_TaxPayableImage;
    const int status = ReadPageImage(kTaxPayableType, code, TaxPayableFieldTable(), &g_TaxPayableImage, kSource);
    PageStore op = PageStore::None;
    // An amount already on the page wins: with 200 there and 500 coming in, nothing is written, op
    // stays None and the answer is true.
    if (status != 0 || kqdoubcmp(g_TaxPayableImage.BankLevyPayable, 0.0) == 0) {
        g_TaxPayableImage.BankLevyPayable = amount;
        op = WritePageRecord(kTaxPayableType, code, 0, TaxPayableFieldTable(), kSource);
    }
    g_TaxPayableImage = saved;
    if (IsStored(op) && record != nullptr) record->deductions.loaded = 0;
    return op != PageStore::Failed;
}

int ReadControlledForeignCompanies(int code, bool force) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    CT600ControlledForeignCompanies& cfc = r->controlled_foreign_companies;
    // Both tests are needed: loaded belongs to this record, while the code tells whose companies
    // the shared list holds.
    if (!force && cfc.loaded == 1 && g_ControlledForeignCompaniesCode == code) return 1;

    // A read starts afresh: the companies and totals of an earlier read never outlive the wrapper's list.
    FreeControlledForeignCompaniesList();
    std::memset(&cfc, 0, sizeof cfc);
    cfc.loaded = 1;
    g_ControlledForeignCompaniesCode = code;

    const bool beforeVersion3 = CTAPStartsBeforeLegislationDate(code);
    if (!beforeVersion3) MoveLegacyAmount(code, r);

    Orba::Tax::Wrappers::ControlledForeignCompaniesWrapper wrapper(
        g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code));
    cfc.bank_levy = wrapper.GetBankLevy();
    cfc.first_period = wrapper.GetIsFirstPeriod() ? 1 : 0;
    if (kqdoubcmp(cfc.bank_levy, 0.0) != 0 || cfc.first_period == 1) cfc.data_present = 1;

    std::vector<Orba::Tax::Wrappers::ControlledForeignCompanyWrapper> list;
    // With no companies the totals keep the 0 set by memset, while the bank levy and first-period
    // mark still stand.
    if (wrapper.GetControlledForeignCompaniesList(list, true) > 0) {
        const std::string other = Lower(Orba::Tax::Wrappers::ControlledForeignCompaniesWrapper::GetOtherExemptionDescription());
        for (const auto& entry : list) {
            CT600BRow* row = AppendControlledForeignCompany(entry.texts[0].c_str());
            row->row_number = entry.number;
            CopyText(row->territory, sizeof row->territory, entry.texts[1]);
            const bool ownDescription =
                !beforeVersion3 && Lower(entry.texts[3]) == other && !entry.exemption_description.empty();
            CopyText(row->exemption, sizeof row->exemption, ownDescription ? entry.exemption_description : entry.texts[3]);
            // The cast drops the fraction: 75.9 becomes 75.
            row->percentage = static_cast<std::int32_t>(entry.amounts[0]);
            row->chargeable_profits = entry.amounts[1];
            row->tax_on_chargeable_profits = entry.amounts[2];
            row->creditable_tax = entry.amounts[3];
            row->reliefs = entry.amounts[4];
            row->act_as_restricted = entry.amounts[5];
            row->tax_chargeable = entry.amounts[6];
            cfc.data_present = 1;
        }
        cfc.tax_on_chargeable_profits_total = wrapper.GetTaxOnChargeableProfitsTotal();
        cfc.creditable_tax_total = wrapper.GetCreditableTaxTotal();
        cfc.reliefs_total = wrapper.GetReliefsTotal();
        cfc.act_total = wrapper.GetACTTotal();
        cfc.charge_total = wrapper.GetCFCChargeTotal();
        if (beforeVersion3) {
            // For the older periods the bank levy is taken out of the total, never below 0: 1000
            // less 300 gives 700, 1000 less 1200 gives 0.
            const double charge = cfc.charge_total - cfc.bank_levy;
            cfc.charge_total = kqdoubcmp(charge, 0.0) > 0 ? charge : 0.0;
        }
    }
    return 1;
}
