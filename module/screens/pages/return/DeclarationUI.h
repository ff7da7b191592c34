#pragma once
// The "Declaration" screen: per CTAP, the name and status of the person who signs the return and how the return's
// date is printed (left blank, the date the return is printed, or a date given). The figures are the CTAP's
// declaration business object's; the screen checks them with the filing rules before it saves.

#include <string>

#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kDeclarationDialog = 4900;
inline constexpr long kDeclarationDateBlank = 4914;     // radio, character 32
inline constexpr long kDeclarationDatePrinted = 4911;   // radio, character 33
inline constexpr long kDeclarationDateManual = 4912;    // radio, character 34
inline constexpr long kDeclarationDate = 4915;
inline constexpr long kDeclarationName = 4908;
inline constexpr long kDeclarationStatus = 4907;
inline constexpr long kDeclarationCTAPPicker = 4917;

// Runs the screen for the CTAP, starting at the field given (0: the first). On OK the entry is checked; a valid
// entry is saved and true answered, an invalid one shown and the screen kept. Cancel saves nothing and answers false.
bool EditDeclaration(CTAPNo ctap, long startField);

// Checks an entry with the filing rules. When it fails, one message lists the faults and false is answered.
bool ValidateDeclarationEntry(const std::string& name, const std::string& status, long manualDate,
                              bool manualDateChosen);
