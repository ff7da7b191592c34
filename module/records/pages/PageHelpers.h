#pragma once
// Small services that pages, fillers and reports share.

#include <cstddef>
#include <cstdint>
#include <string>

#include "sharedtypes/sharedtypes.h"

struct KQ_FCB;

// Appends `text` and "\r\n" to the zero-ended text in `buffer` (`size` bytes with the terminator) when `text` is
// not empty, cutting at the buffer's end (never inside a character); returns `buffer`. An empty text returns
// `text` and leaves the buffer alone.
const char* AppendLineWithCRLF(char* buffer, std::size_t size, const char* text);

// Re-reads the return blocks a saved page may have changed; true when the four figures that decide the short
// return are all 0.
bool RefreshCT600AfterPageSave(std::int32_t code);

// The tax district of the client's corporation-tax (`corporate`) or PAYE (`paye`) reference: the text and name
// it found and whether the reference was not on file.
extern char g_TaxDistrictText[256];
extern char g_TaxDistrictName[256];
extern bool g_TaxDistrictNotFound;
bool BuildTaxDistrictText(bool corporate, bool paye);
bool BuildTaxDistrictTextOpen(KQ_FCB* districts, bool corporate, bool paye);
bool IsValidTaxDistrictCharacter(char c);

// The loaded client's corporation-tax reference as the return carries it: the two halves of its stored reference
// joined (the ten-digit reference); empty when none is stored.
std::string ClientTaxReference();
// The loaded client's tax district: the office prefix of its stored reference (the period's own prefix when it has
// one) and the district's name from the districts file, empty when the district is not on file. Both are empty
// when the client has no district.
void ClientTaxDistrict(std::string* code, std::string* name);

// Writes `amount` down on the reducing balance at `rate` a year (at most `cap` a year when not 0) from `start` to
// `end` by whole months; what is left, never below 1.0.
double ApportionAmountByMonths(double amount, long start, long end, long anniversary, double cap, double rate);

// Mark the client in use in the data flags of one CTAP (code 0: every CTAP). False when a flag could not be stored.
[[nodiscard]] bool SetClientInUse(std::int32_t code);
[[nodiscard]] bool SetClientInUseForAllCTAPs(const G_CURRENCY* record);
[[nodiscard]] bool SetClientInUseForCTAP(const PMCO_INT_REF& client, std::uint32_t periodId, std::uint32_t ctap);
void NotifyPracticeManagerEvent(int event);
