#include "records/computation_report/CorpTaxComputationOptionsModel.h"

#include <cstring>

#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqerror.h"
#include "recordstore/recordrules.h"
#include "sharedtypes/recordkeys.h"

namespace {

constexpr const char* kSource = "CorpTaxComputationOptionsDataAccess.cpp";
constexpr std::uint16_t kRecordType = 238;
constexpr int kKeyLength = 18;

// The process-wide handle and field buffer shared by every data-access object.
KQ_FCB* g_fcb = nullptr;
struct FieldBuffer {
    std::uint8_t flags[21];  // the one-byte options in field-list order (SuppressGroupRelief and FAR apart)
    std::uint32_t far_warning;
    std::uint32_t group_relief;
} g_fields{};

// Field ids of the one-byte fields, in the field list's order (field orders 1-17, 20-23).
constexpr std::uint32_t kByteFieldIds[21] = {9500, 9501, 9502, 9504, 9503, 9505, 9521, 9506, 9507, 9508, 9509,
                                             9510, 9511, 9512, 9513, 9514, 9515, 9518, 9519, 9520, 9522};

void BuildTable(FAC_ROW (&rows)[24]) {
    for (int i = 0; i < 17; ++i) rows[i] = {kByteFieldIds[i], 1, kFacNumber, &g_fields.flags[i]};
    rows[17] = {9516, 4, kFacNumber, &g_fields.far_warning};
    rows[18] = {9517, 4, kFacNumber, &g_fields.group_relief};
    for (int i = 17; i < 21; ++i) rows[i + 2] = {kByteFieldIds[i], 1, kFacNumber, &g_fields.flags[i]};
    rows[23] = FAC_ROW{};
}

void PutKey(char* at, const CCorpTaxComputationOptionsModel& m) {
    const CT600RecordKey key{kRecordType, m.getBusinessNumber(), m.getPeriodRecordNumber(), m.getCTAPNumber(), 0};
    std::memcpy(at, &key, sizeof key);
}

using Model = CCorpTaxComputationOptionsModel;
struct Option {
    bool (*get)(const Model&);
    void (*set)(Model&, bool);
};
#define OPTION(Name) \
    Option{[](const Model& m) { return m.get##Name(); }, [](Model& m, bool v) { m.set##Name(v, false); }}
// The one-byte options in the order of kByteFieldIds.
const Option kByteOptions[21] = {
    OPTION(SCAAW),
    OPTION(SuppressDirectorsRemunerationMemo),
    OPTION(SuppressNonTradingCTAPReports),
    OPTION(SuppressPostingDateWarning),
    OPTION(SuppressTradeComputation),
    OPTION(SuppressCoversheet),
    OPTION(SuppressAgentDetails),
    OPTION(SuppressLoanRelationships),
    OPTION(SuppressPropertyIncome),
    OPTION(SuppressOverseasIncome),
    OPTION(SuppressCapitalGains),
    OPTION(SuppressAssociatedCompanies),
    OPTION(SuppressOverdrawnDirectorsLoanAccount),
    OPTION(SuppressOtherIncome),
    OPTION(SuppressDeductionsAndReliefs),
    OPTION(SuppressTableOfContents),
    OPTION(SuppressExchangeRateNote),
    OPTION(SuppressPaymentDueDateDetails),
    OPTION(SuppressQuarterlyInstalmentWarning),
    OPTION(SuppressLossesDeductionAllowance),
    OPTION(SuppressControlledForeignCompanies),
};
#undef OPTION

}  // namespace

CCorpTaxComputationOptionsModel::CCorpTaxComputationOptionsModel(std::uint32_t business, std::uint32_t period,
                                                                 std::uint32_t ctap)
    : CTaxComputationOptionsModel(business, period, ctap) {
    // A record that cannot be read leaves every option false; the forms ask IsLoaded before they store anything.
    loaded_ = Load();
}

bool CCorpTaxComputationOptionsModel::Load() { return CCorpTaxComputationOptionsDataAccess().Read(*this); }

bool CCorpTaxComputationOptionsModel::Save() {
    if (!getDataChanged()) return true;
    return CCorpTaxComputationOptionsDataAccess().Write(*this);
}

CCorpTaxComputationOptionsDataAccess::CCorpTaxComputationOptionsDataAccess() {
    g_fields = FieldBuffer{};
    if (g_fcb == nullptr &&
        _btopen(&g_fcb, 0, 0, 2018, kKeyLength, GetDBPath(), "dvar1350.kql", owner, kBtModeNormal, kSource, __LINE__,
                1) == kBsOk) {
        std::memset(g_fcb->key, 0, g_fcb->key_length);
        std::memset(g_fcb->rec, 0, g_fcb->record_length);
    }
}

CCorpTaxComputationOptionsDataAccess::~CCorpTaxComputationOptionsDataAccess() {
    if (g_fcb != nullptr) _btclose(&g_fcb, kSource, __LINE__, 1);
}

bool CCorpTaxComputationOptionsDataAccess::Read(CCorpTaxComputationOptionsModel& model) {
    g_fields = FieldBuffer{};
    // Without the page data table (its open was reported) nothing can be read.
    bool read = g_fcb != nullptr;
    if (read) {
        PutKey(g_fcb->key, model);
        const int status = _bt(kBtGetEqual, g_fcb, 0, kSource, __LINE__, 0);
        if (status == kBsOk) {
            FAC_ROW rows[24];
            BuildTable(rows);
            get_fac(rows, g_fcb, kKeyLength);
        } else if (status != kBsKeyNotFound) {
            // A missing record means every option is off; any other failure is the store's and is told.
            _exbt_error(status, g_fcb, 0, kSource, __LINE__);
            read = false;
        }
    }
    for (int i = 0; i < 21; ++i) kByteOptions[i].set(model, g_fields.flags[i] != 0);
    model.setSuppressFARWarning(g_fields.far_warning != 0, false);
    model.setSuppressGroupRelief(g_fields.group_relief != 0, false);
    return read;
}

bool CCorpTaxComputationOptionsDataAccess::Write(CCorpTaxComputationOptionsModel& model) {
    // Without the page data table nothing can be stored (its open was reported).
    if (g_fcb == nullptr) return false;
    for (int i = 0; i < 21; ++i) g_fields.flags[i] = kByteOptions[i].get(model) ? 1 : 0;
    g_fields.far_warning = model.getSuppressFARWarning() ? 1 : 0;
    g_fields.group_relief = model.getSuppressGroupRelief() ? 1 : 0;
    FAC_ROW rows[24];
    BuildTable(rows);
    PutKey(g_fcb->key, model);
    const int status = recordstore::StoreFieldsOrDelete(
        g_fcb, rows, kKeyLength, false, [&](char* record) { PutKey(record, model); }, kSource, __LINE__);
    return status == kBsOk;
}
