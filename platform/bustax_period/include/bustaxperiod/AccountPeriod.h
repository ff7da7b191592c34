// Accounting periods and their corporation-tax accounting periods (CTAPs).
//
// A CAccountPeriod holds the period's dates, its id, the tax-rate rows of its two financial years and the
// collection of its CTAPs. Each CCTAP belongs to the collection and points at the CTAP's computation-result
// record (`ctap_datastruct`), which the client record's chain owns. Dates are day numbers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "bustaxperiod/ClientCollections.h"
#include "practice/paeh080.h"
#include "sharedtypes/ctapdata.h"
#include "sharedtypes/taxrates.h"
#include "taxdata/CTAPEnumerationSupport.h"

class CCTAP {
public:
    // A CTAP on its result record: number and dates are taken from the record (`ctap_no`, `ctap_start`,
    // `ctap_end`). A null record gives CTAP 0 with no dates. The CTAP starts as trading.
    explicit CCTAP(ctap_datastruct* result);
    // A CTAP given by number and dates, with or without a result record.
    CCTAP(CTAPNo number, long start, long end, ctap_datastruct* result = nullptr);

    CTAPNo GetCTAPNo() const { return number_; }
    long GetStartDate() const { return start_; }
    long GetEndDate() const { return end_; }
    // Days from start to end inclusive; 0 when the dates are missing or reversed.
    long GetDays() const;
    bool IsInPeriod(long date) const { return date >= start_ && date <= end_ && start_ != 0; }
    // Whether an asset is held in the CTAP: bought on or before its end and not disposed of before its start
    // (a disposal date of 0: not disposed of). CapitalAllowancesShared.cpp.
    bool IsAssetInCTAP(long purchaseDate, long disposalDate) const;

    // False when the company does not trade in the CTAP (it is dormant); such a CTAP has no trading days.
    bool GetIsTrading() const { return trading_; }
    void SetIsTrading(bool trading) { trading_ = trading; }

    // The CTAP's computation-result record (not owned).
    ctap_datastruct* GetCTAXResult() const { return result_; }

    // Rate rows: of the CTAP's first and second financial year, and those in force on its end date. Null until
    // set.
    void SetTaxRatesFY1(const TAX_RATES& rates) { fy1_ = rates; }
    void SetTaxRatesFY2(const TAX_RATES& rates) { fy2_ = rates; }
    void SetTaxRates(const TAX_RATES& rates) { rates_ = rates; }
    const TAX_RATES* GetTaxRatesFY1() const { return fy1_ ? &*fy1_ : nullptr; }
    const TAX_RATES* GetTaxRatesFY2() const { return fy2_ ? &*fy2_ : nullptr; }
    const TAX_RATES* GetTaxRates() const { return rates_ ? &*rates_ : nullptr; }

    // The practice-management row the CTAP was built from.
    void SetPAEHCTAPData(const PAEH_CTAP_DATES& row);
    const PAEH_CTAP_DATES& GetPAEHCTAPData() const { return row_; }
    // The CTAP's share of the accounting period's figures (the row's period share).
    double GetPeriodShare() const { return row_.period_share; }

    // The CTAP's share of the period's trading days: the result record's `trading_days_fraction`; 0 without
    // a result record.
    double GetTradingPeriodFactor() const;

    // The account totals of the CTAP summed from the ledger, kept for the life of the CTAP.
    CORBAAccountCollection* GetAccountTotals() { return &account_totals_; }

private:
    CORBAAccountCollection account_totals_;
    ctap_datastruct* result_ = nullptr;
    CTAPNo number_ = CTAPNo_Invalid;
    long start_ = 0;
    long end_ = 0;
    bool trading_ = true;
    std::optional<TAX_RATES> fy1_, fy2_, rates_;
    PAEH_CTAP_DATES row_{};
};

// The CTAPs of one accounting period in order; owns its CCTAP objects.
class CCTAPCollection {
public:
    // Adds a CTAP at the end (taking ownership); false for null. A period may be split into more CTAPs than the
    // module handles (more than CCTAPEnumerationSupport::MAX_NUMBER_OF_CTAPS): they are all kept, so that the
    // client check can refuse such a period.
    bool Add(std::unique_ptr<CCTAP> ctap);
    bool Add(CCTAP* ctap) { return Add(std::unique_ptr<CCTAP>(ctap)); }

    int GetNumberOfCTAPs() const { return static_cast<int>(ctaps_.size()); }
    // The CTAP of a number 1-4; null when the collection has no such CTAP.
    CCTAP* Get(CTAPNo number) const;
    CCTAP* GetFirst() const { return ctaps_.empty() ? nullptr : ctaps_.front().get(); }
    CCTAP* GetLast() const { return ctaps_.empty() ? nullptr : ctaps_.back().get(); }
    CTAPNo GetLastCTAPNo() const;
    // The first and last CTAP in which the company trades; null when none does.
    CCTAP* GetFirstTrading() const;
    CCTAP* GetLastTrading() const;
    // The CTAP whose result record this is; null when none.
    CCTAP* FindByResult(const ctap_datastruct* result) const;
    void Clear() { ctaps_.clear(); }

private:
    std::vector<std::unique_ptr<CCTAP>> ctaps_;
};

class CAccountPeriod {
public:
    CAccountPeriod(long start, long end, std::uint32_t periodId);

    long GetStartDate() const { return start_; }
    long GetEndDate() const { return end_; }
    std::uint32_t GetPeriodRecNo() const { return period_id_; }
    long GetDays() const;
    bool IsInPeriod(long date) const { return date >= start_ && date <= end_ && start_ != 0; }
    // Whether the period reaches the enhanced allowances on environmentally beneficial plant
    // (CapitalAllowancesShared.h).
    bool QualifiesForEnvironAllow() const;
    // Whether the period ends on or after the adoption of UITF abstract 40 (22 June 2005), so that it may carry a
    // UITF40 adjustment.
    bool IsUITF40Period() const;

    CCTAPCollection* GetCTAPCollection() { return &ctaps_; }
    const CCTAPCollection* GetCTAPCollection() const { return &ctaps_; }

    // Non-dormant days of the period: the days of its trading CTAPs; the whole period while it has no CTAPs.
    long GetTradingDays() const;
    // Whether the period's figures are worked out per CTAP, the accounts' profit then being each CTAP's own rather
    // than a share of the period's. The suite marks such a period; a period set up here is not one until marked.
    bool GetIsMeanAccountingPeriod() const { return mean_accounting_period_; }
    void SetIsMeanAccountingPeriod(bool mean) { mean_accounting_period_ = mean; }

    void SetTaxRatesFY1(const TAX_RATES& rates) { fy1_ = rates; }
    void SetTaxRatesFY2(const TAX_RATES& rates) { fy2_ = rates; }
    const TAX_RATES* GetTaxRatesFY1() const { return fy1_ ? &*fy1_ : nullptr; }
    const TAX_RATES* GetTaxRatesFY2() const { return fy2_ ? &*fy2_ : nullptr; }

private:
    long start_;
    long end_;
    std::uint32_t period_id_;
    CCTAPCollection ctaps_;
    std::optional<TAX_RATES> fy1_, fy2_;
    bool mean_accounting_period_ = false;
};
