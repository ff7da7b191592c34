/*
 * Loads an accounting period into the client record and splits it into its CTAPs. The path starts
 * at the posting entry, which gives the period id; the period index then gives the dates, and the
 * stored period data of the trade goes into the shared g_PeriodData. InitialiseCTAPs relies on
 * those dates and that data being loaded already: it builds the chain of CTAP records and fills it
 * from stored CTAP data or by apportioning the period's. WritePeriodData stores g_PeriodData back.
 * The remaining functions look up neighbouring periods, the last CTAP with a given record, posting
 * entries and the CTAP number for a pair of dates.
 */
#include "records/client/AccountPeriodSetup.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bustax/bustaxerror.h"
#include "bustax/paths.h"
#include "records/client/ReadAccountTotals.h"
#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/BusinessAccountPeriod.h"
#include "computation/capital_allowances/PeriodApportionment.h"
#include "computation/capital_allowances/AssetCTAPPasses.h"
#include "busobjects/PeriodData.h"
#include "bustaxaccounts/PostingCodes.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "records/client/ModuleFiles.h"
#include "records/pages/return/NotesDataAccess.h"
#include "screens/client/PageForms.h"
#include "computation/CompDriverAccess.h"
#include "computation/ComputationCurrency.h"
#include "records/computation/ResultRecord.h"
#include "postings/PostingFile.h"
#include "practice/paeh080.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/bytes.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/ClientDetails.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/PeriodIndex.h"
#include "taxdata/PeriodPools.h"
#include "recordstore/recordrules.h"
#include "taxdata/FactorCalculation.h"
#include "taxdata/LegislationDates.h"

// The working period data of one period and trade. ReadPeriodData fills it, InitialiseCTAPs
// apportions it and WritePeriodData stores it; its record_found tells the writer whether the
// stored record was read first.
PERIOD_DATA g_PeriodData{};
bool g_RestoringSavedPeriod = false;

// Either condition is enough. AskForPeriodStart depends on this to report an error instead of
// opening a dialog that nobody would answer.
bool UnattendedRunCheck::IsUnattended() const { return g_RestoringSavedPeriod || IsCompDriverRunning(); }

namespace {

// A module file: the module's open control block when there is one, else the known file opened for this use.
class FileInUse : public recordstore::FileForUse {
public:
    FileInUse(KQ_FCB* shared, const char* name, const char* source)
        : recordstore::FileForUse(shared, GetDBPath(), name, owner, kBtModeNormal, source) {}
};

using le::Put;
using le::Take;
namespace periodindex = taxdata::periodindex;

namespace periodpools = taxdata::periodpools;
namespace clientdetails = taxdata::clientdetails;
constexpr int kPeriodPoolsKeyLength = 10;  // {u32 period id, u16 record code, u32 trade}

void SetPoolsKey(KQ_FCB* fcb, std::uint32_t periodId, std::uint16_t code, std::uint32_t trade) {
    periodpools::SetKey(fcb, periodId, code, trade);
}

// Trading losses brought forward split at the losses reform of 1 April 2017.
void AdjustLossesForLegislation(PERIOD_DATA& p, std::uint32_t clientNo) {
    bool found = false;
    const long end = CDatesDataAccess::GetPeriodEndDate(p.period_id, &found);
    if (!found) return;
    const PMCO_INT_REF client{kClientKindCompany, clientNo};
    const long start = CDatesDataAccess::GetPeriodStart(client, end);
    const int type = CBusinessTaxLegislation::GetLossesLegislationType(static_cast<std::int32_t>(start),
                                                                       static_cast<std::int32_t>(end));
    // For these two types the whole amount goes into field_261, whatever split was stored: a
    // field_50 of 1000 gives 1000 and 0.
    if (type == 0 || type == 1) {
        p.field_261 = p.field_50;
        p.field_262 = 0;
        return;
    }
    // Without a positive amount there is nothing to split, so a negative total is cleared along
    // with both parts.
    if (kqdoubcmp(p.field_50, 0.0) <= 0) {
        p.field_50 = p.field_261 = p.field_262 = 0;
        return;
    }
    // A stored split is kept as long as its parts add up to the total. With a total of 1000 and
    // parts of 600 and 300 the sum is 900, so both parts are replaced and the full 1000 goes to
    // one of them.
    if (kqdoubcmp(p.field_50, p.field_261 + p.field_262) != 0) {
        // The losses came from the CTAP before the period: they are all post-reform losses only when that CTAP
        // lay wholly after the reform; one that straddled it, or one not known, keeps them as earlier losses.
        bool previousFound = false;
        // GetPeriodStart is given an end date, so `start - 1` asks for the period that ended the
        // day before this one. The test on `start` keeps an unknown start of 0 from being turned
        // into a date before it.
        const long previousStart = start > 1 ? CDatesDataAccess::GetPeriodStart(client, start - 1, &previousFound) : 0;
        const bool previousAfterReform =
            start > 1 && CBusinessTaxLegislation::GetLossesLegislationTypeOfPreviousCTAP(
                             static_cast<std::int32_t>(start),
                             static_cast<std::int32_t>(previousFound ? previousStart : 0)) == 2;
        p.field_261 = previousAfterReform ? 0 : p.field_50;
        p.field_262 = previousAfterReform ? p.field_50 : 0;
    }
}

// Walks the accounting-period index from {client, date, 1} with `operation` to the first period record.
std::int32_t IndexWalk(std::uint32_t clientNo, long date, int operation) {
    FileInUse file(dvar1202_fcb, periodindex::kFileName, "AccountPeriodHelper");
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return -1;
    // The key is only a starting point. The callers pass a strict "less" or "greater" operation,
    // so an accounting period ending on the date itself is not the one found.
    periodindex::SetDateKey(fcb, clientNo, static_cast<std::uint32_t>(date), periodindex::kAccountingPeriodKind);
    for (;;) {
        if (_bt(operation, fcb, periodindex::kByDate, "AccountPeriodHelper", __LINE__, 0) != kBsOk) return -1;
        const periodindex::Record period = periodindex::Decode(fcb->rec);
        // The index is ordered by client first, so the first record of another client means this
        // client has no further periods in that direction.
        if (period.client != clientNo) return -1;
        if (period.kind == periodindex::kAccountingPeriodKind) return static_cast<std::int32_t>(period.period_no);
        // The key buffer now holds the record's key: the next operation moves on from it.
    }
}

// Asks the person for the start of the period that ends on `end` until they give one or cancel; a start before
// the end becomes the record's `period_start`. Answers whether the person confirmed the last dialog. Nobody is
// asked in an unattended run: the period cannot be set up without its start.
bool AskForPeriodStart(G_CURRENCY* record, const PMCO_INT_REF& client, long end) {
    if (UnattendedRunCheck().IsUnattended()) {
        _exgen_error(0, "The start of the accounting period is not known", 0, "AccountPeriodDetailsDataAccess",
                     __LINE__);
        return false;
    }
    bool confirmed = true;
    long given = 0;
    // Confirming without a date brings the dialog up again; only a date or a cancel ends the loop.
    while (confirmed && given == 0) {
        // The dialog asks only for a date; whether the figures could be brought current does not change it, and
        // they are computed again once the period is set up.
        (void)EnsureComputationCurrentFromMenu();
        CTaxPeriodStartDateNotKnownDialog dialog(client, end);
        confirmed = dialog.ShowDialog();
        given = dialog.GetStartDate();
    }
    // A start that is not before the end is not stored, and the record keeps the start it had.
    if (given > 0 && given < end) record->period_start.SetDay(static_cast<std::int32_t>(given));
    return confirmed;
}

}  // namespace

// ---- AccountPeriodDetailsDataAccess ----

bool AccountPeriodDetailsDataAccess::ReadPeriodDetails(G_CURRENCY* record) {
    if (record == nullptr) return false;
    // The code has to be filled in before the posting entry is looked up, since the lookup answers
    // 0 for an empty one.
    if (record->posting_code[0] == '\0') ClientSetup(record).GetPostingCode(false);
    ReadPostingEntryPeriod(record);
    bool read = true;
    if (record->period_id != 0) read = ReadPeriodRecord(record);
    // The search is strictly before entry_period_end, so the number stored is that of the
    // preceding accounting period, and period_no_end below is that period's end. ReadPeriodRecord
    // must therefore have set entry_period_end first.
    record->period_no =
        static_cast<std::uint32_t>(AccountPeriodHelper().GetPeriodNumber(record, record->entry_period_end.GetDay(), true));
    record->period_no_end.SetDay(
        static_cast<std::int32_t>(CDatesDataAccess::GetPeriodEndDate(static_cast<std::int32_t>(record->period_no))));
    return record->period_id != 0 && read;
}

void AccountPeriodDetailsDataAccess::ReadPostingEntryPeriod(G_CURRENCY* record) {
    // The lookup changes the variant only when it reads the entry. After a failed lookup the
    // record keeps its variant, while its period id becomes 0.
    std::int32_t variant = record->entry_variant;
    record->period_id =
        LookupPostingEntryPeriod(record->chart_code, record->posting_code, record->posting_entry_no, &variant);
    record->entry_variant = variant;
}

// Answers 0 for an empty chart or posting code, a posting file that does not open and an entry
// that cannot be read, so callers take 0 as "no period". `variant` may be null and is written only
// on success.
std::uint32_t AccountPeriodDetailsDataAccess::LookupPostingEntryPeriod(const char* chart, const char* postingCode,
                                                                       std::uint32_t entry, std::int32_t* variant) {
    if (chart == nullptr || postingCode == nullptr || *chart == '\0' || *postingCode == '\0') return 0;
    KQ_FCB* fcb = ORBAPostingsDataAccess::OpenPostFCB(postingCode, chart);
    if (fcb == nullptr) return 0;
    PostingEntryRecord rec;
    if (ReadPostingEntryRecord(fcb, entry, &rec) != kBsOk) return 0;
    if (variant != nullptr) *variant = static_cast<std::int32_t>(rec.variant);
    return rec.period_id;
}

bool AccountPeriodDetailsDataAccess::PostingEntryExists(const char* chart, const char* postingCode,
                                                        std::uint32_t entry) {
    std::int32_t variant = 0;
    // An entry that is stored but carries period id 0 counts as not existing here.
    return LookupPostingEntryPeriod(chart, postingCode, entry, &variant) > 0;
}

// Takes the period's dates from the index record that period_id names, then settles the start, the
// length and the period data, which depend on them. The first three checks return before the dates
// in the client record are touched.
bool AccountPeriodDetailsDataAccess::ReadPeriodRecord(G_CURRENCY* record) {
    FileInUse file(dvar1202_fcb, periodindex::kFileName, "AccountPeriodDetailsDataAccess");
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) {
        _exgen_error(0, "Post entry points to missing 1202 record", 0, "AccountPeriodDetailsDataAccess", __LINE__);
        return false;
    }
    periodindex::SetNumberKey(fcb, record->period_id);
    if (_bt(kBtGetEqual, fcb, periodindex::kByNumber, "AccountPeriodDetailsDataAccess", __LINE__, 0) != kBsOk) {
        _exgen_error(0, "Post entry points to missing 1202 record", 0, "AccountPeriodDetailsDataAccess", __LINE__);
        return false;
    }
    const periodindex::Record period = periodindex::Decode(fcb->rec);
    // The record was found by its number alone, so its owner must be compared before the dates are
    // used; otherwise another client's period could be loaded.
    if (period.client != record->client_no) {
        _exgen_error(0, "This ORBA 4 posting file is for the wrong business", 0, "AccountPeriodDetailsDataAccess",
                     __LINE__);
        return false;
    }
    const auto end = static_cast<std::int32_t>(period.date);
    record->entry_period_end.SetDay(end);
    record->period_end.SetDay(end);

    bool answer = true;
    // A start already in the record is kept and not looked up again. Whoever moves the record to
    // another period has to clear period_start first, or the earlier period's start stays.
    if (record->period_start.GetDay() == 0) {
        bool found = false;
        const PMCO_INT_REF client{kClientKindCompany, record->client_no};
        const long start = CDatesDataAccess::GetPeriodStart(client, end, &found);
        // A start found after the end, or one that is not positive, is treated as not known. The
        // person is then asked, but only when the record already has CTAP data.
        if (found && start > 0 && start <= end) {
            record->period_start.SetDay(static_cast<std::int32_t>(start));
        } else if (record->ctap_data != nullptr) {
            answer = AskForPeriodStart(record, client, end);
        }
    }
    // Worked out only now because the start may just have come from the index or from the person.
    record->period_length = static_cast<std::uint8_t>(
        get_period_len(record->period_start.GetDay(), record->period_end.GetDay()));
    FillClientAddressLines(record);
    record->ca_basis = 0;
    // Passing g_PeriodData itself as the target leaves the loaded data there for InitialiseCTAPs
    // and WritePeriodData. The result is not tested: a period without stored data is no failure.
    BusinessTaxPeriods().ReadPeriodData(record->client_no, record->period_id, &g_PeriodData, record->period_id,
                                        record->trade_no);
    return answer;
}

// ---- AccountPeriodHelper ----

std::int32_t AccountPeriodHelper::GetPeriodNumber(const G_CURRENCY* record, long date, bool lookup) {
    if (record == nullptr) return -1;
    // Without `lookup` the date is ignored and the number already in the record is returned.
    if (!lookup) return static_cast<std::int32_t>(record->period_no);
    // With periods ending on days 100, 200 and 300, a date of 200 gives the period ending on day
    // 100. The answer is -1 when there is no earlier one.
    return IndexWalk(record->client_no, date, kBtGetLess);
}

// The counterpart of GetPeriodNumber: with periods ending on days 100, 200 and 300, a date of 200
// gives the one ending on day 300, and -1 means that none follows.
std::int32_t AccountPeriodHelper::GetFollowingPeriodNumber(const G_CURRENCY* record, long date) {
    if (record == nullptr) return -1;
    return IndexWalk(record->client_no, date, kBtGetGreater);
}

// ---- BusinessTaxPeriods ----

bool BusinessTaxPeriods::ReadPeriodData(std::uint32_t clientNo, std::uint32_t periodId, PERIOD_DATA* out,
                                        std::uint32_t /*ignoredPeriodId*/, std::uint32_t trade) {
    // The field tables are built over g_PeriodData, so the read always goes through it. Its
    // contents are set aside here and put back below when the caller wants the result somewhere
    // else.
    const PERIOD_DATA saved = g_PeriodData;
    // Starting from empty data keeps amounts, and above all record_found, of the last period read
    // from passing for this one's.
    g_PeriodData = PERIOD_DATA{};
    PERIOD_DATA& p = g_PeriodData;

    {
        clientdetails::UseFile file(dvar1203_fcb, kBtModeNormal, "BusinessTaxPeriods");
        std::vector<FAC_ROW> rows = clientdetails::TaxDetailsFields(p);
        // A read that fails is reported by the owner; the details then stay empty.
        if (clientdetails::ReadFields(file.get(), clientNo, clientdetails::kTaxDetailsKind, rows.data(),
                                      "BusinessTaxPeriods", __LINE__) == kBsOk)
            p.client_details_read = 1;
    }
    {
        FileInUse file(dvar1204_fcb, periodpools::kFileName, "BusinessTaxPeriods");
        if (KQ_FCB* fcb = file.get(); fcb != nullptr) {
            SetPoolsKey(fcb, periodId, 1, trade);
            const int status = _bt(kBtGetEqual, fcb, 0, "BusinessTaxPeriods", __LINE__, 0);
            if (status == kBsOk) {
                std::vector<FAC_ROW> rows = periodpools::PeriodRecordFields(p);
                get_fac(rows.data(), fcb, kPeriodPoolsKeyLength);
                // Set only after a successful read. A key that is not found is an ordinary outcome
                // and passes silently; any other status is reported, and the flag stays 0 in both
                // cases.
                p.record_found = 1;
            } else if (status != kBsKeyNotFound) {
                _exbt_error(0, fcb, 0, "BusinessTaxPeriods", __LINE__);
            }
        }
    }
    // Must be set before the losses are adjusted: AdjustLossesForLegislation finds the period's
    // end date through period_id.
    p.period_id = periodId;
    p.trade_no = trade;
    if (p.record_found) AdjustLossesForLegislation(p, clientNo);
    const bool found = p.record_found != 0;

    // For a separate target the result is copied out first and the caller's working data restored
    // after; the other order would copy the old data.
    if (out != &g_PeriodData) {
        if (out != nullptr) *out = g_PeriodData;
        g_PeriodData = saved;
    }
    const PERIOD_DATA& result = out != nullptr ? *out : g_PeriodData;
    // The CTAP currently selected by g_ReportCTAPCode takes over these three flags, even when the
    // data was read into a separate target. When there is no such CTAP the step is skipped.
    if (ctap_datastruct* r = GetCTAPDataForDvar1204Value(g_ReportCTAPCode); r != nullptr) {
        r->environmental_fya = static_cast<std::uint32_t>(result.green_flag);
        r->environmental_fya_kept = static_cast<std::uint32_t>(result.field_227);
        r->building_allowances_flag = result.field_249;
    }
    return found;
}

// Stores g_PeriodData under its own period id and the trade passed in; `record` is only checked
// for null. A true answer does not mean that something was written, since an unread stored record
// and unchanged fields also give true.
bool BusinessTaxPeriods::WritePeriodData(const G_CURRENCY* record, std::uint32_t trade) {
    if (record == nullptr) return false;
    FileInUse file(dvar1204_fcb, periodpools::kFileName, "BusinessTaxPeriods");
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return false;
    std::vector<FAC_ROW> rows = periodpools::PeriodRecordFields(g_PeriodData);
    // A stored record is rewritten only when it was read into the period data: one not read is left as it is.
    SetPoolsKey(fcb, g_PeriodData.period_id, periodpools::kPeriodRecordCode, trade);
    if (!g_PeriodData.record_found && _bt(kBtGetEqual, fcb, 0, "BusinessTaxPeriods", __LINE__, 0) == kBsOk)
        return true;
    auto done = recordstore::FieldRecord::Unchanged;
    if (periodpools::StoreFields(fcb, g_PeriodData.period_id, periodpools::kPeriodRecordCode, trade, rows.data(), true,
                                 "BusinessTaxPeriods", __LINE__, &done) != kBsOk)
        return false;
    // StoreFields may remove the record as well as store it. The flag follows the outcome, so that
    // the next write knows whether the stored record is one it may rewrite.
    if (done == recordstore::FieldRecord::Deleted) g_PeriodData.record_found = 0;
    if (done == recordstore::FieldRecord::Stored) g_PeriodData.record_found = 1;
    return true;
}

// ---- CTAPsInitialisation ----

bool CTAPsInitialisation::InitialiseCTAPs(G_CURRENCY* record) {
    if (record == nullptr) return true;
    // The record owns its period object, so the old one is deleted before it is replaced; deleting
    // a null pointer does nothing.
    delete record->account_period;
    // This has to come before BuildCTAPs, which adds each CTAP to this object's collection.
    // SetTradingDays comes after both, as it looks up every chain record in that collection.
    record->account_period = new CAccountPeriod(record->period_start.GetDay(), record->period_end.GetDay(),
                                                record->period_id);
    SetCurrentBusinessAccountPeriod(record->period_start.GetDay(), record->period_end.GetDay(), record->period_id);
    SetAccountPeriodTaxRates(record->account_period);
    BuildCTAPs(record);
    SetTradingDays(record);
    if (record->ctap_data == nullptr) return true;
    // With one CTAP the period's own data is always the source. With several, it is apportioned
    // only when their stored asset data cannot be read.
    if (record->ctap_data->next == nullptr) {
        // Records of CTAPs the period no longer has must not outlive the load: a failed removal fails it.
        const bool removed = RemoveSingleCTAPRecords(record, record->trade_no);
        ApportionPeriodDataToCTAPs(&g_PeriodData, record);
        const CPeriodData pools = GetPeriodData(record->client_ref, record->period_id, 1, record->trade_no, true);
        LoadCTAPPoolsFromPeriodData(pools, record, nullptr);
        // The CTAP has been filled by now even if a removal failed; the failure only decides the
        // answer.
        return removed;
    } else if (!ReadAssetCTAPData(record)) {
        ApportionPeriodDataToCTAPs(&g_PeriodData, record);
        const CPeriodData pools = GetPeriodData(record->client_ref, record->period_id, 1, record->trade_no, false);
        return CopyPeriodDataToCTAPPools(pools, record, nullptr);
    }
    // Reached only with several CTAPs whose stored data was read, because both apportioning
    // branches have returned.
    TakeLossesBroughtBack(record);
    return true;
}

// Turns the date rows of the period into two parallel structures: the chain of result records
// hanging from the client record, and the collection of CCTAP objects, each built on one of those
// records. The rows must be freed on every way out.
void CTAPsInitialisation::BuildCTAPs(G_CURRENCY* record) {
    const PMCO_INT_REF client{kClientKindCompany, record->client_no};
    PAEH_CTAP_DATES* rows =
        paeh080_get_ctap_dates(&client, static_cast<std::uint32_t>(record->period_end.GetDay()),
                               static_cast<std::uint32_t>(record->period_start.GetDay()));
    if (record->account_period == nullptr) {
        _BusTaxError(0, 384, 0, "CTAPsInitialisation", __LINE__);
        paeh080_free_ctap_dates(rows);
        return;
    }
    CCTAPCollection* collection = record->account_period->GetCTAPCollection();
    // `link` points at the pointer to fill next: first the head of the chain, later the last
    // record's `next`. The first record thus needs no special case, and a skipped row leaves no
    // gap.
    ctap_datastruct** link = &record->ctap_data;
    ctap_datastruct* previous = nullptr;
    std::uint32_t number = 0;
    // The row list has no count; a row whose start is 0 ends it.
    for (const PAEH_CTAP_DATES* row = rows; row != nullptr && row->start != 0; ++row) {
        ctap_datastruct* r = AllocateCTAPData();
        if (r == nullptr) continue;
        // The record is not linked yet at this point, so it can be freed without repairing the
        // chain.
        if (!ResultRecordHasBlocks(r)) {
            _BusTaxError(9001, 283, 0, "CTAPsInitialisation", __LINE__);
            FreeCTAPData(r);
            continue;
        }
        *link = r;
        r->previous = previous;
        // Counts the records actually built, while row_ctap_no keeps the row's own number. If the
        // second of three rows is skipped, the third row becomes ctap_no 2.
        r->ctap_no = ++number;
        r->row_ctap_no = row->ctap_no;
        r->ctap_start.SetDay(static_cast<std::int32_t>(row->start));
        r->ctap_end.SetDay(static_cast<std::int32_t>(row->end));
        r->period_start = record->period_start;
        r->period_end = record->period_end;
        r->row_factor = row->row_factor;
        r->period_share = row->period_share;
        r->year_factor = CPeriodFactorCalculation::CalculateFactorYear(
            record->business_type, static_cast<std::int32_t>(row->start), static_cast<std::int32_t>(row->end));
        auto ctap = std::make_unique<CCTAP>(r);
        SetCTAPTaxRates(ctap.get());
        // Must come before the move into the collection, after which `ctap` no longer holds the
        // object.
        ctap->SetPAEHCTAPData(*row);
        collection->Add(std::move(ctap));
        previous = r;
        link = &r->next;
    }
    paeh080_free_ctap_dates(rows);
}

void CTAPsInitialisation::SetTradingDays(G_CURRENCY* record) {
    if (record == nullptr || record->account_period == nullptr) return;
    // The divisor for the shares below. With 548 trading days, trading CTAPs of 365 and 183 days
    // get about 0.666 and 0.334; a CTAP that is not trading gets 0.
    const long days = record->account_period->GetTradingDays();
    const CCTAPCollection* collection = record->account_period->GetCTAPCollection();
    for (ctap_datastruct* r = record->ctap_data; r != nullptr; r = r->next) {
        const CCTAP* ctap = collection->FindByResult(r);
        // A result record without a CCTAP in the collection keeps the fraction it had.
        if (ctap == nullptr) continue;
        // A period without trading days gives every CTAP no share rather than a division by zero.
        r->trading_days_fraction =
            (ctap->GetIsTrading() && days > 0) ? static_cast<double>(ctap->GetDays()) / static_cast<double>(days) : 0.0;
    }
}

bool CTAPsInitialisation::RemoveSingleCTAPRecords(G_CURRENCY* record, std::uint32_t trade) {
    bool ok = true;
    {
        FileInUse file(dvar1204_pools_fcb, periodpools::kFileName, "CTAPsInitialisation");
        if (KQ_FCB* fcb = file.get(); fcb != nullptr) {
            for (std::uint16_t code : {2, 3, 17, 18}) {
                SetPoolsKey(fcb, record->period_id, code, trade);
                // The read makes the record current, and the delete then removes the current
                // record. A record that is not there is no failure, and a failed delete does not
                // stop the loop from trying the remaining codes.
                if (_bt(kBtGetEqual, fcb, 0, "CTAPsInitialisation", __LINE__, 0) == kBsOk &&
                    _bt(kBtDelete, fcb, 0, "CTAPsInitialisation", __LINE__, 1) != kBsOk)
                    ok = false;
            }
        }
    }
    // The second CTAP's notes go with it.
    if (!DeleteNotes(record->period_id, 2)) ok = false;
    return ok;
}

ctap_datastruct* CTAPsInitialisation::AllocateCTAPData() { return AllocateResultRecord(); }

void CTAPsInitialisation::FreeCTAPData(ctap_datastruct* data) { FreeResultRecord(data); }

void CTAPsInitialisation::FreeCTAPChain(G_CURRENCY* record) {
    if (record != nullptr) FreeResultChain(record->ctap_data);
}

ctap_datastruct* CTAPsInitialisation::CopyCTAPData(const ctap_datastruct* source) { return CopyResultRecord(source); }

// ---- CTAPDataCheck ----

std::int32_t CTAPDataCheck::FindLastCTAPWithPoolRecord(std::uint32_t periodId) {
    FileInUse file(dvar1204_pools_fcb, periodpools::kFileName, "CTAPDataCheck");
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return 0;
    // Counting down from the highest CTAP makes the first hit the last CTAP that has a record.
    for (CCTAPEnumerationSupport it(CTAPNo_4); it.IsValid(); --it) {
        const auto code = static_cast<std::uint16_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1204CTAPPoolsValue(it.enumVal()));
        SetPoolsKey(fcb, periodId, code, 0);
        // The answer is the record code used in the file, not the CTAP's number; 0 stands for no
        // record found or a file that did not open. The key is matched exactly, with trade 0.
        if (_bt(kBtGetEqual, fcb, 0, "CTAPDataCheck", __LINE__, 0) == kBsOk) return code;
    }
    return 0;
}

namespace {

std::int32_t FindLastCTAPWith(std::uint32_t periodId, std::uint16_t recordType, bool list) {
    FileInUse file(dvar1350_fcb, "dvar1350.kql", "CTAPDataCheck");
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return -1;
    // The client comes from the loaded client record and not from the caller, so `periodId` must
    // belong to that client.
    const std::uint32_t client = g_CTaxCurrency.client_no;
    for (CCTAPEnumerationSupport it(CTAPNo_4); it.IsValid(); --it) {
        const auto code = static_cast<std::uint32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(it.enumVal()));
        CT600RecordKey key{recordType, client, periodId, code, 0};
        // Clears the whole key buffer first, so that bytes beyond the copied key do not keep
        // values from an earlier search.
        std::memset(fcb->key, 0, fcb->key_length);
        std::memcpy(fcb->key, &key, sizeof key);
        // For a list, the search takes the first record at or after the key, so the key's last
        // part may have any value; otherwise that part must be 0.
        if (_bt(list ? kBtGetGreaterEqual : kBtGetEqual, fcb, 0, "CTAPDataCheck", __LINE__, 0) != kBsOk) continue;
        CT600RecordKey found;
        std::memcpy(&found, fcb->rec, sizeof found);
        // A "greater or equal" read also succeeds on a later key. If this CTAP has no records it
        // may land on another CTAP, period or client, so every leading part of the key is
        // compared.
        if (found.record_type == recordType && found.client_no == client && found.period_id == periodId &&
            found.ctap_code == code)
            return static_cast<std::int32_t>(code);
    }
    // Nothing found and a file that did not open both give -1, unlike the pool search above, which
    // gives 0.
    return -1;
}

}  // namespace

// Accepts any record of the type for the CTAP, whereas FindLastCTAPWithRecord needs the one whose
// last key part is 0.
std::int32_t CTAPDataCheck::FindLastCTAPWithRecordList(std::uint32_t periodId, std::uint16_t recordType) {
    return FindLastCTAPWith(periodId, recordType, true);
}

std::int32_t CTAPDataCheck::FindLastCTAPWithRecord(std::uint32_t periodId, std::uint16_t recordType) {
    return FindLastCTAPWith(periodId, recordType, false);
}

// ---- Posting info ----

int LoadPostingInfo(std::uint32_t periodFilter, const char* chart, std::uint32_t clientNo, std::uint32_t** rows) {
    // Set to null before anything can return, so the caller may test it after every outcome; it
    // also stays null when no entry matches.
    if (rows != nullptr) *rows = nullptr;
    if (chart == nullptr || *chart == '\0') return 0;
    char postingCode[4] = {};
    strncpy2(postingCode, postingcodes::Find(chart, clientNo).c_str(), sizeof postingCode);
    int count = 0;
    std::size_t used = 0;
    KQ_FCB* post = postingCode[0] != '\0' ? ORBAPostingsDataAccess::OpenPostFCB(postingCode, chart) : nullptr;
    if (post != nullptr) {
        // The callback returns true to go on to the next entry and false to end the walk, so
        // entries outside the filter are passed over with true.
        ForEachPostingEntryRecord(post, [&](const PostingEntryRecord& e) {
            if (periodFilter != 0 && e.period_id != periodFilter) return true;
            ++count;
            // A caller that passes no `rows` gets only the count.
            if (rows == nullptr) return true;
            // Makes room for the pairs so far, the new pair and a closing pair of zeros: with none
            // used yet that is four values. The block comes from realloc, so the caller has to
            // release it with free.
            auto* grown = static_cast<std::uint32_t*>(std::realloc(*rows, (used + 2) * 2 * sizeof(std::uint32_t)));
            if (grown == nullptr) {
                // A failed realloc leaves the old block valid, and *rows still points to it, so
                // the pairs already gathered stay usable and closed by zeros.
                _BusTaxError(0, 290, 0, "PostingInfo", __LINE__);
                return false;
            }
            *rows = grown;
            grown[used * 2] = e.entry;
            grown[used * 2 + 1] = e.period_id;
            ++used;
            // The closing zeros are written after every pair, so the list is complete whenever the
            // walk ends; the next pair overwrites them.
            grown[used * 2] = 0;
            grown[used * 2 + 1] = 0;
            return true;
        });
    }
    return count;
}

// ---- CTAP rows ----

std::int32_t GetCTAPNoForDates(const G_CURRENCY* client, long start, long end) {
    // Without a period there are no CTAP rows to look in.
    if (client == nullptr || client->period_start.IsEmpty() || client->period_end.IsEmpty()) return 1;
    const PMCO_INT_REF ref{kClientKindCompany, client->client_no};
    PAEH_CTAP_DATES* rows = paeh080_get_ctap_dates(&ref, static_cast<std::uint32_t>(client->period_end.GetDay()),
                                                   static_cast<std::uint32_t>(client->period_start.GetDay()));
    // Stays 1 when no row matches, the same answer as for a client without a period, so 1 does not
    // prove that the dates were found.
    std::int32_t number = 1;
    for (const PAEH_CTAP_DATES* row = rows; row != nullptr && row->start != 0; ++row)
        if (static_cast<long>(row->start) == start && static_cast<long>(row->end) == end) {
            // Both dates must match exactly. The number is the row's own, as in row_ctap_no, and
            // is copied out before the rows are freed.
            number = row->ctap_no;
            break;
        }
    paeh080_free_ctap_dates(rows);
    return number;
}
