#pragma once
// An address as the electronic return holds it (the return's address structure): two or three lines of at most 28
// characters, an additional line of at most 18 and a UK postcode. The pages keep an address as up to five lines and
// a postcode of their own widths; this packs what was given, in its order, into the return's places, or says why it
// does not fit, so that a page can refuse what its return could not carry.

#include <string>
#include <vector>

struct ReturnAddress {
    std::vector<std::string> lines;  // two or three
    std::string additional_line;     // empty when there is none
    std::string postcode;            // a UK postcode, else empty (a postcode of abroad is one of the lines)
    std::string fault;               // why the address cannot go on the return; empty when it can
};

// The address of the lines given (empty ones are passed over) and the postcode. Lines go to the return's lines in
// their order; the one after the third is its additional line; a postcode that is not a UK postcode is written as
// the last line. `whose` names the address in the fault ("the recipient's address").
ReturnAddress AddressForReturn(const std::vector<std::string>& lines, const std::string& postcode,
                               const std::string& whose);

// Whether the text is a UK postcode in the form the return takes ("SW1A 1AA").
bool IsReturnPostcode(const std::string& text);
