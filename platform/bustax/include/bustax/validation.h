// Text checks of the shared business-tax library, as the return's pages and the electronic filing use them. Each
// answers true when the data may go on an electronic return.
#pragma once

#include <string>

class CValidation {
public:
    // Whether the name of a bank account may go on the return; `tidy` asks for the text to be tidied in place.
    // The suite's rules accept every name as it is: the text is left unchanged and the answer is true.
    static bool ValidateAccountName(std::string& /*text*/, bool /*tidy*/) { return true; }
    // The same for a building-society reference.
    static bool ValidateBuildingSocietyRef(std::string& /*text*/, bool /*tidy*/) { return true; }

    // A text the return's schema takes: valid UTF-8, no control characters and none of "£", "$", "#", "~", "€";
    // empty only when `allowEmpty`.
    static bool ValidateForEfiling(const std::string& text, bool allowEmpty);
    // An address line: at most 40 characters, fit for filing (empty allowed).
    static bool ValidateAddressLine(const std::string& line);
    // A UK postcode ("SW1A 1AA", the space optional); empty allowed unless `required`.
    static bool ValidateAddressPostCode(const std::string& postcode, bool required);
    // The address as a whole: its first line and its postcode are given, and no line is given after an empty one.
    static bool ValidateAddressLines(const std::string& line1, const std::string& line2, const std::string& line3,
                                     const std::string& line4, const std::string& postcode);
    // A company registration number: empty, or 2 to 8 capital letters and digits.
    static bool ValidateRegistrationNumber(const std::string& number);
    // A unique taxpayer reference: ten digits.
    static bool ValidateUTRLength(const std::string& reference);
    // The declarant's name (2 to 56 characters) and status (2 to 40), each fit for filing.
    static bool ValidateDeclarationName(const std::string& name);
    static bool ValidateDeclarationStatus(const std::string& status);
    // The end of a return's period (day numbers): a date on or after its start, at most twelve months on.
    static bool ValidateEndDate(long start, long end);
};
