// The bring-forward items whose data another module brings forward itself: buildings allowances, capital gains,
// individual assets, pools, postings and the Schedule D Case V rows; and the notes, copied here.
#include <cstring>
#include <string>

#include "btba/btba010.h"
#include "busobjects/PeriodData.h"
#include "capassets/CGTDevuCalculation.h"
#include "bustaxperiod/AccountPeriod.h"
#include "computation/capital_allowances/AssetPoolsCalculation.h"
#include "computation/capital_allowances/assets/AssetsBringForward.h"
#include "records/capital_allowances/AssetDataAccess.h"
#include "computation/PoolRecalculation.h"
#include "records/client/MultipleTradesHelper.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "helpers/kqerror.h"
#include "records/pages/return/NotesDataAccess.h"
#include "records/schedules/bring_forward/BringForward.h"
#include "records/schedules/bring_forward/BringForwardPageCopy.h"
#include "records/schedules/bring_forward/BringForwardRecords.h"
#include "postings/BusinessTaxPostingFile.h"
#include "postings/PostingFile.h"
#include "records/schedules/bring_forward/BringForwardServices.h"
#include "winctl/boxes.h"

namespace {

constexpr const char* kSource = "BringForwardHandOffs.cpp";
constexpr std::uint16_t kHighestNoteSequence = 2;


}  // namespace

// Hands the whole job to btba010 through a zeroed block, so a field not set here goes over as
// zero; only the new period is named. The return value decides what the user sees: below zero
// reports a failure, above zero adds a progress line, and zero passes without a word.
void BringForward::BringForwardBuildingsAllowance(BringForwardPeriods& p) {
    BTBA_CLIENT_BLOCK block{};
    block.client_no = g_CTaxCurrency.client_no;
    block.period_id = static_cast<std::uint32_t>(p.newPeriod);
    std::memcpy(block.chart_code, g_CTaxCurrency.chart_code, sizeof block.chart_code);
    // The copy fills the whole array, so the last byte is made the terminator; a code that used
    // every byte would lose its last character.
    block.chart_code[sizeof block.chart_code - 1] = '\0';
    block.chart_type = g_CTaxCurrency.chart_type;
    block.version2 = g_CTaxCurrency.version2;
    const int brought = btba010_building_allowance_bfwd(&block);
    if (brought < 0)
        ReportBringForwardFailure("The structures and buildings could not be brought forward", kSource, __LINE__);
    if (brought > 0) AddBringForwardProgressLine("Structures and Buildings Allowance", kBroughtForward);
}

// Works as a chain: with new codes A and B, the first call goes from the previous period's last
// CTAP to A, the second from A to B. The codes must therefore come in time order. Without dates
// for that last CTAP it returns and adds no line.
void BringForward::BringForwardCapitalGains(BringForwardPeriods& p) {
    std::int32_t fromCTAP = 0;
    long fromStart = 0, fromEnd = 0;
    if (!GetLastCTAPDatesOfPeriod(g_CTaxCurrency.client_ref, p.previousPeriod, &fromCTAP, &fromStart, &fromEnd)) return;
    std::int32_t fromPeriod = p.previousPeriod;
    // The lookup gives an enumeration value, while the loop works with CTAP codes, so the starting
    // point is converted to the same kind.
    std::int32_t fromCode = static_cast<std::int32_t>(
        CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(fromCTAP), false));
    // Each CTAP of the new period from the one before it, the first from the previous period's last.
    const std::vector<std::int32_t> codes = bringforward::NewPeriodCTAPCodes();
    for (std::int32_t code : codes) {
        CGTDevuBringForward(g_CTaxCurrency.client_no, g_CTaxCurrency.chart_type, fromStart, fromEnd, fromPeriod,
                            fromCode, p.newPeriod, code);
        // From the second pass on, the source lies in the new period itself, so period, code and
        // both dates have to move together.
        fromPeriod = p.newPeriod;
        fromCode = code;
        fromStart = GetCTAPStartDate(code);
        fromEnd = GetCTAPEndDate(code);
    }
}

void BringForward::BringForwardIndividualAssets(BringForwardPeriods& p) {
    // The client's assets are brought into the new period again from their records of the previous one; the files
    // are open for the recalculation only.
    AssetDataAccess files;
    const std::string chart(g_CTaxCurrency.chart_code, strnlen(g_CTaxCurrency.chart_code, sizeof g_CTaxCurrency.chart_code));
    // The second file is tried only if the first opened, and the recalculation runs only with both
    // open.
    const bool open = files.OpenClientAssetFile(chart.c_str()) && files.OpenDvar3101();
    const bool brought = open && RecalculateAfterAssetChanges(static_cast<std::uint32_t>(p.newPeriod));
    // Both closes run on every path, so a first file that opened is not left open when the second
    // fails.
    AssetDataAccess::CloseDvar3101();
    AssetDataAccess::CloseClientAssetFile();
    AddBringForwardItemLine("Individual assets", brought);
}

// Clients with several trades go through AssetPoolsCalculation, others through
// RecalculateAssetPools. Both fill in recorded, and the item counts as brought forward only when
// the call succeeded and recorded is true.
void BringForward::BringForwardPools(BringForwardPeriods& p) {
    bool recorded = false;
    bool done = false;
    // The pools come from the previous period's worked-out pools; the run does not stop to ask for figures that
    // the previous period does not give (the pools screen asks for them when the person next opens it).
    if (MultipleTradesHelper::DoesClientHaveMultipleTrades(g_CTaxCurrency.client_ref))
        done = AssetPoolsCalculation().RecalculatePools(&g_CTaxCurrency, static_cast<std::uint32_t>(p.newPeriod), recorded);
    else
        done = RecalculateAssetPools(&g_CTaxCurrency, static_cast<std::uint32_t>(p.newPeriod), recorded, 0, false, {}, false);
    if (done && recorded) {
        const bool single = bringforward::NewPeriodCTAPCodes().size() <= 1;
        // Read after the recalculation, from the first CTAP and trade 0, so the figures noted for
        // the run are the ones the new period now holds.
        const CPeriodData pools =
            GetPeriodData(g_CTaxCurrency.client_ref, static_cast<std::uint32_t>(p.newPeriod), 1, 0, single);
        SetBroughtForwardPoolsData(pools.GetGp_wdv_bf(), pools.GetMp_wdv_bf(), pools.GetSp_wdv_bf(), &g_CTaxCurrency);
    }
    AddBringForwardItemLine("Pools", done && recorded);
}

// Returns true only for a positive result. A negative one is reported as a failure and then also
// gets the item line for nothing brought; zero gets that line alone.
bool BringForward::BringForwardPostingData(BringForwardPeriods& p) {
    SetBroughtForwardPreviousEntry(p.previousPostingEntry, &g_CTaxCurrency);
    if (btpost_fcb == nullptr) FCBBroker::Get(10, g_CTaxCurrency.chart_code, g_CTaxCurrency.posting_code);
    const int result = BringForwardBTPostings::BringForwardPostings(p.previousPostingEntry, p.currentPostingEntry, 1);
    if (result < 0) ReportBringForwardFailure("The postings could not all be brought forward", kSource, __LINE__);
    const bool brought = result > 0;
    AddBringForwardItemLine("Posting data", brought);
    // The refresh and the mark follow only when postings came across.
    if (brought) {
        ClientSetup setup(&g_CTaxCurrency);
        setup.RefreshPostings();
        MarkBroughtForwardPostingData(&g_CTaxCurrency);
    }
    return brought;
}

void BringForward::BringForwardScheduleDV(BringForwardPeriods& p) {
    BringForwardServices& services = GetBringForwardServices();
    const bool trades = services.schedule_dv_trades(p.previousPeriod);
    // Called into its own variable so that it runs even when the trades call returned true; joined
    // directly with || it would be skipped.
    const bool overseas = services.schedule_dv_overseas(p.previousPeriod);
    AddBringForwardItemLine(
        BringForwardNamesOfPeriod(g_CTaxCurrency.period_start.GetDay(), g_CTaxCurrency.period_end.GetDay()).overseas_income,
        trades || overseas);
}

// Must run before BringForwardNotes, which acts on the answer and sequence kept here. Both are
// reset first, so an earlier run's answer cannot linger; None means no notes were found and no
// question was put.
void BringForward::AskBringForwardNotes(BringForwardPeriods& p) {
    notes_answer_ = NotesAnswer::None;
    notes_sequence_ = 0;
    if (!FindLastNotes(static_cast<std::uint32_t>(p.previousPeriod), kHighestNoteSequence, &notes_sequence_)) return;
    const int answer = wp_promptbox("Bring Forward Notes", "Bring forward last year's notes (Y/N) ? ", WP_YESNO,
                                    WP_YESKEY, 0);
    // Any reply but the yes key counts as No.
    notes_answer_ = answer == WP_YESKEY ? NotesAnswer::Yes : NotesAnswer::No;
}

void BringForward::BringForwardNotes(BringForwardPeriods& p) {
    if (notes_answer_ == NotesAnswer::None) return AddBringForwardItemLine("Notes", false);
    if (notes_answer_ != NotesAnswer::Yes) return AddBringForwardProgressLine("Notes", "Nothing brought forward");
    const std::uint16_t sequence = notes_sequence_;
    // The copy goes in first; the new period's other notes go only once it is there, so a refused write loses
    // nothing.
    const bool copied =
        CopyNotes(static_cast<std::uint32_t>(p.previousPeriod), sequence, static_cast<std::uint32_t>(p.newPeriod));
    if (!copied) {
        ReportBringForwardFailure("Last year's notes could not be brought forward", kSource, __LINE__);
        return AddBringForwardItemLine("Notes", false);
    }
    // The sequence number copied is the one spared: if 2 was copied, 2 stays. A failed removal is
    // reported, but the copy stands and the notes are still marked as brought forward.
    if (!DeleteNotesExcept(static_cast<std::uint32_t>(p.newPeriod), sequence))
        ReportBringForwardFailure("The period's other notes could not all be removed", kSource, __LINE__);
    MarkBroughtForwardNotes(&g_CTaxCurrency);
    AddBringForwardItemLine("Notes", true);
}
