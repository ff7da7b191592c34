#pragma once
// The CTAP result record as JSON: every member under its name (the record's numbered fields under names of what they
// hold); money to the penny, rates and factors as computed; dates as "YYYY-MM-DD"; the financial-year slices as the
// array "fy_slices"; each pool block as an object under its member name; links left out.
// And the CTAP's tax lines: the tax of each financial year, the marginal relief and the corporation tax chargeable
// as the return states them (each line to the penny, so that they add up), then the reliefs in terms of tax down to
// the tax payable.

#include <nlohmann/json.hpp>

#include "ctax/figures.h"
#include "sharedtypes/sharedtypes.h"

namespace host {

// An amount to the penny (halves away from zero), never -0.
double Money(double amount);

nlohmann::json CtapToJson(const ctap_datastruct& record);

// The tax lines of a computed CTAP of the loaded client.
using ctax::SliceTax;
using ctax::TaxedPart;
using ctax::TaxLines;
using ctax::ReadTaxLines;
nlohmann::json TaxLinesToJson(const TaxLines& lines);

// The company name, registration number and address lines the CTAP's return record holds; null without one.
nlohmann::json ReturnCompanyJson(const ctap_datastruct& record);

// What `ctax compute --json` prints of a computed CTAP of the loaded client: the record, its tax lines and the
// company information of its return.
nlohmann::json CtapFiguresJson(G_CURRENCY* client, const ctap_datastruct& record);

}  // namespace host
