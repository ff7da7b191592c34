// The Summary page record of a CTAP: read with the per-CTAP copies, the defaults of a return whose answers were never
// given (accounts and computations attached for the return period; more than one return when the period has more
// than one CTAP that reports), and stored.
#include "records/pages/losses/SummaryDataAccess.h"

#include <cstring>

#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/LossesPageReaders.h"

namespace {

constexpr const char* kSource = "SummaryDataAccess";

// The page's record image, field by field in the order of its field table.
struct SummaryImage {
    // The field table below holds addresses into this struct, so a new field needs its own row
    // there and, unless it is only carried, a line in both ToBlock and FromBlock.
    std::uint16_t repayment_claimed;
    std::uint16_t repayment_earlier_period;
    std::uint16_t more_than_one_return;
    // Zero counts as not answered: a read from the record turns it into 1 when the period holds
    // several returns.
    std::uint16_t field_303;
    std::uint16_t accounts_for_return_period;
    std::uint16_t accounts_for_different_period;
    std::uint16_t accounts_in_pdf;
    std::uint16_t estimated_figures;
    std::uint16_t group_not_small;
    char no_accounts_reason_text[256];
    std::uint16_t no_accounts_reason;
    std::uint16_t computation_for_return_period;
    std::uint16_t computation_for_different_period;
    char no_computation_reason_text[256];
    std::uint16_t no_computation_reason;
    // Record fields without a counterpart in the summary block. They survive a save only because
    // the CTAP's copy gives them back after FromBlock has cleared them.
    std::uint16_t stored_words[7];
    // Copied to and from the block's supplementary_page_included in one piece, so both arrays must
    // keep the same size and order.
    std::uint16_t included[12];
    std::uint16_t compensating_adjustment;
    std::uint16_t sme_exemption;
    std::uint16_t disclosable_avoidance_schemes;
};

// The one working image, shared by every CTAP. Each operation fills it before use, so nothing in
// it may be relied on after the next call.
SummaryImage g_image{};
// Each CTAP's image as last read from its record; later calls take only stored_words from it.
PerCTAPCache<SummaryImage> g_caches;

SummaryImage& W() { return g_image; }

// The width of 2 has to match the uint16_t that the row points at.
constexpr FAC_ROW Word(std::uint32_t id, std::uint16_t* var) { return {id, 2, kFacNumber, var}; }

// Ties each field id to its place in g_image, ending with the empty row. The ids follow the
// struct's order and not their own: 336 comes between 305 and 323, for instance.
const FAC_ROW g_table[] = {
    Word(300, &W().repayment_claimed),
    Word(301, &W().repayment_earlier_period),
    Word(302, &W().more_than_one_return),
    Word(303, &W().field_303),
    Word(304, &W().accounts_for_return_period),
    Word(305, &W().accounts_for_different_period),
    Word(336, &W().accounts_in_pdf),
    Word(323, &W().estimated_figures),
    Word(330, &W().group_not_small),
    {306, 256, kFacText, W().no_accounts_reason_text},
    Word(331, &W().no_accounts_reason),
    Word(332, &W().computation_for_return_period),
    Word(333, &W().computation_for_different_period),
    {334, 256, kFacText, W().no_computation_reason_text},
    Word(335, &W().no_computation_reason),
    Word(307, &W().stored_words[0]),
    Word(308, &W().stored_words[1]),
    Word(309, &W().stored_words[2]),
    Word(310, &W().stored_words[3]),
    Word(311, &W().stored_words[4]),
    Word(312, &W().stored_words[5]),
    Word(313, &W().stored_words[6]),
    Word(314, &W().included[0]),
    Word(315, &W().included[1]),
    Word(316, &W().included[2]),
    Word(317, &W().included[3]),
    Word(318, &W().included[4]),
    Word(319, &W().included[5]),
    Word(320, &W().included[6]),
    Word(321, &W().included[7]),
    Word(322, &W().included[8]),
    Word(326, &W().included[9]),
    Word(337, &W().included[10]),
    Word(338, &W().included[11]),
    Word(327, &W().compensating_adjustment),
    Word(328, &W().sme_exemption),
    Word(329, &W().disclosable_avoidance_schemes),
    {},
};

// Leaves out stored_words, for which the block has no room, and does not touch the loaded flag,
// which the caller sets once the block is filled.
void ToBlock(const SummaryImage& w, CT600Summary& b) {
    b.repayment_claimed = w.repayment_claimed;
    b.repayment_earlier_period = w.repayment_earlier_period;
    b.more_than_one_return = w.more_than_one_return;
    b.field_303 = w.field_303;
    b.accounts_for_return_period = w.accounts_for_return_period;
    b.accounts_for_different_period = w.accounts_for_different_period;
    b.accounts_in_pdf = w.accounts_in_pdf;
    b.estimated_figures = w.estimated_figures;
    b.group_not_small = w.group_not_small;
    std::memcpy(b.no_accounts_reason_text, w.no_accounts_reason_text, sizeof b.no_accounts_reason_text);
    b.no_accounts_reason = w.no_accounts_reason;
    b.computation_for_return_period = w.computation_for_return_period;
    b.computation_for_different_period = w.computation_for_different_period;
    std::memcpy(b.no_computation_reason_text, w.no_computation_reason_text, sizeof b.no_computation_reason_text);
    b.no_computation_reason = w.no_computation_reason;
    std::memcpy(b.supplementary_page_included, w.included, sizeof b.supplementary_page_included);
    b.compensating_adjustment = w.compensating_adjustment;
    b.sme_exemption = w.sme_exemption;
    b.disclosable_avoidance_schemes = w.disclosable_avoidance_schemes;
}

// The reverse of ToBlock. The image is cleared first, so stored_words come out as zeros and a
// caller that wants to keep them must copy them in afterwards.
void FromBlock(const CT600Summary& b, SummaryImage& w) {
    std::memset(&w, 0, sizeof w);
    w.repayment_claimed = b.repayment_claimed;
    w.repayment_earlier_period = b.repayment_earlier_period;
    w.more_than_one_return = b.more_than_one_return;
    w.field_303 = b.field_303;
    w.accounts_for_return_period = b.accounts_for_return_period;
    w.accounts_for_different_period = b.accounts_for_different_period;
    w.accounts_in_pdf = b.accounts_in_pdf;
    w.estimated_figures = b.estimated_figures;
    w.group_not_small = b.group_not_small;
    std::memcpy(w.no_accounts_reason_text, b.no_accounts_reason_text, sizeof w.no_accounts_reason_text);
    // The block's text may fill all 256 bytes; forcing the last one to zero keeps at most 255
    // characters and a terminated string.
    w.no_accounts_reason_text[sizeof w.no_accounts_reason_text - 1] = '\0';
    w.no_accounts_reason = b.no_accounts_reason;
    w.computation_for_return_period = b.computation_for_return_period;
    w.computation_for_different_period = b.computation_for_different_period;
    std::memcpy(w.no_computation_reason_text, b.no_computation_reason_text, sizeof w.no_computation_reason_text);
    w.no_computation_reason_text[sizeof w.no_computation_reason_text - 1] = '\0';
    w.no_computation_reason = b.no_computation_reason;
    std::memcpy(w.included, b.supplementary_page_included, sizeof w.included);
    w.compensating_adjustment = b.compensating_adjustment;
    w.sme_exemption = b.sme_exemption;
    w.disclosable_avoidance_schemes = b.disclosable_avoidance_schemes;
}

// Whether the loaded period holds more than one return: more than one CTAP, or more than one trading CTAP when
// the computation options leave out the reports of CTAPs without a trade.
bool PeriodHasSeveralReturns() {
    const CAccountPeriod* period = g_CTaxCurrency.account_period;
    const CCTAPCollection* ctaps = period != nullptr ? period->GetCTAPCollection() : nullptr;
    // Without a loaded period or its collection the answer is no, so the caller leaves
    // more_than_one_return as it was read.
    if (ctaps == nullptr) return false;
    const CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, period->GetPeriodRecNo(), 0);
    // Two CTAPs of which one trades count as several returns here, but not once the option is on:
    // the loop below then finds 1, which is not above 1.
    if (!options.getSuppressNonTradingCTAPReports()) return ctaps->GetNumberOfCTAPs() > 1;
    int trading = 0;
    // CTAP numbers start at CTAPNo_1 and not at an index of 0, hence the inclusive bound.
    for (int n = CTAPNo_1; n <= ctaps->GetNumberOfCTAPs(); ++n) {
        const CCTAP* ctap = ctaps->Get(static_cast<CTAPNo>(n));
        if (ctap != nullptr && ctap->GetIsTrading()) ++trading;
    }
    return trading > 1;
}

}  // namespace

// Leaves the block loaded and its defaults filled in, whichever source the answers came from.
// Without a return record there is nothing to fill, which also counts as success.
bool ReadSummary(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return true;
    SummaryImage* cache = g_caches.For(code);
    if (r->summary.loaded == 1) {
        // A loaded block is the page as it stands (answers keyed since it was read included); the words the page
        // does not show come from the CTAP's copy.
        FromBlock(r->summary, W());
        if (cache != nullptr) std::memcpy(W().stored_words, cache->stored_words, sizeof W().stored_words);
    } else {
        // A return whose answers were never given has its accounts attached for the return period.
        if (ReadPageImage(kSummaryRecordType, code, g_table, &W(), kSource) != 0) W().accounts_for_return_period = 1;
        // Done only when the record is read: a 0 keyed into a loaded block stays 0 until the block
        // is stored and read again.
        if (W().more_than_one_return == 0 && PeriodHasSeveralReturns()) W().more_than_one_return = 1;
        if (cache != nullptr) *cache = W();
    }
    SummaryImage& w = W();
    // The default applies only when all three answers are zero: with accounts_for_different_period
    // at 1, accounts_for_return_period stays 0. It covers loaded blocks too, so clearing all three
    // brings this answer back at the next read.
    if (w.accounts_for_return_period == 0 && w.accounts_for_different_period == 0 && w.no_accounts_reason == 0)
        w.accounts_for_return_period = 1;
    // The same rule for computations, tested apart from the accounts, so one group can take its
    // default while the other keeps its answers.
    if (w.computation_for_return_period == 0 && w.computation_for_different_period == 0 &&
        w.no_computation_reason == 0)
        w.computation_for_return_period = 1;
    ToBlock(w, r->summary);
    r->summary.loaded = 1;
    return true;
}

// Stores the block through the shared image. If the block is not loaded it is still written, but
// with stored_words as zeros.
bool WriteSummary(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return true;
    FromBlock(r->summary, W());
    // The words the page does not show are kept as they were read.
    if (const SummaryImage* cache = g_caches.For(code); cache != nullptr && r->summary.loaded == 1)
        std::memcpy(W().stored_words, cache->stored_words, sizeof W().stored_words);
    const PageStore op = WritePageRecord(kSummaryRecordType, code, 0, g_table, kSource);
    // The loaded flag stays set after a failure, so the next read keeps the answers in the block
    // and does not replace them with the older record.
    if (op == PageStore::Failed) return false;
    // Makes the next ReadSummary go back to the record, which also refreshes the CTAP's copy.
    r->summary.loaded = 0;
    return true;
}

bool StoreSummaryOf(std::uint32_t clientNo, std::uint32_t periodId, std::int32_t code, const CT600Summary& summary) {
    // No per-CTAP copy is consulted, as those belong to the loaded client; stored_words are
    // therefore written as zeros.
    FromBlock(summary, W());
    return WritePageRecordOf(clientNo, periodId, kSummaryRecordType, code, 0, g_table, kSource) != PageStore::Failed;
}

// Return records are not touched: a block whose loaded flag is set remains loaded.
void ResetSummaryState() {
    g_image = SummaryImage{};
    g_caches.ClearAll();
}
