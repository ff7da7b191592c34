/*
 * Packs free-form address lines into the return's fixed places, or puts into the fault why they do
 * not fit. Empty lines are dropped and the postcode is classified before anything is counted, so
 * the limits apply to what remains.
 */
#include "records/ct600/ReturnAddress.h"

#include <regex>

namespace {

constexpr std::size_t kLineCharacters = 28;
constexpr std::size_t kAdditionalLineCharacters = 18;

// Counts UTF-8 characters rather than bytes by skipping continuation bytes (10xxxxxx): "é" takes
// two bytes and counts once.
std::size_t Characters(const std::string& text) {
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++n;
    return n;
}

}  // namespace

bool IsReturnPostcode(const std::string& text) {
    // The whole text must match, in capitals and with one space, so "sw1a 1aa" does not count as a
    // UK postcode and becomes an address line.
    static const std::regex uk("(GIR 0AA)|((([A-Z][0-9][0-9]?)|(([A-Z][A-HJ-Y][0-9][0-9]?)|(([A-Z][0-9][A-Z])|"
                               "([A-Z][A-HJ-Y][0-9]?[A-Z])))) [0-9][A-Z]{2})");
    return std::regex_match(text, uk);
}

ReturnAddress AddressForReturn(const std::vector<std::string>& lines, const std::string& postcode,
                               const std::string& whose) {
    ReturnAddress a;
    std::vector<std::string> given;
    for (const std::string& line : lines)
        if (!line.empty()) given.push_back(line);
    if (IsReturnPostcode(postcode)) a.postcode = postcode;
    else if (!postcode.empty()) given.push_back(postcode);
    if (given.size() < 2) {
        a.fault = "the return needs at least two lines of " + whose;
        return a;
    }
    // A postcode moved into the lines counts here: four lines and a postcode of abroad make five
    // and are refused.
    if (given.size() > 4) {
        a.fault = "the return holds at most four lines of " + whose + " (three lines and one of at most 18 "
                  "characters), with a UK postcode apart";
        return a;
    }
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::size_t most = i < 3 ? kLineCharacters : kAdditionalLineCharacters;
        if (Characters(given[i]) > most) {
            a.fault = "the return holds line " + std::to_string(i + 1) + " of " + whose + " in at most " +
                      std::to_string(most) + " characters (\"" + given[i] + "\" has " +
                      std::to_string(Characters(given[i])) + ")";
            // Lines before the long one are already in the result, so a caller must test the fault
            // before using them.
            return a;
        }
        if (i < 3) a.lines.push_back(given[i]);
        else a.additional_line = given[i];
    }
    return a;
}
