#pragma once
// The warnings of one CTAP's computation: the fixed-asset additions that do not agree with the additions of the
// trial balance (the text, both sides and one line per additions account), and whether the non-corporate
// distributions warnings memorandum is due.

#include <cstdint>
#include <string>
#include <vector>

#include "sharedtypes/sharedtypes.h"

class CCTAP;
struct CTAPWarningFlags;

// One additions account of the accounts: its number, description and additions (the total rounded and negated).
struct AdditionsCheckLine {
    double account_number = 0;
    std::string account_description;
    double additions = 0;
};

class CorpTaxCalcWarnings {
public:
    // Stores the pointers (none owned); nothing is worked out until Calculate.
    CorpTaxCalcWarnings(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord, CTAPWarningFlags* flags)
        : client_record(client), ctap(ctap), return_record(returnRecord), warning_flags(flags) {}
    // The additions check when the report's additions flag (the fourth) is raised; then, always, the NCD test.
    void Calculate();
    // The warning text alone; empty before the check ran.
    std::string GetAdditionsWarningText() const { return additions_warning_text; }
    // The same text followed, on a version-2 chart, by every account of account group 317 as "%d/%d, " items;
    // empty before the check ran.
    std::string GetAdditionsMessage() const { return additions_message; }

    G_CURRENCY* client_record = nullptr;
    CCTAP* ctap = nullptr;
    CT600Struct* return_record = nullptr;
    CTAPWarningFlags* warning_flags = nullptr;
    std::uint8_t additions_warning = 0;
    std::string additions_warning_text;
    double additions_per_fixed_assets = 0;
    std::vector<AdditionsCheckLine> additions_lines;
    double additions_lines_total = 0;  // set only with two lines or more
    std::uint8_t ncd_warnings = 0;

private:
    void CheckAdditions();
    void CheckNCDWarnings();

    std::string additions_message;
};
