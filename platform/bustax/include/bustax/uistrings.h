// Texts of the shared business-tax library's user-interface string generator, and its practice-management errors.
#pragma once

#include <string>

class UserInterfaceStringGenerator {
public:
    // The warning shown when a first-year tax credit entered is more than the company may claim: the credit
    // entered, the business sub-type, the loss surrendered, the most that may be claimed and the credit rate (%).
    static std::string GetCapitalAllowanceFYATaxCreditWarning(double entered, int subType, double loss,
                                                              double maximum, double percentage);
    // The warning shown when a CTAP that straddles a change of the annual investment allowance cap has pools that
    // give more allowance than the CTAP's limit.
    static std::string GenerateAIAWarning();
};

// The errors the practice-management tasks left for the client. None are kept: the check shows nothing.
class PMErrors {
public:
    // Shows the errors of the tasks as warnings.
    void CheckPMTasksForErrorsPrintWarnings();
};
