#include "records/pages/losses/LossesPageReaders.h"

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/losses/TurnoverDataAccess.h"
#include "computation/FinancialYears.h"
#include "recordstore/kqhelpers.h"

double TurnoverFromAccountsForCTAP(int code) {
    ctap_datastruct* result = GetCTAPDataForCTAP(code);
    // Reading the turnover also gives the CTAP its exchange rate and currency factor, which the first computation
    // of the CTAP (run while its income is read) needs to take the period's accounts figures in the CTAP's share.
    ApplyExchangeRateToNetProfit(result);
    const double accounts = GetTurnoverFromAccounts();
    return result != nullptr ? accounts * result->currency_factor : accounts;
}

int ReadTurnover(int code) {
    TurnoverRecord stored;
    // A record that cannot be read has been reported by the store; the page then shows the accounts' figure.
    static_cast<void>(ReadTurnoverRecord(code, stored));
    const double fromAccounts = TurnoverFromAccountsForCTAP(code);
    if (CT600Struct* r = GetCT600StructForCTAP(code)) {
        SetCT600Turnover(*r, {stored.keyed, fromAccounts, stored.overridden, stored.banks_etc});
        // Read again at every call: the turnover from the accounts follows the accounts.
        r->turnover.loaded = 0;
    }
    return 1;
}

double GetScheduleDVIIncome(int ctapNo) {
    const ctap_datastruct* r = GetCTAPDataForCTAP(
        static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo))));
    return r != nullptr && kqdoubcmp(r->sch_d_case6, 0.0) > 0 ? r->sch_d_case6 : 0.0;
}
