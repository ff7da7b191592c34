/*
 * Turns the corporation tax of one CTAP, or of each CTAP in the client's period, into packed
 * 33-byte rows and hands them to an entry point looked up by name at run time. BuildTaxPostingRows
 * chooses the CTAPs and BuildRow fills a row from the CTAP's return record, so the return records
 * must hold their figures before this runs. PackTaxPostingRow fixes the byte layout, and
 * WriteTaxPostingsToClientAccount joins the images, closes the list and makes the call.
 */
#include "outputs/computation_report/TaxPostings.h"

#include <cstring>

#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "practice/CorpPaymentsOnAccount.h"
#include "reportwriter/rp.h"
#include "suite/hostservices.h"
#include "taxdata/CTAPEnumerationSupport.h"

namespace {

// The ring-fence corporation tax of the CTAP's financial years after marginal relief on ring-fence profits. The
// corporation tax calculator that works out the ring-fence lines is not in this version: no year has one.
double RingFenceTaxAfterMarginalRelief(G_CURRENCY*, CCTAP*, CT600Struct*) { return 0.0; }

bool BuildRow(G_CURRENCY* client, std::int32_t code, TaxPostingRow* row) {
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr) return false;
    const CT600Reconciliation& rec = record->reconciliation;
    row->amount = rec.TaxPayable;
    // Once something has been paid, the row carries what is left, and an overpayment makes it
    // negative: outstanding 0 and overpaid 200 post -200.
    if (rec.TaxAlreadyPaid > 0.0) row->amount = rec.TaxOutstanding - rec.TaxOverpaid;
    const CTAPNo ctapNo = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code);
    CCTAP* ctap = client->account_period != nullptr ? client->account_period->GetCTAPCollection()->Get(ctapNo) : nullptr;
    row->ring_fence = ctap != nullptr ? RingFenceTaxAfterMarginalRelief(client, ctap, record) : 0.0;
    row->due_date = static_cast<std::uint32_t>(
        CCorpPaymentsOnAccount::GetDueDate(client->client_ref, static_cast<long>(client->period_id), ctapNo, 0, false));
    row->ctap_end = static_cast<std::uint32_t>(record->company_information.ctap_end.GetDay());
    row->type = 15;
    row->second_amount = 0.0;
    return true;
}

}  // namespace

TaxPostingRowBytes PackTaxPostingRow(const TaxPostingRow& row) {
    // The fields are copied one by one because the struct in memory has padding after the one-byte
    // type, so its own image would not be 33 bytes.
    TaxPostingRowBytes bytes{};
    bytes[0] = row.type;
    std::memcpy(&bytes[1], &row.ctap_end, 4);
    std::memcpy(&bytes[5], &row.due_date, 4);
    std::memcpy(&bytes[9], &row.amount, 8);
    std::memcpy(&bytes[17], &row.second_amount, 8);
    std::memcpy(&bytes[25], &row.ring_fence, 8);
    return bytes;
}

std::vector<TaxPostingRow> BuildTaxPostingRows(G_CURRENCY* client, long code) {
    std::vector<TaxPostingRow> rows;
    if (client == nullptr) return rows;
    // One row serves the whole loop: BuildRow sets each of its fields when it succeeds, so nothing
    // of an earlier CTAP stays behind.
    TaxPostingRow row;
    if (code != 0) {
        if (BuildRow(client, static_cast<std::int32_t>(code), &row)) rows.push_back(row);
        return rows;
    }
    if (client->account_period == nullptr) return rows;
    const int count = client->account_period->GetCTAPCollection()->GetNumberOfCTAPs();
    for (int n = 1; n <= count; ++n) {
        const auto ctapCode = static_cast<std::int32_t>(
            CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(n), false));
        if (BuildRow(client, ctapCode, &row)) rows.push_back(row);
    }
    return rows;
}

void WriteTaxPostingsToClientAccount(G_CURRENCY* client, long code) {
    if (client == nullptr) return;
    std::vector<std::uint8_t> list;
    for (const TaxPostingRow& row : BuildTaxPostingRows(client, code)) {
        const TaxPostingRowBytes bytes = PackTaxPostingRow(row);
        list.insert(list.end(), bytes.begin(), bytes.end());
    }
    // No length is passed, so this row marks where the list stops. It is added even when no CTAP
    // gave a row.
    list.insert(list.end(), kTaxPostingRowSize, 0);  // the end row

    const BlackBoxTemplate::ModuleFunction holder =
        BlackBoxTemplate::MakeModuleHandle("kelvptcd.dll", "WritePostingsToClientAccount", 1207, "CorporationTaxReporting");
    PMCO_INT_REF key;
    std::memcpy(&key, &client->client_ref, sizeof key);
    RP_SESSIONDATA session{};
    GetSessionData(&session);
    // The casts matter: the entry's function type is deduced from these argument types, so
    // changing one changes the signature it is called with.
    CallModuleFunction(holder, static_cast<const PMCO_INT_REF*>(&key), static_cast<const RP_SESSIONDATA*>(&session),
                       static_cast<const std::uint8_t*>(list.data()));
}
