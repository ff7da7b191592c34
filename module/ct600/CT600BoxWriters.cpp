/*
 * Links callback numbers to the pages' box fetchers, decides between the short and the detailed
 * return, and flattens text for a box. The full-return request is one flag shared by all callers,
 * so it stays in force until it is set back.
 */
#include "ct600/CT600BoxWriters.h"

#include <cstring>
#include <string>

#include "client/CTAPAccessors.h"
#include "client/ClientRecord.h"
#include "pages/return/DeductionsFormFilling.h"
#include "pages/return/IncomeGainsFormFilling.h"

namespace {

// The null row must stay last: the search stops at it, and a row placed after it would not be
// found.
const CT600CallbackEntry kCallbackTable[] = {
    {FetchIncomeBoxes, kIncomeCallback},
    {FetchChargeableGainsBoxes, kChargeableGainsCallback},
    {FetchDeductionsBoxes, kDeductionsCallback},
    {nullptr, 0},
};

bool g_FullReturnRequested = false;

}  // namespace

CT600BoxFetcher FindCT600Callback(std::uint16_t number) {
    for (const CT600CallbackEntry* e = kCallbackTable; e->fetcher != nullptr; ++e)
        if (e->number == number) return e->fetcher;
    return nullptr;
}

const CT600CallbackEntry* GetCT600CallbackTable() { return kCallbackTable; }

void SetFullReturnRequested(bool requested) { g_FullReturnRequested = requested; }

bool IsDetailedReturn(int fillMode) {
    if (fillMode == 2 || g_FullReturnRequested) return true;
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr) return false;
    std::uint32_t word = 0;
    std::memcpy(&word, r->lead, sizeof word);
    return word != 0;
}

const char* FlattenMultiLineText(const char* text) {
    static char buffer[512];
    std::string flat;
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        if (*p == '\r' || *p == '\n') {
            flat += ' ';
            // "a\r\nb" becomes "a b". The test keeps the step from passing the terminator when the
            // text ends in a break.
            if (p[1] != '\0') ++p;  // the character after the break goes with it
        } else {
            flat += *p;
        }
    }
    std::size_t bytes = 0;
    // 75 characters of at most 4 bytes take 300 bytes, which fits the buffer with its terminator.
    for (int chars = 0; bytes < flat.size() && chars < 75; ++chars) {
        const unsigned char c = static_cast<unsigned char>(flat[bytes]);
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // A character whose bytes are cut short at the end of the text is left out whole.
        if (bytes + len > flat.size()) break;
        bytes += len;
    }
    flat.resize(bytes);
    std::memcpy(buffer, flat.data(), flat.size());
    buffer[flat.size()] = '\0';
    return buffer;
}
