// The business objects' coronavirus support schemes of one CTAP (`CCoronavirusSupportSchemesAndOverpayments`): the
// overpayments of the support schemes that are now due and go on the return's tax payable.
//
// Record file bocovid.kql in the data folder (32-byte records, packed, little-endian):
//     0 u32 client number | 4 u32 period id | 8 u32 CTAP number (1-4)
//    12 double coronavirus support schemes overpayments now due | 20 12 bytes reserved (0)
//   key 0 = {client, period id, CTAP number}, unique.
// A missing file or record reads as zero and the object is not populated.
#pragma once

#include <cstdint>

#include "busobjects/CountedPtr.h"
#include "sharedtypes/recordkeys.h"

inline constexpr const char* kCoronavirusSupportSchemesFile = "bocovid.kql";
inline constexpr int kCoronavirusSupportSchemesRecordLength = 32;

class CCoronavirusSupportSchemesAndOverpayments {
public:
    CCoronavirusSupportSchemesAndOverpayments(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo);
    // True when the CTAP's record was found.
    bool IsPopulated() const { return populated_; }
    double GetCoronavirusSupportSchemesOverpaymentsNowDue() const { return overpayments_now_due_; }
    // The job retention and job support scheme grants received, overpaid and due, and the job retention bonus and
    // other overpayments. The record file keeps none of them (its reserved bytes cannot hold them): 0 until the
    // support-scheme claims are kept.
    double GetCJRSAndJSSReceived() const { return 0.0; }
    double GetCJRSAndJSSOverpayment() const { return 0.0; }
    double GetCJRSAndJSSEntitlement() const { return 0.0; }
    double GetJRBAndOTHOOverpayments() const { return 0.0; }

    // Stores the CTAP's figure (insert or replace), creating the file when needed.
    static bool Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, double overpaymentsNowDue);

private:
    double overpayments_now_due_ = 0;
    bool populated_ = false;
};

namespace busobjects {
counted_ptr<CCoronavirusSupportSchemesAndOverpayments> GetCoronavirusSupportSchemesAndOverpayments(
    const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo);
}  // namespace busobjects
