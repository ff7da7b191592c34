// Rate-change collections of the business objects: for one kind of rate, the dated rows of the rate in force, and
// the change that matters to a period (`CRateChangeCollection::GetRateChange`). Rates are fractions (0.145 for
// 14.5%). The rows come from the numbered legislation dates (docs/legislation-dates.md).
#pragma once

#include <cstdint>
#include <vector>

// The kinds of rate the collections keep.
enum class RateChangeType : int {
    // The payable tax credit of a small or medium-sized company's surrendered R&D loss.
    SMEPayableCredit = 6,
    // The research and development credit of a large company: the expenditure credit's rates.
    LargeCompanyCredit = 7,
};

class CRateChange {
public:
    CRateChange() = default;
    CRateChange(std::int32_t date, double before, double after) : date_(date), before_(before), after_(after) {}
    // The day of the change (0 when the kind has no row on or before the period's end).
    std::int32_t GetDate() const { return date_; }
    // The rate before the change and from it.
    double GetBefore() const { return before_; }
    double GetAfter() const { return after_; }

private:
    std::int32_t date_ = 0;
    double before_ = 0;
    double after_ = 0;
};

class CRateChangeCollection {
public:
    struct Row {
        std::int32_t date;  // in force from this day
        double rate;        // fraction
    };
    explicit CRateChangeCollection(RateChangeType kind);
    // The change that matters to a period from `start` to `end`: the last change inside it when one falls inside
    // (start before the change, end on or after it), else the last change on or before `start`, whose rate from it
    // is the rate in force for the whole period. Before the first row: date 0 and rates 0.
    CRateChange GetRateChange(std::int32_t start, std::int32_t end) const;
    const std::vector<Row>& Rows() const { return rows_; }

private:
    std::vector<Row> rows_;
};
