// The business accounting periods of a client, as the accounts-production library's file of them answers.
//
// A client's business accounting periods are its accounting periods of the period index dvar1202.kql (records of
// kind 1: the period's end and its id; see taxdata/DatesDataAccess.h). A period starts where the dates service
// says (CDatesDataAccess::GetPeriodStart): the day after the previous period's end, or for the earliest period the
// company's first-period start, incorporation or trade date. Every call opens the index read-only and closes it.
#pragma once

#include <cstdint>
#include <string>

struct fvex_BAP {
    std::uint32_t client = 0;
    std::uint32_t id = 0;  // the period id (period number of the index)
    long end = 0;          // day number

    // The period's end as the period lists describe it: "dd/mm/yyyy"; empty when the period has no end.
    std::string period_end_date_description() const;
    // The client's period of id `periodId` into *out. False when the client has none of that id.
    static bool find_by_id(std::uint32_t client, std::uint32_t periodId, fvex_BAP* out);
};

class fvex_BAP_FCB {
public:
    // The client's period that contains `date` (its start, when it can be established, on or before the date, its
    // end on or after it). False when there is none.
    static bool find_for_date(std::uint32_t client, long date, fvex_BAP* out);
    // The client's earliest period. False when it has none.
    static bool first_by_client(std::uint32_t client, fvex_BAP* out);
    // The client's period after `current` (by end date) into *current. False (current unchanged) when it is the
    // last.
    static bool next_by_client(fvex_BAP* current);
};
