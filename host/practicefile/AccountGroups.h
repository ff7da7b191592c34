#pragma once

#include <set>

namespace host::practicefile {

// The tax account groups a chart account may belong to.
inline const std::set<int> kGroups = {300, 301, 303, 304, 305, 306, 310, 311, 312, 313, 314, 315, 316, 317, 319, 320};

}  // namespace host::practicefile
