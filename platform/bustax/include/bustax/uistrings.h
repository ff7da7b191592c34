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

    // Captions of the rows the AIA additions of a CTAP are split over on the asset pools screen, one row per part
    // of the CTAP between changes of the cap. 2013: before the fall of 1 April 2012, from it to the rise of
    // 1 January 2013, and from that rise (the last two alone for a CTAP that starts on or after 1 April 2012).
    static std::string Get2013String1();
    static std::string Get2013String2();
    static std::string Get2013String3();
    // Before and from the change of 1 April 2014, 1 January 2016, 1 January 2019 and 1 January 2022.
    static std::string Get2014String1();
    static std::string Get2014String2();
    static std::string Get2016String1();
    static std::string Get2016String2();
    static std::string Get2019String1();
    static std::string Get2019String2();
    static std::string Get2022String1();
    static std::string Get2022String2();
};

// The errors the practice-management tasks left for the client. None are kept: the check shows nothing.
class PMErrors {
public:
    // Shows the errors of the tasks as warnings.
    void CheckPMTasksForErrorsPrintWarnings();
};
