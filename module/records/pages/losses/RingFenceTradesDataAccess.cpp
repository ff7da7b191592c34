#include "records/pages/losses/RingFenceTradesDataAccess.h"

#include <cstring>

#include "bustax/paths.h"
#include "forms/format.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/losses/RingFenceTrades.h"
#include "records/pages/return/TaxCalculation.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/tld.h"
#include "sharedtypes/bytes.h"

namespace {

constexpr const char* kSource = "RingFenceTradesDataAccess";

bool Above0(double v) { return kqdoubcmp(v, 0.0) > 0; }

// The record's field map over a work image: the sixteen amounts, then the four flags.
struct RecordMap {
    DVAR1350_TLD_CT600_RFT image{};
    FAC_ROW rows[21];

    explicit RecordMap(bool withFlags) {
        double* amounts[16] = {&image.profits,
                               &image.losses,
                               &image.costs_related_to_company,
                               &image.costs_surrendered_to_company,
                               &image.losses_brought_forward_deducted,
                               &image.ring_fence_corporation_tax,
                               &image.tax_under_s501a,
                               &image.field_allowance,
                               &image.total_disallowed_finance_costs,
                               &image.adjusted_profits,
                               &image.decommissioning_adjustment,
                               &image.revised_profits,
                               &image.decommissioning_reduction,
                               &image.net_profits_subject_to_charge,
                               &image.tax_at_supplementary_rate,
                               &image.trade_loss_arising};
        static constexpr std::uint32_t kAmountIds[16] = {6917, 6918, 6919, 6920, 6921, 6940, 6941, 6942,
                                                         6943, 6944, 6945, 6946, 6947, 6948, 6949, 6950};
        int n = 0;
        for (int i = 0; i < 16; ++i) rows[n++] = FAC_ROW{kAmountIds[i], 8, kFacNumber, amounts[i]};
        if (withFlags) {
            rows[n++] = FAC_ROW{6951, 4, kFacNumber, &image.asset_acquired_this_period};
            rows[n++] = FAC_ROW{6952, 4, kFacNumber, &image.asset_disposed_this_period};
            rows[n++] = FAC_ROW{6953, 4, kFacNumber, &image.asset_acquired_previous_period};
            rows[n++] = FAC_ROW{6954, 4, kFacNumber, &image.asset_disposed_previous_period};
        }
        rows[n] = FAC_ROW{};
    }
    RecordMap(const RecordMap&) = delete;
    RecordMap& operator=(const RecordMap&) = delete;
};

struct AssetMap {
    RingFenceAssetRecord row{};
    FAC_ROW rows[kRingFenceAssetAmounts + 6];

    AssetMap() {
        int n = 0;
        rows[n++] = FAC_ROW{14000, sizeof row.description, kFacText, row.description};
        rows[n++] = FAC_ROW{14001, sizeof row.reference, kFacText, row.reference};
        rows[n++] = FAC_ROW{14002, 4, kFacNumber, &row.oga_approved_cessation};
        rows[n++] = FAC_ROW{14003, 4, kFacNumber, &row.sto_certification_qualified};
        rows[n++] = FAC_ROW{14004, 4, kFacNumber, &row.included_in_tax_computations};
        for (int i = 0; i < kRingFenceAssetAmounts; ++i)
            rows[n++] = FAC_ROW{static_cast<std::uint32_t>(14005 + i), 8, kFacNumber, &row.amounts[i]};
        rows[n] = FAC_ROW{};
    }
    AssetMap(const AssetMap&) = delete;
    AssetMap& operator=(const AssetMap&) = delete;
};

constexpr RingFenceAssetElement kElements[kRingFenceAssetAmounts] = {
    {1351, "RingFenceCorporationTax_AmountBroughtForward_Profits"},
    {1352, "RingFenceCorporationTax_AmountBroughtForward_Tax"},
    {1353, "RingFenceCorporationTax_AmountTransferred_Profits"},
    {1354, "RingFenceCorporationTax_AmountTransferred_Tax"},
    {1355, "RingFenceCorporationTax_AmountUsed_Profits"},
    {1356, "RingFenceCorporationTax_AmountUsed_Tax"},
    {1357, "RingFenceCorporationTax_AmountCarriedForward_Profits"},
    {1358, "RingFenceCorporationTax_AmountCarriedForward_Tax"},
    {1401, "SupplementaryCharge_AmountBroughtForward_Profits"},
    {1402, "SupplementaryCharge_AmountBroughtForward_Tax"},
    {1403, "SupplementaryCharge_AmountTransferred_Profits"},
    {1404, "SupplementaryCharge_AmountTransferred_Tax"},
    {1405, "SupplementaryCharge_AmountUsed_Profits"},
    {1406, "SupplementaryCharge_AmountUsed_Tax"},
    {1407, "SupplementaryCharge_AmountCarriedForward_Profits"},
    {1408, "SupplementaryCharge_AmountCarriedForward_Tax"},
    {1451, "TrackedProfitsOrLosses_BalanceBroughtForward_Profits"},
    {1453, "TrackedProfitsOrLosses_ProfitsOrLossesForThisPeriod_Profits"},
    {1455, "TrackedProfitsOrLosses_OtherAdjustments_Plus"},
    {1457, "TrackedProfitsOrLosses_AmountCarriedForward_Profits"},
    {1452, "TrackedProfitsOrLosses_BalanceBroughtForward_Losses"},
    {1454, "TrackedProfitsOrLosses_ProfitsOrLossesForThisPeriod_Losses"},
    {1456, "TrackedProfitsOrLosses_OtherAdjustments_Minus"},
    {1458, "TrackedProfitsOrLosses_AmountCarriedForward_Losses"},
    {1501, "DecommissioningExpenditure_BalanceBroughtForward"},
    {1502, "DecommissioningExpenditure_ExpenditureForThisPeriod"},
    {1505, "DecommissioningExpenditure_AmountCarriedForward"},
    {1503, "DecommissioningExpenditure_OtherAdjustments_Plus"},
    {1504, "DecommissioningExpenditure_OtherAdjustments_Minus"},
    {1551, "ActivatedRingFenceCorporationTax_PreviouslyActivated_Profits"},
    {1552, "ActivatedRingFenceCorporationTax_PreviouslyActivated_Tax"},
    {1553, "ActivatedRingFenceCorporationTax_ActivatedThisPeriod_Profits"},
    {1554, "ActivatedRingFenceCorporationTax_ActivatedThisPeriod_Tax"},
    {1555, "ActivatedRingFenceCorporationTax_TotalActivated_Profits"},
    {1556, "ActivatedRingFenceCorporationTax_TotalActivated_Tax"},
    {1557, "ActivatedRingFenceCorporationTax_TotalUsed_Profits"},
    {1558, "ActivatedRingFenceCorporationTax_TotalUsed_Tax"},
    {1601, "ActivatedSupplementaryCharge_PreviouslyActivated_Profits"},
    {1602, "ActivatedSupplementaryCharge_PreviouslyActivated_Tax"},
    {1603, "ActivatedSupplementaryCharge_ActivatedThisPeriod_Profits"},
    {1604, "ActivatedSupplementaryCharge_ActivatedThisPeriod_Tax"},
    {1605, "ActivatedSupplementaryCharge_TotalActivated_Profits"},
    {1606, "ActivatedSupplementaryCharge_TotalActivated_Tax"},
    {1607, "ActivatedSupplementaryCharge_TotalUsed_Profits"},
    {1608, "ActivatedSupplementaryCharge_TotalUsed_Tax"},
};

// The five figures of the section worked out from the record.
void WorkOutDerivedFigures(CT600RingFenceTrades& s, const DVAR1350_TLD_CT600_RFT& rec, std::int32_t code) {
    s.TotalI4 = rec.costs_related_to_company + rec.costs_surrendered_to_company;
    if (Above0(rec.profits)) {
        s.ProfitsCalculatedUnderS501A = rec.profits + s.TotalI4;
        s.Losses = 0.0;
    }
    // Losses override profits when both are positive.
    if (Above0(rec.losses)) {
        const double d = rec.losses - s.TotalI4;
        s.ProfitsCalculatedUnderS501A = Above0(d) ? 0.0 : -d;
        const double left = rec.losses - rec.costs_related_to_company;
        s.Losses = left < 0 ? 0.0 : left;
    }
    const double net = s.ProfitsCalculatedUnderS501A + rec.decommissioning_adjustment -
                       (rec.losses_brought_forward_deducted + rec.decommissioning_reduction + rec.field_allowance);
    if (Above0(net)) {
        s.NetProfitsSubjectToRingFenceCharge = net;
        s.TaxAt10Percent = CalculateSupplementaryCharge(net, code);
    } else {
        s.NetProfitsSubjectToRingFenceCharge = 0.0;
        s.TaxAt10Percent = 0.0;
    }
}

}  // namespace

const RingFenceAssetElement* RingFenceAssetElements() { return kElements; }

DVAR1350_TLD_CT600_RFT* RingFenceRecordOf(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    static_assert(sizeof r->ring_fence_trades.record232.data == sizeof(DVAR1350_TLD_CT600_RFT));
    return r != nullptr ? reinterpret_cast<DVAR1350_TLD_CT600_RFT*>(r->ring_fence_trades.record232.data) : nullptr;
}

int ReadRingFenceTrades(int code, bool force) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    CT600RingFenceTrades& s = r->ring_fence_trades;
    if (!force && s.loaded != 0) return 1;
    std::memset(static_cast<void*>(&s), 0, sizeof s);

    RecordMap map(true);
    const int status = ReadTypedPageRecord(kRingFenceRecordType, code, 0, map.rows, kSource);
    if (status == 0) {
        std::memcpy(s.record232.data, &map.image, sizeof map.image);
        WorkOutDerivedFigures(s, map.image, code);
    }
    const TaxCalculation declared(&g_CTaxCurrency, code);
    s.data_present = RingFenceTrades::GetIsCT600IDataPresent(declared.GetAmount(1), RingFenceRecordOf(code)) ? 1 : 0;
    s.loaded = 1;
    return 1;
}

std::string RingFenceProfitsOutsideBox320(std::int32_t code) {
    static_cast<void>(ReadRingFenceTrades(code, false));
    const CT600Struct* r = GetCT600StructForCTAP(code);
    const DVAR1350_TLD_CT600_RFT* page = RingFenceRecordOf(code);
    if (r == nullptr || page == nullptr || !Above0(page->profits)) return "";
    if (kqdoubcmp(r->deductions_and_reliefs.RingFencedProfitsIncluded, 0.0) != 0) return "";
    const long start = GetCTAPStartDate(code);
    const long end = GetCTAPEndDate(code);
    return "The CTAP from " + fp::FormatDate(start) + " to " + fp::FormatDate(end) +
           ": the Ring Fence Trades page (page 37, CT600I) holds profits of ring fence trades of " +
           fp::FormatMoney(page->profits, 2, true) +
           ", but \"Ring fenced profits included\" (box 320) on the Deductions and Reliefs page holds none. The "
           "profits are charged at the main rate with only the supplementary charge added, and the CT600I states "
           "ring fence profits on which no ring fence tax is charged: key the ring fence profits in box 320.";
}

int WriteRingFenceTrades(std::int32_t code, const double (&amounts)[16]) {
    RecordMap map(false);
    std::memcpy(&map.image, amounts, sizeof amounts);
    return WriteTypedPageRecord(kRingFenceRecordType, code, 0, map.rows, kSource);
}

int StoreRingFenceTradesPage(std::int32_t code, const DVAR1350_TLD_CT600_RFT& keyed) {
    RecordMap map(true);
    map.image = keyed;
    // The page's own working of the charge, stored with what was keyed: the figures of the return's boxes I30 to I70.
    CT600RingFenceTrades worked{};
    WorkOutDerivedFigures(worked, keyed, code);
    DVAR1350_TLD_CT600_RFT& r = map.image;
    r.total_disallowed_finance_costs = worked.TotalI4;
    r.adjusted_profits = worked.ProfitsCalculatedUnderS501A;
    r.revised_profits = worked.ProfitsCalculatedUnderS501A + keyed.decommissioning_adjustment;
    r.net_profits_subject_to_charge = worked.NetProfitsSubjectToRingFenceCharge;
    r.tax_at_supplementary_rate = worked.TaxAt10Percent;
    return WriteTypedPageRecord(kRingFenceRecordType, code, 0, map.rows, kSource);
}

int ReadRingFenceTradeHistory(std::list<RingFenceAssetEntry>& entries, std::int32_t code) {
    entries.clear();
    KQ_TCB* handle = nullptr;
    if (_tldopen(&handle, PageTableDescriptor(), GetDBPath()) != 0 || handle == nullptr) return 1;
    AssetMap map;
    std::uint32_t sequence = 0;
    for (;;) {
        BuildPageKey(handle->key(), kRingFenceAssetRecordType, code, sequence);
        if (_tld(kBtGetGreaterEqual, handle, map.rows, 0, kSource, __LINE__, 0) != kBsOk) break;
        const char* key = handle->key();
        const auto type = le::Take<std::uint16_t>(key, 0);
        const auto client = le::Take<std::uint32_t>(key, 2);
        const auto period = le::Take<std::uint32_t>(key, 6);
        const auto ctap = static_cast<std::int32_t>(le::Take<std::uint32_t>(key, 10));
        const auto read = le::Take<std::uint32_t>(key, 14);
        // Past the CTAP's rows: the key order puts every row of the CTAP together.
        if (type != kRingFenceAssetRecordType || client != g_CTaxCurrency.client_no ||
            period != g_CTaxCurrency.period_id || ctap != code)
            break;
        RingFenceAssetEntry entry;
        entry.description = std::string(map.row.description, strnlen(map.row.description, sizeof map.row.description));
        entry.reference = std::string(map.row.reference, strnlen(map.row.reference, sizeof map.row.reference));
        entry.oga_approved_cessation = map.row.oga_approved_cessation != 0;
        entry.sto_certification_qualified = map.row.sto_certification_qualified != 0;
        entry.included_in_tax_computations = map.row.included_in_tax_computations != 0;
        for (int i = 0; i < kRingFenceAssetAmounts; ++i)
            entry.amounts[kElements[i].code] = {map.row.amounts[i], kElements[i].name};
        entries.push_back(std::move(entry));
        if (read == 0xFFFFFFFFu) break;
        sequence = read + 1;
    }
    _tldclose(&handle, kSource, __LINE__, 1);
    return 1;
}
