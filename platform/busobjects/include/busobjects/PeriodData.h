// The business objects' period data of one CTAP and trade (`CPeriodData`): the trading charges brought forward
// into the CTAP and carried forward out of it, and the trading losses brought back into it from a later period.
//
// Record file boperiod.kql in the data folder (48-byte records, packed, little-endian):
//     0 u32 client number | 4 u32 period id | 8 u32 CTAP number (1-4) | 12 u32 trade id (0: the company as a
//     whole) | 16 double trading charges brought forward | 24 double trading charges carried forward
//    32 u8 1 when the period has a single CTAP | 33 double trading losses brought back into the CTAP from a
//    later period | 41 7 bytes reserved (0)
//   key 0 = {client, period id, CTAP number, trade id}, unique.
// A missing file or record reads as zeros.
#pragma once

#include <cstdint>

#include "sharedtypes/recordkeys.h"
#include "taxdata/BusinessObjects.h"

inline constexpr const char* kPeriodDataFile = "boperiod.kql";
inline constexpr int kPeriodDataRecordLength = 48;

class CPeriodData : public CBusinessObjectBase {
public:
    // Reads the record of the client, period, CTAP number and trade (zeros when there is none).
    CPeriodData(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, long tradeId, bool singleCTAP);

    double GetTradingChargesBroughtForward() const { return charges_bf_; }
    void SetTradingChargesBroughtForward(double v) { charges_bf_ = v; }
    double GetTradingChargesCarriedForward() const { return charges_cf_; }
    void SetTradingChargesCarriedForward(double v) { charges_cf_ = v; }
    double GetLoss_bb() const { return loss_bb_; }
    void SetLoss_bb(double v) { loss_bb_ = v; }

    // Stores the object (insert or update), creating the file when it does not exist.
    bool EnsurePersisted() override;

private:
    PMCO_INT_REF client_;
    std::uint32_t period_id_;
    int ctap_no_;
    long trade_id_;
    bool single_ctap_;
    double charges_bf_ = 0;
    double charges_cf_ = 0;
    double loss_bb_ = 0;
};

// The broker's accessor of the period data.
CPeriodData GetPeriodData(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, long tradeId,
                          bool singleCTAP);
