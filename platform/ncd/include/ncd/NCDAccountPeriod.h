// The non-corporate-distributions module: what the corporation-tax module hands it per CTAP and what it gives
// back for the return.
//
// Its data file kelvcncd.kql in the data folder (64-byte records, key 13 bytes {u8 client kind, u32 client number,
// u32 period id, u32 CTAP number}) holds, at byte 13, the distributions to non-corporate shareholders of the CTAP
// (double) that the module's own screen keeps, and the screen's two ticks (u8, 1 for yes): byte 21 "no distributions
// were paid in the CTAP", byte 22 "all distributions were made to companies"; at byte 23 the distributions brought
// forward into the CTAP from the period before (double, kept by a bring forward), at byte 31 their record status
// (u8, 1 edited), and at byte 32 the distributions the CTAP carries forward (double) as the corporation-tax
// computation last worked them out. The rest is zero.
//
// Compute charges, in each financial year of a CTAP, the part of the profits of that year that was distributed to
// non-corporate shareholders at the year's NCD rate. The distributions matched are the CTAP's own and those brought
// forward into it (into the first CTAP from the file, into a later one what the CTAP before it carries forward):
//   charged = min(matched x f, profits x f) for a year with fraction f and an NCD rate above the underlying rate;
//   tax = charged x rate / 100. What the profits of a year with an NCD rate cannot cover, max(0, matched x f -
//   max(0, profits) x f), is carried forward; nothing is carried out of a year without the rate. The currency
//   element of a CTAP is {distributions, charged, tax, profits, second figure, rate of the first year}; the
//   module's rules apply to the CTAP (DoesNCDApply) when distributions are kept for it or something was charged.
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
// The distributions brought forward into the CTAP and carried forward from it; 0 when none is kept.
double ReadNCDBroughtForward(const PMCO_INT_REF& client, std::uint32_t periodId, int ctap);
double ReadNCDCarriedForward(const PMCO_INT_REF& client, std::uint32_t periodId, int ctap);
// Keeps what the CTAP carries forward, beside its other figures. Record-store status.
[[nodiscard]] int WriteNCDCarriedForward(const PMCO_INT_REF& client, std::uint32_t periodId, int ctap, double carried);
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

// Distributions split by who received them.
class CNormalDistribution {
public:
    CNormalDistribution() = default;
    CNormalDistribution(double corporate, double nonCorporate) : corporate_(corporate), non_corporate_(nonCorporate) {}
    double GetCorporate() const { return corporate_; }
    double GetNonCorporate() const { return non_corporate_; }
    void SetCorporate(double v) { corporate_ = v; }
    void SetNonCorporate(double v) { non_corporate_ = v; }

private:
    double corporate_ = 0.0;
    double non_corporate_ = 0.0;
};

// The distributions brought forward into a CTAP from the period before; only the non-corporate part is kept.
class DistributionBroughtForward : public CNormalDistribution {
public:
    DistributionBroughtForward(int ctap, const PMCO_INT_REF& client, std::uint32_t periodId);
    // The record's status: its figures were changed since it was made.
    void SetStatusEdited() { edited_ = true; }
    bool IsStatusEdited() const { return edited_; }
    // Stores the non-corporate amount as the CTAP's distributions brought forward when the record was edited
    // (the CTAP's other figures stay). True when stored or nothing was to be stored.
    [[nodiscard]] bool Save();

private:
    int ctap_;
    PMCO_INT_REF client_;
    std::uint32_t period_id_;
    bool edited_ = false;
};

class CNCDCTAPData : public CNCDMiscCTAPData {
public:
    CNCDCTAPData() = default;
    // The data of one CTAP of a period on its own, to be read from the file (LoadFromFile): `secondCTAP` a CTAP
    // worked with it (0 for none), the profits and the second figure, the CTAP's dates and its rate; the accounts,
    // codes and chart version are those of the client record.
    CNCDCTAPData(const PMCO_INT_REF& client, int ctap, std::uint32_t periodId, int secondCTAP, double profits,
                 double secondFigure, long start, long end, double rate, CORBAAccountCollection* accounts,
                 const char* chartCode, const char* postingCode, std::uint32_t businessNo, bool version2);
    // Reads the CTAP's figures kept in the data file (distributions, ticks, brought and carried forward). False
    // when the file keeps none for it (they read as 0).
    bool LoadFromFile();
    // The distributions the CTAP carries forward to the next: all of them non-corporate.
    CNormalDistribution GetCarriedForward() const { return CNormalDistribution(0.0, carried_forward); }

    int ctap = 0;
    double profits = 0.0;
    double second = 0.0;
    CNCDFinancialYearCollection years;
    long start = 0;
    long end = 0;
    double rate = 0.0;
    double distributions = 0.0;
    double brought_forward = 0.0;  // distributions brought forward into the CTAP
    double carried_forward = 0.0;  // distributions the profits could not cover, carried to the next CTAP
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
    PMCO_INT_REF client_{};
    std::uint32_t period_id_ = 0;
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
    // Keeps what the CTAP carries forward as the last Compute worked it out (nothing is written when the file holds
    // it already, nor for a CTAP not added). False when the write failed.
    [[nodiscard]] bool SaveCarriedForward(int ctap) const;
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
