// The business-object model's size record of an accounting period (the tagged computation holds one per report;
// the sections that classify the company by size read it).
#pragma once

#include <cstdint>

#include "busobjects/CountedPtr.h"

class CBusinessSize {
public:
    // A record for the accounting period, not yet populated.
    static counted_ptr<CBusinessSize> Create(std::uint32_t periodId);
    explicit CBusinessSize(std::uint32_t periodId) : period_id_(periodId) {}

    // Populates the record once (again when forced). True when it is populated.
    bool EnsurePopulated(bool force);
    bool IsPopulated() const { return populated_; }
    std::uint32_t GetPeriodId() const { return period_id_; }

private:
    std::uint32_t period_id_;
    bool populated_ = false;
};
