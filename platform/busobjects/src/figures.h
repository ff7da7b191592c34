// Business objects kept as one record of doubles per CTAP: a key of u32 words ({client number, period id, CTAP
// number}, and for some objects a trade id), then the figures, eight bytes each, right after the key; the rest of the
// record is reserved (0).
#pragma once

#include <cstdint>

#include "sharedtypes/recordkeys.h"

namespace busobjects::detail {

// The key of a CTAP's record: three words, or four with the trade id.
struct FiguresKey {
    std::uint32_t words[4];
    int count;
};
inline FiguresKey CTAPKey(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo) {
    return FiguresKey{{client.client_no, periodId, std::uint32_t(ctapNo), 0}, 3};
}
inline FiguresKey TradeKey(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, std::uint32_t tradeId) {
    return FiguresKey{{client.client_no, periodId, std::uint32_t(ctapNo), tradeId}, 4};
}

// Reads `count` figures of the key's record into `out`. False (and `out` zeroed) when the file or the record is
// missing.
bool ReadFigures(const char* file, int recordLength, const FiguresKey& key, double* out, int count);
// Stores (inserts or replaces) the key's figures, creating the file when it does not exist.
bool StoreFigures(const char* file, int recordLength, const FiguresKey& key, const double* figures, int count);

inline bool ReadFigures(const char* file, int recordLength, const PMCO_INT_REF& client, std::uint32_t periodId,
                        int ctapNo, double* out, int count) {
    return ReadFigures(file, recordLength, CTAPKey(client, periodId, ctapNo), out, count);
}
inline bool StoreFigures(const char* file, int recordLength, const PMCO_INT_REF& client, std::uint32_t periodId,
                         int ctapNo, const double* figures, int count) {
    return StoreFigures(file, recordLength, CTAPKey(client, periodId, ctapNo), figures, count);
}

}  // namespace busobjects::detail
