/*
 * Fetches a page's boxes from the current layout into the caller's array and reports each one that
 * cannot be found.
 */
#include "outputs/ct600/pages/framework/PageBoxes.h"

#include "recordstore/kqerror.h"
#include "winctl/boxes.h"

std::string BoxNotRetrievedMessage(const char* boxNumber) {
    return std::string("Box ") + (boxNumber != nullptr ? boxNumber : "") + " could not be retrieved";
}

int FetchPageBoxes(const PageBoxRequest* requests, std::size_t count, TAXI_BOXDATA* boxes, std::size_t slots,
                   const char* source, int line) {
    int found = 0;
    const int layout = taxi_currentlayout();
    for (std::size_t i = 0; i < count; ++i) {
        const PageBoxRequest& r = requests[i];
        // A slot outside the array is passed over without a message and is not counted.
        if (r.slot < 0 || static_cast<std::size_t>(r.slot) >= slots) continue;
        if (taxi_getbox(layout, r.layout_box, 0, &boxes[r.slot]) == 0) {
            ++found;
            continue;
        }
        // A missing box does not stop the loop; the caller sees it in the lower count.
        wp_messagebox(kCT600FormErrorTitle, r.message);
        _exgen_error(701, "Software - taxi_getbox()", 0, source, line);
    }
    return found;
}
