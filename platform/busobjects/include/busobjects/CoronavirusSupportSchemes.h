// The business objects' coronavirus support schemes of one CTAP (`CCoronavirusSupportSchemesAndOverpayments`): the
// overpayments of the support schemes that are now due and go on the return's tax payable, and the job retention
// and job support scheme grants that the return states.
//
// Record file bocovid.kql in the data folder (64-byte records, packed, little-endian):
//     0 u32 client number | 4 u32 period id | 8 u32 CTAP number (1-4)
//    12 double coronavirus support schemes overpayments now due
//    20 double job retention and job support scheme grants received
//    28 double of them, overpaid and already assessed
//    36 double the grants the company was entitled to
//    44 double job retention bonus and other overpayments
//    52 12 bytes reserved (0)
//   key 0 = {client, period id, CTAP number}, unique.
// A missing file or record reads as zero and the object is not populated.
#pragma once

#include <cstdint>

#include "busobjects/CountedPtr.h"
#include "sharedtypes/recordkeys.h"

inline constexpr const char* kCoronavirusSupportSchemesFile = "bocovid.kql";
inline constexpr int kCoronavirusSupportSchemesRecordLength = 64;

// The figures of one CTAP, in the record's order.
struct CoronavirusSupportFigures {
    double overpayments_now_due = 0;
    double cjrs_received = 0;
    double cjrs_overpayment = 0;
    double cjrs_entitlement = 0;
    double jrb_overpayments = 0;
};

class CCoronavirusSupportSchemesAndOverpayments {
public:
    CCoronavirusSupportSchemesAndOverpayments(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo);
    // True when the CTAP's record was found.
    bool IsPopulated() const { return populated_; }
    double GetCoronavirusSupportSchemesOverpaymentsNowDue() const { return f_.overpayments_now_due; }
    // The job retention and job support scheme grants received, overpaid and due, and the job retention bonus and
    // other overpayments; 0 without a record.
    double GetCJRSAndJSSReceived() const { return f_.cjrs_received; }
    double GetCJRSAndJSSOverpayment() const { return f_.cjrs_overpayment; }
    double GetCJRSAndJSSEntitlement() const { return f_.cjrs_entitlement; }
    double GetJRBAndOTHOOverpayments() const { return f_.jrb_overpayments; }

    // Stores the CTAP's figures (insert or replace), creating the file when needed; the first form stores the
    // overpayments now due alone, the grants 0.
    [[nodiscard]] static bool Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                    double overpaymentsNowDue);
    [[nodiscard]] static bool Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                    const CoronavirusSupportFigures& figures);

private:
    CoronavirusSupportFigures f_;
    bool populated_ = false;
};

namespace busobjects {
counted_ptr<CCoronavirusSupportSchemesAndOverpayments> GetCoronavirusSupportSchemesAndOverpayments(
    const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo);
}  // namespace busobjects
