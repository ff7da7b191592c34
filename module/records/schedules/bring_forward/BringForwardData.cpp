// The bring-forward data collection of the client record and the wrappers the run's items note their data with.
#include "records/schedules/bring_forward/BringForward.h"

#include "helpers/kqerror.h"
#include "taxdata/LegislationDates.h"

using Flag = CBringForwardDataCollection::Flag;

namespace {

// Sets the flag and hands the collection to `note`; nothing outside a run (no collection).
template <class Note>
void Noted(G_CURRENCY* client, int flag, Note note) {
    if (client == nullptr || client->bring_forward == nullptr) return;
    if (flag >= 0) client->bring_forward->SetFlag(flag);
    note(*client->bring_forward);
}

}  // namespace

namespace {
bool g_bringForwardFailed = false;
}  // namespace

namespace {
// The corporation tax acts of 2009 and 2010 name income and losses by their source (trading, property,
// miscellaneous, overseas) in place of the Schedules and Cases: a period ending on or after this day has the new names.
constexpr std::int32_t kScheduleNamesEndDate = taxdata::DayNumber(2009, 4, 1);
}  // namespace

const BringForwardNames& BringForwardNamesOfPeriod(std::int32_t periodStart, std::int32_t periodEnd) {
    // A period runs for two years at most: one of ACT's years ends long before the Schedules were renamed.
    static const BringForwardNames kSchedulesWithACT{"Schedule DI losses", "Schedule A losses", "Schedule DVI losses",
                                                     "Schedule D Case V", true};
    static const BringForwardNames kSchedules{"Schedule DI losses", "Schedule A losses", "Schedule DVI losses",
                                              "Schedule D Case V", false};
    static const BringForwardNames kSources{"Trading losses", "Property losses", "Miscellaneous losses",
                                            "Overseas income", false};
    if (periodEnd >= kScheduleNamesEndDate) return kSources;
    return periodStart <= CDatesDEvu::ACTCutOffDate ? kSchedulesWithACT : kSchedules;
}

void ReportBringForwardFailure(const char* message, const char* source, int line) {
    g_bringForwardFailed = true;
    _exgen_error(0, message, 0, source, line);
}
bool BringForwardFailed() { return g_bringForwardFailed; }
void ResetBringForwardFailure() { g_bringForwardFailed = false; }

void CreateBringForwardDataCollection(G_CURRENCY* client) {
    if (client != nullptr && client->bring_forward == nullptr) client->bring_forward = new CBringForwardDataCollection;
}

void DestroyBringForwardDataCollection(G_CURRENCY* client) {
    if (client == nullptr) return;
    delete client->bring_forward;
    client->bring_forward = nullptr;
}

void SetBroughtForwardFlag(int flag, G_CURRENCY* client) {
    Noted(client, flag, [](CBringForwardDataCollection&) {});
}

void SetBroughtForwardBankDetails(const RepaymentStruct& v, G_CURRENCY* client) {
    Noted(client, Flag::kFlagBankDetails, [&](CBringForwardDataCollection& c) { c.SetBankDetails(v); });
}
void SetBroughtForwardBusinessSizeEC(int v, G_CURRENCY* client) {
    Noted(client, Flag::kFlagBusinessSizeEC, [&](CBringForwardDataCollection& c) { c.SetBusinessSizeEC(v); });
}
void SetBroughtForwardBusinessSizeUK(int v, G_CURRENCY* client) {
    Noted(client, Flag::kFlagBusinessSizeUK, [&](CBringForwardDataCollection& c) { c.SetBusinessSizeUK(v); });
}
void SetBroughtForwardCharityAssets(const SEInfoRequired2Struct& v, G_CURRENCY* client) {
    Noted(client, Flag::kFlagCharityAssets, [&](CBringForwardDataCollection& c) { c.SetCharityAssets(v); });
}
void SetBroughtForwardCompanyInfo(const CompInfoStruct& v, G_CURRENCY* client) {
    Noted(client, Flag::kFlagCompanyInfo, [&](CBringForwardDataCollection& c) { c.SetCompanyInfo(v); });
}
void SetBroughtForwardDeclaration(const DeclarationStruct& v, G_CURRENCY* client) {
    Noted(client, Flag::kFlagDeclaration, [&](CBringForwardDataCollection& c) { c.SetDeclaration(v); });
}
void SetBroughtForwardDeferredTax(double v, G_CURRENCY* client) {
    Noted(client, Flag::kFlagDeferredTax, [&](CBringForwardDataCollection& c) { c.SetDefferedTax(v); });
}
void SetBroughtForwardExcessManagementExpenses(double v, G_CURRENCY* client) {
    Noted(client, Flag::kFlagManagementExpenses, [&](CBringForwardDataCollection& c) { c.SetExcessManExp(v); });
}
void SetBroughtForwardExemption(const ExemptionStruct& v, G_CURRENCY* client) {
    Noted(client, Flag::kFlagExemption, [&](CBringForwardDataCollection& c) { c.SetExemption(v); });
}
void SetBroughtForwardNCDLosses(double v, G_CURRENCY* client) {
    Noted(client, Flag::kFlagNCD, [&](CBringForwardDataCollection& c) { c.SetNCDLosses(v); });
}
void SetBroughtForwardNonTradingLosses(double v, G_CURRENCY* client) {
    Noted(client, Flag::kFlagNonTradingLosses, [&](CBringForwardDataCollection& c) { c.SetNonTradingLosses(v); });
}
void SetBroughtForwardPoolsData(double general, double motor, double special, G_CURRENCY* client) {
    Noted(client, Flag::kFlagPools,
          [&](CBringForwardDataCollection& c) { c.SetPoolsData(general, motor, special); });
}
void SetBroughtForwardScheduleALosses(double v, G_CURRENCY* client) {
    Noted(client, Flag::kFlagScheduleALosses, [&](CBringForwardDataCollection& c) { c.SetSchALosseD(v); });
}
void SetBroughtForwardScheduleDCaseIII(double v, G_CURRENCY* client) {
    Noted(client, Flag::kFlagScheduleDCaseIII, [&](CBringForwardDataCollection& c) { c.SetSchDCaseIII(v); });
}
void SetBroughtForwardScheduleDCaseVI(double v, G_CURRENCY* client) {
    Noted(client, Flag::kFlagScheduleDCaseVI, [&](CBringForwardDataCollection& c) { c.SetSchDCaseVI(v); });
}
void SetBroughtForwardTaxAvoidance(const TAX_AVOIDANCE_INFO& v, G_CURRENCY* client) {
    Noted(client, Flag::kFlagTaxAvoidance, [&](CBringForwardDataCollection& c) { c.SetTaxAvoidance(v); });
}
void SetBroughtForwardTonnageTaxInfo(const SFTonnageTaxInfoStruct& v, G_CURRENCY* client) {
    Noted(client, Flag::kFlagTonnageTaxInfo, [&](CBringForwardDataCollection& c) { c.SetTonnageTaxInfo(v); });
}
void SetBroughtForwardTonnageTaxProfit(const SFTonnageTaxProfitsList& v, G_CURRENCY* client) {
    Noted(client, Flag::kFlagTonnageTaxProfits, [&](CBringForwardDataCollection& c) { c.SetTonnegeTaxProfit(v); });
}
void SetBroughtForwardTradingData(const BF1204& v, G_CURRENCY* client) {
    Noted(client, Flag::kFlagTradingData, [&](CBringForwardDataCollection& c) { c.SetBFTradingData(v); });
}
void SetBroughtForwardAssociatedCompanies(int v, G_CURRENCY* client) {
    Noted(client, Flag::kFlagAssociatedCompanies,
          [&](CBringForwardDataCollection& c) { c.SetAssociatedCompaniesFY1(v); });
}
void SetBroughtForwardCorpLoans(G_CURRENCY* client, std::uint32_t periodId) {
    if (client == nullptr) return;
    const PMCO_INT_REF key = client->client_ref;
    Noted(client, Flag::kFlagCorpLoans, [&](CBringForwardDataCollection& c) { c.SetCorpLoans(key, periodId); });
}
void SetBroughtForwardAssetPeriodData(const ASSET_PERIOD_DATA& v, G_CURRENCY* client) {
    Noted(client, Flag::kFlagAssetPeriodData, [&](CBringForwardDataCollection& c) { c.SetAssetPeriodData(v); });
}
void SetBroughtForwardScheduleDVTradeList(const std::string& description, double amount, G_CURRENCY* client) {
    Noted(client, Flag::kFlagScheduleDV,
          [&](CBringForwardDataCollection& c) { c.SetSchDVTradeList(SchDVTradesListStruct{description, amount}); });
}
void SetBroughtForwardScheduleDVLandPropList(const std::string& description, double amount, G_CURRENCY* client) {
    Noted(client, Flag::kFlagScheduleDV, [&](CBringForwardDataCollection& c) {
        c.SetSchDVLandPropList(SchDVOvLandPropListStruct{description, amount});
    });
}
void SetBroughtForwardPreviousEntry(std::int32_t entry, G_CURRENCY* client) {
    Noted(client, -1, [&](CBringForwardDataCollection& c) { c.SetPreviousEntry(entry); });
}
void MarkBroughtForwardNotes(G_CURRENCY* client) { SetBroughtForwardFlag(Flag::kFlagNotes, client); }
void MarkBroughtForwardPostingData(G_CURRENCY* client) { SetBroughtForwardFlag(Flag::kFlagPostingData, client); }
