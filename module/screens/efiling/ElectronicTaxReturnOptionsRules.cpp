// The attachment rules of the electronic return, run at OK once the checks before generation have passed: the
// accounts, the Summary page's answers, the optional PDFs and the computation, each rule in its turn, the first that
// fails saying why and keeping the form open. What is accepted goes to the model and into the return's folder.
#include <cstdio>
#include <string>

#include "bustax/validation.h"
#include "bustaxperiod/AccountPeriod.h"
#include "outputs/computation_report/TodayDate.h"
#include "outputs/efiling/ElectronicFilingServices.h"
#include "outputs/efiling/ElectronicReturnOutcome.h"
#include "outputs/tagged/dimensional/TaxonomyRegistry.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "screens/efiling/ElectronicTaxReturnWarningUI.h"
#include "screens/efiling/IXBRLInterop.h"
#include "taxdata/LegislationDates.h"
#include "winctl/boxes.h"

namespace {

// The shared title of most refusals below; the tracking, Information and whole-period messages
// pass titles of their own.
constexpr const char* kAttachmentError = "Attachment error";
constexpr int kSummaryPage = 2;

// The text with the path in place of its "%s".
std::string WithPath(const char* text, const std::string& path) {
    // The path is put in by replacement, not by formatting, so a percent sign inside a file name
    // stays as it is. Only the first "%s" is replaced, and a text without one comes back
    // unchanged. "The optional attachment: %s is not" with "a.pdf" gives "The optional attachment:
    // a.pdf is not".
    std::string out = text;
    if (const std::size_t at = out.find("%s"); at != std::string::npos) out.replace(at, 2, path);
    return out;
}

// Records the reason before showing it, so the text is already noted while the box is open. It
// decides nothing itself: the caller must still return false.
void Refuse(const char* title, const std::string& text) {
    NoteElectronicReturnReason(text);
    wp_messagebox(title, text.c_str());
}

// The comparison is strict, so on the iXBRL-only date itself a PDF computation is already turned
// down.
bool BeforeIXBRLOnlyDate() { return g_TodayDate < CommonSpecialDates::HMRC_iXBRL_Only_Date; }

}  // namespace

// CheckAttachments neither calls this nor takes anything back when a later rule refuses. Accounts
// accepted by the first rule may therefore have been handed over when, say, the third optional PDF
// fails, and a fresh run needs a cleared model first.
void CElectronicTaxReturnOptions::ResetAttachments() { model_->ClearAttachments(); }

// For refusals the user can cure on the Summary page, which is why that page number and the CTAP
// go to the dialog. When process() returns true the accounts and computation fields are reloaded,
// as the answers behind them may have changed. CheckAttachments returns false after each call even
// then, so the rules are run again from the start at the next OK.
void CElectronicTaxReturnOptions::AttachmentWarning(const char* title, const char* text) {
    NoteElectronicReturnReason(text);
    ElectronicTaxReturnWarningUI warning(model_->GetCTAPNo(), title, text, kSummaryPage);
    if (warning.process()) {
        RefreshAccountsFields();
        RefreshComputationFields();
    }
}

// Returns true when the return may go ahead, which is not the same as everything being attached:
// some computation cases below drop the document and still return true. The order matters, because
// each document is copied as soon as its own rule passes, before the later rules have been tried.
bool CElectronicTaxReturnOptions::CheckAttachments() {
    const CTAPNo ctap = model_->GetCTAPNo();
    // Without a return record there are no Summary answers to test, so this comes before any rule.
    const CT600Struct* r = ModelReturnRecord();
    if (r == nullptr) {
        Refuse(kAttachmentError, "The CTAP has no return to attach documents to: compute the client first.");
        return false;
    }
    const CT600Summary& summary = r->summary;

    // 1. The accounts.
    if (include_accounts_.get()) {
        // The field can hold a display text instead of a path, when no copy or more than one was
        // found. Those texts are caught here with the empty field, before anything tries to open
        // them as files.
        const std::string p = accounts_file_->get();
        if (p.empty() || p == g_HMRCCopyNotFoundText || p == g_MultipleVersionsText) {
            AttachmentWarning(kAttachmentError,
                              "Page 1 of the CT600 indicates that accounts and computations are attached so you must "
                              "attach the accounts to this return.\nIf you do not want to attach accounts go to Data "
                              "Entry / Summary and amend the data entered.");
            return false;
        }
        // Kept as an int so that it can be compared with the not-valid value; it is cast to
        // AttachmentType only once that value has been ruled out.
        const int type = GetAttachmentType(p);
        if (type == kAttachmentTypeNotValid) {
            Refuse(kAttachmentError, WithPath("The accounts attachment: %s  is not a valid PDF or iXBRL document.\nOnly "
                                              "valid PDF or iXBRL documents are acceptable as attachments by HMRC.",
                                              p));
            return false;
        }
        // The type alone does not settle a PDF: the document must pass the validator as well.
        if (type == AttachmentType_PDF && !CValidation::ValidatePDFAttachment(p)) {
            Refuse(kAttachmentError, WithPath("The accounts attachment: %s  is not a valid PDF document.\nOnly valid PDF "
                                              "or iXBRL documents are acceptable as attachments by HMRC.",
                                              p));
            return false;
        }
        // The source decides which check shows that the accounts are current. The content check
        // comes second and is skipped when the first fails, so the user is not asked to accept
        // findings about accounts that are refused anyway.
        if (type == AttachmentType_iXBRL) {
            const bool copyCurrent =
                accounts_source_.get() == kAccountsHMRCCopy ? CheckAutomaticHMRCCopy() : CheckSelectedHMRCCopy();
            if (!copyCurrent || !CheckAccountsContent(p)) return false;
        }
        if (!CheckAccountsFormatOption(p)) return false;
        // Only this failure empties the accounts field, so another document must be chosen before
        // the next OK. The refusals above leave the path in place.
        if (!ValidateAccountsAttachment(p)) {
            accounts_file_->set("");
            return false;
        }
        // Last of the accounts steps, so accounts that break one of the rules above are not
        // copied. The second argument varies with the kind of document: 2 here, 0 for the optional
        // ones and 1 for the computation.
        if (!CopyAndHandOver(p, 2, static_cast<AttachmentType>(type))) return false;
    }

    // 2. The Summary page's answers.
    const bool newReturn = ReturnTypeChosen() == 3;
    // Either tick counts as accounts being attached; the reason for having none matters only when
    // both are clear.
    const bool accountsTicked = summary.accounts_for_return_period != 0 || summary.accounts_for_different_period != 0;
    const bool computationsTicked =
        summary.computation_for_return_period != 0 || summary.computation_for_different_period != 0;
    // Reason 5 says the accounts went in with an earlier return, which contradicts a return marked
    // as new. With both ticks at 0, reason 5 and type 3 the return is refused; with either tick
    // set, a leftover reason 5 is ignored.
    if (newReturn && !accountsTicked && summary.no_accounts_reason == 5) {
        AttachmentWarning("Information",
                          "The accounts are not being attached because this is an amended Return and the accounts have "
                          "already been submitted.\nTherefore, this Return must be completed as an amended Return. "
                          "Please change the return indicator above\nfrom 'New' to 'Amended' or change the reason for "
                          "no computation in the Summary screen.");
        return false;
    }
    // The same contradiction, tested separately for the computation because it has its own ticks
    // and its own reason.
    if (newReturn && !computationsTicked && summary.no_computation_reason == 5) {
        AttachmentWarning("Information",
                          "The computation is not being attached because this is an amended Return and the computation "
                          "has already been submitted.\nTherefore, this Return must be completed as an amended Return. "
                          "Please change the return indicator above\nfrom 'New' to 'Amended' or change the reason for "
                          "no computation in the Summary screen.");
        return false;
    }
    // The two ticks exclude each other whatever the return type. Neither being set is accepted
    // here.
    if (summary.accounts_for_return_period != 0 && summary.accounts_for_different_period != 0) {
        AttachmentWarning("Information",
                          "Accounts must be attached for the return period or a different period, it cannot be for "
                          "both.\nPlease untick either 'For return period' or 'For different period' in the Summary "
                          "screen to continue.");
        return false;
    }
    if (summary.computation_for_return_period != 0 && summary.computation_for_different_period != 0) {
        AttachmentWarning("Information",
                          "Computations must be attached for the return period or a different period, it cannot be for "
                          "both.\nPlease untick either 'For return period' or 'For different period' in the Summary "
                          "screen to continue.");
        return false;
    }

    // 3. The optional attachments, in list order.
    for (const auto& [name, path] : OptionalAttachments()) {
        // Only PDF will do here, so a well-formed iXBRL document is refused too. The message gives
        // the name from the list, not the full path.
        if (GetAttachmentType(path) != AttachmentType_PDF || !CValidation::ValidatePDFAttachment(path)) {
            Refuse(kAttachmentError, WithPath("The optional attachment: %s is not a valid PDF document.\nOnly valid PDF "
                                              "documents are acceptable as attachments by HMRC.",
                                              name));
            return false;
        }
        // The reasons document has passed the same PDF test, but is registered directly, since
        // copying it would mean copying a file onto the folder it already lies in.
        if (path == reasons_document_) {
            model_->AddOptionalAttachment(path, AttachmentType_PDF);  // made in the return's folder already
            continue;
        }
        if (!CopyAndHandOver(path, 0, AttachmentType_PDF)) return false;
    }

    // 4. The computation, by its source.
    const long source = computation_source_.get();
    // A generated computation has no chosen file to test, so its own method gives the final
    // answer. Any source other than the three named means no computation is attached, and the
    // return passes.
    if (source == kComputationGenerate) return AttachGeneratedComputation();
    if (source != kComputationFromFile && source != kComputationFromTracking) return true;
    const bool fromTracking = source == kComputationFromTracking;
    const std::string c = computation_file_->get();
    // Tracking shows a text in place of a path when it found nothing, whereas a file chosen by
    // hand is simply left empty. Each source is therefore tested for its own kind of missing
    // document.
    if (fromTracking && c == g_ComputationNotFoundText) {
        Refuse("Attachment Not Found",
               "You have chosen to attach the corporation tax computation from Communication Tracking, but the "
               "computation has not been found.  \nPlease select another method of attaching the computation or "
               "generate and log a final corporation tax computation before generating the electronic CT600.");
        return false;
    }
    if (!fromTracking && c.empty()) {
        Refuse(kAttachmentError, "You have selected to attach a computation document.\n You must do this before you "
                                 "can generated the return.");
        return false;
    }
    const int type = GetAttachmentType(c);
    if (type == kAttachmentTypeNotValid) {
        // The wording follows both the source and the date, so that PDF is offered as a remedy
        // only while it is still accepted.
        const char* text =
            fromTracking ? (BeforeIXBRLOnlyDate()
                                ? "The computation document: %s  is not a valid PDF or iXBRL document.\nOnly valid PDF "
                                  "or iXBRL documents are acceptable as attachments by HMRC."
                                : "The computation document: %s  is not a valid iXBRL document.\nOnly valid iXBRL "
                                  "documents are acceptable as attachments by HMRC.")
                         : (BeforeIXBRLOnlyDate()
                                ? "The computation attachment: %s  is not a valid PDF or iXBRL document.\nOnly valid "
                                  "PDF or iXBRL documents are acceptable as attachments by HMRC."
                                : "The computation attachment: %s  is not a valid iXBRL document.\nOnly valid iXBRL "
                                  "documents are acceptable as attachments by HMRC.");
        Refuse(kAttachmentError, WithPath(text, c));
        return false;
    }
    // The date is tested before the PDF is validated, since from that date even a good PDF is left
    // out.
    if (type == AttachmentType_PDF) {
        if (!BeforeIXBRLOnlyDate()) {
            // Told once; the return goes ahead without a computation.
            const std::string text = WithPath("The computation attachment: %s  is not a valid iXBRL document.\nOnly "
                                              "valid iXBRL documents are acceptable as attachments by HMRC.",
                                              c);
            NoteElectronicReturnWarning(text);
            wp_messagebox(kAttachmentError, text.c_str());
            return true;
        }
        if (!CValidation::ValidatePDFAttachment(c)) {
            Refuse(kAttachmentError,
                   WithPath(fromTracking ? "The computation attachment %s is not a valid PDF document.\nOnly valid PDF "
                                           "or iXBRL documents are acceptable as attachments by HMRC."
                                         : "The computation attachment: %s  is not a valid PDF document.\nOnly valid "
                                           "PDF or iXBRL documents are acceptable as attachments by HMRC.",
                            c));
            return false;
        }
    }
    if (type == AttachmentType_iXBRL) {
        // A computation of the whole period goes with the last CTAP's return only.
        CAccountPeriod* period = g_CTaxCurrency.account_period;
        CCTAPCollection* ctaps = period != nullptr ? period->GetCTAPCollection() : nullptr;
        // CTAPs are numbered from 1, so the count is also the number of the last one. With no
        // period or no collection the count is 0 and the whole-period test is skipped.
        const int n = ctaps != nullptr ? ctaps->GetNumberOfCTAPs() : 0;
        const CCTAP* last = n > 0 ? ctaps->Get(static_cast<CTAPNo>(n)) : nullptr;
        bool wholePeriod = false;
        // Runs only for an earlier CTAP. Take accounts from 1 January 2020 to 30 June 2021, with
        // CTAPs ending 31 December 2020 and 30 June 2021: on the first return, a computation whose
        // end date reads 30 June 2021 covers the whole period and is refused. On the second return
        // n equals the CTAP and nothing is compared.
        if (last != nullptr && static_cast<int>(ctap) != n) {
            const ixbrl::AccountsFileBracket bracket(c);
            // Must come first, because it fills the fact name used in the next statement. A
            // document without a taxonomy gives false and is not treated as covering the whole
            // period.
            if (LoadComputationKeyFacts(c)) {
                wholePeriod = ParseFactDate(ixbrl::TagValueForInstant(c, key_fact_names_[TaxonomyKeyFact_EndOfPeriod],
                                                                      last->GetEndDate())) == last->GetEndDate();
            }
        }
        if (wholePeriod) {
            AttachmentWarning("Warning",
                              "The tax computation should not be submitted with both CTAPs, it should only be "
                              "submitted with the final CTAP.\nIn order to submit this Return with no computation "
                              "attached please go to Data Entry / Summary and select 'Long account period' as the "
                              "reason for no computation.");
            return false;
        }
    }
    // Applies to a computation taken from tracking. On failure both the shown field and the stored
    // path are cleared, so that neither still points to the rejected document.
    if (fromTracking && !ValidateComputationAttachment(c)) {
        computation_file_->set("");
        computation_path_.clear();
        return true;  // the return goes ahead without the computation
    }
    return CopyAndHandOver(c, 1, static_cast<AttachmentType>(type));
}
