// The NCD module's memos of the printed computation.

#include "ncd/NCDMemos.h"

#include <cstdio>

namespace {
constexpr const char* kPence = "le:14 de:2 ne:br ro:ne co:ye ju:ri ze:ze";
constexpr const char* kPounds = "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ze";

bool Charged(const CNCDCTAPData* data) { return data != nullptr && data->charged > 0.0; }

// The list is built on first use and shared by Record, NCDMemoCalls and ClearNCDMemoCalls, so a
// reference taken from NCDMemoCalls shows later calls too.
std::vector<NCDMemoCall>& Calls() {
    static std::vector<NCDMemoCall> calls;
    return calls;
}

// Keeps the latest 64 calls: the oldest is dropped before the 65th goes in. The title setting is
// noted as it stood at the call, and null data counts as title not suppressed.
void Record(NCDMemoCall::Memo memo, const CNCDCTAPData* data, RP_INIT_t* block) {
    if (Calls().size() >= 64) Calls().erase(Calls().begin());
    Calls().push_back(NCDMemoCall{memo, data, block, data != nullptr && data->GetSuppressTitle()});
}

// Dereferences data, so a caller must have ruled out null first.
bool TitleWanted(const CNCDCTAPData* data) { return !data->GetSuppressTitle(); }
}  // namespace

const std::vector<NCDMemoCall>& NCDMemoCalls() { return Calls(); }

void ClearNCDMemoCalls() { Calls().clear(); }

// With a null year or data nothing is printed and both results are zero. Either result pointer may
// be null.
void RunCorporationTaxMemo(const CNCDFinancialYearData* year, RP_INIT_t* /*block*/, const CNCDCTAPData* data,
                           const FinancialYearSlice* /*slice*/, bool /*twoYears*/, int /*sliceNumber*/,
                           double* atNCDRate, double* atUnderlyingRate) {
    double ncd = 0.0;
    double underlying = 0.0;
    if (year != nullptr && data != nullptr) {
        ncd = year->GetTaxAtNCDRate();
        underlying = year->GetTaxAtUnderlyingRate();
        char text[96];
        std::snprintf(text, sizeof text, "Distributed profits @ %.6g%%", year->GetNCDRate());
        rp_print("@%s@%ulf@%ulf\n", 1000, text, 1001, year->GetCharged(), kPounds, 1002, ncd, kPence);
        // Floored at zero like GetTaxAtUnderlyingRate, so that the printed profits agree with the
        // tax beside them: profits of 1,000 with 1,500 charged print 0, not -500.
        double rest = year->GetProfits() - year->GetCharged();
        if (rest < 0.0) rest = 0.0;
        std::snprintf(text, sizeof text, "Other profits @ %.6g%%", year->GetUnderlyingRate());
        rp_print("@%s@%ulf@%ulf\n", 1000, text, 1001, rest, kPounds, 1002, underlying, kPence);
    }
    if (atNCDRate != nullptr) *atNCDRate = ncd;
    if (atUnderlyingRate != nullptr) *atUnderlyingRate = underlying;
}

void RunUnderlyingRateOfTaxMemo(const CNCDCTAPData* data, RP_INIT_t* /*block*/) {
    // Charged also rejects null data, which the loop below relies on.
    if (!Charged(data)) return;
    rp_print("\n@MEMO: Underlying rate of tax\n", 1000);
    for (const CNCDFinancialYear& y : data->years) {
        char text[64];
        std::snprintf(text, sizeof text, "Financial year %d: %.6g%%", y.year, y.underlying_rate);
        rp_print("@%s\n", 1000, text);
    }
    rp_print("\n");
}

// The call is recorded before the checks, so it appears in NCDMemoCalls even when nothing is
// printed.
void RunNonCorporateDistributionMemo(const CNCDCTAPData* data, RP_INIT_t* block) {
    Record(NCDMemoCall::Memo::NonCorporateDistributions, data, block);
    if (data == nullptr) return;
    // With its own title the memo needs an amount charged. With the title suppressed it is part of
    // other output, and one of the three statements below being true is enough.
    if (TitleWanted(data)) {
        // On its own the memo is printed only for a CTAP with something charged.
        if (!Charged(data)) return;
        rp_print("@MEMO: Non-corporate distributions\n", 1000);
    } else if (!data->DoesNCDApply() && !data->GetNoDistributionsPaidInCTAP() &&
               !data->GetAllDistributionsCorporate()) {
        return;
    }
    if (data->GetNoDistributionsPaidInCTAP()) rp_print("@No distributions were paid in this CTAP.\n", 1000);
    if (data->GetAllDistributionsCorporate())
        rp_print("@All distributions of this CTAP were made to companies.\n", 1000);
    if (data->DoesNCDApply()) {
        rp_print("@Distributions to non-corporate shareholders@%ulf\n", 1000, 1003, data->distributions, kPounds);
        rp_print("@Profits charged at the non-corporate distribution rate@%ulf\n", 1000, 1003, data->charged,
                 kPounds);
    }
    rp_print("\n");
}

// Tests the distributions, not the charge, so the warning is still printed when distributions were
// made but nothing was charged.
bool NCDWarningsNeeded(const CNCDCTAPData* data) { return data != nullptr && data->distributions > 0.0; }

void RunNCDWarningsMemo(const CNCDCTAPData* data, RP_INIT_t* block) {
    Record(NCDMemoCall::Memo::Warnings, data, block);
    // Covers null data as well, so the lines below can use the pointer freely.
    if (!NCDWarningsNeeded(data)) return;
    if (TitleWanted(data)) rp_print("@WARNING: Non-corporate distributions\n", 1000);
    rp_print("@Distributions to non-corporate shareholders have been kept for this CTAP.\n", 1000);
    rp_print("@Distributions to non-corporate shareholders@%ulf\n", 1000, 1003, data->distributions, kPounds);
    rp_print("@Profits charged at the non-corporate distribution rate@%ulf\n", 1000, 1003, data->charged, kPounds);
    rp_print("\n");
}
