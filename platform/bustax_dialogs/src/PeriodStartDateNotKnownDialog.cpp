/*
 * Asks for one of two dates from which the start of a period can be worked out, then stores that
 * start in the client's record. ShowDialog clears the last result and runs the form; form_exit
 * checks the dates, derives the start and hands it to StoreFirstPeriodStart, which can also be
 * called on its own.
 */
#include "bustaxdialogs/PeriodStartDateNotKnownDialog.h"

#include <cstdint>
#include <cstring>

#include "forms/format.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqerror.h"
#include "taxdata/ClientDetails.h"
#include "winctl/boxes.h"

namespace {

constexpr const char* kSource = "PeriodStartDateNotKnownDialog";

const fp_DIALOG_REGISTRATION kPeriodStartTable{{CPeriodStartDateNotKnownDialogBase::kDialogId,
                                                "Period Start Date Not Known",
                                                {{CPeriodStartDateNotKnownDialogBase::kPreviousPeriodEnd,
                                                  "Previous period end date"},
                                                 {CPeriodStartDateNotKnownDialogBase::kIncorporationDate,
                                                  "Incorporation / trade commenced date"},
                                                 {CPeriodStartDateNotKnownDialogBase::kMessage, "",
                                                  fp_CONTROL_KIND::Static}}}};

}  // namespace

CPeriodStartDateNotKnownDialogBase::CPeriodStartDateNotKnownDialogBase(const PMCO_INT_REF& client, long periodEnd)
    : fp_FORM(kDialogId), client_(client), period_end_(periodEnd) {}

void CPeriodStartDateNotKnownDialogBase::SetTitle(const std::string& title) { set_title(title); }

void CPeriodStartDateNotKnownDialogBase::SetMessage(const std::string& message) {
    set_control_text(kMessage, message);
}

void CPeriodStartDateNotKnownDialogBase::SetButtonTexts(const std::string& texts) {
    const std::size_t first = texts.find('|');
    // With "A|B|C" the bars are at 1 and 3, so the middle part is substr(2, 1), "B". With one bar,
    // second is npos and the huge length is cut at the end of the string; with none, the first
    // label takes the whole text.
    const std::size_t second = first == std::string::npos ? std::string::npos : texts.find('|', first + 1);
    set_control_text(kPreviousPeriodEnd, texts.substr(0, first));
    if (first != std::string::npos) set_control_text(kIncorporationDate, texts.substr(first + 1, second - first - 1));
    if (second != std::string::npos) set_control_text(2, texts.substr(second + 1));
}

bool CPeriodStartDateNotKnownDialogBase::ShowDialog() {
    // Reset so that a cancelled run cannot show the start of an earlier one.
    start_ = 0;
    stored_ = false;
    return process();
}

long CPeriodStartDateNotKnownDialogBase::form_exit() {
    const long previous = previous_end.get().day;
    const long incorporated = incorporation.get().day;
    if (previous != 0 && incorporated != 0) {
        wp_messagebox(title().c_str(),
                      "Please enter either the previous period end date or the incorporation / trade commenced date, "
                      "not both.");
        return kIncorporationDate;
    }
    // Leaving both dates empty is allowed: start_ stays 0 and nothing is stored.
    if (previous == 0 && incorporated == 0) return 0;
    // A period starts the day after the previous one ended, but on the incorporation day itself. A
    // previous end of day 1000 gives 1001, which is refused below if period_end_ is 1001 or less.
    const long start = previous != 0 ? previous + 1 : incorporated;
    if (start >= period_end_) {
        const std::string text = "The period would start on " + fp::FormatDate(start) +
                                 ", which is not before its end date " + fp::FormatDate(period_end_) + ".";
        wp_messagebox(title().c_str(), text.c_str());
        return previous != 0 ? kPreviousPeriodEnd : kIncorporationDate;
    }
    start_ = start;
    // A failed write does not hold the form open; it shows up as stored_ being false while start_
    // is set.
    stored_ = StoreFirstPeriodStart(client_, start);
    return 0;
}

bool StoreFirstPeriodStart(const PMCO_INT_REF& client, long start) {
    namespace clientdetails = taxdata::clientdetails;
    if (client.client_no == 0 || start <= 0) return false;
    KQ_FCB* fcb = nullptr;
    if (clientdetails::Open(&fcb, kBtModeNormal, kSource, __LINE__, 1) != kBsOk) return false;
    // The row below keeps the address of this local, so it has to stay alive until StoreFields
    // returns.
    std::uint32_t value = static_cast<std::uint32_t>(start);
    const FAC_ROW rows[] = {clientdetails::Row(clientdetails::kFirstPeriodStart, &value), {}};
    const int status = clientdetails::StoreFields(fcb, client.client_no, clientdetails::kDatesKind, rows, false,
                                                  kSource, __LINE__);
    // The file is closed whether or not the store worked, and the result rests on the status taken
    // before closing.
    _btclose(&fcb, kSource, __LINE__, 1);
    return status == kBsOk;
}
