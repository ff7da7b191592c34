#include "electronicreturn/ElementMap.h"

#include <map>
#include <set>
#include <string>
#include <utility>

namespace electronicreturn {

const ElementMapEntry* FindElementMapEntry(std::string_view parent, std::string_view element) {
    static const std::map<std::pair<std::string, std::string>, const ElementMapEntry*> index = [] {
        std::map<std::pair<std::string, std::string>, const ElementMapEntry*> m;
        for (std::size_t i = 0; i < kElementMapSize; ++i)
            m.emplace(std::make_pair(std::string(kElementMap[i].parent), std::string(kElementMap[i].element)),
                      &kElementMap[i]);  // the first entry of a pair wins
        return m;
    }();
    const auto it = index.find({std::string(parent), std::string(element)});
    return it == index.end() ? nullptr : it->second;
}

std::string PathWithoutPositions(std::string_view path) {
    std::string out;
    bool inPosition = false;
    for (char c : path) {
        if (c == '=') break;
        if (c == '[') inPosition = true;
        else if (c == ']') inPosition = false;
        else if (!inPosition) out += c;
    }
    return out;
}

int CT2014PathOrder(std::string_view given) {
    const std::string path = PathWithoutPositions(given);
    static const std::map<std::string, int, std::less<>> order = [] {
        std::map<std::string, int, std::less<>> m;
        for (std::size_t i = 0; i < kCT2014PathCount; ++i) m.emplace(kCT2014Paths[i], static_cast<int>(i));
        return m;
    }();
    const auto it = order.find(path);
    return it == order.end() ? -1 : it->second;
}

bool IsCT2014WholePoundPath(std::string_view given) {
    static const std::set<std::string, std::less<>> paths(kCT2014WholePoundPaths,
                                                          kCT2014WholePoundPaths + kCT2014WholePoundPathCount);
    return paths.find(PathWithoutPositions(given)) != paths.end();
}

bool IsCT2014NonZeroWholePoundPath(std::string_view given) {
    static const std::set<std::string, std::less<>> paths(
        kCT2014NonZeroWholePoundPaths, kCT2014NonZeroWholePoundPaths + kCT2014NonZeroWholePoundPathCount);
    return paths.find(PathWithoutPositions(given)) != paths.end();
}

bool IsCT2014NonZeroAmountPath(std::string_view given) {
    static const std::set<std::string, std::less<>> paths(kCT2014NonZeroAmountPaths,
                                                          kCT2014NonZeroAmountPaths + kCT2014NonZeroAmountPathCount);
    return paths.find(PathWithoutPositions(given)) != paths.end();
}

std::uint32_t ElementMapIdOf(std::string_view name) {
    for (std::size_t i = 0; i < kElementMapSize; ++i) {
        if (kElementMap[i].element_id != 0 && name == kElementMap[i].element) return kElementMap[i].element_id;
        if (kElementMap[i].parent_id != 0 && name == kElementMap[i].parent) return kElementMap[i].parent_id;
    }
    return 0;
}

}  // namespace electronicreturn
