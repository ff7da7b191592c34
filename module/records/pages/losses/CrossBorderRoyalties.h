#pragma once
// The CT600H royalty payments of a CTAP: rows of record type 233 of the page table, one per payment, numbered from
// sequence kind 185 of the master sequence file. The reader lists them in the CTAP's return record, one node per
// payment in the order of the record keys; the cross-border royalties page keeps them through the row functions.

#include <cstdint>
#include <vector>

#include "sharedtypes/ct600struct.h"

inline constexpr std::uint16_t kCrossBorderRoyaltyRecordType = 233;
inline constexpr int kCrossBorderRoyaltySequence = 185;

struct CT600CrossBorderRoyaltyNode {
    std::uint32_t sequence;       // the row's number; 0 until it is stored
    char recipient_name[21];
    char address_line1[41];
    char address_line2[41];
    char address_line3[26];
    char address_line4[21];
    char postcode[9];
    std::int32_t agreement_kind;  // 2 the interest and royalties agreement; 0 or 1 a double taxation agreement
    char agreement[57];
    char royalty_type[31];
    double gross_amount;
    double rate;                  // per cent of the gross amount deducted
    char notes[120];
    double tax_deducted;          // rate × gross amount / 100
    CT600CrossBorderRoyaltyNode* next;
};

inline constexpr int kCrossBorderRoyaltyAgreementInterestAndRoyalties = 2;

// Frees the list of the block and leaves it empty.
void FreeCrossBorderRoyalties(CT600CrossBorderRoyalties& block);

// Declared with the page readers: int ReadCrossBorderRoyalties(int code, bool force) lists the CTAP's rows in its
// return record unless the block is loaded and the read is not forced; 1.

// The tax deducted from a payment: gross × rate / 100.
double CrossBorderRoyaltyTaxDeducted(double gross, double rate);

// The stored rows of the CTAP code in key order (`next` null; `tax_deducted` worked out). False when the table could
// not be read (reported by the store); the rows read so far are kept.
[[nodiscard]] bool ReadCrossBorderRoyaltyRows(std::int32_t code, std::vector<CT600CrossBorderRoyaltyNode>& rows);
// Stores a row for the CTAP code: a row with a sequence is updated (inserted when it has gone), one without takes
// the next number of sequence kind 185 first and is inserted. False when it could not be stored (reported).
[[nodiscard]] bool SaveCrossBorderRoyaltyRow(CT600CrossBorderRoyaltyNode& row, std::int32_t code);
// Deletes the stored row at once; true when it is gone or was never stored.
[[nodiscard]] bool DeleteCrossBorderRoyaltyRow(std::int32_t code, std::uint32_t sequence);
