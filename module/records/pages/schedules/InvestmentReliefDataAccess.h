#pragma once
// CT600G investment relief of a CTAP: one row per qualifying company (page record 218, numbered by the master
// sequence) and the header holding the CTAP's total (record 219). The total is always worked out from the rows.

#include <cstdint>

#include "sharedtypes/ct600struct.h"

inline constexpr std::uint16_t kInvestmentReliefRowType = 218;
inline constexpr std::uint16_t kInvestmentReliefHeaderType = 219;
inline constexpr int kInvestmentReliefSequence = 181;

// One qualifying company, as stored (fields 6300 to 6306), in list order.
struct InvestmentReliefRow {
    std::uint32_t row_number;  // the record's sequence; 0 until the row is first stored
    char company_name[256];
    std::int32_t shares;
    double nominal_value;
    std::int32_t date_of_issue;  // day number
    double amount_subscribed;
    double investment_relief;
    char cvu_reference[25];
    InvestmentReliefRow* next;
};

// Declared with the schedule readers:
//   int ReadInvestmentRelief(int code, bool force);  the rows (the old list freed) and their total; 1.

// Stores the header (a zero total deletes it) and every row of the block; a row not yet numbered takes the next
// number. Every store that ran clears the loaded flag. False when a store failed (reported by the record store) or
// a row could not be numbered; the rows after it are still stored.
[[nodiscard]] bool WriteInvestmentRelief(std::int32_t code);

// Releases a chain of rows, and the block's list (left empty).
void FreeInvestmentReliefRows(InvestmentReliefRow* rows);
void FreeInvestmentReliefList(CT600InvestmentRelief* block);
