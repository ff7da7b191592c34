// A client's accounting periods as the business objects hand them out: in date order, each with its start and end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sharedtypes/recordkeys.h"

class CBrokerAccountPeriod {
public:
    CBrokerAccountPeriod(long start, long end, std::uint32_t id) : start_(start), end_(end), id_(id) {}
    long GetStartDate() const { return start_; }
    long GetEndDate() const { return end_; }
    std::uint32_t GetPeriodId() const { return id_; }

private:
    long start_;
    long end_;
    std::uint32_t id_;
};

class CAccountPeriodCollection {
public:
    std::size_t Size() const { return periods_.size(); }
    // The period at `index` (0 the earliest); null past the end.
    const CBrokerAccountPeriod* GetAccountPeriodFromIndex(std::size_t index) const {
        return index < periods_.size() ? &periods_[index] : nullptr;
    }
    void Add(const CBrokerAccountPeriod& period) { periods_.push_back(period); }

private:
    std::vector<CBrokerAccountPeriod> periods_;
};

// The client's accounting periods from the period index, earliest first; a period whose start cannot be
// established starts at 0.
CAccountPeriodCollection GetClientAccountPeriods(const PMCO_INT_REF& client);
