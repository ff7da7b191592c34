#pragma once
// What the fillers of the main return's pages 2 to 8 share: the fetch of a section's boxes and the small tests
// and texts they all use.

#include <cstddef>
#include <cstring>
#include <string>

#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600Fetch.h"
#include "recordstore/kqhelpers.h"

namespace ct600pages {

// One box of a section: its layout box, its label in the fetch-failure report and whether only the detailed
// return fetches it.
struct SectionBox {
    long layout_box;
    const char* label;
    bool detailed_only;
};

// Fetches the section's boxes into `boxes` (as many as the table has). A box of the detailed return only is left
// unfetched in the short return; a box whose layout box is 0 is never fetched.
template <std::size_t N>
void FetchSection(const SectionBox (&table)[N], TAXI_BOXDATA* boxes, const char* source) {
    const bool detailed = IsDetailedReturn(1);
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i].layout_box == 0 || (table[i].detailed_only && !detailed)) continue;
        static_cast<void>(FetchFacsimileBox(table[i].layout_box, &boxes[i], table[i].label, "CT600 Form Error",
                                            source, __LINE__));
    }
}

inline bool NonZero(double amount) { return kqdoubcmp(amount, 0.0) != 0; }
inline bool Positive(double amount) { return kqdoubcmp(amount, 0.0) > 0; }
inline bool Equal(double a, double b) { return kqdoubcmp(a, b) == 0; }
// The amount, or 0 when it is below 0.
inline double NotBelowZero(double amount) { return kqdoubcmp(amount, 0.0) > 0 ? amount : 0.0; }

// The text of a fixed field: up to its first NUL or its end.
inline std::string Bounded(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// A tick when `on`.
inline void Tick(bool on, TAXI_BOXDATA* boxes, int index, int fillMode, long parent, long element) {
    if (on) WriteTickBoxById(1, boxes, index, fillMode, parent, element);
}

}  // namespace ct600pages
