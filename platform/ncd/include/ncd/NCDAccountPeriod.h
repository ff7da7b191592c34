// The non-corporate-distributions module: what the corporation-tax module hands it per CTAP and what it gives
// back for the return.
//
// Its data file kelvcncd.kql in the data folder (64-byte records, key 13 bytes {u8 client kind, u32 client number,
// u32 period id, u32 CTAP number}) holds, at byte 13, the distributions to non-corporate shareholders of the CTAP
// (double) that the module's own screen keeps, and the screen's two ticks (u8, 1 for yes): byte 21 "no distributions
// were paid in the CTAP", byte 22 "all distributions were made to companies". Compute charges, in each financial
// year of a CTAP, the part of the profits of that year that was distributed to non-corporate shareholders at the
// year's NCD rate:
//   charged = min(distributions x f, profits x f) for a year with fraction f and a rate above 0; tax = charged x
//   rate / 100. The currency element of a CTAP is {distributions, charged, tax, profits, second figure, rate of
//   the first year}; the module's rules apply to the CTAP (DoesNCDApply) when distributions are kept for it or
//   something was charged.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ncd/NCDFinancialYearData.h"
#include "sharedtypes/ct600struct.h"
#include "sharedtypes/recordkeys.h"

class CORBAAccountCollection;

inline constexpr const char* kNCDDataFile = "kelvcncd.kql";
inline constexpr int kNCDDataRecordLength = 64;
inline constexpr int kNCDDataKeyLength = 13;
int CreateNCDDataFile(bool replace);
[[nodiscard]] int WriteNCDDistributions(const PMCO_INT_REF& client, std::uint32_t periodId, int ctap, double distributions);
// 0 when none is kept.
double ReadNCDDistributions(const PMCO_INT_REF& client, std::uint32_t periodId, int ctap);
// The screen's two ticks of the CTAP, kept beside its distributions (a CTAP without a record gets one of 0
// distributions). Writing the distributions keeps the ticks.
[[nodiscard]] int WriteNCDTicks(const PMCO_INT_REF& client, std::uint32_t periodId, int ctap, bool noDistributionsPaid,
                                bool allDistributionsCorporate);
struct NCDTicks {
    bool no_distributions_paid = false;
    bool all_distributions_corporate = false;
};
// Both false when none is kept.
NCDTicks ReadNCDTicks(const PMCO_INT_REF& client, std::uint32_t periodId, int ctap);

struct CNCDFinancialYear {
    long start = 0;
    long end = 0;
    int year = 0;
    double rate = 0.0;             // NCD rate of the year (percent)
    double marginal_relief = 0.0;
    double amount = 0.0;           // the slice's profits
    double fraction = 1.0;         // share of the CTAP in the year
    double underlying_rate = 0.0;  // rate (percent) the year's profits pay without the NCD rules
    double charged = 0.0;          // part of the year's profits charged at the NCD rate (set by Compute)
};
using CNCDFinancialYearCollection = std::vector<CNCDFinancialYear>;

// What the module's screen says of a CTAP's distributions besides their amount.
class CNCDMiscCTAPData {
public:
    bool GetNoDistributionsPaidInCTAP() const { return no_distributions_paid_; }
    bool GetAllDistributionsCorporate() const { return all_distributions_corporate_; }
    void SetNoDistributionsPaidInCTAP(bool on) { no_distributions_paid_ = on; }
    void SetAllDistributionsCorporate(bool on) { all_distributions_corporate_ = on; }

private:
    bool no_distributions_paid_ = false;
    bool all_distributions_corporate_ = false;
};

class CNCDCTAPData : public CNCDMiscCTAPData {
public:
    int ctap = 0;
    double profits = 0.0;
    double second = 0.0;
    CNCDFinancialYearCollection years;
    long start = 0;
    long end = 0;
    double rate = 0.0;
    double distributions = 0.0;
    double charged = 0.0;
    double tax = 0.0;

    // Writes the CTAP's figures into the return record's NCD block.
    void MapToCurrencyElement(CT600NonCorporateDistributions* block) const;
    // The tax of each financial year of the CTAP under the rules (filled by Compute; empty before).
    const CNCDFinancialYearDataCollection& GetPeriodsData() const { return periods_; }
    // The first year's underlying and NCD rates (percent); 0 without years.
    double GetUnderlyingRate() const { return years.empty() ? 0.0 : years.front().underlying_rate; }
    double GetNCDRate() const { return years.empty() ? 0.0 : years.front().rate; }
    // The module's rules have something to work on for the CTAP: distributions to non-corporate shareholders are
    // kept for it, or a part of its profits was charged at the NCD rate.
    bool DoesNCDApply() const { return distributions > 0.0 || charged > 0.0; }
    // The memo of the distributions leaves its title out (the calling report gives the note its own).
    void SetSuppressTitle(bool on) { suppress_title_ = on; }
    bool GetSuppressTitle() const { return suppress_title_; }

private:
    friend class CNCDAccountPeriod;
    CNCDFinancialYearDataCollection periods_;
    bool suppress_title_ = false;
};

class CNCDAccountPeriod {
public:
    CNCDAccountPeriod(const PMCO_INT_REF& client, std::uint32_t periodId, long start, long end,
                      CORBAAccountCollection* accounts, const char* chartCode, const char* postingCode,
                      std::uint32_t postingEntry, bool version2);
    virtual ~CNCDAccountPeriod() = default;

    const PMCO_INT_REF& GetClientRef() const { return client_; }
    std::uint32_t GetPeriodId() const { return period_id_; }
    long GetStartDate() const { return start_; }
    long GetEndDate() const { return end_; }
    std::uint32_t GetPostingEntry() const { return posting_entry_; }

    void Add(int ctap, double profits, double second, const CNCDFinancialYearCollection& years, long start, long end,
             double rate);
    // Reads each CTAP's distributions and charges them (see the file comment).
    void Compute();
    // Writes each CTAP's distributions back to the data file. True when every write succeeded.
    bool SaveToFile() const;
    // The CTAP's data; null when the CTAP was not added.
    const CNCDCTAPData* GetCTAPData(int ctap) const;
    CNCDCTAPData* GetCTAPData(int ctap);
    // The same, under the name the module's other callers use.
    CNCDCTAPData* Get(int ctap) { return GetCTAPData(ctap); }

private:
    PMCO_INT_REF client_;
    std::uint32_t period_id_;
    long start_;
    long end_;
    std::uint32_t posting_entry_;
    std::map<int, CNCDCTAPData> ctaps_;
};

// The module's data-entry screen for the period. This port has no screen of its own: it answers false and
// changes nothing.
bool RunNCDDataEntry(CNCDAccountPeriod* period);
