#include "electronicreturn/ElectronicTaxReturn.h"

#include <cstdio>

CElectronicTaxReturnDataAccess& CElectronicTaxReturnDataAccess::instance() {
    static CElectronicTaxReturnDataAccess library;
    return library;
}

void CElectronicTaxReturnDataAccess::BeginGroup(const std::string& group) {
    writes_.push_back({"BeginGroup", "", group, ""});
}

void CElectronicTaxReturnDataAccess::SetIntegerElement(const std::string& parent, const std::string& element, int value) {
    writes_.push_back({"SetIntegerElement", parent, element, std::to_string(value)});
}

void CElectronicTaxReturnDataAccess::SetFlagElement(const std::string& parent, const std::string& element, int value) {
    writes_.push_back({"SetFlagElement", parent, element, std::to_string(value)});
}

void CElectronicTaxReturnDataAccess::SetMoneyElement(const std::string& parent, const std::string& element, double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    writes_.push_back({"SetMoneyElement", parent, element, std::string(text) == "-0.00" ? "0.00" : text});
}

void CElectronicTaxReturnDataAccess::SetTextElement(const std::string& parent, const std::string& element,
                                                    const std::string& text) {
    writes_.push_back({"SetTextElement", parent, element, text});
}
