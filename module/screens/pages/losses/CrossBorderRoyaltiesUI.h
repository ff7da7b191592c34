#pragma once
// "Cross Border Royalty Payments (CT600H)": the royalty payments of a CTAP listed under a prompt row, each kept
// through the entry dialog "Cross Border Royalty Payment". Rows reach the file when the page is confirmed and when
// the CTAP is changed; a deletion reaches it at once.

#include <cstdint>
#include <string>

#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kRoyaltiesDialog = 30100;
inline constexpr long kRoyaltiesPicker = 30109;
inline constexpr long kRoyaltiesList = 30101;
inline constexpr long kRoyaltiesSelect = 30110;
inline constexpr long kRoyaltiesDelete = 30102;
inline constexpr int kRoyaltyEntryDialog = 30201;
inline constexpr long kRoyaltyRecipient = 30204;
inline constexpr long kRoyaltyAddress1 = 30205;
inline constexpr long kRoyaltyAddress2 = 30206;
inline constexpr long kRoyaltyTown = 30207;
inline constexpr long kRoyaltyCounty = 30208;
inline constexpr long kRoyaltyPostcode = 30209;
inline constexpr long kRoyaltyGross = 30211;
inline constexpr long kRoyaltyAgreementText = 30212;
inline constexpr long kRoyaltyRate = 30213;
inline constexpr long kRoyaltyNotes = 30214;
inline constexpr long kRoyaltyAgreementKind = 30215;
inline constexpr long kRoyaltyType = 30216;

// Runs the page for the CTAP; 1 when confirmed, 0 when cancelled or when the rows could not all be stored.
int EditCrossBorderRoyalties(CTAPNo ctap);

// The list's address cell: each non-empty line of the four followed by ", ", then the postcode when there is one.
struct CT600CrossBorderRoyaltyNode;
std::string RoyaltyAddressCell(const CT600CrossBorderRoyaltyNode& row);
// The list's notes cell: carriage returns as blanks, line feeds dropped.
std::string RoyaltyNotesCell(const char* notes);
