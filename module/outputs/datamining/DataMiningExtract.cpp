// The data-mining extract: the exports the host calls and the writer's run over a client's periods.
#include <cstring>

#include "apperiods/AccountPeriodCollection.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ModuleFiles.h"
#include "computation/CompDriver.h"
#include "computation/CompDriverAccess.h"
#include "computation/InstalmentFinding.h"
#include "outputs/datamining/DataMiningWriter.h"
#include "practice/paeh080.h"
#include "recordstore/btrieve.h"
#include "suite/hostservices.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "sharedtypes/client.h"

namespace {

constexpr int kMaxPeriodsPerRun = 10;
constexpr int kRecordsEndingTheWalk = 10;  // new records
constexpr int kEndOfCTAPNumbers = 999;

std::uint32_t g_DataMiningUseCount = 0;
DataMiningRunStats g_LastRun;

// Puts the current-CTAP globals and the client record back when the run ends, however it ends.
class KeptClientState {
public:
    KeptClientState() : current_(g_CurrentCTAPCode), compute_(g_ComputeCTAPCode) {
        std::memcpy(static_cast<void*>(&record_), &g_CTaxCurrency, sizeof record_);
    }
    ~KeptClientState() {
        g_CurrentCTAPCode = current_;
        g_ComputeCTAPCode = compute_;
        std::memcpy(static_cast<void*>(&g_CTaxCurrency), &record_, sizeof record_);
    }
    KeptClientState(const KeptClientState&) = delete;
    KeptClientState& operator=(const KeptClientState&) = delete;
    std::uint32_t PeriodId() const { return record_.period_id; }

private:
    std::int32_t current_;
    std::int32_t compute_;
    G_CURRENCY record_;
};

}  // namespace

DataMiningWriter::DataMiningWriter(std::int32_t clientNo, std::int32_t ctapCode)
    : client_{kClientKindCompany, static_cast<std::uint32_t>(clientNo)}, ctap_code_(ctapCode) {
    summary_.Clear();
}

std::int32_t DataMiningWriter::RunDataMiningForClient() {
    stats_ = DataMiningRunStats{};
    const KeptClientState kept;
    const CAccountPeriodCollection periods = GetClientAccountPeriods(client_);
    const int count = static_cast<int>(periods.Size());
    bool stop = false;
    int inserted = 0;
    // Newest first: the ten newest periods get records of their own; every period that has its records already,
    // however old, has them brought up to its figures as they stand now.
    for (int i = 0; !stop && i < count; ++i) {
        const CBrokerAccountPeriod* period = periods.GetAccountPeriodFromIndex(static_cast<std::size_t>(count - 1 - i));
        if (period == nullptr) continue;
        const bool mayInsert = i < kMaxPeriodsPerRun && inserted < kRecordsEndingTheWalk;
        MinePeriod(period->GetStartDate(), period->GetEndDate(), kept.PeriodId(), mayInsert, &inserted, &stop);
    }
    stats_.stopped = stop;
    if (stop) return 0;
    if (table_.SetKey(client_.client_no, kDataMiningRequestDate) && table_.fa_get(kBtGetEqual, 0, 0) == kBsOk &&
        table_.fa_delete(1) != kBsOk)
        ++stats_.write_failures;
    return ToggleClientDataMiningMarker();
}

void DataMiningWriter::MinePeriod(long start, long end, std::uint32_t keptPeriodId, bool mayInsert, int* inserted,
                                  bool* stop) {
    PAEH_CTAP_DATES* rows =
        paeh080_get_ctap_dates(&client_, static_cast<std::uint32_t>(end), static_cast<std::uint32_t>(start));
    const bool hasRows = rows != nullptr && rows[0].start != 0;
    const std::uint32_t firstEnd = hasRows ? static_cast<std::uint32_t>(rows[0].end) : 0;
    paeh080_free_ctap_dates(rows);
    if (!hasRows) return;
    // A period whose first CTAP has a record is mined already: it is computed again to keep its records up to its
    // figures. Beyond the newest ten, or once ten records are new, a period without one waits for a later run.
    const bool held = table_.Exists(client_.client_no, firstEnd);
    if (!held && !mayInsert) return;

    std::memset(static_cast<void*>(&g_CTaxCurrency), 0, sizeof g_CTaxCurrency);
    SetClientNumber(g_CTaxCurrency, client_.client_no);
    g_CTaxCurrency.period_end.SetDay(static_cast<std::int32_t>(end));
    g_CTaxCurrency.external_driver = 1;
    ++stats_.periods_computed;
    {
        // The client stands on the toolbar while its period is mined, as for a command given the client: the loads
        // that follow the toolbar and the look at the period before (its instalments) find it there.
        const RecordClientOnToolbar named;
        // The period is loaded and computed as a command loads it: a company of several trades with its trades'
        // figures refreshed from the period and computed again.
        if (ComputeNamedClientPeriod(end)) {
            // The instalment indicators state what the return and the workings state: the first CTAP's size weighed
            // against the period before, worked out now, before any figure of the period is read.
            SettleLargeBeforeOfFirstCTAP();
            const ctap_datastruct* result = GetCTAPDataForCTAP(6);
            for (int number = 1; result != nullptr && number != kEndOfCTAPNumbers; ++number, result = result->next) {
                const std::int32_t code = static_cast<std::int32_t>(
                    CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(number)));
                ctap_code_ = code;
                g_CurrentCTAPCode = code;
                g_ComputeCTAPCode = code;
                const auto ctapEnd = static_cast<std::uint32_t>(result->ctap_end.GetDay());
                if (table_.Exists(client_.client_no, ctapEnd)) {
                    bool rewritten = false;
                    if (RewriteIfChanged(static_cast<std::int32_t>(ctapEnd), &rewritten) != kBsOk)
                        ++stats_.write_failures;
                    else if (rewritten)
                        ++stats_.records_written;
                    continue;
                }
                if (!mayInsert) continue;
                *stop = paco110_interval_check_queue(1) < 0;
                if (*stop) continue;
                if (InsertDataMiningRecord(static_cast<std::int32_t>(ctapEnd)) == kBsOk) {
                    ++stats_.records_written;
                    ++*inserted;
                } else {
                    ++stats_.write_failures;
                }
            }
        } else {
            ++stats_.periods_failed;
        }
        // Whatever the computation reached, the period's lock, its owned objects and its chains are given back.
        ReleaseLoadedClient(&g_CTaxCurrency, keptPeriodId);
    }
}

std::int32_t DataMiningWriter::ToggleClientDataMiningMarker() {
    if (!table_.SetKey(client_.client_no, kDataMiningMarkerDate)) {
        // Without the table there is no record, and no marker can be written either.
        ++stats_.write_failures;
        return 0;
    }
    DVAR1460_KEYBUF found{};
    if (table_.fa_get(kBtGetGreaterEqual + kBtKeyOnly, 0, 0) == kBsOk)
        std::memcpy(&found, table_.key_pointer(), sizeof found);
    if (found.kind == kDataMiningRecordKind && found.client_kind == kClientKindCompany &&
        found.client_no == client_.client_no) {
        // The client has a record: a marker of an earlier run goes (the marker alone counts as a record too, so a
        // client without CTAP records has its marker written and deleted by turns).
        if (table_.Exists(client_.client_no, kDataMiningMarkerDate) && table_.fa_get(kBtGetEqual, 0, 0) == kBsOk &&
            table_.fa_delete(1) != kBsOk)
            ++stats_.write_failures;
        return 1;
    }
    char* record = table_.buff_pointer();
    std::memset(record, 0, sizeof(DVAR1460_REC));
    static_cast<void>(table_.SetKey(client_.client_no, kDataMiningMarkerDate));  // the table is open (above)
    std::memcpy(record, table_.key_pointer(), sizeof(DVAR1460_KEYBUF));
    PMCO_TIMESTAMP now{};
    pmco002_set_now(&now);
    std::memcpy(record + offsetof(DVAR1460_REC, written), &now, sizeof now);
    if (table_.fa_insert(1) != kBsOk) ++stats_.write_failures;
    return 0;
}

std::int32_t DataMiningWriter::InsertDataMiningRecord(std::int32_t date) {
    if (!table_.fa_is_open()) return kBsFileNotOpen;
    char* record = table_.buff_pointer();
    std::memset(record, 0, sizeof(DVAR1460_REC));
    static_cast<void>(table_.SetKey(client_.client_no, static_cast<std::uint32_t>(date)));  // open: always set
    std::memcpy(record, table_.key_pointer(), sizeof(DVAR1460_KEYBUF));
    PMCO_TIMESTAMP now{};
    pmco002_set_now(&now);
    std::memcpy(record + offsetof(DVAR1460_REC, written), &now, sizeof now);
    FillDataMiningSummary();
    // The summary is filled from the return record, which may have read pages through the table's own file: the
    // key is set again before the write.
    std::memcpy(record, table_.key_pointer(), sizeof(DVAR1460_KEYBUF));
    (void)table_.xfa_pack(&summary_, kBtInsert);
    return table_.fa_insert(1);
}

std::int32_t DataMiningWriter::RewriteIfChanged(std::int32_t date, bool* rewritten) {
    *rewritten = false;
    if (!table_.fa_is_open()) return kBsFileNotOpen;
    FillDataMiningSummary();
    // The summary is filled first: the pages it reads may use the table's own file. The record is read after it.
    if (!table_.SetKey(client_.client_no, static_cast<std::uint32_t>(date))) return kBsFileNotOpen;
    const int read = table_.fa_get(kBtGetEqual, 0, 0);
    if (read != kBsOk) return read;
    DVAR1460_CTTOTS_TLD stored{};
    // A record whose summary cannot be read is written afresh.
    if (table_.xfa_unpack(&stored) == 0 && std::memcmp(stored.bytes, summary_.bytes, sizeof stored.bytes) == 0)
        return kBsOk;
    PMCO_TIMESTAMP now{};
    pmco002_set_now(&now);
    std::memcpy(table_.buff_pointer() + offsetof(DVAR1460_REC, written), &now, sizeof now);
    (void)table_.xfa_pack(&summary_, kBtUpdate);
    const int status = table_.fa_update(1);
    *rewritten = status == kBsOk;
    return status;
}

std::int32_t DataMiningWriter::RefreshCTAPRecord() {
    if (!table_.fa_is_open()) return kBsFileNotOpen;
    const ctap_datastruct* result = GetCTAPDataForCTAP(ctap_code_);
    if (result == nullptr) return kBsKeyNotFound;
    const auto end = static_cast<std::uint32_t>(result->ctap_end.GetDay());
    if (!table_.SetKey(client_.client_no, end) || table_.fa_get(kBtGetEqual, 0, 0) != kBsOk)
        return InsertDataMiningRecord(static_cast<std::int32_t>(end));
    PMCO_TIMESTAMP now{};
    pmco002_set_now(&now);
    FillDataMiningSummary();
    // The record read stays in the buffer; its summary is replaced whole.
    std::memcpy(table_.buff_pointer() + offsetof(DVAR1460_REC, written), &now, sizeof now);
    (void)table_.xfa_pack(&summary_, kBtUpdate);
    return table_.fa_update(1);
}

std::int32_t DataMiningWriter::NotifyCTAPRecalculated(std::int32_t ctapEnd) {
    ptca015_set_data_mining_ctclac_one_ctap(client_.client_no, static_cast<std::uint32_t>(ctapEnd));
    return 1;
}

std::int32_t ct_init_data_mining() {
    if (g_DataMiningUseCount == 0) {
        NCDConnect();
        OpenModuleFiles();
    }
    ++g_DataMiningUseCount;
    return 1;
}

std::int32_t ct_free_data_mining() {
    // A free without its init is ignored: it must not close files another run opened.
    if (g_DataMiningUseCount == 0) return 1;
    if (--g_DataMiningUseCount > 0) return 1;
    CloseModuleFiles();
    NCDDisconnect();
    return 1;
}

std::int32_t ct_set_data_mining(std::int32_t clientNo) {
    DataMiningWriter writer(clientNo, 0);
    g_DataMiningRun = true;
    const std::int32_t result = writer.RunDataMiningForClient();
    g_DataMiningRun = false;
    g_LastRun = writer.Stats();
    return result;
}

ctax::MiningRun ctax::LastMiningRun() { return g_LastRun; }
std::uint32_t DataMiningUseCount() { return g_DataMiningUseCount; }

void ResetDataMiningState() {
    g_DataMiningUseCount = 0;
    g_LastRun = DataMiningRunStats{};
}

std::int32_t RefreshDataMiningAfterRun(bool abandoned) {
    if (abandoned || g_CTaxCurrency.report_status != 3) return kBsOk;
    DataMiningWriter writer(static_cast<std::int32_t>(g_CTaxCurrency.client_ref.client_no), g_ComputeCTAPCode);
    const std::int32_t status = writer.RefreshCTAPRecord();
    if (status != kBsOk) return status;
    const ctap_datastruct* result = GetCTAPDataForCTAP(g_ComputeCTAPCode);
    if (result != nullptr) writer.NotifyCTAPRecalculated(result->ctap_end.GetDay());
    return kBsOk;
}
