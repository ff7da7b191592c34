// The annual investment allowance (AIA) limit of a CTAP and its windows.
//
// The yearly caps come from the one table of the tax data (taxdata::AiaCapRows). A CTAP's limit is the cap in force
// for each part of it between changes of the cap, each part taking the cap times its days over the days of the
// year that starts on the CTAP's first day (so a twelve-month CTAP inside one cap has the whole cap, and one of 184
// days in a 365-day year 184/365 of it), each part rounded to the penny. A CTAP that starts before a change and ends
// on or after it straddles the change and is split into windows FY1 to FY3, one per part (at most three: a CTAP is
// at most twelve months long). The transitional rules hold spending inside the windows:
// - after a fall of the cap, spending from the change on is held to the limit of its own window;
// - before an increase that held earlier spending (1 January 2013, 1 April 2014, 1 January 2019), spending before
//   the change is held to what the limit would have been had the cap not risen;
// - nothing spent before the allowance began (1 April 2008) qualifies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "busobjects/CountedPtr.h"

// One window of a CTAP: its dates, the yearly cap in force in it, its part of the CTAP's limit, and the most that
// spending inside it may take (the CTAP's whole limit where no rule holds it).
struct AIAWindow {
    long start = 0;
    long end = 0;
    double cap = 0;
    double part_limit = 0;
    double spending_limit = 0;
};

// A rule that holds spending in windows `first` to `last` (0-based) to `limit` together.
struct AIASpendingRule {
    int first = 0;
    int last = 0;
    double limit = 0;
};

struct AIADetails {
    long start = 0;
    long end = 0;
    long year_days = 0;     // days of the year starting on the CTAP's first day
    double limit = 0;       // the CTAP's AIA limit
    bool straddles = false; // the CTAP straddles a change of the cap
    std::vector<AIAWindow> windows;       // one, or one per part of a straddling CTAP
    std::vector<AIASpendingRule> rules;   // the transitional rules on spending; none for a CTAP inside one cap
};

class CAIALimitCalculation {
public:
    // The CTAP's windows, limit and rules. Dates missing or reversed give no window and a limit of 0.
    AIADetails GetAIADetails(int businessType, long start, long end) const;
    // The AIA limit of the CTAP from `start` to `end`.
    double GetAIALimit(int businessType, long start, long end) const;
    // The yearly cap in force on a day (0 before the allowance began).
    double GetAIACap(int businessType, long date) const;
    // True when the period starts before a change of the cap and ends on or after it.
    bool GetStraddlesAIALimitChange(int businessType, long start, long end) const;
    // The dates of windows FY1 to FY3 of a straddling CTAP; 0 for a window the CTAP does not have and for every
    // window of a CTAP that does not straddle.
    long GetFY1StartDate(int businessType, long start, long end) const { return WindowDate(businessType, start, end, 0, true); }
    long GetFY1EndDate(int businessType, long start, long end) const { return WindowDate(businessType, start, end, 0, false); }
    long GetFY2StartDate(int businessType, long start, long end) const { return WindowDate(businessType, start, end, 1, true); }
    long GetFY2EndDate(int businessType, long start, long end) const { return WindowDate(businessType, start, end, 1, false); }
    long GetFY3StartDate(int businessType, long start, long end) const { return WindowDate(businessType, start, end, 2, true); }
    long GetFY3EndDate(int businessType, long start, long end) const { return WindowDate(businessType, start, end, 2, false); }
    // The most AIA that spending of `fy1` to `fy3` in the three windows (the total in `fy1` for a CTAP that does
    // not straddle) can take within `available` (the limit left for it), by the transitional rules.
    static double MaximumAllowance(const AIADetails& details, double available, double fy1, double fy2, double fy3);
    // Which rows the AIA additions of a CTAP are split over, for the pools screen: the CTAP meets the fall of
    // 1 April 2012 and the rise of 1 January 2013 (three rows), or straddles one named change of the cap (two
    // rows). A change that is not in the table of caps is straddled by no CTAP.
    bool AdditionsAIASplitIntoThree(int businessType, long start, long end) const;
    bool DoesPeriodStraddle1stJan2013AIALimitChangeDate(long start, long end) const;
    bool DoesPeriodStraddleApril2014AIALimitChangeDate(int businessType, long start, long end) const;
    bool DoesPeriodStraddle1stJan2016AIALimitChangeDate(long start, long end) const;
    bool DoesPeriodStraddle1stJan2019AIALimitChangeDate(long start, long end) const;
    bool DoesPeriodStraddle1stJan2022AIALimitChangeDate(long start, long end) const;
    // Any other split of the CTAP into two windows (the start of the allowance, the changes of 2010 and 2012 on
    // their own): true with the windows' texts, "to 31/03/2010" and "from 01/04/2010"; false, leaving the texts
    // alone, for a CTAP without exactly two windows.
    bool AdditionsAIASplitTwoFY(int businessType, long start, long end, std::string& first, std::string& second) const;
    // How the limit was found, one line a window: "1 April 2012 to 31 December 2012: £25,000.00 x 275/366 =
    // £18,784.15", then "AIA limit £43,647.54", and the rules on spending.
    std::string GetNarrative(int businessType, long start, long end) const;

private:
    long WindowDate(int businessType, long start, long end, int window, bool first) const;
};

namespace busobjects {
inline counted_ptr<CAIALimitCalculation> GetAIALimitCalculation() { return std::make_shared<CAIALimitCalculation>(); }
}  // namespace busobjects
