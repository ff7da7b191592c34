#include "records/pages/return/ReturnPageReaders.h"

#include <cstring>
#include <string>

#include "busobjects/Declaration.h"
#include "records/pages/return/NonTradingFixedAssetsDataAccess.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/LossesLegislation.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"

int ReadDeclaration(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    // Every read asks the business object: the declaration has no copy of its own in the module.
    const auto d = busobjects::GetDeclaration(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id,
                                              static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code)));
    CT600Declaration& b = r->declaration;
    strncpy2(b.declarant_name, d->GetName().c_str(), sizeof b.declarant_name);
    strncpy2(b.declarant_status, d->GetStatus().c_str(), sizeof b.declarant_status);
    b.blank_date = static_cast<std::uint16_t>(d->GetBlankDate());
    b.date.SetDay(static_cast<std::int32_t>(d->GetDate()));
    b.loaded = 1;
    return 1;
}

bool WriteDeclaration(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return true;
    CDeclaration d(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id,
                   static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code)));
    const CT600Declaration& b = r->declaration;
    d.SetName(std::string(b.declarant_name, strnlen(b.declarant_name, sizeof b.declarant_name)));
    d.SetStatus(std::string(b.declarant_status, strnlen(b.declarant_status, sizeof b.declarant_status)));
    d.SetBlankDate(static_cast<short>(b.blank_date));
    d.SetDate(b.date.GetDay());
    if (!d.EnsurePersisted()) return false;
    r->declaration.loaded = 0;
    return true;
}
int ReadNonTradingIntangibleFixedAssets(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    // A CTAP without the record has no figures; the data access checks the split of the loss brought forward.
    NonTradingFixedAssetsDataAccess w(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code));
    static_cast<void>(w.Read());  // a missing record reads as no figures
    CT600NonTradingIntangibleFixedAssets& b = r->non_trading_intangible_fixed_assets;
    b.gains = w.gains;
    b.loss_bf = w.loss_bf;
    b.loss_bf_pre = w.loss_bf_pre;
    b.loss_bf_post = w.loss_bf_post;
    b.loss_cf = w.loss_cf;
    b.loss_cf_pre = w.loss_cf_pre;
    b.loss_cf_post = w.loss_cf_post;
    b.loss_cf_split_entered = w.loss_cf_split_entered;
    b.incurred_pre = w.incurred_pre;
    b.incurred_post = w.incurred_post;
    b.utilised = w.utilised;
    b.utilised_entered = w.utilised_entered;
    b.utilised_against_gains = w.utilised_against_gains;
    return 1;
}
bool StoreNonTradingIntangibleLossesIncurred(int code, double incurredPre, double incurredPost) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return true;
    NonTradingFixedAssetsDataAccess w(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code));
    const int status = w.Read();
    if (status != 0 && status != kBsKeyNotFound) return false;
    w.incurred_pre = incurredPre;
    w.incurred_post = incurredPost;
    if (!w.Write()) return false;
    r->non_trading_intangible_fixed_assets.incurred_pre = incurredPre;
    r->non_trading_intangible_fixed_assets.incurred_post = incurredPost;
    return true;
}

