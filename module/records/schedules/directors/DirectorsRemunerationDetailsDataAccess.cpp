// The PAYE particulars of the directors' page: read, stored, and the accounts-production data items.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "records/client/ReadAccountTotals.h"
#include "bustax/btshfunctions.h"
#include "bustax/paths.h"
#include "bustaxaccounts/PostingsHelper.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ModuleFiles.h"
#include "records/pages/PageHelpers.h"
#include "records/pages/framework/PageRecords.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqhelpers.h"
#include "records/schedules/directors/Directors.h"
#include "sharedtypes/perioddata.h"
#include "taxdata/ClientDetails.h"

namespace {

constexpr const char* kSource = "DirectorsRemunerationDetailsDataAccess";
namespace clientdetails = taxdata::clientdetails;

// The client details file: the module's open handle, or one opened for this use.
class ClientDataFile : public clientdetails::UseFile {
public:
    ClientDataFile() : clientdetails::UseFile(dvar1203_fcb, kBtModeNormal, kSource) {}
};

// Takes the size from the destination array, so it cannot be used with a bare pointer as target.
// Longer text is cut: "12345" into a char[4] becomes "123". The source must not be null.
template <std::size_t N>
void CopyText(char (&to)[N], const char* from) {
    std::size_t n = 0;
    while (n + 1 < N && from[n] != '\0') ++n;
    std::memcpy(to, from, n);
    to[n] = '\0';
}

}  // namespace

// Clears the buffer, looks the item up and copies as much of its value as fits. The result is
// false for an item that is absent and for one whose length is 0.
bool GetFvbbData(std::uint32_t periodId, std::uint32_t item, void* buffer, std::size_t size, int /*unused*/, int kind,
                 std::uint32_t subItem) {
    if (buffer == nullptr || size == 0) return false;
    // Done before the lookup so that a missing item leaves zeros behind;
    // ReadDirectorsReconciliation relies on this for its accounts figure.
    std::memset(buffer, 0, size);
    FVBB_DESCRIPTOR descriptor{};
    if (fvbb_data_get(1, item, periodId, subItem, kind, &descriptor, 0) == 0 || descriptor.value == nullptr)
        return false;
    const std::size_t n = std::min<std::size_t>(descriptor.length, size);
    std::memcpy(buffer, descriptor.value, n);
    // Values of these types get a terminator, others are copied as plain bytes. Five characters in
    // an 8-byte buffer are ended at index 5; eight characters lose the last one, because index 7
    // is overwritten.
    if (descriptor.type == 0 || descriptor.type == 1 || descriptor.type == 8)
        static_cast<char*>(buffer)[std::min(n, size - 1)] = '\0';
    return descriptor.length != 0;
}

// Covers accounts 335 to 401 in steps of six. Each is negated and rounded before it is added, as
// in the printed memorandum.
double SumDirectorsRemunerationClaimed() {
    double sum = 0;
    for (int slot = 0; slot < 12; ++slot) {
        if (!CPostingsHelper::FindPostings(&g_CTaxCurrency)) continue;
        const double value = -GetAccountTotalByNumber(DirectorSlotAccount(slot));
        if (kqdoubcmp(value, 0.0) != 0) sum += BTSHFunctions::round(value);
    }
    return sum;
}

// Collects the block from four places: the CTAP's record for the company name, the client details
// for PAYE, the loaded period for its dates, and the page record for the date laid. A part that
// cannot be read leaves its fields as they were, and the others are still filled.
int ReadDirectorsRemunerationDetails(int code) {
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr) return 1;
    DirectorsRemunerationDetails& d = record->directors_remuneration.details;
    if (d.loaded == 1) return 1;
    // Set before the reads, so a read that fails is not tried again on the next call.
    // WriteDirectorsRemunerationDetails clears the flag when the block should be filled afresh.
    d.loaded = 1;
    CopyText(d.company_name, record->company_information.company_name);

    ClientDataFile file;
    if (KQ_FCB* fcb = file.get()) {
        char code302[clientdetails::kPayeDistrict.width] = {};
        char reference[clientdetails::kPayeReference.width] = {};
        const FAC_ROW rows[] = {clientdetails::Row(clientdetails::kPayeDistrict, code302),
                                clientdetails::Row(clientdetails::kPayeReference, reference), {}};
        if (clientdetails::ReadFields(fcb, g_CTaxCurrency.client_no, clientdetails::kTaxDetailsKind, rows, kSource,
                                      __LINE__) == kBsOk) {
            CopyText(d.paye_district_code, code302);
            // The district as the period keys it, with the name the district table gives its code.
            const std::string keyed = g_PeriodData.paye_district;
            // A data folder without the district table names no district: the keyed text stands.
            KQ_FCB* districts = nullptr;
            _btopen(&districts, 0, 0, 301, 31, GetDBPath(), "dvar0502.kql", owner, kBtModeReadOnly, kSource,
                    __LINE__, 0);
            (void)BuildTaxDistrictTextOpen(districts, false, true);  // the name is the keyed text when unknown
            // The table is opened as optional, so there may be no handle to close.
            if (districts != nullptr) _btclose(&districts, kSource, __LINE__, 0);
            // The name is taken from the shared g_TaxDistrictName, so this has to come after
            // BuildTaxDistrictTextOpen.
            const std::string name = g_TaxDistrictName;
            std::string text;
            // Keyed text that already equals the name, apart from case, stands as it is, and so
            // does text longer than three characters. Shorter text is taken for a bare code and
            // gets the name added: code "123" with the name "Anytown" becomes "123 Anytown".
            if (strcasecmp(name.c_str(), keyed.c_str()) == 0)
                text = keyed;
            else if (keyed.size() <= 3)
                text = std::string(d.paye_district_code) + " " + name;
            else
                text = keyed;
            CopyText(d.paye_district_text, text.c_str());
            CopyText(d.paye_reference, reference);
        }
    }
    // Outside the client file's block, so the dates are filled even when the PAYE fields could not
    // be read.
    d.accounts_from = g_CTaxCurrency.period_start.GetDay();
    d.accounts_to = g_CTaxCurrency.period_end.GetDay();
    // For a version-2 client this function leaves the claimed figure alone.
    if (g_CTaxCurrency.version2 == 0) d.remuneration_claimed = SumDirectorsRemunerationClaimed();

    // The date laid and which date it is, as last saved for the period.
    std::int32_t date = 0;
    std::int32_t option = 0;
    const FAC_ROW pageRows[] = {{kDateLaidField, 4, kFacNumber, &date}, {kDateLaidOptionField, 4, kFacNumber, &option},
                                {}};
    // The values go through locals, so the block changes only when the page record was read.
    if (ReadPageRecord(kDirectorsDetailsRecordType, 0, 0, pageRows, kSource) == 0) {
        d.date_accounts_laid = date;
        d.date_laid_option = option;
    }
    return 1;
}

// Writes the client details first and the page record second. If the second write fails, the PAYE
// fields are already stored although the result is 0.
int WriteDirectorsRemunerationDetails(int code) {
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr) return 0;
    DirectorsRemunerationDetails& d = record->directors_remuneration.details;

    bool ok = false;
    {
        // The inner block ends the use of the client file before the page record is written; only
        // ok is carried out of it.
        ClientDataFile file;
        if (KQ_FCB* fcb = file.get()) {
            char code302[clientdetails::kPayeDistrict.width] = {};
            char reference[clientdetails::kPayeReference.width] = {};
            // Copied into buffers of the stored fields' own width, so a longer text in the block
            // is cut to fit.
            CopyText(code302, d.paye_district_code);
            CopyText(reference, d.paye_reference);
            const FAC_ROW rows[] = {clientdetails::Row(clientdetails::kPayeDistrict, code302),
                                    clientdetails::Row(clientdetails::kPayeReference, reference), {}};
            ok = clientdetails::StoreFields(fcb, g_CTaxCurrency.client_no, clientdetails::kTaxDetailsKind, rows,
                                            false, kSource, __LINE__) == kBsOk;
        }
    }
    if (!ok) return 0;

    std::int32_t date = d.date_accounts_laid;
    std::int32_t option = d.date_laid_option;
    const FAC_ROW pageRows[] = {{kDateLaidField, 4, kFacNumber, &date}, {kDateLaidOptionField, 4, kFacNumber, &option},
                                {}};
    const PageStore stored = WritePageRecord(kDirectorsDetailsRecordType, 0, 0, pageRows, kSource);
    if (stored == PageStore::Failed) return 0;
    // The period record keeps the district as keyed, so that the next read derives the same text.
    CopyText(g_PeriodData.paye_district, d.paye_district_text);
    // Reached only after both writes succeeded, so a failed save leaves the period's data in
    // memory unchanged.
    CopyText(g_PeriodData.paye_reference, d.paye_reference);
    // With the flag cleared, the next ReadDirectorsRemunerationDetails fills the block again from
    // what was stored. Any other outcome that is not a failure keeps the block as it is and still
    // returns 1.
    if (IsStored(stored)) d.loaded = 0;
    return 1;
}
