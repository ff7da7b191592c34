#pragma once
// Restitution tax (CT600K) of a CTAP: the two amounts the person keys (restitution interest and tax already
// withheld), kept as page record 253, and the tax worked out from them over the CTAP's financial years. Only the
// two amounts are stored; everything else is worked out again at every read.

#include <cstddef>
#include <cstdint>

#include "sharedtypes/ct600struct.h"

inline constexpr std::uint16_t kRestitutionTaxRecordType = 253;

// The page's layout of the CTAP's restitution tax block.
struct RestitutionTaxBlock {
    double stored_interest;    // field 12500 as read
    double stored_withheld;    // field 12501 as read
    double k5;                 // self-assessment of tax payable before restitution tax
    double interest;           // K10
    std::uint32_t year1;       // first financial year of the CTAP
    double interest1;          // interest apportioned to year 1, whole pounds
    double rate1;              // percent
    double tax1;               // to the penny
    std::uint32_t year2;       // 0 when the CTAP lies in one financial year
    double interest2;
    double rate2;
    double tax2;
    double k20;                // total restitution tax
    double k25;                // tax already withheld
    double k30;                // self-assessment of tax payable after restitution tax
    double k35;                // restitution tax now payable
    std::uint8_t loaded;
    std::uint8_t has_interest;
};
// The total sits where the tax payable and the computation report read it.
static_assert(offsetof(RestitutionTaxBlock, k20) == 96);
static_assert(sizeof(RestitutionTaxBlock) <= sizeof(CT600Struct::restitution_tax));

// The block as the CTAP's return record holds it, and its store back.
RestitutionTaxBlock RestitutionTaxBlockOf(const CT600Struct& r);
void SetRestitutionTaxBlock(CT600Struct& r, const RestitutionTaxBlock& block);

// Declared with the return page readers:
//   int ReadRestitutionTax(int code, bool force);  the stored amounts and the tax worked out from them; 1.

// Stores the two amounts as the CTAP's record 253 (updated when there, else inserted). False when the store
// failed (reported by the record store).
[[nodiscard]] bool WriteRestitutionTax(std::int32_t code, double interest, double withheld);

// Works out K5, the apportionment over the CTAP's financial years, K20, K30 and K35 from the block's interest and
// K25; a K25 above K20 counts as 0. Nothing without the CTAP's return record or result record; a year row that
// does not apply keeps what it held.
void CalculateRestitutionTax(std::int32_t code, RestitutionTaxBlock& block);

// True when the return record has restitution interest above 0.
bool HasRestitutionInterest(const CT600Struct* r);
