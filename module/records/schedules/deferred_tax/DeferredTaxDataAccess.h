#pragma once
// The deferred tax schedules of the loaded period as the page data table dvar1350.kql keeps them: the accelerated
// capital allowances block (record 225) and the reconciliation of the tax charge (record 231), both under CTAP code
// 0 and held in the first CTAP's return record; the short-term timing differences, a header (record 229) and rows
// (record 228) per CTAP code; and the choice of last year's posting entry (record 230).
//
// The row list and the two header copies are module-wide: the list is read once and kept until a save marks it not
// loaded. Every status is answered; a refused store is reported by the record store and answered false here.

#include <cstdint>

#include "recordstore/fac.h"
#include "sharedtypes/ct600struct.h"

inline constexpr std::uint16_t kTimingDifferenceRowType = 228;
inline constexpr std::uint16_t kTimingDifferencesHeaderType = 229;
inline constexpr std::uint16_t kPreviousPostingChoiceType = 230;
inline constexpr std::uint16_t kAcceleratedCapitalAllowancesType = 225;
inline constexpr std::uint16_t kTaxChargeReconciliationType = 231;
// The master sequence counter that numbers the timing-difference rows and the posting-entry choice records.
inline constexpr int kDeferredTaxSequence = 184;

struct TimingDifferenceRow {
    std::uint32_t row_number;  // the key's sequence
    char account[256];         // the account as listed ("510", "510/1"), empty for most freeform rows
    char description[40];
    double opening_balance;
    double closing_balance;
    double other_adjustments;
    std::uint16_t reserved_1;  // always 0
    std::uint16_t reserved_2;
    double movement;  // closing - opening - other adjustments
    TimingDifferenceRow* next;
};

struct TimingDifferencesHeader {
    double total_opening;
    double total_closing;
    double total_other_adjustments;
    double total_movement;
    double current_rate;  // percentages
    double last_year_rate;
    std::uint32_t previous_posting_entry;  // 0 for none
    std::uint32_t reserved;
};

// The blocks of the first CTAP's return record (CTAP code 6); null without one.
AcceleratedCapitalAllowancesBlock* AcceleratedCapitalAllowancesOfPeriod();
TaxChargeReconciliationBlock* TaxChargeReconciliationOfPeriod();

// Field tables over a block (the calculations read the stored records through them). The rows are held in static
// storage: a table is valid until the next call of the same function.
const FAC_ROW* AcceleratedCapitalAllowancesFields(AcceleratedCapitalAllowancesBlock* block);
const FAC_ROW* TaxChargeReconciliationFields(TaxChargeReconciliationBlock* block);

// Reads the stored block (cleared first). 0 when found; else the record store's status (4 when missing).
int ReadStoredAcceleratedCapitalAllowances(AcceleratedCapitalAllowancesBlock* block);
int ReadStoredTaxChargeReconciliation(TaxChargeReconciliationBlock* block);

// Store the first CTAP's block; an all-zero block removes its record. False when the store refused (reported).
[[nodiscard]] bool SaveAcceleratedCapitalAllowances();
[[nodiscard]] bool SaveReconciliationOfTaxCharge();

// Loads the header and the rows of the CTAP code into the module's list and both header copies, unless the list is
// already loaded. False when the table could not be read.
[[nodiscard]] bool LoadTimingDifferences(std::int32_t ctapCode);
// The first row of the loaded list; null when none.
TimingDifferenceRow* GetTimingDifferenceRows();
// The screen's working copy of the header, and the copy bound to the stored record.
TimingDifferencesHeader& TimingDifferencesScreenHeader();
const TimingDifferencesHeader& TimingDifferencesStoredHeader();
// Replaces the module's list with the rows given (in order); the list takes them over.
void ReplaceTimingDifferenceRows(TimingDifferenceRow* head);
// Stores the screen's header as record 229 and every row as a record 228 under its row number. A stored row marks
// the list not loaded. False when a store was refused (reported); the rows stay in memory.
[[nodiscard]] bool SaveTimingDifferences(std::int32_t ctapCode);
// Deletes the row record {228, client, period, g_CurrentCTAPCode, row} when it exists. False when refused.
[[nodiscard]] bool DeleteTimingDifferenceRecord(std::uint32_t rowNumber);
// Frees the list and clears both header copies (the session's reset).
void ResetTimingDifferences();
// How often LoadTimingDifferences has read the file in this process (tests).
int TimingDifferencesFileReads();

// A new number from master counter 184 of dvar1000.kql; 0 when the counter file cannot be opened.
std::uint32_t NextDeferredTaxSequence();

// The previous-posting-entry choice record of the CTAP code: found (its sequence and entry) or not.
struct PreviousPostingChoice {
    bool found = false;
    std::uint32_t sequence = 0;
    std::uint32_t entry = 0;
};
PreviousPostingChoice ReadPreviousPostingChoice(std::int32_t ctapCode);
// Writes the choice record under the sequence. False when refused.
[[nodiscard]] bool WritePreviousPostingChoice(std::int32_t ctapCode, std::uint32_t sequence, std::uint32_t entry);
