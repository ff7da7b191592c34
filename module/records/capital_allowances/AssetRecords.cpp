/*
 * Fills the shared asset records from the business objects and gives access by CTAP number to the
 * period record's additions, AIA and WDA. The copies take client number, chart code and period
 * from g_CTaxCurrency, so the right client and period must be loaded before them. The getters and
 * setters then work on whichever asset was copied last; they change memory only, and saving is
 * left to the caller.
 */
#include "records/capital_allowances/AssetRecords.h"

#include "records/client/ClientRecord.h"
#include "recordstore/kqhelpers.h"

#include <cstring>
#include <string>

// One instance serves every caller, so a second copy overwrites changes to the first asset that
// have not been saved.
ASSET_PERIOD_DATA g_AssetPeriodRecord{};

void CopyAssetToAssetRecord(const CAsset& asset) {
    const AssetCopy copy;
    copy.CopyAssetToAssRec(asset, g_CTaxCurrency.client_no);
}

void CopyAssetPeriodToAssetRecord(const CAssetPeriod& p) {
    ASSET_PERIOD_DATA& r = g_AssetPeriodRecord;
    // The client record's chart code need not be terminated within its five bytes.
    const std::string chart(g_CTaxCurrency.chart_code, strnlen(g_CTaxCurrency.chart_code, sizeof g_CTaxCurrency.chart_code));
    strncpy2(r.code, chart.c_str(), sizeof r.code);
    // The period comes from the loaded client and not from the object, so an asset period of
    // another period would be filed under the current one.
    r.period = static_cast<std::int32_t>(g_CTaxCurrency.period_id);
    r.group = static_cast<std::int32_t>(p.GetGroupNo());
    r.asset_no = static_cast<std::int32_t>(p.GetAssetNo());
    r.wdv_bf = p.GetWdv_bf();
    r.wda = p.GetWda();
    r.wda_ctap1 = p.GetWda_ctap1();
    r.wda_ctap2 = p.GetWda_ctap2();
    r.wda_ctap3 = p.GetWda_ctap3();
    r.wda_ctap4 = p.GetWda_ctap4();
    r.add_value = p.GetAdd_value();
    r.add_ctap1 = p.GetAdd_ctap1();
    r.add_ctap2 = p.GetAdd_ctap2();
    r.add_ctap3 = p.GetAdd_ctap3();
    r.add_ctap4 = p.GetAdd_ctap4();
    r.disp = p.GetDisp();
    r.trans_to_pool = p.GetTrans_to_pool();
    r.trans_ctap = p.GetTrans_ctap();
    r.disp_flag = p.GetDisp_flag();
    r.pte = p.GetPte();
    r.ptef1 = p.GetPtef1();
    r.ptef2 = p.GetPtef2();
    r.add_flag = p.GetAdd_flag();
    r.flags = p.GetFlags();
    r.environ_friend = p.GetEnviron_friend();
    r.addfya100 = p.GetAddfya100();
    r.fya100 = p.GetFya100();
    r.aia = p.GetAia();
    r.aia_ctap1 = p.GetAia_ctap1();
    r.aia_ctap2 = p.GetAia_ctap2();
    r.aia_ctap3 = p.GetAia_ctap3();
    r.aia_ctap4 = p.GetAia_ctap4();
    r.applies_at_ten = p.GetAppliesAtTenPercent();
}

namespace {

// The member of `g_AssetPeriodRecord` of a CTAP among four; the value is moved by copy (the record is packed).
template <class Get>
double Read(int ctapNo, Get get) {
    // The range test must come before the call: the callers' selections end in an else for CTAP 4,
    // so without it a 5 would answer CTAP 4's figure.
    return ctapNo >= 1 && ctapNo <= 4 ? get(ctapNo) : 0.0;
}

}  // namespace

double GetCTAPAddition(int n) {
    const ASSET_PERIOD_DATA& r = g_AssetPeriodRecord;
    return Read(n, [&](int k) { return k == 1 ? r.add_ctap1 : k == 2 ? r.add_ctap2 : k == 3 ? r.add_ctap3 : r.add_ctap4; });
}

// SetCTAPAddition(3, 500.0) changes add_ctap3 alone; the total in add_value is not worked out
// again.
void SetCTAPAddition(int n, double v) {
    ASSET_PERIOD_DATA& r = g_AssetPeriodRecord;
    switch (n) {
        case 1: r.add_ctap1 = v; break;
        case 2: r.add_ctap2 = v; break;
        case 3: r.add_ctap3 = v; break;
        case 4: r.add_ctap4 = v; break;
        default: break;
    }
}

double GetCTAPAIA(int n) {
    const ASSET_PERIOD_DATA& r = g_AssetPeriodRecord;
    return Read(n, [&](int k) { return k == 1 ? r.aia_ctap1 : k == 2 ? r.aia_ctap2 : k == 3 ? r.aia_ctap3 : r.aia_ctap4; });
}

// As with the additions, the total in aia stays as it was.
void SetCTAPAIA(int n, double v) {
    ASSET_PERIOD_DATA& r = g_AssetPeriodRecord;
    switch (n) {
        case 1: r.aia_ctap1 = v; break;
        case 2: r.aia_ctap2 = v; break;
        case 3: r.aia_ctap3 = v; break;
        case 4: r.aia_ctap4 = v; break;
        default: break;
    }
}

double GetCTAPWDA(int n) {
    const ASSET_PERIOD_DATA& r = g_AssetPeriodRecord;
    return Read(n, [&](int k) { return k == 1 ? r.wda_ctap1 : k == 2 ? r.wda_ctap2 : k == 3 ? r.wda_ctap3 : r.wda_ctap4; });
}

// Here too the record's own wda is untouched, so a caller that changes a CTAP's share must keep
// the two in step.
void SetCTAPWDA(int n, double v) {
    ASSET_PERIOD_DATA& r = g_AssetPeriodRecord;
    switch (n) {
        case 1: r.wda_ctap1 = v; break;
        case 2: r.wda_ctap2 = v; break;
        case 3: r.wda_ctap3 = v; break;
        case 4: r.wda_ctap4 = v; break;
        default: break;
    }
}
