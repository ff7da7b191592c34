#pragma once
// The accounting period and its CTAPs: the period details of the client record, the period record of the
// period-pools file, the CTAP collection with one result record per CTAP, and small helpers over periods,
// CTAP data and unattended runs. The helper classes are stateless; build them on the stack.

#include <cstdint>

#include "sharedtypes/sharedtypes.h"

class CCTAP;

// The period record of the loaded period (period-pools record code 1).
extern PERIOD_DATA g_PeriodData;
// Set while a saved posting entry is being restored (an unattended run).
extern bool g_RestoringSavedPeriod;

class AccountPeriodDetailsDataAccess {
public:
    // Fills the period members of the record from its posting entry. True when a period was found and read;
    // false when the entry has no period, the period's index record is missing or belongs to another client,
    // or the period's start is not known and the person cancelled the period-start dialog (asked only when the
    // record already has a result chain; an unattended run fails without asking).
    bool ReadPeriodDetails(G_CURRENCY* record);
    // `period_id` and `entry_variant` from the posting file's entry record of `posting_entry_no`.
    void ReadPostingEntryPeriod(G_CURRENCY* record);
    // The period id of a posting entry (0 when none); its variant into *variant.
    std::uint32_t LookupPostingEntryPeriod(const char* chart, const char* postingCode, std::uint32_t entry,
                                           std::int32_t* variant);
    bool PostingEntryExists(const char* chart, const char* postingCode, std::uint32_t entry);
    // Reads the period's index record and the period record; see ReadPeriodDetails for the answer.
    bool ReadPeriodRecord(G_CURRENCY* record);
};

class AccountPeriodHelper {
public:
    // Without lookup the record's `period_no`; with it, the period number found walking the accounting-period
    // index down from the date (-1 when none).
    std::int32_t GetPeriodNumber(const G_CURRENCY* record, long date, bool lookup);
    // The period number found walking the index up from the date (-1 when none).
    std::int32_t GetFollowingPeriodNumber(const G_CURRENCY* record, long date);
};

class BusinessTaxPeriods {
public:
    // Reads the client's details and the period record {period id, 1, trade} into *out (g_PeriodData when out
    // is it; otherwise g_PeriodData is kept as it was). Answers true when the period record was found.
    bool ReadPeriodData(std::uint32_t clientNo, std::uint32_t periodId, PERIOD_DATA* out,
                        std::uint32_t ignoredPeriodId, std::uint32_t trade);
    // Writes g_PeriodData as the period record of the record's period and the trade: updated, inserted, or
    // deleted when it holds nothing; a stored record that was not read into g_PeriodData is left as it is. False
    // when the file could not be had or the store refused the write (reported), or without a record.
    [[nodiscard]] bool WritePeriodData(const G_CURRENCY* record, std::uint32_t trade);

    // Across the trades of a company with several (capital_allowances/pools/PoolRecalculation.cpp): the AIA the
    // other trades active from `start` to `end` used (their pools' and their individually treated assets'), and
    // their small-pool write-offs, in CTAP `ctapNo` of the loaded period or, with 0, in all its CTAPs; unrounded.
    double GetAIAUsedByOtherTrades(const PMCO_INT_REF& client, long start, long end, std::uint32_t trade,
                                   int ctapNo = 0);
    double GetSpecialPoolWriteOffOfOtherTrades(const PMCO_INT_REF& client, long start, long end,
                                               std::uint32_t trade);
    double GetGeneralPoolWriteOffOfOtherTrades(const PMCO_INT_REF& client, long start, long end,
                                               std::uint32_t trade);
    // The AIA of every trade's pools of every CTAP of the loaded period set to 0 (before all trades are worked out
    // again). False when a store failed.
    [[nodiscard]] bool ResetAIAUsedForAllTrades(const PMCO_INT_REF& client);
};

class CTAPsInitialisation {
public:
    // Builds the record's CAccountPeriod with its CTAPs and result records. False when the trades' pools carried
    // forward could not be stored, or a single CTAP's records of later CTAPs could not be removed (reported by the
    // record store).
    [[nodiscard]] bool InitialiseCTAPs(G_CURRENCY* record);
    void BuildCTAPs(G_CURRENCY* record);
    void SetTradingDays(G_CURRENCY* record);
    // Deletes the period's pool records of the later CTAPs and its later-CTAP note, when present. False when a
    // delete was refused (reported); the other deletes still run.
    [[nodiscard]] bool RemoveSingleCTAPRecords(G_CURRENCY* record, std::uint32_t trade);

    ctap_datastruct* AllocateCTAPData();
    void FreeCTAPData(ctap_datastruct* data);
    void FreeCTAPChain(G_CURRENCY* record);
    // A deep copy with links cleared, or null (never a partial record).
    ctap_datastruct* CopyCTAPData(const ctap_datastruct* source);
};

class CTAPDataCheck {
public:
    // Period-pools code of the last CTAP that has a pool record for the period; 0 when none.
    std::int32_t FindLastCTAPWithPoolRecord(std::uint32_t periodId);
    // CTAP code of the last CTAP with any page record of the type; -1 when none.
    std::int32_t FindLastCTAPWithRecordList(std::uint32_t periodId, std::uint16_t recordType);
    // CTAP code of the last CTAP with the single page record (sequence 0) of the type; -1 when none.
    std::int32_t FindLastCTAPWithRecord(std::uint32_t periodId, std::uint16_t recordType);
};

class UnattendedRunCheck {
public:
    // A computation driver is running, or the posting entry it saved is being restored.
    bool IsUnattended() const;
};

// Number of the posting entries of the client's posting file whose period id is `periodFilter` (every entry
// with 0). With `rows`, also a malloc'ed array of {entry id, period id} pairs ended by a zero pair, the
// caller's to free; null when there are none.
int LoadPostingInfo(std::uint32_t periodFilter, const char* chart, std::uint32_t clientNo, std::uint32_t** rows);

// The CTAP number of the client's CTAP row (as the practice-management service splits the client's period) with
// exactly these dates; 1 when no row has them.
std::int32_t GetCTAPNoForDates(const G_CURRENCY* client, long start, long end);
