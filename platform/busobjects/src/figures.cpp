#include "figures.h"

#include <cstring>
#include <vector>

#include "store.h"

namespace busobjects::detail {
namespace {

Layout LayoutOf(const char* file, int recordLength) {
    return Layout{file, recordLength, {0, 4, 8, 0}, {4, 4, 4, 0}, 3};
}

void PackKey(unsigned char* key, const PMCO_INT_REF& client, std::uint32_t period, int ctap) {
    const std::uint32_t words[3] = {client.client_no, period, std::uint32_t(ctap)};
    std::memcpy(key, words, 12);
}

}  // namespace

bool ReadFigures(const char* file, int recordLength, const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                 double* out, int count) {
    std::memset(out, 0, sizeof(double) * std::size_t(count));
    if (12 + 8 * count > recordLength) return false;
    unsigned char key[12];
    std::vector<unsigned char> r(static_cast<std::size_t>(recordLength));
    PackKey(key, client, periodId, ctapNo);
    if (!ReadRecord(LayoutOf(file, recordLength), key, r.data())) return false;
    std::memcpy(out, r.data() + 12, sizeof(double) * std::size_t(count));
    return true;
}

bool StoreFigures(const char* file, int recordLength, const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                  const double* figures, int count) {
    if (12 + 8 * count > recordLength) return false;
    std::vector<unsigned char> r(std::size_t(recordLength), 0);
    PackKey(r.data(), client, periodId, ctapNo);
    std::memcpy(r.data() + 12, figures, sizeof(double) * std::size_t(count));
    return StoreRecord(LayoutOf(file, recordLength), r.data(), r.data());
}

}  // namespace busobjects::detail
