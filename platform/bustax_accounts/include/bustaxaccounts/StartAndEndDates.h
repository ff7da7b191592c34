// A period given by its start and end dates (day numbers).
#pragma once

class CStartAndEndDates {
public:
    CStartAndEndDates() = default;
    CStartAndEndDates(long start, long end) : start_(start), end_(end), origin_end_(end) {}

    long GetStartDate() const { return start_; }
    long GetEndDate() const { return end_; }
    // The end the period was made with, kept when the end is moved.
    long GetOriginEndDate() const { return origin_end_; }
    void SetStartDate(long start) { start_ = start; }
    void SetEndDate(long end) { end_ = end; }
    // True when the date lies in the period, both ends included.
    bool InRange(long date) const { return date >= start_ && date <= end_; }
    // Days from start to end inclusive; 0 when the end is before the start.
    long GetDays() const { return end_ >= start_ ? end_ - start_ + 1 : 0; }

private:
    long start_ = 0;
    long end_ = 0;
    long origin_end_ = 0;
};
