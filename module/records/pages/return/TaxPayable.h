#pragma once
// The tax payable section of the return (record type 55): reliefs in terms of tax, the net corporation tax
// liability, tax chargeable, income tax deducted and the tax payable or income tax repayable.

#include <cstdint>
#include <string>
#include <vector>

#include "records/pages/return/ReturnPageReaders.h"
#include "recordstore/fac.h"
#include "sharedtypes/ct600struct.h"

// The module-wide work image of record type 55 and its per-CTAP caches (null for a code other than 6, 7, 13, 14).
extern CT600Deductions g_TaxPayableImage;
CT600Deductions* TaxPayableCache(std::int32_t code);
const FAC_ROW* TaxPayableFieldTable();

// The supplementary charge on ring-fence trades as the ring-fence section last derived it.
double RingFenceSupplementaryCharge(const CT600Struct& r);
// The ring-fence section's tax at the supplementary charge rate, which the version-3 tax chargeable adds.
double RingFenceTaxAtSupplementaryChargeRate(const CT600Struct& r);

// Box 526, the coronavirus support schemes overpayments now due: the grants received (box 471) and the job retention
// bonus and other overpayments (474) less the grants the company was entitled to (472) and the overpayments already
// assessed or disclosed (473).
double CoronavirusOverpaymentsNowDue(double received, double entitlement, double alreadyAssessed,
                                     double otherOverpayments);

// Declared with the other return-page readers:
//   std::int32_t ReadDeductions(std::int32_t code);  loads and works out the block, the tax payable and the
//                                                    self-assessment of tax payable

// Sets both current-CTAP globals to the code, recomputes the CTAP when asked, then stores the block as record
// type 55 and clears its loaded flag when a record operation was run. 1.
[[nodiscard]] std::int32_t WriteDeductions(std::int32_t code, bool recompute);

// The box 450 limit: a double taxation relief total is accepted while it is not above the CTAP's corporation tax
// chargeable less the investment relief and the community investment relief.
bool Box450WithinLimit(std::int32_t code, double total);
// The message shown when the total is above the limit, by the edition of the CTAP's return.
const char* Box450LimitMessage(std::int32_t code);

// The double taxation relief as keyed: its parts (the tonnage training allowance, the relief excluding it, the relief
// brought back and the eligible unrelieved foreign tax claimed), before the limit of the tax it may relieve.
double KeyedDoubleTaxationRelief(const CT600Struct& r);

// What the CTAP's last reads took of a claim or relief keyed above what it may relieve, one text each naming the
// figure keyed, the most it may relieve and what is taken: group relief and group relief for carried-forward losses
// above the profits left for them (boxes 310, 312), community investment relief and double taxation relief above
// the tax left for them (boxes 445, 450), and, with `surrenders`, each kind surrendered as group relief above what is
// available to surrender (`SurrendersAboveAvailable`; a caller that has refused those already passes false), a loss
// brought back from a later period above the profits the CTAP's own loss and its group relief leave it (box 160; a
// company of one trade). Then
// the relief on each repayment of a loan to a participator brought forward, which is not this CTAP's but the
// period's the loan was made in. None when nothing was limited.
std::vector<std::string> ReliefLimitWarnings(std::int32_t code, bool surrenders = true);
// One text for each kind the CTAP surrenders as group relief above the amount available to surrender, naming both
// figures (the amounts surrendered stand as keyed: the return is not made while one stands). None when none is.
std::vector<std::string> SurrendersAboveAvailable(std::int32_t code);
