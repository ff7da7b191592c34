#pragma once
// The CTAP result record as JSON: every member under its member name; dates as "YYYY-MM-DD"; the financial-year
// slices as the array "fy_slices"; each pool block as an object under its member name; links left out.

#include <nlohmann/json.hpp>

#include "sharedtypes/sharedtypes.h"

namespace host {
nlohmann::json CtapToJson(const ctap_datastruct& record);
}
