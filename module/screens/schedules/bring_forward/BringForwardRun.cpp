// The bring-forward run: the confirmation, the done marker, write access and the period's lock, the new period's
// set-up and computation, and the items in their fixed order with the progress window around them.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "apperiods/BusinessAccountingPeriods.h"
#include "busobjects/AboveTheLine.h"
#include "bustax/writeaccess.h"
#include "bustaxperiod/LogicalLock.h"
#include "computation/capital_allowances/PeriodApportionment.h"
#include "computation/capital_allowances/AssetCTAPPasses.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/return/NonTradingFixedAssetsDataAccess.h"
#include "forms/format.h"
#include "computation/CTAPComputation.h"
#include "computation/CompDriver.h"
#include "computation/ComputationCurrency.h"
#include "computation/KeptCarryBacks.h"
#include "records/client/ComputationInputs.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/losses/ScheduleDIII.h"
#include "forms/forms.h"
#include "helpers/kqerror.h"
#include "helpers/kqhelpers.h"
#include "screens/posting_screens/PostingScreens.h"
#include "records/client/ClientReady.h"
#include "records/schedules/bring_forward/BringForward.h"
#include "records/schedules/bring_forward/BringForwardPageCopy.h"
#include "records/schedules/bring_forward/BringForwardRecords.h"
#include "recordstore/btrieve.h"
#include "recordstore/journallink.h"
#include "recordstore/creationfiles.h"
#include "bustax/paths.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/PeriodPools.h"
#include "winctl/boxes.h"
#include "winctl/window.h"

std::int32_t g_BringForwardLockPeriod = 0;
CProgressDialogCtax* g_BringForwardProgressWindow = nullptr;

namespace {

constexpr const char* kCaption = "Bring Forward";
constexpr const char* kSource = "BringForwardRun.cpp";

void ShowSharedMessage(int number) {
    const std::string text = CStringTableDEvu::GetString(number).str();
    wp_messagebox(kCaption, text.c_str());
}

bool AskYesNo(const char* text, const char* caption) {
    return MessageBoxA(GetActiveWindow(), text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

char* FormatBringForwardDate(char* buffer, std::int32_t date) {
    if (date == 0) {
        std::snprintf(buffer, 13, "%s", "    -     ");
        return buffer;
    }
    fpw_DATE d;
    fp_inttodate(date, &d);
    std::snprintf(buffer, 13, "  %2.2d/%2.2d/%4.4d", static_cast<unsigned>(d.day) % 100u,
                  static_cast<unsigned>(d.month) % 100u, static_cast<unsigned>(d.year) % 10000u);
    return buffer;
}

bool IsBringForwardDone(std::int32_t periodId) {
    PERIOD_DATA record{};
    return bringforward::ReadPeriodPoolsRecord(static_cast<std::uint32_t>(periodId),
                                               taxdata::periodpools::kPeriodRecordCode, &record) == 0 &&
           record.field_229 != 0;
}

bool MarkBringForwardDone(std::int32_t periodId) {
    if (IsBringForwardDone(periodId)) return false;
    PERIOD_DATA record{};
    if (bringforward::ReadPeriodPoolsRecord(static_cast<std::uint32_t>(periodId),
                                            taxdata::periodpools::kPeriodRecordCode, &record) != 0)
        return false;
    record.field_229 = 1;
    std::vector<FAC_ROW> rows = bringforward::PeriodRecordRows(record, {229});
    return bringforward::StorePeriodPoolsFields(static_cast<std::uint32_t>(periodId),
                                                taxdata::periodpools::kPeriodRecordCode, rows.data());
}

// ---- Progress ----

void BeginBringForwardProgress() {
    g_BringForwardProgressWindow = new CProgressDialogCtax;
    g_BringForwardProgressWindow->print_button.disable(true, 0, false);
    g_BringForwardProgressWindow->close_button.disable(true, 0, false);
    CreateBringForwardDataCollection(&g_CTaxCurrency);
    g_CTaxCurrency.bring_forward_running = 1;
}

void EndBringForwardProgress() {
    if (g_BringForwardProgressWindow != nullptr) {
        g_BringForwardProgressWindow->print_button.enable(true, 0, false);
        g_BringForwardProgressWindow->close_button.enable(true, 0, false);
        g_BringForwardProgressWindow->Process();
        delete g_BringForwardProgressWindow;
        g_BringForwardProgressWindow = nullptr;
    }
    DestroyBringForwardDataCollection(&g_CTaxCurrency);
    g_CTaxCurrency.bring_forward_running = 0;
}

void AddBringForwardProgressLine(const char* item, const char* status) {
    if (g_BringForwardProgressWindow == nullptr) return;
    g_BringForwardProgressWindow->AddToBFwdListView(cLBW_STRING(item), cLBW_STRING(status));
}

void AddBringForwardItemLine(const char* item, bool brought) {
    AddBringForwardProgressLine(item, brought ? kBroughtForward : kNothingToBringForward);
}

// ---- Confirmation ----

bool BringForward::ConfirmBringForward(BringForwardPeriods& periods) {
    G_CURRENCY& client = g_CTaxCurrency;
    fvex_BAP last{};
    bool any = fvex_BAP_FCB::first_by_client(client.client_no, &last);
    if (any) {
        fvex_BAP next = last;
        while (fvex_BAP_FCB::next_by_client(&next)) last = next;
    }
    if (!any) {
        ShowSharedMessage(346);
        return false;
    }
    periods.newPeriod = static_cast<std::int32_t>(client.period_id);
    if (IsBringForwardDone(periods.newPeriod) &&
        !AskYesNo("Are you sure you want to re-run the Bring Forward option?", "Re-Run Bring Forward"))
        return false;
    periods.previousPeriod = AccountPeriodHelper().GetPeriodNumber(&client, client.period_end.GetDay(), false);
    if (periods.previousPeriod == -1 || periods.previousPeriod == 0) {
        ShowSharedMessage(541);
        return false;
    }
    periods.previousPostingEntry =
        static_cast<std::int32_t>(ChoosePostingFileEntry(static_cast<std::uint32_t>(periods.previousPeriod)));
    periods.currentPostingEntry = static_cast<std::int32_t>(client.bt_posting_entry);
    if (periods.previousPostingEntry == 0) {
        ShowSharedMessage(541);
        return false;
    }
    char date[16];
    const std::string question = std::string("Automatic Bring Forward.\nDo you want to bring forward all records from") +
                                 FormatBringForwardDate(date, client.period_no_end.GetDay()) + " ?";
    // The period is marked as brought forward by the run once it holds write access and the period's lock.
    return AskYesNo(question.c_str(), kCaption);
}

// ---- The run ----

namespace {

// Sets the new period up and computes every CTAP of it. False when a step could not store what it worked out.
bool SetUpNewPeriod(std::int32_t newPeriod) {
    G_CURRENCY& client = g_CTaxCurrency;
    // A period without its period record yet is set up from the client's details alone.
    static_cast<void>(BusinessTaxPeriods().ReadPeriodData(client.client_no, static_cast<std::uint32_t>(newPeriod),
                                                          &g_PeriodData, 0, 0));
    ApportionPeriodDataToCTAPs(&g_PeriodData, &client);
    const bool computed = RunComputationForAllCTAPs(&client);
    return WriteAssetCTAPDataForCurrentTrade(&client) && computed;
}

// Marks the new period as brought forward, in its period record and in the period data the run writes back.
bool NoteNewPeriodBroughtForward(std::int32_t newPeriod) {
    g_PeriodData.field_229 = bringforward::kBroughtForwardMark;
    PERIOD_DATA record{};
    if (bringforward::ReadPeriodPoolsRecord(static_cast<std::uint32_t>(newPeriod),
                                            taxdata::periodpools::kPeriodRecordCode, &record) == 0 &&
        record.field_229 == bringforward::kBroughtForwardMark)
        return true;
    record = PERIOD_DATA{};
    record.field_229 = bringforward::kBroughtForwardMark;
    std::vector<FAC_ROW> rows = bringforward::PeriodRecordRows(record, {229});
    return bringforward::StorePeriodPoolsFields(static_cast<std::uint32_t>(newPeriod),
                                                taxdata::periodpools::kPeriodRecordCode, rows.data());
}

}  // namespace

namespace {

// What a run stopped before it ended left: the temporary files of a record file it was making (removed here), and
// the journal of a run stopped while it committed (its commit is finished here, when no command opening the folder
// did it before). Each said in the progress window.
void ClearWhatAStoppedRunLeft(const BringForwardPeriods& periods) {
    const std::vector<std::string> left = recordstore::RemoveLeftCreationFiles(GetDBPath(0, kSource, __LINE__, 0));
    if (!left.empty()) {
        const std::string line = "Removed " + std::to_string(left.size()) + " temporary file" +
                                 (left.size() == 1 ? "" : "s") + " a stopped run left";
        AddBringForwardProgressLine(line.c_str(), nullptr);
    }
    std::string reason;
    // A link in the journal's place is no bring forward's: named, never read.
    const std::string link = recordstore::WriteJournalLink(
        bringforward::BringForwardJournalPath(g_CTaxCurrency.client_no, periods.newPeriod));
    if (!link.empty()) {
        AddBringForwardProgressLine(recordstore::WriteJournalLinkText(link).c_str(), nullptr);
        return;
    }
    switch (recordstore::ReplayWriteJournal(bringforward::BringForwardJournalPath(g_CTaxCurrency.client_no,
                                                                                 periods.newPeriod),
                                            &reason)) {
        case recordstore::JournalReplay::Finished:
            AddBringForwardProgressLine("The last bring forward of this period was stopped while it stored its "
                                        "figures: they have been stored whole",
                                        nullptr);
            break;
        case recordstore::JournalReplay::Undone:
            AddBringForwardProgressLine("The last bring forward of this period was stopped before it stored "
                                        "anything: nothing of it was kept",
                                        nullptr);
            break;
        case recordstore::JournalReplay::Failed:
            AddBringForwardProgressLine(("The last bring forward of this period could not be finished: " + reason).c_str(),
                                        nullptr);
            break;
        case recordstore::JournalReplay::Refused:
            AddBringForwardProgressLine(reason.c_str(), nullptr);
            break;
        case recordstore::JournalReplay::None:
            break;
    }
}

// The computation's mark on the previous period's record (0 when it has none, or no record).
std::int32_t PreviousPeriodMark(const BringForwardPeriods& periods) {
    PERIOD_DATA previous{};
    if (bringforward::ReadPeriodPoolsRecord(static_cast<std::uint32_t>(periods.previousPeriod),
                                            taxdata::periodpools::kPeriodRecordCode, &previous) != 0)
        return 0;
    return previous.field_228;
}

// Computes the previous period, computed before and changed since (an expenditure credit keyed, and the session that
// keyed it ended before its computation), as a computation of it does; the loaded period is loaded again after it.
// The run's collection of what it brings forward, which the loaded client's record holds, is made afresh (nothing
// is in it yet), and the previous period is computed as no bring forward. True when every CTAP of it was computed.
bool ComputePreviousPeriodAgain(const BringForwardPeriods& periods) {
    G_CURRENCY& client = g_CTaxCurrency;
    const long end = CDatesDataAccess::GetPeriodEndDate(periods.previousPeriod);
    if (end <= 0) return false;
    const std::int32_t running = client.bring_forward_running;
    client.bring_forward_running = 0;
    const bool computed = ComputeOtherPeriodOfLoadedClient(end);
    client.bring_forward_running = running;
    CreateBringForwardDataCollection(&client);
    return computed;
}

// Whether the previous period's figures were worked out: its period record holds the computation's mark. A period
// computed before whose figures have changed since is computed here first, as a computation of it does, and taken
// once it holds the mark again. When the period was never computed, or cannot be computed again, the run says so
// and brings nothing (what the previous period carries forward is known only once it is computed).
bool PreviousPeriodComputed(const BringForwardPeriods& periods, std::string* said) {
    const std::int32_t mark = PreviousPeriodMark(periods);
    if (mark == bringforward::kPeriodComputedMark) return true;
    char date[16];
    const std::string ending = FormatBringForwardDate(date, g_CTaxCurrency.period_no_end.GetDay());
    std::string text;
    if (mark == bringforward::kPeriodChangedSinceComputedMark) {
        if (ComputePreviousPeriodAgain(periods) && PreviousPeriodMark(periods) == bringforward::kPeriodComputedMark) {
            AddBringForwardProgressLine(("Previous period (ending" + ending + ")").c_str(),
                                        "Computed again: its figures had changed since it was last computed");
            return true;
        }
        text = "The previous period (ending" + ending +
               ") has changed since it was computed and could not be computed again, so what it carries forward is "
               "not known. Compute it, then bring forward again.";
        AddBringForwardProgressLine("Previous period not computed again", "Nothing brought forward");
    } else {
        text = "The previous period (ending" + ending +
               ") has not been computed, so what it carries forward is not known. Compute it first, then bring "
               "forward again.";
        AddBringForwardProgressLine("Previous period not computed", "Nothing brought forward");
    }
    if (said != nullptr)
        *said += (said->empty() ? "" : "\n") + text;
    else
        wp_messagebox(kCaption, ("^e" + text).c_str());
    return false;
}

// Commits the run's batch of writes under its journal, so that a run stopped while it commits is finished whole by
// the next command. False when anything could not be stored: nothing of the run is kept then (unless a file took
// its part and another could not: the journal then stays for the next command to finish).
bool CommitBringForward(const BringForwardPeriods& periods, bool ok) {
    const int ended = recordstore::EndJournaledWriteBatch(
        ok, bringforward::BringForwardJournalPath(g_CTaxCurrency.client_no, periods.newPeriod));
    return ok && ended == kBsOk;
}

// After a run that stored nothing, the loaded period is read again from its records.
void ReloadNewPeriod(std::int32_t newPeriod) {
    static_cast<void>(BusinessTaxPeriods().ReadPeriodData(g_CTaxCurrency.client_no, static_cast<std::uint32_t>(newPeriod),
                                                          &g_PeriodData, 0, 0));
    ApportionPeriodDataToCTAPs(&g_PeriodData, &g_CTaxCurrency);
    for (ctap_datastruct* r = g_CTaxCurrency.ctap_data; r != nullptr; r = r->next) r->computed = 0;
}

// The page records that hold a kind of loss a period brings forward and carries forward: the field brought forward
// (in the first CTAP) and the field carried forward (in the last CTAP that holds the record).
struct CarriedPage {
    std::uint16_t type;
    std::uint32_t brought, carried;
    const char* what;
};
constexpr CarriedPage kCarriedPages[] = {
    {kNonTradingFixedAssetsRecordType, 6934, 6935, "non-trading losses on intangible fixed assets"},
    {86, 3200, 3202, "non-trade deficits on loan relationships"},
    {96, 4300, 4303, "property losses"},
    {202, 5200, 5203, "management expenses"},
    {210, 5700, 5701, "miscellaneous losses"}};

// Adds "what amount" to a list of figures, ", " between them.
void AddFigure(std::string* named, const char* what, double amount) {
    *named += (named->empty() ? "" : ", ") + std::string(what) + " " + fp::FormatMoney(amount);
}

// The figures a period holds brought forward into its first CTAP, each named, those that are not nil.
std::string FiguresBroughtForwardInto(std::int32_t periodId) {
    std::string named;
    const auto add = [&named](const char* what, double amount) {
        if (kqdoubcmp(amount, 0.0) != 0) AddFigure(&named, what, amount);
    };
    PERIOD_DATA period{};
    if (bringforward::ReadPeriodPoolsRecord(static_cast<std::uint32_t>(periodId),
                                            taxdata::periodpools::kPeriodRecordCode, &period) == 0) {
        add("trading losses", period.field_50);
        add("chargeable losses", period.field_42);
        add("surplus ACT", period.field_72);
    }
    constexpr std::int32_t kFirstCTAPCode = 6;
    for (const CarriedPage& page : kCarriedPages) {
        double amount = 0.0;
        const FAC_ROW rows[] = {{page.brought, 8, kFacNumber, &amount}, {}};
        if (ReadPageRecordOfPeriod(static_cast<std::uint32_t>(periodId), page.type, kFirstCTAPCode, 0, rows,
                                   kSource) == 0)
            add(page.what, amount);
    }
    const counted_ptr<CAboveTheLine> credit =
        busobjects::GetAboveTheLine(g_CTaxCurrency.client_ref, static_cast<std::uint32_t>(periodId), 1, 0);
    if (credit && credit->EnsurePopulated(false)) {
        add("expenditure credit", credit->GetBfwdExpenditureCredit());
        add("notional tax", credit->GetNotionalTaxBfwd());
    }
    return named;
}

// Whether a CTAP of the loaded period brings a loss or a deficit back from a later period, as its records keep it.
bool NewPeriodBringsBack() {
    for (const ctap_datastruct* c = g_CTaxCurrency.ctap_data; c != nullptr; c = c->next)
        if (BringsBackFromLaterPeriods(GetCTAPCodeOfCTAPData(c))) return true;
    return false;
}

// Whether the loaded period carries a loss or a deficit of its own back to earlier periods, as its records keep it.
bool NewPeriodCarriesBack() {
    const ctap_datastruct* first = g_CTaxCurrency.ctap_data;
    if (first != nullptr && kqdoubcmp(first->losses_claimed_b, 0.0) > 0) return true;
    for (const ctap_datastruct* c = first; c != nullptr; c = c->next) {
        const std::int32_t code = GetCTAPCodeOfCTAPData(c);
        static_cast<void>(ReadScheduleDIII(code));  // a CTAP without the record reads as no figures
        if (const CT600Struct* r = GetCT600StructForCTAP(code);
            r != nullptr && kqdoubcmp(r->schedule_d_case_3.record.carried_back, 0.0) > 0)
            return true;
    }
    return false;
}

// With what the run brings stored (within its batch): the period is worked out with it; the loss and the deficit it
// carries back itself are held to what the earlier periods take now (its own claims, kept by the run), and the
// carry-backs of the later periods that reach it are held to what its own reliefs and its group relief now leave of
// its profits (they come before any relief from a later period, CTA 2010 s.37(3)(b), s.137(4); CTA 2009 s.463), the
// periods carrying the rest forward. Each change is added to `fitted`. Nothing when the period carries nothing back
// and brings nothing back. False when a computation or a store failed.
bool FitLaterCarryBacks(std::vector<LaterCarryBackFitted>* fitted) {
    G_CURRENCY& client = g_CTaxCurrency;
    const bool carriesBack = NewPeriodCarriesBack();
    const bool bringsBack = NewPeriodBringsBack();
    if (!carriesBack && !bringsBack) return true;
    // Worked out as a computation of the period, not as the run's own (whose collection the other periods' loads
    // clear: it is made again, empty, as after the previous period is computed again).
    const std::int32_t running = client.bring_forward_running;
    client.bring_forward_running = 0;
    NoteComputationInputsChanged();
    for (ctap_datastruct* r = client.ctap_data; r != nullptr; r = r->next) r->computed = kCTAPNotComputed;
    bool done = EnsureComputationCurrentFromPage();
    if (done && carriesBack) {
        std::vector<ctax::CarryBackFitted> own;
        done = ctax::FitKeptCarryBacks(&own);
        for (const ctax::CarryBackFitted& f : own)
            fitted->push_back({static_cast<std::int32_t>(client.period_end.GetDay()), f});
    }
    if (done && bringsBack) done = FitLaterPeriodsCarryBacks(fitted);
    client.bring_forward_running = running;
    CreateBringForwardDataCollection(&client);
    return done;
}

// Says each carry-back of a later period the run held to what this period leaves, in the window and on the status
// line (or adds the lines to `said`, for a run brought forward again unasked).
void SayLaterCarryBacksFitted(const std::vector<LaterCarryBackFitted>& fitted, std::string* kept) {
    std::string said;
    for (const LaterCarryBackFitted& l : fitted) {
        const std::string line = LaterCarryBackFittedText(l);
        if (line.empty()) continue;
        const std::string ending = fpw_DATE_VALUE::FromDay(l.period_end).string_value();
        AddBringForwardProgressLine(("Carried back from the period ending " + ending).c_str(), line.c_str());
        said += (said.empty() ? "" : "\n") + line;
    }
    if (said.empty()) return;
    said += ": this period's own reliefs and group relief take its profits first.";
    if (kept != nullptr)
        *kept += (kept->empty() ? "" : "\n") + said;
    else
        wp_display(said.c_str());
}

}  // namespace

void BringForward::BringForwardAll() {
    BringForwardPeriods periods{};
    if (!ConfirmBringForward(periods)) return;
    BeginBringForwardProgress();
    static_cast<void>(Run(periods, nullptr));  // it says what it met
    EndBringForwardProgress();
    // The periods brought forward from this one before hold what it carried forward then: each is brought forward
    // again, the next from it in turn.
    BringForwardAgainWhereMarked();
}

bool BringForward::BringForwardAgain(std::string* said) {
    G_CURRENCY& client = g_CTaxCurrency;
    BringForwardPeriods periods{};
    periods.newPeriod = static_cast<std::int32_t>(client.period_id);
    periods.previousPeriod = AccountPeriodHelper().GetPeriodNumber(&client, client.period_end.GetDay(), false);
    if (periods.previousPeriod <= 0) {
        *said += (said->empty() ? "" : "\n") + std::string("The period before it could not be found");
        return false;
    }
    periods.previousPostingEntry =
        static_cast<std::int32_t>(ChoosePostingFileEntry(static_cast<std::uint32_t>(periods.previousPeriod)));
    periods.currentPostingEntry = static_cast<std::int32_t>(client.bt_posting_entry);
    CreateBringForwardDataCollection(&client);
    client.bring_forward_running = 1;
    const bool done = Run(periods, said);
    DestroyBringForwardDataCollection(&client);
    client.bring_forward_running = 0;
    return done;
}

bool BringForward::Run(BringForwardPeriods& periods, std::string* again) {
    // A run brought forward again unasked says what it met in `again` (no box, no window) and brings the carried
    // figures only: the standing data the period holds (its notes, bank details, declaration and the rest) may have
    // been keyed since and stay as they are.
    const auto refuse = [again](const std::string& text) {
        if (again != nullptr)
            *again += (again->empty() ? "" : "\n") + text;
        else
            wp_messagebox(kCaption, ("^e" + text).c_str());
    };
    if (!write_access()) {
        AddBringForwardProgressLine("You do not have write access to the database", nullptr);
        if (again != nullptr)
            refuse("You do not have write access to the database");
        else
            wp_messagebox("Error", "Cannot proceed");
        return false;
    }
    g_BringForwardLockPeriod = periods.newPeriod;
    // The loaded period is held from its load until the module lets it go: the run keeps it held after its commit,
    // so that no other command computes the period while this one still works on it. A lock the run takes itself
    // it lets go at its end.
    const bool heldBefore = CLogicalLock::IsHeld(CLogicalLock::kPeriodLock, &g_BringForwardLockPeriod, 4);
    const auto release = [heldBefore] {
        if (!heldBefore)
            static_cast<void>(CLogicalLock::ReleaseLock(0, CLogicalLock::kPeriodLock, &g_BringForwardLockPeriod, 4));
    };
    if (!CLogicalLock::GetLock(CLogicalLock::kPeriodLock, &g_BringForwardLockPeriod, 4)) {
        if (again != nullptr)
            refuse("The period is in use for this client");
        else
            wp_messagebox("Period error", "Period in use for this client");
        return false;
    }
    ClearWhatAStoppedRunLeft(periods);
    if (!PreviousPeriodComputed(periods, again)) {
        release();
        return false;
    }
    // The one question of the items is asked before anything is written: the run's writes are one batch, committed
    // at its end, so that a run stopped or refused a write leaves the period as it was.
    if (again == nullptr) AskBringForwardNotes(periods);
    if (recordstore::BeginJournaledWriteBatch() != kBsOk) {
        refuse("The bring forward cannot start: another update is in progress.");
        release();
        return false;
    }
    ResetBringForwardFailure();
    recordstore::ClearWriteFailure();
    if (!SetUpNewPeriod(periods.newPeriod))
        ReportBringForwardFailure("The new period's figures could not all be stored", kSource, __LINE__);
    // Marked in the same batch as everything else: the mark and the figures are stored together or not at all.
    if (!NoteNewPeriodBroughtForward(periods.newPeriod))
        ReportBringForwardFailure("The period could not be marked as brought forward", kSource, __LINE__);

    const bool standing = again == nullptr;
    if (standing) BringForwardBankDetails(periods);
    BringForwardBuildingsAllowance(periods);
    if (standing) {
        BringForwardECBusinessSize(periods);
        BringForwardUKBusinessSize(periods);
    }
    BringForwardCapitalGains(periods);
    if (standing) {
        const bool exemptions = BringForwardCharityExemptions(periods);
        const bool assets = BringForwardCharityAssets(periods);
        if (exemptions || assets) AddBringForwardProgressLine("Standing CT600E data", kBroughtForward);
        BringForwardCompanyInformation(periods);
        BringForwardDeclaration(periods);
        BringForwardDeferredTaxRate(periods);
    }
    BringForwardIndividualAssets(periods);
    BringForwardManagementExpenses(periods);
    if (standing) static_cast<void>(BringForwardNonCorporateDistributions(periods));  // it reports its own line
    BringForwardNonTradingIntangibles(periods);
    BringForwardTradingCharges(periods);
    BringForwardPools(periods);
    if (standing) static_cast<void>(BringForwardPostingData(periods));  // it reports its own line
    BringForwardCorpLoans(periods);
    BringForwardScheduleALosses(periods);
    BringForwardLoanRelationshipDeficits(periods);
    BringForwardScheduleDV(periods);
    BringForwardScheduleDVILosses(periods);
    if (standing) static_cast<void>(BringForwardSummaryInformation(periods));  // it reports its own lines
    BringForwardLosses(periods);
    if (standing) {
        BringForwardAssociatedCompanies(periods);
        AddBringForwardProgressLine("Tax avoidance",
                                    BringForwardTaxAvoidance(periods) ? kBroughtForward : kNothingToBringForward);
    }
    BringForwardAboveTheLine(periods);
    if (standing) {
        const bool tonnageInfo = BringForwardTonnageTaxInfo(periods);
        const bool tonnageProfits = BringForwardTonnageTaxProfits(periods);
        if (tonnageInfo || tonnageProfits) AddBringForwardProgressLine("Standing CT600F data", kBroughtForward);
        BringForwardNotes(periods);
        BringForwardNorthernIreland(periods);
    }

    if (!WriteAssetCTAPDataForCurrentTrade(&g_CTaxCurrency))
        ReportBringForwardFailure("The new period's pool figures could not be stored", kSource, __LINE__);
    // The carry-backs of later periods that reach the period are held to what it now leaves, in the same batch.
    std::vector<LaterCarryBackFitted> fitted;
    if (!BringForwardFailed() && recordstore::LastWriteFailure().empty() && !FitLaterCarryBacks(&fitted))
        ReportBringForwardFailure("The carry-backs of later periods could not be held to what the period now leaves",
                                  kSource, __LINE__);
    // The period was computed before the run stored what it brings (its losses, credits and pools brought forward),
    // so what it carries forward is not yet worked out from them: it is marked changed since computed in the same
    // batch, and a bring forward into the next period computes it first. The next period, when it was brought
    // forward from this one before, is marked to be brought forward again with it.
    if (!BringForwardFailed() && recordstore::LastWriteFailure().empty() &&
        !bringforward::ClearPeriodComputedMark(static_cast<std::uint32_t>(periods.newPeriod)))
        ReportBringForwardFailure("The period could not be marked as changed since it was computed", kSource,
                                  __LINE__);
    const recordstore::WriteFailure refused = recordstore::LastWriteFailure();
    const bool stored = CommitBringForward(periods, !BringForwardFailed() && refused.empty());
    if (!stored) {
        // A commit refused by a file after its journal was in place is stored: the journal keeps it whole, and the
        // next command on the folder puts the rest into the files (a journal never put in place keeps nothing).
        const std::string journal = bringforward::BringForwardJournalPath(g_CTaxCurrency.client_no, periods.newPeriod);
        const bool journaled = recordstore::WriteJournalLeft(journal);
        const recordstore::WriteFailure unwritten = refused.empty() ? recordstore::LastWriteFailure() : refused;
        const std::string reason = unwritten.empty() ? std::string() : "\n" + unwritten.Text();
        ReloadNewPeriod(periods.newPeriod);
        if (journaled) {
            AddBringForwardProgressLine("Bring forward", "Kept in its journal: the next command stores the rest");
            refuse("The bring forward could not store everything it brought forward in the period's files; it is "
                   "kept whole in its journal, and the next command on the data folder stores the rest." +
                   reason);
        } else {
            AddBringForwardProgressLine("Bring forward", "Not stored: nothing was changed");
            refuse("The bring forward could not store everything it brought forward; nothing was changed in either "
                   "period." +
                   reason);
        }
    } else {
        SayLaterCarryBacksFitted(fitted, again);
    }
    release();
    return stored;
}

namespace {

// "dd/mm/yyyy" of the end of the loaded client's period; empty when it has none.
std::string PeriodEndText(std::uint32_t periodId) {
    fvex_BAP period{};
    if (!fvex_BAP::find_by_id(g_CTaxCurrency.client_no, periodId, &period) || period.end <= 0) return {};
    return fpw_DATE_VALUE::FromDay(static_cast<std::int32_t>(period.end)).string_value();
}

// Brings the period forward again from the period before it (loaded for the run, and the loaded period loaded again
// after it, unless it is the loaded one) and says what it holds brought forward now, or why it could not be.
void BringForwardAgainInto(std::uint32_t periodId, std::string* said) {
    fvex_BAP period{};
    if (!fvex_BAP::find_by_id(g_CTaxCurrency.client_no, periodId, &period) || period.end <= 0) return;
    const std::string ending = PeriodEndText(periodId);
    const std::string before = FiguresBroughtForwardInto(static_cast<std::int32_t>(periodId));
    std::string met;
    const auto run = [&met] {
        BringForward again;
        return again.BringForwardAgain(&met);
    };
    const bool done = periodId == g_CTaxCurrency.period_id ? run() : WithOtherPeriodOfLoadedClient(period.end, run);
    std::string line;
    if (done) {
        const std::string now = FiguresBroughtForwardInto(static_cast<std::int32_t>(periodId));
        line = "The period ending " + ending +
               " was brought forward before the period before it changed, and is brought forward again: " +
               (now.empty() ? std::string("nothing") : now) + " brought forward" +
               (now == before ? std::string(", as before")
                              : " (before: " + (before.empty() ? std::string("nothing") : before) + ")");
    } else {
        line = "The period ending " + ending +
               " was brought forward before the period before it changed and could not be brought forward again: "
               "bring it forward (Edit > Bring Forward) before using it";
    }
    if (!met.empty()) line += "\n" + met;
    *said += (said->empty() ? "" : "\n") + line;
}

}  // namespace

std::string FiguresCarriedForwardByLoadedPeriod() {
    const G_CURRENCY& client = g_CTaxCurrency;
    if (client.account_period == nullptr || client.period_id == 0) return {};
    // Only a period another was brought forward from is watched.
    fvex_BAP loaded{}, next{};
    if (!fvex_BAP::find_by_id(client.client_no, client.period_id, &loaded) || loaded.end <= 0 ||
        !fvex_BAP_FCB::find_for_date(client.client_no, loaded.end + 1, &next) || next.id == client.period_id)
        return {};
    PERIOD_DATA held{};
    if (bringforward::ReadPeriodPoolsRecord(next.id, taxdata::periodpools::kPeriodRecordCode, &held) != 0 ||
        held.field_229 != bringforward::kBroughtForwardMark)
        return {};
    std::string named;
    PERIOD_DATA period{};
    if (bringforward::ReadPeriodPoolsRecord(client.period_id, taxdata::periodpools::kPeriodRecordCode, &period) == 0) {
        AddFigure(&named, "trading losses", period.field_51);
        AddFigure(&named, "before 1 April 2017", period.field_263);
        AddFigure(&named, "chargeable losses", period.field_43);
        AddFigure(&named, "ACT", period.field_71);
        AddFigure(&named, "shadow ACT", period.field_77);
        AddFigure(&named, "property losses", period.field_82);
    }
    // The page records as the bring forward reads them: of the period's last CTAP that holds each.
    BringForwardPeriods from{};
    from.previousPeriod = static_cast<std::int32_t>(client.period_id);
    for (const CarriedPage& page : kCarriedPages) {
        double amount = 0.0;
        bool found = false;
        const bringforward::FieldTable read{bringforward::Number(page.carried, &amount, 8)};
        if (bringforward::ReadPreviousRecordOrNothing(from, page.type, read, &found))
            AddFigure(&named, page.what, amount);
    }
    // The expenditure credit and the notional tax its last CTAP carries forward.
    std::int32_t lastCTAP = 0;
    long start = 0, end = 0;
    if (GetLastCTAPDatesOfPeriod(client.client_ref, client.period_id, &lastCTAP, &start, &end)) {
        const counted_ptr<CAboveTheLine> credit =
            busobjects::GetAboveTheLine(client.client_ref, client.period_id, lastCTAP, 0);
        if (credit && credit->EnsurePopulated(false)) {
            AddFigure(&named, "expenditure credit", credit->GetExpenditureCreditCarriedForward());
            AddFigure(&named, "notional tax", credit->GetNotionalTaxCfwd());
        }
    }
    return named;
}

void BringForwardAgainAfterChange(const std::string& carriedBefore) {
    const G_CURRENCY& client = g_CTaxCurrency;
    if (client.account_period == nullptr || client.bring_forward_running != 0 || !write_access()) return;
    // What the command stored (a page's figures, postings) is read and computed as the next command would, so that
    // what the period carries forward now is known; a load or computation that fails has said why.
    if (!carriedBefore.empty()) static_cast<void>(EnsureComputedFiguresCurrent());
    if (client.account_period == nullptr) return;
    // What the loaded period carries forward changed in the command (its computation stored since): the period
    // brought forward from it is marked, as the saves that change another period's figures mark it.
    if (!carriedBefore.empty() && FiguresCarriedForwardByLoadedPeriod() != carriedBefore &&
        !bringforward::MarkNextPeriodToBringForwardAgain(client.period_id))
        wp_display("The period after this one could not be marked to be brought forward again: bring it forward "
                   "(Edit > Bring Forward) before using it.");
    BringForwardAgainWhereMarked();
}

void BringForwardAgainWhereMarked() {
    G_CURRENCY& client = g_CTaxCurrency;
    static bool running = false;
    if (running || client.account_period == nullptr || client.bring_forward_running != 0 || !write_access()) return;
    running = true;
    std::string said;
    // Each run marks the period after it in turn: the marked periods are taken earliest first until none is left,
    // each at most once (a period that could not be brought forward again keeps its mark, and says so).
    std::vector<std::uint32_t> tried;
    for (;;) {
        std::uint32_t next = 0;
        for (std::uint32_t marked : bringforward::PeriodsToBringForwardAgain())
            if (std::find(tried.begin(), tried.end(), marked) == tried.end()) {
                next = marked;
                break;
            }
        if (next == 0) break;
        tried.push_back(next);
        BringForwardAgainInto(next, &said);
    }
    running = false;
    if (!said.empty()) wp_display((said + ".").c_str());
}
