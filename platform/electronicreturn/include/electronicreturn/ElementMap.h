// The element map of the electronic return: where each element the page fillers write, named by its parent and
// its own name, goes in the CT-2014 return. An entry is mapped (a path of the 2014 return, an attribute as
// ".../@Name"), an instruction (steers the writer and writes nothing) or dropped (no place in the 2014 return; its
// target is the reason). A pair in no entry has no place at all: the return is not written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace electronicreturn {

enum class ElementMapKind { Mapped, Instruction, Dropped };

struct ElementMapEntry {
    std::uint32_t parent_id;   // ids of the module's string table (0 for names made from others)
    std::uint32_t element_id;
    const char* parent;
    const char* element;
    ElementMapKind kind;
    const char* target;        // the path (a step "Name[N]" is the Nth of a list; "=value" after it, the value a
                               // tick gives the element), the instruction or the reason
};

extern const ElementMapEntry kElementMap[];
extern const std::size_t kElementMapSize;
// Every element and attribute path of the CT-2014 return from "IRenvelope", in the schema's order.
extern const char* const kCT2014Paths[];
extern const std::size_t kCT2014PathCount;
// The element paths of the CT-2014 return whose amounts are whole pounds (the rest of its amounts carry pence).
extern const char* const kCT2014WholePoundPaths[];
extern const std::size_t kCT2014WholePoundPathCount;
// Those of them that take no amount of 0.
extern const char* const kCT2014NonZeroWholePoundPaths[];
extern const std::size_t kCT2014NonZeroWholePoundPathCount;
// Every element path whose amount (whole pounds, pounds and pence or a decimal) takes no 0.
extern const char* const kCT2014NonZeroAmountPaths[];
extern const std::size_t kCT2014NonZeroAmountPathCount;

// The first entry of the pair; null when none has it.
const ElementMapEntry* FindElementMapEntry(std::string_view parent, std::string_view element);
// The path without its list positions ("A/B[2]/C" gives "A/B/C") and without the value a tick gives its element
// ("A/B=no" gives "A/B").
std::string PathWithoutPositions(std::string_view path);
// The position of a path (list positions ignored) in the schema's order; -1 for a path the 2014 return does not have.
int CT2014PathOrder(std::string_view path);
// Whether the element at the path (list positions ignored) holds an amount in whole pounds.
bool IsCT2014WholePoundPath(std::string_view path);
// Whether it holds an amount in whole pounds above 0 (an amount that rounds to no pound has no place there).
bool IsCT2014NonZeroWholePoundPath(std::string_view path);
// Whether it holds an amount of any kind above 0 (an amount of 0.00 has no place there).
bool IsCT2014NonZeroAmountPath(std::string_view path);
// The string-table id of a name as a parent or an element of the map; 0 when the map has none.
std::uint32_t ElementMapIdOf(std::string_view name);

}  // namespace electronicreturn
