// The iXBRL accounts chosen for the electronic return against the accounts production's "HMRC copy created" record:
// a copy made before the accounts were finalised, or not the last one saved, is questioned before it goes.
#include <string>

#include "apperiods/BusinessAccountingPeriods.h"
#include "apperiods/HMRCCopyRecords.h"
#include "bustax/ctaxlog.h"
#include "forms/format.h"
#include "outputs/efiling/AttachmentFiles.h"
#include "outputs/efiling/ElectronicFilingServices.h"
#include "outputs/efiling/ElectronicReturnOutcome.h"
#include "winctl/boxes.h"

namespace {

// Compares the iXBRL accounts going with a return against the recorded HMRC copy, and asks the
// person when the two disagree. Two independent checks return true to go on and false to stop, and
// both refuse when the copy records cannot be read. The automatic check looks up the accounting
// period and its finalised status, then tests the copy against them. The other check weighs the
// chosen file's source and timestamp against the latest record. Each check asks one question at
// most, and a stop leaves a noted reason for the outcome.
constexpr const char* kIXBRLReportsTitle = "Financial Statements - iXBRL Reports";

// Puts the values into the "%s" places from left to right. Surplus values are dropped, and surplus
// places stay in the text as they are.
std::string Filled(const char* text, std::initializer_list<std::string> values) {
    std::string out = text;
    std::size_t from = 0;
    for (const std::string& v : values) {
        const std::size_t at = out.find("%s", from);
        if (at == std::string::npos) break;
        out.replace(at, 2, v);
        // The search resumes after the inserted value, so a "%s" inside a value is never filled.
        // With "%s to %s" and a first value of 10 characters, it goes on from position 10.
        from = at + v.size();
    }
    return out;
}

// A Yes/No question with No the default; false (noted) when the person answers No.
bool GoesOn(const std::string& text) {
    // Only 'N' stops; whatever else the prompt returns counts as going on.
    if (wp_promptbox(kIXBRLReportsTitle, text.c_str(), "&Yes|&No", 'N', 0) != 'N') return true;
    NoteElectronicReturnReason("The HMRC copy of the iXBRL accounts was not confirmed.");
    return false;
}

// The accounts production's records of its HMRC copies, when they are there but cannot be read: the checks below
// cannot be made, and the return is not made without them. False (said and noted) then.
bool RecordsReadable() {
    std::string why;
    if (ap_HMRC_copy_records_readable(&why)) return true;
    const std::string text = "The records of the HMRC copy of the iXBRL accounts cannot be read (" + why +
                             "), so the copy attached cannot be checked.";
    // The reason is noted without the "^e" prefix, which is added for the message box alone.
    NoteElectronicReturnReason(text);
    wp_messagebox(kIXBRLReportsTitle, ("^e" + text).c_str());
    return false;
}

}  // namespace

bool CElectronicTaxReturnOptions::CheckAutomaticHMRCCopy() {
    std::uint32_t business = client_.client_no;
    std::uint32_t group = 0;
    // The group's number replaces the client's only when the group kind is set and the lookup
    // succeeds; it then serves the period, status and copy lookups alike.
    if (hmrc_copy_group_kind_ && ap_business_is_group_parent(client_.client_no, &group)) business = group;
    fvex_BAP period;
    // With no accounting period for the date there is nothing to compare. This comes before the
    // readability test, so unreadable records do not stop such a return.
    if (!fvex_BAP_FCB::find_for_date(business, period_end_, &period)) return true;
    if (!RecordsReadable()) return false;
    std::uint32_t finalisedFlags = 0;
    std::uint64_t finalised = 0;
    // A failed status lookup counts as not finalised, so an existing copy is then questioned
    // rather than passed.
    if (!ap_check_iXBRL_finalised_BAP_status(business, period.id, &finalisedFlags, &finalised)) finalisedFlags = 0;
    AP_HMRC_COPY_DETAILS copy;
    // The copy is looked up by the end of the period found, not by the date the search began with.
    // No record means no question.
    if (!ap_check_HMRC_copy_details(business, period.end, &copy)) return true;
    const std::string end = fp::FormatDate(period.end);
    const bool exists = (copy.flags & kHMRCCopyExists) != 0;
    // The tests run in order and the first that applies decides: a Yes here goes on without asking
    // the later questions.
    if (exists && (finalisedFlags & kBAPiXBRLFinalised) == 0)
        return GoesOn(Filled(
            "An iXBRL copy of accounts for HMRC exists for the selected accounting period end date of %s.\n\nHowever, "
            "the accounting period has not been marked as iXBRL finalised.\n\nThis suggests the accounts have been "
            "amended after the copy for HMRC was created therefore it is \nrecommended that the HMRC copy is reviewed "
            "and recreated from the tag editor screen in Ruvizevo Duzedorada.\n\nAre you sure you wish to proceed?",
            {end}));
    // Reached only with the finalised flag set, so the date compared comes from a successful
    // lookup. Equal times pass: a copy created at 200 is questioned against 201 but not against
    // 200.
    if (exists && copy.created < finalised)
        return GoesOn(Filled(
            "An iXBRL copy of accounts for HMRC exists for the selected accounting period end date of %s.\n\nDate "
            "iXBRL finalised: %s\nDate HMRC copy created: %s\n\nThe iXBRL finalised date for the accounting period is "
            "after the date the HMRC copy was created \nand logged. This suggests the accounts have been amended after "
            "the copy for\nHMRC was created therefore it is recommended that the HMRC copy is reviewed and recreated "
            "\nfrom the tag editor screen in Ruvizevo Duzedorada.\n\nAre you sure you wish to proceed? ",
            {end, ap_format_date_time(finalised), ap_format_date_time(copy.created)}));
    if (exists && (copy.flags & kHMRCCopyLastSavedInternal) == 0)
        return GoesOn(Filled(
            "An internal iXBRL copy of accounts for HMRC exists for the selected accounting period end date of %s.\n"
            "However, the \"HMRC copy created\" record indicates the last\nsaved version of iXBRL Accounts was as an "
            "external file.\n\nHMRC copy created: %s\n\nThe file currently attached to the HMRC submission does not "
            "appear to be the most recent version of the\niXBRL accounts generated using Ruvizevo Duzedorada.\n\nAre "
            "you sure you wish to proceed? ",
            {end, ap_concat_staff_format(copy)}));
    return true;
}

bool CElectronicTaxReturnOptions::CheckSelectedHMRCCopy() {
    if (!RecordsReadable()) return false;
    AP_HMRC_COPY_DETAILS own;
    AP_HMRC_COPY_DETAILS groups;
    std::uint32_t group = 0;
    // The copy lookup runs only once a group is found, so the group's details count only when this
    // is true.
    const bool groupFound = ap_business_is_group_parent(client_.client_no, &group) &&
                            ap_check_HMRC_copy_details(group, period_end_, &groups);
    const bool ownFound = ap_check_HMRC_copy_details(client_.client_no, period_end_, &own);
    if (!groupFound && !ownFound) return true;
    // The later of the two records is used, and the client's own wins a tie: own 100 and group 200
    // takes the group's, while 200 and 200 takes the own. The reference is to one of the locals
    // above, so nothing is copied.
    const AP_HMRC_COPY_DETAILS& copy = groupFound && (!ownFound || own.created < groups.created) ? groups : own;
    // The chosen file is a stored Communication Tracking document when it was chosen there.
    const bool stored = accounts_source_.get() == kAccountsFromTracking;
    const bool internal = (copy.flags & kHMRCCopyLastSavedInternal) != 0;
    const std::string end = fp::FormatDate(period_end_);
    std::string text;
    // Only a tracked document older than the record is questioned; one with the same time or a
    // later one passes.
    if (!internal && stored &&
        ComparePMCOTimestampWithTime(accounts_document_stamp_, static_cast<std::int64_t>(copy.created)) < 0)
        text = Filled(
            "An iXBRL copy of accounts for HMRC is selected for accounting period end date of %s from Communication "
            "Tracking.\nHowever, the \"HMRC copy created\" record indicates the last saved version of iXBRL Accounts "
            "was as a later external file.\n\nHMRC copy created: %s\n\nThe file currently attached to the HMRC "
            "submission does not appear to be the most recent version of the iXBRL accounts generated using Ruvizevo "
            "Duzedorada. Abandon return\nand select correct version of the iXBRL accounts?",
            {end, ap_concat_staff_format(copy)});
    else if (internal && !stored)
        text = Filled(
            "An external iXBRL copy of accounts for HMRC is selected for accounting period end date of %s. However, "
            "the \"HMRC copy created\" record indicates the last saved\nversion of iXBRL Accounts was as an internal "
            "file.\n\nHMRC copy created: %s\n\nThe file currently attached to the HMRC submission does not appear to "
            "be the most recent version of the iXBRL accounts generated using Ruvizevo Duzedorada. Abandon return\nand "
            "select correct version of the iXBRL accounts?",
            {end, ap_concat_staff_format(copy)});
    // An internal record with a stored file, or an external record with a file from elsewhere,
    // agrees and asks nothing.
    if (text.empty()) return true;
    // Here Yes abandons the return, the reverse of GoesOn, so that helper cannot be used. The
    // default is Yes for the same effect: in both prompts the default answer stops the return.
    if (wp_promptbox(kIXBRLReportsTitle, text.c_str(), "&Yes|&No", 'Y', 0) != 'Y') return true;
    NoteElectronicReturnReason("The return was abandoned to select the latest version of the iXBRL accounts.");
    return false;
}
