#pragma once
// The leased expensive cars screens: the list of the client's cars for the period (form 26000, "Leased Expensive
// Cars") and the details of one car (form 27001, "Edit Lease Details").
//
// The list shows a prompt row ("Click here to add information": a click adds a car) and one row a car with its
// add back for the whole period and their total. Select or a double-click changes a car, Delete removes it from
// the file at once, the tick "Show only account period data" hides the cars that do not count for the period and
// is written at once with the cars as they stand; OK writes the cars. Each row keeps beside its cells the figures
// it shows, so what is saved is what was shown.

#include <cstdint>
#include <string>

// What the lease details form takes and gives back.
struct LeaseDetails {
    std::string description;
    std::int32_t start = 0;
    std::int32_t end = 0;
    double retail_price = 0;
    double rental = 0;
    double add_back = 0;
    std::int32_t co2 = -1;
    std::string make_model;
    std::int32_t fuel_type = 0;
    std::int32_t trade_id = 0;
    // Nothing keyed: no description and no dates or amounts.
    bool IsEmpty() const;
};

// Opens the list screen for the current period; true when the person confirmed it (and its cars were written).
bool EditLeasedExpensiveCars();

// Runs the lease details form over `details` (as loaded from a row; a new car's are empty). True when the person
// confirmed: `details` then holds what the form shows.
bool RunLeaseDetailsForm(LeaseDetails& details, bool load);

// The CO2 figure of the form's field: -1 when empty, else the number keyed (0 for text that is no number).
std::int32_t ReadCO2Field();
// Writes the figure into the form's field: "%d" for 0 or more, empty otherwise.
void ShowCO2Field(std::int32_t co2);
// The index 0-8 of the fuel type named; 0 when none is.
std::int32_t FindFuelTypeIndex(const std::string& name);
