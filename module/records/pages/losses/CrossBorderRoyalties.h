#pragma once
// The CT600H royalty payments of a CTAP as its return record lists them, one node per payment in the order of the
// record keys. The cross-border royalties page's reader fills the list; until it is built the list stays empty.

#include "sharedtypes/ct600struct.h"

struct CT600CrossBorderRoyaltyNode {
    char recipient_name[21];
    char address_line1[41];
    char address_line2[41];
    char address_line3[26];
    char address_line4[21];
    char postcode[9];
    std::int32_t agreement_kind;  // 2 the interest and royalties agreement; 0 or 1 a double taxation agreement
    char agreement[56];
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
