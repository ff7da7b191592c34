// The import's way to a CTAP's declaration and Summary page.
#include "ctax/returnanswers.h"

#include <cstring>

#include "busobjects/Declaration.h"
#include "records/pages/losses/SummaryDataAccess.h"
#include "records/pages/return/CompanyInformationDataAccess.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"

bool StoreCTAPDeclaration(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                          const CTAPDeclarationAnswers& answers) {
    CDeclaration d(client, periodId, ctapNo);
    d.SetName(answers.name);
    d.SetStatus(answers.status);
    d.SetBlankDate(static_cast<short>(answers.date_choice));
    d.SetDate(answers.date_choice == kDeclarationDateGiven ? answers.date : 0);
    return d.EnsurePersisted();
}

namespace {

std::int32_t CodeOf(int ctapNo) {
    return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo)));
}

}  // namespace

bool StoreCTAPSummary(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, const CTAPSummaryAnswers& a) {
    CT600Summary s;
    std::memset(&s, 0, sizeof s);
    s.repayment_claimed = a.repayment;
    s.estimated_figures = a.estimated_figures ? 1 : 0;
    s.more_than_one_return = a.more_than_one_return ? 1 : 0;
    s.group_not_small = a.part_of_group_not_small ? 1 : 0;
    s.accounts_for_return_period = a.accounts == ReturnAttachment::ReturnPeriod ? 1 : 0;
    s.accounts_for_different_period = a.accounts == ReturnAttachment::DifferentPeriod ? 1 : 0;
    if (a.accounts == ReturnAttachment::None) {
        s.no_accounts_reason = a.no_accounts_reason;
        strncpy2(s.no_accounts_reason_text, a.no_accounts_reason_text.c_str(), sizeof s.no_accounts_reason_text);
        s.accounts_in_pdf = a.no_accounts_reason == 7 ? 1 : 0;
    }
    s.computation_for_return_period = a.computations == ReturnAttachment::ReturnPeriod ? 1 : 0;
    s.computation_for_different_period = a.computations == ReturnAttachment::DifferentPeriod ? 1 : 0;
    if (a.computations == ReturnAttachment::None) {
        s.no_computation_reason = a.no_computations_reason;
        strncpy2(s.no_computation_reason_text, a.no_computations_reason_text.c_str(),
                 sizeof s.no_computation_reason_text);
    }
    return StoreSummaryOf(client.client_no, periodId, CodeOf(ctapNo), s);
}

bool ClearCTAPReturnAnswers(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo) {
    CDeclaration d(client, periodId, ctapNo);
    if (d.IsPopulated()) {
        d.SetName("");
        d.SetStatus("");
        d.SetBlankDate(0);
        d.SetDate(0);
        if (!d.EnsurePersisted()) return false;
    }
    CT600Summary empty;
    std::memset(&empty, 0, sizeof empty);
    return StoreSummaryOf(client.client_no, periodId, CodeOf(ctapNo), empty);  // an empty page keeps no record
}

bool StoreCTAPNorthernIreland(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                              const CTAPNorthernIrelandAnswers& a) {
    return StoreCompanyInformationNorthernIrelandOf(client.client_no, periodId, CodeOf(ctapNo), a.trading_activity,
                                                    a.sme, a.employer, a.special_circumstances);
}
