// Corporation tax paid on account (`CCorpPaymentsOnAccount`): the statutory due dates by payment type, and the
// quarterly instalments a CTAP calls for.
//
// Payment types:
//   0    the normal due date, nine months and one day after the CTAP's end;
//   1-4  the quarterly instalments of a large company, or of a very large company when asked for one;
//   5-7  the three instalments of a company with ring-fence profits.
// Months are counted from a date to the same day of the later month (its last day when it has no such day); an
// instalment counted on from an instalment that falls on a month's last day falls on the last day of its month,
// as does a final instalment counted from a CTAP ending on a month's last day. The rules and their sources are
// listed in docs/legislation-dates.md. Dates are day numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sharedtypes/recordkeys.h"

class CCorpPaymentsOnAccount {
public:
    // The due date of the payment type for the CTAP (number 1-4) of the client's accounting period (period id);
    // 0 when the period or the CTAP is not known, or the CTAP has no instalment of that type.
    static std::int32_t GetDueDate(const PMCO_INT_REF& client, long periodId, int ctapNo, int paymentType,
                                   bool veryLarge);
    // The same for a CTAP given by its dates.
    static std::int32_t GetDueDateForDates(std::int32_t start, std::int32_t end, int paymentType, bool veryLarge);
};

namespace instalments {

// What decides whether a CTAP's tax is paid by instalments, and what the instalments come to.
struct InstalmentCompany {
    std::int32_t start = 0, end = 0;  // the CTAP
    double profits = 0;               // profits chargeable with franked investment income from outside the group
    double liability = 0;             // total liability payable by quarterly instalments (not the ring fence tax)
    double ring_fence_liability = 0;  // corporation tax and supplementary charge on ring fence profits
    int companies = 0;                // the companies sharing the thresholds besides this one
    bool large_before = false;        // the company was large in the twelve months before the CTAP
};

enum class CompanySize { NotLarge, Large, VeryLarge };

struct Instalment {
    std::int32_t date = 0;
    double amount = 0;
};

struct InstalmentPlan {
    CompanySize size = CompanySize::NotLarge;
    std::string reason;               // why the CTAP has instalments or has none, in a sentence
    double large_threshold = 0;       // £1.5 million shared and pro-rated
    double very_large_threshold = 0;  // £20 million shared and pro-rated (0 before very large companies)
    double first_time_limit = 0;      // £10 million shared and pro-rated
    double liability_limit = 0;       // £10,000 pro-rated (£5,000 for a CTAP ending before 1 July 2000)
    double months = 0;                // the CTAP's length in months: whole months and spare days / 30, to 2 places
    bool first_time = false;          // large for the first time in twelve months, within the first-time limit
    std::string threshold_working;    // how the large company threshold was worked ("£1,500,000 x 184/365 / 2")
    std::string very_large_working;   // the same for the very large company threshold (empty before them)
    std::vector<Instalment> main;        // due dates and amounts of the instalments of `liability`
    std::vector<Instalment> ring_fence;  // those of `ring_fence_liability`
};

// The CTAP's length in months as the instalment amounts count it.
double CTAPMonths(std::int32_t start, std::int32_t end);
// Whether the company is large or very large for the CTAP, and its instalments: a large company's liability falls
// due in up to four instalments of 3 / months of it each (the last takes what is left), a very large company's the
// same at its earlier dates, the ring fence tax in up to three instalments of 4 / months of it each.
InstalmentPlan PlanQuarterlyInstalments(const InstalmentCompany& company);
const char* CompanySizeName(CompanySize size);
// The company's size for the CTAP as the workings and the form state it: the size's name, or "Not large (large
// for the first time)" where the first-time rule leaves the tax due in one payment.
std::string CompanySizeText(const InstalmentPlan& plan);

}  // namespace instalments
