// The tax of each financial year of a CTAP under the non-corporate distribution rules, as the NCD module gives it
// to the corporation-tax computation.
//
// In a year with an NCD rate, the part of the year's profits distributed to non-corporate shareholders (the part
// charged) pays at least the NCD rate; the rest of the profits pays the underlying rate, the rate the company's
// profits would pay without the rules (the rate the computation applied to the year's slice). Without the rules
// the year's profits pay the underlying rate.
#pragma once

#include <cstddef>
#include <vector>

class CNCDCTAPData;

class CNCDFinancialYearData {
public:
    CNCDFinancialYearData(int year, double profits, double charged, double ncdRate, double underlyingRate)
        : year_(year), profits_(profits), charged_(charged), ncd_rate_(ncdRate), underlying_rate_(underlyingRate) {}

    int GetFinancialYear() const { return year_; }
    double GetProfits() const { return profits_; }
    double GetCharged() const { return charged_; }
    double GetNCDRate() const { return ncd_rate_; }
    double GetUnderlyingRate() const { return underlying_rate_; }
    // The part charged at the NCD rate.
    double GetTaxAtNCDRate() const;
    // The rest of the profits (not below 0) at the underlying rate.
    double GetTaxAtUnderlyingRate() const;
    // The year's profits at the underlying rate: the tax without the rules.
    double GetTax() const;

private:
    int year_;
    double profits_;
    double charged_;
    double ncd_rate_;
    double underlying_rate_;
};

class CNCDFinancialYearDataCollection {
public:
    std::size_t Size() const { return items_.size(); }
    // The i-th year (0 for the first); null beyond the last.
    const CNCDFinancialYearData* Item(std::size_t i) const { return i < items_.size() ? &items_[i] : nullptr; }
    void Add(const CNCDFinancialYearData& item) { items_.push_back(item); }
    void Clear() { items_.clear(); }

private:
    std::vector<CNCDFinancialYearData> items_;
};

// The CTAP's tax without the rules (`tax`: each year's GetTax) and under them (`ncdTax`: each year's tax at the NCD
// rate and at the underlying rate). True when the tax under the rules is the higher. False (both 0) for null data.
bool IsNCDTaxHigher(const CNCDCTAPData* data, double* tax, double* ncdTax);
