/*
 * Derives two facts from a CTAP's record, a rate change inside the period and the positive
 * Schedule D Case VI income, beside page readers that return 1 without reading anything.
 */
#include "pages/losses/LossesPageReaders.h"

#include "client/CTAPAccessors.h"
#include "client/ClientRecord.h"
#include "recordstore/kqhelpers.h"

bool CTAPSpansRateChange() {
    const ctap_datastruct* r = GetCTAPDataForCTAP(g_CurrentCTAPCode);
    // Both years must be set, so a CTAP with one financial year never counts as a change.
    return r != nullptr && r->fy1_year != 0 && r->fy2_year != 0 && kqdoubcmp(r->fy1_rate, r->fy2_rate) != 0;
}
int ReadTurnover(int /*code*/) { return 1; }
int ReadLosses(int /*code*/, bool /*force*/) { return 1; }
int ReadCrossBorderRoyalties(int /*code*/, bool /*force*/) { return 1; }
int ReadRingFenceTrades(int /*code*/, bool /*force*/) { return 1; }

double GetScheduleDVIIncome(int ctapNo) {
    const ctap_datastruct* r = GetCTAPDataForCTAP(
        static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo))));
    // A missing record, zero and a loss all give 0.
    return r != nullptr && kqdoubcmp(r->sch_d_case6, 0.0) > 0 ? r->sch_d_case6 : 0.0;
}
int ReadExcessCharges(int /*code*/) { return 1; }
int ReadScheduleCPart3(int /*code*/, bool /*force*/) { return 1; }
