// The data-mining extract: the exports the host calls and the writer's run over a client's periods.
#include <cstring>

#include "apperiods/AccountPeriodCollection.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ModuleFiles.h"
#include "computation/CompDriver.h"
#include "computation/CompDriverAccess.h"
#include "outputs/datamining/DataMiningWriter.h"
#include "practice/paeh080.h"
#include "recordstore/btrieve.h"
#include "suite/hostservices.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "sharedtypes/client.h"

namespace {

constexpr int kMaxPeriodsPerRun = 10;
constexpr int kRecordsEndingTheWalk = 10;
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
    for (int i = 0; !stop && i < count && i < kMaxPeriodsPerRun; ++i) {
        const CBrokerAccountPeriod* period = periods.GetAccountPeriodFromIndex(static_cast<std::size_t>(count - 1 - i));
        if (period == nullptr) continue;
        MinePeriod(period->GetStartDate(), period->GetEndDate(), kept.PeriodId(), &stop);
        if (stats_.records_written >= kRecordsEndingTheWalk) break;
    }
    stats_.stopped = stop;
    if (stop) return 0;
    if (table_.SetKey(client_.client_no, kDataMiningRequestDate) && table_.fa_get(kBtGetEqual, 0, 0) == kBsOk &&
        table_.fa_delete(1) != kBsOk)
        ++stats_.write_failures;
    return ToggleClientDataMiningMarker();
}

void DataMiningWriter::MinePeriod(long start, long end, std::uint32_t keptPeriodId, bool* stop) {
    PAEH_CTAP_DATES* rows =
        paeh080_get_ctap_dates(&client_, static_cast<std::uint32_t>(end), static_cast<std::uint32_t>(start));
    const bool hasRows = rows != nullptr && rows[0].start != 0;
    const std::uint32_t firstEnd = hasRows ? static_cast<std::uint32_t>(rows[0].end) : 0;
    paeh080_free_ctap_dates(rows);
    // A period whose first CTAP has a record is mined already.
    if (!hasRows || table_.Exists(client_.client_no, firstEnd)) return;

    std::memset(static_cast<void*>(&g_CTaxCurrency), 0, sizeof g_CTaxCurrency);
    SetClientNumber(g_CTaxCurrency, client_.client_no);
    g_CTaxCurrency.period_end.SetDay(static_cast<std::int32_t>(end));
    g_CTaxCurrency.external_driver = 1;
    ++stats_.periods_computed;
    {
        CTaxCompDriver driver;
        if (driver.DoComputation(end, 0, 0)) {
            const ctap_datastruct* result = GetCTAPDataForCTAP(6);
            for (int number = 1; result != nullptr && number != kEndOfCTAPNumbers; ++number, result = result->next) {
                const std::int32_t code = static_cast<std::int32_t>(
                    CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(number)));
                ctap_code_ = code;
                g_CurrentCTAPCode = code;
                g_ComputeCTAPCode = code;
                const auto ctapEnd = static_cast<std::uint32_t>(result->ctap_end.GetDay());
                if (table_.Exists(client_.client_no, ctapEnd)) continue;
                *stop = paco110_interval_check_queue(1) < 0;
                if (*stop) continue;
                if (InsertDataMiningRecord(static_cast<std::int32_t>(ctapEnd)) == kBsOk)
                    ++stats_.records_written;
                else
                    ++stats_.write_failures;
            }
        } else {
            ++stats_.periods_failed;
        }
        // Whatever the computation reached, the period's lock, its owned objects and its chains are given back
        // before the driver goes.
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
