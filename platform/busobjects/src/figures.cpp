#include "figures.h"

#include <cstring>
#include <vector>

#include "store.h"

namespace busobjects::detail {
namespace {

Layout LayoutOf(const char* file, int recordLength, int keyWords) {
    Layout layout{file, recordLength, {0, 4, 8, 12}, {4, 4, 4, 4}, keyWords};
    return layout;
}

int KeyBytes(const FiguresKey& key) { return 4 * key.count; }

}  // namespace

bool ReadFigures(const char* file, int recordLength, const FiguresKey& key, double* out, int count) {
    std::memset(out, 0, sizeof(double) * std::size_t(count));
    if (KeyBytes(key) + 8 * count > recordLength) return false;
    std::vector<unsigned char> r(static_cast<std::size_t>(recordLength));
    if (!ReadRecord(LayoutOf(file, recordLength, key.count), key.words, r.data())) return false;
    std::memcpy(out, r.data() + KeyBytes(key), sizeof(double) * std::size_t(count));
    return true;
}

bool StoreFigures(const char* file, int recordLength, const FiguresKey& key, const double* figures, int count) {
    if (KeyBytes(key) + 8 * count > recordLength) return false;
    std::vector<unsigned char> r(static_cast<std::size_t>(recordLength), 0);
    std::memcpy(r.data(), key.words, std::size_t(KeyBytes(key)));
    std::memcpy(r.data() + KeyBytes(key), figures, sizeof(double) * std::size_t(count));
    return StoreRecord(LayoutOf(file, recordLength, key.count), r.data(), r.data());
}

}  // namespace busobjects::detail
