// The structures and buildings of a CTAP as the record file keeps them (btba010.h describes the file).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "btba/btba010.h"

// The CTAP's structures in building-number order. False, with the reason in `failure`, when the file cannot be read
// or a record is damaged; a missing file holds none.
[[nodiscard]] bool btba010_read_structures(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo,
                                           std::vector<StructuresAndBuildingsDetailsWrapper>* out,
                                           std::string* failure);
