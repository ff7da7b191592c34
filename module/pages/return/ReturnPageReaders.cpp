/*
 * Moves the declaration and the non-trading intangible losses between their stores and a CTAP's
 * block of the return record. The declaration goes through its business object, while the
 * intangibles record passes through one static image that a field table binds to field numbers, so
 * the image serves one CTAP at a time. Apart from the indicators reader, which does nothing, the
 * functions first look up the return record by CTAP code and count a missing one as success. The
 * readers here answer 1 in every case, so their value tells a caller nothing; the two writers
 * answer false when storing fails.
 */
#include "pages/return/ReturnPageReaders.h"

#include <cstring>
#include <string>

#include "busobjects/Declaration.h"
#include "client/CTAPAccessors.h"
#include "client/ClientRecord.h"
#include "pages/framework/PageRecords.h"
#include "pages/losses/LossesLegislation.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"

namespace {

constexpr const char* kIntangiblesSource = "NonTradingFixedAssetsDataAccess";
constexpr std::uint16_t kIntangiblesRecordType = 234;

// The losses record of the non-trading intangible fixed assets as the field table places it.
struct NonTradingFixedAssetsRecord {
    double gains;
    double loss_bf;
    // Forms with loss_bf_post a split of loss_bf; ReadNonTradingIntangibleFixedAssets overwrites
    // both here when the split does not hold.
    double loss_bf_pre;
    double loss_bf_post;
    double utilised_against_gains;
    double incurred_pre;
    double incurred_post;
    double utilised;
    std::uint8_t utilised_entered;
    double loss_cf;
    double loss_cf_pre;
    double loss_cf_post;
    std::uint8_t loss_cf_split_entered;
};

NonTradingFixedAssetsRecord g_IntangiblesImage{};

// A row gives field number, byte size, type and target. The size must match the member, 8 for a
// double and 1 for an entered flag, or a transfer would spill into the next member or fill only
// part of this one. Rows bind by address, so their order need not follow the struct; the empty row
// ends the list.
const FAC_ROW g_IntangiblesTable[] = {
    {6933, 8, kFacNumber, &g_IntangiblesImage.gains},
    {6934, 8, kFacNumber, &g_IntangiblesImage.loss_bf},
    {6946, 8, kFacNumber, &g_IntangiblesImage.loss_bf_pre},
    {6947, 8, kFacNumber, &g_IntangiblesImage.loss_bf_post},
    {6945, 8, kFacNumber, &g_IntangiblesImage.utilised_against_gains},
    {6950, 8, kFacNumber, &g_IntangiblesImage.incurred_pre},
    {6951, 8, kFacNumber, &g_IntangiblesImage.incurred_post},
    {6938, 8, kFacNumber, &g_IntangiblesImage.utilised},
    {6939, 1, kFacNumber, &g_IntangiblesImage.utilised_entered},
    {6935, 8, kFacNumber, &g_IntangiblesImage.loss_cf},
    {6948, 8, kFacNumber, &g_IntangiblesImage.loss_cf_pre},
    {6949, 8, kFacNumber, &g_IntangiblesImage.loss_cf_post},
    {6952, 1, kFacNumber, &g_IntangiblesImage.loss_cf_split_entered},
    {},
};

}  // namespace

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
    // A fixed buffer may be full to its last byte without a terminator, so the length is bounded
    // by the buffer's size.
    d.SetName(std::string(b.declarant_name, strnlen(b.declarant_name, sizeof b.declarant_name)));
    d.SetStatus(std::string(b.declarant_status, strnlen(b.declarant_status, sizeof b.declarant_status)));
    d.SetBlankDate(static_cast<short>(b.blank_date));
    d.SetDate(b.date.GetDay());
    if (!d.EnsurePersisted()) return false;
    // Cleared only once the object is persisted; a failure returns earlier and leaves the block
    // marked as it was.
    r->declaration.loaded = 0;
    return true;
}
int ReadIndicators(int /*code*/) { return 1; }

int ReadNonTradingIntangibleFixedAssets(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    // A CTAP without the record has no figures.
    ReadPageImage(kIntangiblesRecordType, code, g_IntangiblesTable, &g_IntangiblesImage, kIntangiblesSource);
    NonTradingFixedAssetsRecord& w = g_IntangiblesImage;
    // The split of the loss brought forward holds only under the reformed rules and only when it adds up;
    // otherwise all of it arose before 1 April 2017.
    if (GetLossesLegislationTypeForCTAP(code) == 0 || kqdoubcmp(w.loss_bf_pre + w.loss_bf_post, w.loss_bf) != 0) {
        // With 1000 brought forward, 300 before and 700 after add up and stay under the reformed
        // rules; 300 and 600 make only 900, so the split becomes 1000 and 0. The change stays in
        // the image and the return record; nothing is stored here.
        w.loss_bf_pre = w.loss_bf;
        w.loss_bf_post = 0.0;
    }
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
    // The write takes the whole field table, so the record is read first to keep its other fields
    // as stored.
    const int status = ReadPageImage(kIntangiblesRecordType, code, g_IntangiblesTable, &g_IntangiblesImage,
                                     kIntangiblesSource);
    // A missing record is no obstacle, as these may be the CTAP's first figures. Any other status
    // stops before the write, which could otherwise store an image that did not come from this
    // CTAP's record.
    if (status != 0 && status != kBsKeyNotFound) return false;
    g_IntangiblesImage.incurred_pre = incurredPre;
    g_IntangiblesImage.incurred_post = incurredPost;
    if (WritePageRecord(kIntangiblesRecordType, code, 0, g_IntangiblesTable, kIntangiblesSource) == PageStore::Failed)
        return false;
    // The return record changes only after the store has accepted the figures, so a failure leaves
    // its old ones in place.
    r->non_trading_intangible_fixed_assets.incurred_pre = incurredPre;
    r->non_trading_intangible_fixed_assets.incurred_post = incurredPost;
    return true;
}

