// The electronic-return library: the one object through which the page fillers hand each value of an electronic
// CT600 to the return, element by element under its parent. Every write is recorded in order (operation, parent,
// element, value), which is what the return is built from.
#pragma once

#include <string>
#include <vector>

// One recorded write. `value` is the text as given, the integer or flag in decimal, the money with two decimals.
struct ElectronicReturnWrite {
    std::string operation;  // "BeginGroup", "SetIntegerElement", "SetFlagElement", "SetMoneyElement", "SetTextElement"
    std::string parent;
    std::string element;
    std::string value;
    bool operator==(const ElectronicReturnWrite&) const = default;
};

class CElectronicTaxReturnDataAccess {
public:
    virtual ~CElectronicTaxReturnDataAccess() = default;
    // The one library object.
    static CElectronicTaxReturnDataAccess& instance();

    // Opens a group: the rows written next name it as their parent.
    virtual void BeginGroup(const std::string& group);
    virtual void SetIntegerElement(const std::string& parent, const std::string& element, int value);
    virtual void SetFlagElement(const std::string& parent, const std::string& element, int value);
    virtual void SetMoneyElement(const std::string& parent, const std::string& element, double value);
    virtual void SetTextElement(const std::string& parent, const std::string& element, const std::string& text);

    // The writes recorded since the last Clear, in order.
    const std::vector<ElectronicReturnWrite>& Writes() const { return writes_; }
    void Clear() { writes_.clear(); }

private:
    std::vector<ElectronicReturnWrite> writes_;
};
