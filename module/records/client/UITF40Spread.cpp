/*
 * Spreads the adjustment in two stages: first over the client's stored accounting periods from the
 * one holding the adoption date, then over computed one-year periods until the limit is reached.
 * The sequence number runs on through both stages, and the last end date passes from the first to
 * the second. Each CTAP gets a band number from where its end falls against three fixed dates.
 */
#include "records/client/UITF40Spread.h"

#include <algorithm>
#include <cstring>

#include "apperiods/BusinessAccountingPeriods.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "practice/paeh080.h"
#include "sharedtypes/dates.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/LegislationDates.h"

namespace {

// The same day `years` years on; 29 February becomes 28 February in a year that has none.
long AddYears(long day, int years) {
    const civil::CivilDate d = civil::ToCivil(static_cast<std::int32_t>(day));
    const int year = d.year + years;
    const int dom = std::min(d.day, civil::DaysInMonth(year, d.month));
    return civil::DayNumber(year, d.month, dom);
}

// Bands by end date. If adoption were 1 January 2000, an end on 31 December 2002 gives 2, 1
// January 2003 and 1 January 2006 both give 3, and 2 January 2006 gives 4. An end before adoption
// gives -1.
struct Window {
    long adopted;
    long three;
    long six;
    int Band(long end) const {
        if (end < adopted) return -1;
        if (end < three) return 2;
        if (end <= six) return 3;
        return 4;
    }
};

// The first amount of the return record's income block: the CTAP's trading profits.
double IncomeBlockProfit(const CT600Struct& record) {
    // Copies the first bytes of the block, so the profit must remain its first member, stored as a
    // double.
    double profit = 0;
    std::memcpy(&profit, &record.income, sizeof profit);
    return profit;
}

std::int32_t CodeOf(int number) {
    return static_cast<std::int32_t>(
        CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(CCTAPEnumerationSupport::NumericValueToCTAPEnum(number)));
}

}  // namespace

bool HasUITF40AdjustmentPeriod(std::uint32_t clientNo) {
    fvex_BAP period;
    if (!fvex_BAP_FCB::find_for_date(clientNo, CDatesDEvu::UITF40AdjustmentAdoptedDateOfIssueStart, &period))
        return true;
    return !CDatesDataAccess::GetIsFirstTradingPeriod(PMCO_INT_REF{kClientKindCompany, clientNo}, period.end);
}

void UITF40AdjustmentHelper::SpreadUITF40Adjustment() {
    const PMCO_INT_REF client = adjustment_.GetReference();
    const long adopted = CDatesDEvu::UITF40AdjustmentAdoptedDateOfIssueStart;
    const Window window{adopted, AddYears(adopted, 3), AddYears(adopted, 6)};

    fvex_BAP period;
    if (!fvex_BAP_FCB::find_for_date(client.client_no, adopted, &period)) return;
    const long firstStart = CDatesDataAccess::GetPeriodStart(client, period.end);
    // A first period starting on 1 April 2004 gives a limit of 31 March 2010.
    const long limit = AddYears(firstStart - 1, 6);

    int sequence = 1;
    long lastEnd = adopted;
    bool found = true;
    bool stop = false;
    while (found && !stop) {
        const long end = period.end;
        const long start = CDatesDataAccess::GetPeriodStart(client, end);
        CUITF40AdjustmentAccountPeriod* added =
            adjustment_.AddAccountPeriod(static_cast<std::int32_t>(period.id), sequence, start, end, 1);
        ++sequence;
        PAEH_CTAP_DATES* rows =
            paeh080_get_ctap_dates(&client, static_cast<std::uint32_t>(end), static_cast<std::uint32_t>(start));
        int number = 1;
        // A row with start 0 ends the list; the loop also stops once the number has no valid CTAP
        // value.
        for (const PAEH_CTAP_DATES* row = rows; row != nullptr && row->start != 0; ++row, ++number) {
            if (!CCTAPEnumerationSupport(CCTAPEnumerationSupport::NumericValueToCTAPEnum(number)).IsValid()) break;
            const std::int32_t code = CodeOf(number);
            CUITF40AdjustmentCTAP* ctap = added->AddCTAP(number, code, row->value_16, static_cast<long>(row->start),
                                                         static_cast<long>(row->end),
                                                         window.Band(static_cast<long>(row->end)));
            // Only the loaded period has its return records at hand, so CTAPs of other periods get
            // no profit here.
            if (period.id == g_CTaxCurrency.period_id)
                if (const CT600Struct* r = GetCT600StructForCTAP(code)) ctap->SetProfit(IncomeBlockProfit(*r));
        }
        paeh080_free_ctap_dates(rows);
        lastEnd = CDatesDataAccess::GetPeriodEndDate(static_cast<long>(period.id));
        // Tested after the period was added, so the first one past the limit is still included.
        // One ending exactly on the limit does not stop the walk.
        if (limit < lastEnd) stop = true;
        found = fvex_BAP_FCB::next_by_client(&period);
    }

    // Runs only when the stored periods end short of the limit. With a limit of 31 March 2010 and
    // a last end of 31 December 2008 it adds the years 2009 and 2010, the last one running past
    // the limit.
    while (lastEnd < limit) {
        const long start = lastEnd + 1;
        const long end = AddYears(lastEnd, 1);
        CUITF40AdjustmentAccountPeriod* added = adjustment_.AddAccountPeriod(-1, sequence, start, end, 0);
        ++sequence;
        PAEH_CTAP_DATES* rows =
            paeh080_get_ctap_dates(&client, static_cast<std::uint32_t>(end), static_cast<std::uint32_t>(start));
        // A computed period without a CTAP row has no band to take: it stays without a CTAP.
        if (rows != nullptr && rows[0].start != 0)
            added->AddCTAP(1, CodeOf(1), rows[0].value_16, start, end, window.Band(end));
        paeh080_free_ctap_dates(rows);
        lastEnd = end;
    }
}
