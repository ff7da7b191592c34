#pragma once
// The asset period screen ("Change Asset Details", form 3923): one individual asset's figures in one CTAP of the
// loaded period, loaded into `ass_rec` and `g_AssetPeriodRecord` with the CTAP's result record copied into
// `g_CurrentCTAPData`. The person may change the WDA or FYA, the AIA, the addition of an asset bought in an earlier
// CTAP, the transfer to a pool and the special rate, and move between the CTAPs of the period; OK stores the figures,
// adjusts the pool for a transfer, rewrites the asset's record and asks for the period to be computed again.

#include <cstdint>

#include "busobjects/Assets.h"
#include "forms/oldforms.h"

class CAccountPeriod;
class CCTAPCollection;

// Field numbers of the form (positions from 1) and their control ids.
namespace assetform {
inline constexpr int kCategory = 1, kDescription = 2, kTransfer = 3, kWDVBroughtForward = 4, kAddition = 5,
                     kDisposal = 6, kWDA = 7, kBalancing = 8, kWDVCarriedForward = 9, kAIA = 10, kSpecial = 11,
                     kTradeName = 12, kCTAP = 13;
inline constexpr long kControlIds[14] = {0,    3904, 3903, 3918, 3912, 3910, 3902,
                                         3907, 3901, 3900, 3927, 3928, 3929, 4733};
inline constexpr long kTradeLabel = 3930;
}  // namespace assetform

// What the form's fields hold.
struct AssetPeriodFormValues {
    char category[8];
    char description[33];
    char transfer[2];
    double wdv_bf;
    double addition;
    double disposal;
    double wda;
    double balancing;
    double wdv_cf;
    double aia;
    char special[2];
    char trade[33];
    int ctap_line;
};
extern AssetPeriodFormValues g_AssetPeriodForm;
extern fpg_FORM g_AssetPeriodFormTable;

// The screen's process-wide values while it is open.
extern double g_TransferToPoolTotal;
extern double g_ShownAIA;
extern double g_ShownAddition;
extern std::uint8_t g_AIAFieldEnabled;
// The AIA of the shown CTAP that this asset counts in the CTAP's AIA used: what it held when the CTAP was shown, then
// each AIA accepted.
extern double g_CountedAIA;
// The shown asset's category is one of motor vehicles.
extern bool g_AssetIsMotorGroup;

// The screen's values back to their start (a session's end).
void ResetAssetPeriodScreenState();

// Runs the screen on the asset. Without write access the figures are shown and nothing is stored.
void EditAssetPeriod(CAccountPeriod* accountPeriod, const CAsset& asset);
// The form's fields from `g_AssetPeriodRecord` for the CTAP of `g_CurrentCTAPData`.
void ShowAssetPeriodOnForm(CAccountPeriod* accountPeriod, const CAsset& asset);
// The fields that may change in the shown CTAP opened, the others closed; true when one may change.
bool SetAlterableAssetFields(CAccountPeriod* accountPeriod, const CAsset& asset);
// The form's figures of the shown CTAP into `g_AssetPeriodRecord`, the later CTAPs' WDAs worked out again.
void StoreAssetPeriodFromForm(CAccountPeriod* accountPeriod);
// Adjusts the asset's pool by `total` for a transfer and rewrites the asset's record. False when the record could
// not be stored (reported by the record store). When the pool could not be adjusted, the stored record keeps the
// transfer as it was and message 436 says so.
bool SaveAssetPeriod(double total, std::uint32_t tradeId);

// The CTAP box's exit: on a new choice (event 9), the figures of the CTAP left are kept and the chosen one shown.
long ChangeAssetPeriodCTAP(int field, int event);
// The first CTAP ending on or after the purchase date, -1 when none; the last CTAP the asset is held in.
int FirstCTAPOfAsset(const CAsset& asset, const CCTAPCollection* ctaps);
int LastCTAPOfAsset(const CAsset& asset, const CCTAPCollection* ctaps);
// The CTAP shown for a requested one: the nearest the asset exists in, with the message that moved it.
int ChooseCTAPForAsset(const CAsset& asset, int requested, const CCTAPCollection* ctaps);

// The shown CTAP's number (1 to 4) and count of the loaded period.
int ShownCTAPNumber();
int CTAPsOfLoadedPeriod();
// A field of the open form opened for input or closed, by field number; hidden or shown by control id.
void EnableAssetField(int field, bool enabled);
void ShowAssetControl(long controlId, bool shown);
// Shows a field's value again after it was written.
void RedisplayAssetField(int field);
