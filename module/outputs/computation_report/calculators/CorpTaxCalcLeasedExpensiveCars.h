#pragma once
// The schedule of leased expensive cars of one CTAP: one row per car whose lease falls in the accounting period,
// with its description, the working that shows how the disallowed rental was found and the disallowed amount, in
// one table for cars not tied to a trade and one per trade, each with its total. The texts are UTF-8.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sharedtypes/sharedtypes.h"

class CCTAP;

struct LeasedCarScheduleRow {
    std::string description;
    std::string working;
    double amount = 0;  // the disallowed rental of the accounting period
};

struct LeasedCarScheduleTable {
    std::vector<LeasedCarScheduleRow> rows;
    double total = 0;
};

class CorpTaxCalcLeasedExpensiveCars {
public:
    CorpTaxCalcLeasedExpensiveCars(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord)
        : client_record(client), ctap(ctap), return_record(returnRecord) {}
    // Loads the client's cars once (the leased-cars file is opened for it and closed again) and lays them out.
    void Calculate();
    bool HasCars() const { return has_cars != 0; }

    G_CURRENCY* client_record = nullptr;
    CCTAP* ctap = nullptr;
    CT600Struct* return_record = nullptr;
    std::uint8_t has_cars = 0;
    std::uint32_t number_of_ctaps = 0;  // set only when there are cars
    std::string period_text;            // the entire-company text of a period of several CTAPs
    LeasedCarScheduleTable untied;
    std::map<std::uint32_t, LeasedCarScheduleTable> trade_tables;  // by trade number
};
