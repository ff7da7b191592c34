// The associated-companies texts of the printed computation, by the CTAP's start date.

#include "taxdata/GroupCompanyText.h"

#include "taxdata/LegislationDates.h"

CGroupCompanyText::CGroupCompanyText(long ctapStart) {
    // The first date is inside the range and the second outside, so a CTAP starting on the restart
    // date gets the associated-companies wording.
    if (ctapStart >= CDatesDEvu::GroupCompaniesStartDate && ctapStart < CDatesDEvu::AssociatedCompaniesRestartDate) {
        title_ = "51% GROUP COMPANIES\n";
        // The year comes before the count; both branches must keep this order of placeholders.
        fy1_info_ = "Financial year %d: 51% group companies %d";
        memo_ = "MEMO: No 51% group companies\n\n";
        qip_fy_info_ = "Related 51% group companies in FY";
        companies_ = "51% group companies";
        bring_forward_header_ = "51% Group Companies";
    } else {
        title_ = "ASSOCIATED COMPANIES\n";
        fy1_info_ = "Financial year %d: associated companies %d";
        memo_ = "MEMO: No associated companies\n\n";
        qip_fy_info_ = "Associated companies in FY";
        companies_ = "Associated companies";
        bring_forward_header_ = "Associated Companies";
    }
}

std::string CGroupCompanyText::GetEnhancedMemo() const {
    // Works on a copy, so memo_ keeps the trailing newlines that are stripped here.
    std::string line = memo_;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}
