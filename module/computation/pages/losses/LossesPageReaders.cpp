#include "records/pages/losses/LossesPageReaders.h"

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/FinancialYears.h"
#include "recordstore/kqhelpers.h"

// The turnover record itself is not kept yet; what the computation relies on from reading the turnover is the
// CTAP's exchange rate and currency factor, which the first computation of the CTAP (run while its income is
// read) needs to take the period's property income and other accounts figures in the CTAP's share.
int ReadTurnover(int code) {
    ApplyExchangeRateToNetProfit(GetCTAPDataForCTAP(code));
    return 1;
}
int ReadCrossBorderRoyalties(int /*code*/, bool /*force*/) { return 1; }

double GetScheduleDVIIncome(int ctapNo) {
    const ctap_datastruct* r = GetCTAPDataForCTAP(
        static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo))));
    return r != nullptr && kqdoubcmp(r->sch_d_case6, 0.0) > 0 ? r->sch_d_case6 : 0.0;
}
int ReadScheduleCPart3(int /*code*/, bool /*force*/) { return 1; }
