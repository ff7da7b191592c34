#include "bustax/uistrings.h"

#include <cstdio>

namespace {
std::string Pounds(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return std::string("\xC2\xA3") + text;
}
}  // namespace

std::string UserInterfaceStringGenerator::GetCapitalAllowanceFYATaxCreditWarning(double entered, int /*subType*/,
                                                                                double loss, double maximum,
                                                                                double percentage) {
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g", percentage);
    return "The first year tax credit entered (" + Pounds(entered) + ") is more than can be claimed.\n" +
           "The credit is " + rate + "% of the loss surrendered (" + Pounds(loss) + "), at most " + Pounds(maximum) +
           ".";
}

void PMErrors::CheckPMTasksForErrorsPrintWarnings() {}

std::string UserInterfaceStringGenerator::GenerateAIAWarning() {
    return "The Annual Investment Allowance limit changed during this period and the capital allowance\npools "
           "give more allowance than the limit for the period.\n\nPlease select the Edit | Capital Allowances "
           "option and select\noption \"C - Pools recalculation\" to update the pools.";
}

std::string UserInterfaceStringGenerator::Get2013String1() { return "Additions AIA to 31/03/2012"; }
std::string UserInterfaceStringGenerator::Get2013String2() { return "Additions AIA 01/04/12 - 31/12/12"; }
std::string UserInterfaceStringGenerator::Get2013String3() { return "Additions AIA from 01/01/2013"; }
std::string UserInterfaceStringGenerator::Get2014String1() { return "Additions AIA to 31/03/2014"; }
std::string UserInterfaceStringGenerator::Get2014String2() { return "Additions AIA from 01/04/2014"; }
std::string UserInterfaceStringGenerator::Get2016String1() { return "Additions AIA to 31/12/2015"; }
std::string UserInterfaceStringGenerator::Get2016String2() { return "Additions AIA from 01/01/2016"; }
std::string UserInterfaceStringGenerator::Get2019String1() { return "Additions AIA to 31/12/2018"; }
std::string UserInterfaceStringGenerator::Get2019String2() { return "Additions AIA from 01/01/2019"; }
std::string UserInterfaceStringGenerator::Get2022String1() { return "Additions AIA to 31/12/2021"; }
std::string UserInterfaceStringGenerator::Get2022String2() { return "Additions AIA from 01/01/2022"; }
