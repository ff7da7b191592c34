#pragma once
// The directors' remuneration memorandum of one CTAP: per director the remuneration voted for the accounting
// period, what was not paid this year, the unpaid remuneration brought forward, the part of it now paid and what
// is carried forward, a row for unspecified directors and the totals. The figures are the whole period's.

#include <cstdint>
#include <string>
#include <vector>

#include "sharedtypes/sharedtypes.h"

class CCTAP;

struct DirectorRemunerationRow {
    std::string name;
    double voted = 0;
    double unpaid_this_year = 0;
    double brought_forward = 0;
    double now_paid = 0;
    double carried_forward = 0;
    double further = 0;  // from the version-2 director details
};

// A director of a version-2 chart's details: the name and three amounts (the salary and the bonus, fee or
// commission, which make the voted remuneration, and the further figure: the exchange rate the line was converted
// at).
struct DirectorDetail {
    std::string name;
    double amounts[3] = {};
};

// Where the memorandum finds the directors. The names: those the directors' data access reads sorted for the
// period (up to 30; the name at index i is director i + 1's). The details: those of a version-2 chart, held with
// the first CTAP's return record. The names default to the ledger's directors; the details default to the
// directors' figures lines of that return record (read for it when they have not been); Set...(nullptr) puts a
// default back.
using DirectorNamesReader = std::vector<std::string> (*)();
using DirectorDetailsReader = std::vector<DirectorDetail> (*)(const CT600Struct* firstReturn);
void SetDirectorNamesReader(DirectorNamesReader reader);
void SetDirectorDetailsReader(DirectorDetailsReader reader);

class CorpTaxCalcDirectorsRemuneration {
public:
    CorpTaxCalcDirectorsRemuneration(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord)
        : client_record(client), ctap(ctap), return_record(returnRecord) {}
    void Calculate();
    // False when the options suppress the memorandum; otherwise whether there is a row.
    bool HasDirectors() const;

    G_CURRENCY* client_record = nullptr;
    CCTAP* ctap = nullptr;
    CT600Struct* return_record = nullptr;
    std::vector<DirectorRemunerationRow> rows;
    DirectorRemunerationRow totals;
    std::uint8_t several_ctaps = 0;
    std::string period_text;  // "1/4/2020 to 31/3/2021" when the period has several CTAPs
};
