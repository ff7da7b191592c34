#pragma once
// The income and chargeable-gains section of the return (record types 88 and 89 of the page data table): almost
// every figure is worked out from the CTAP's computation and the other pages' blocks on every read; only the
// intra-group income and the two brought-forward amounts are stored.

#include <cstdint>

#include "sharedtypes/sharedtypes.h"

inline constexpr std::uint16_t kIncomeRecordTypeA = 88;
inline constexpr std::uint16_t kIncomeRecordTypeB = 89;

// Loads both parts of the CTAP's section, working the section out after each part read from the file. The
// get-equal status of record type 89 (0 found) when that part was read from the file, 1 when it was loaded.
int ReadIncome(int code);
// Stores both parts (a part without data is deleted or not created), then recomputes the CTAP. True.
[[nodiscard]] bool WriteIncome(int code);
// Copies the CTAP's result record into g_CurrentCTAPData and writes the section.
void SaveIncome(int code);
// Works the whole section of the CTAP out into its return record.
void CalculateIncome(CT600Struct* record, int code);

// Works the section's totals of the CTAP out again with `taken` of the deficits of later periods brought back netted
// from its loan relationship profits (the deductions' figure, kept with the CTAP's deficits until they are worked out
// again).
void WorkOutIncomeWithDeficitsTaken(int code, double taken);

// The non-trading profits: non-trading income and gains plus the loan-relationship profits, not below 0.
double GetProfitsBeforeOtherDeductions(CT600Struct* record, int code);
// Non-trading income and gains less the amounts set against them (not floored).
double GetNonTradingIncomeAndGains(CT600Struct* record, int code);
// Brought-forward trading losses used against the profits of all the client's trades in the CTAP.
double GetMultipleTradeLossesBroughtForwardUsed(const ctap_datastruct* result);
// Box 180: the income of the CTAP's Schedule DV lists.
double GetOverseasIncome(int code);
// Box 205: the CTAP's Schedule D case VI income.
double GetOtherIncome(int ctapNo);

// The non-trading gains on intangible fixed assets (box 195) of the CTAP's return record.
double GetIntangiblesGains(const CT600Struct* record);

// Module start: clears the section's record images and caches.
void ResetIncomeState();
