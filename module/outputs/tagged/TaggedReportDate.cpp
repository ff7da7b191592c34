/*
 * Writes the date into the client record before raising any event; a null client changes nothing
 * and notifies nobody.
 */
#include "outputs/tagged/TaggedReportDate.h"

#include "records/pages/PageHelpers.h"

void SetTaggedReportDate(G_CURRENCY* client, const fpw_DATE_VALUE& date) {
    if (client == nullptr) return;
    client->report_date = date;
    if (client->report_status == 3) NotifyPracticeManagerEvent(1002);
    else if (client->report_status == 2) NotifyPracticeManagerEvent(1001);
}
