// Text checks of the shared business-tax library, as the return's bank details use them.
#pragma once

#include <string>

class CValidation {
public:
    // Whether the name of a bank account may go on the return; `tidy` asks for the text to be tidied in place.
    // The suite's rules accept every name as it is: the text is left unchanged and the answer is true.
    static bool ValidateAccountName(std::string& /*text*/, bool /*tidy*/) { return true; }
    // The same for a building-society reference.
    static bool ValidateBuildingSocietyRef(std::string& /*text*/, bool /*tidy*/) { return true; }
};
