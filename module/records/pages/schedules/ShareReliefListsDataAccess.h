#pragma once
// The two further CT600G lists of a CTAP, kept as the investment relief list is (one page record per row, numbered
// by the master sequence, an allocated list in the CTAP's return record):
//
//   relief for losses on shares  rows type 220 (6400-6407), header type 221 holding the CVS loss relief (6450)
//   deferral relief              rows type 222 (6500-6505), no header
//
// Neither keeps a loaded flag: every read rebuilds its list from the file, releasing the rows of the last read.
// ReadReliefForLosses, WriteReliefForLosses and ReadDeferralRelief are declared with the schedule readers.

#include <cstdint>

#include "records/pages/schedules/SchedulePageReaders.h"
#include "sharedtypes/ct600struct.h"

inline constexpr std::uint16_t kReliefForLossesRowType = 220;
inline constexpr std::uint16_t kReliefForLossesHeaderType = 221;
inline constexpr std::uint16_t kDeferralReliefRowType = 222;
inline constexpr int kReliefForLossesSequence = 182;
inline constexpr int kDeferralReliefSequence = 183;

// One disposal of shares on which a loss arose (fields 6400 to 6407), in list order.
struct ReliefForLossesRow {
    std::uint32_t row_number;  // the record's sequence; 0 until the row is first stored
    char company_name[256];
    char shares_disposed[16];
    char number_of_shares[16];
    std::int32_t date_of_issue;     // day numbers
    std::int32_t date_of_disposal;
    std::int32_t period_from;
    std::int32_t period_to;
    double period_loss;
    ReliefForLossesRow* next;
};

// One gain deferred (fields 6500 to 6505), in list order.
struct DeferralReliefRow {
    std::uint32_t row_number;
    char company_name[56];
    char original_name[56];
    std::int32_t date_of_disposal;
    double chargeable_gain;
    char issuing_company[16];
    std::int32_t date_of_issue;
    DeferralReliefRow* next;
};

// Stores every row of the CTAP's deferral relief list (a row not yet numbered takes the next number first; a row
// whose fields are all empty is deleted, or not created). 1; 0 when a row could not be numbered or stored (the
// store reported it): the rows after it are still stored.
[[nodiscard]] int WriteDeferralRelief(int code);

// Deletes the stored row of the page CTAP (g_CurrentCTAPCode) at once; a row never stored is not found and nothing
// happens. False when the table could not be had or the delete was refused (reported).
[[nodiscard]] bool DeleteStoredInvestmentReliefRow(std::uint32_t number);
[[nodiscard]] bool DeleteStoredReliefForLossesRow(std::uint32_t number);
[[nodiscard]] bool DeleteStoredDeferralReliefRow(std::uint32_t number);

// Release a chain of rows, and a block's list (left empty).
void FreeReliefForLossesRows(ReliefForLossesRow* rows);
void FreeDeferralReliefRows(DeferralReliefRow* rows);
void FreeReliefForLossesList(CT600ReliefForLosses* block);
void FreeDeferralReliefList(CT600DeferralRelief* block);
