#include "bustaxaccounts/AccountsExpenseTotals.h"

#include "bustaxaccounts/AccountTotals.h"

namespace Orba::Tax::DAL::Wrappers {

AccountsExpenseTotals::AccountsExpenseTotals(const PMCO_INT_REF& /*client*/, std::uint32_t /*businessNumber*/,
                                             std::uint32_t /*postingEntry*/, double exchangeRate,
                                             const std::string& currency,
                                             const std::vector<BT_ORBA_ACCOUNT>* autoDisallowed,
                                             IDALConnect* /*connection*/)
    : rate_(exchangeRate), currency_(currency) {
    if (autoDisallowed == nullptr) return;
    const int count = CAccountTotalHelper::GetNumberOfTotalsInAccBlock();
    for (int i = 0; i < count; ++i) {
        BT_ORBA_ACCOUNT key{};
        double total = 0;
        std::uint32_t flags = 0;
        if (!CAccountTotalHelper::GetTotalAt(i, &key, &total, &flags)) break;
        for (const BT_ORBA_ACCOUNT& a : *autoDisallowed) {
            if (a.account != key.account || a.sub_account != key.sub_account) continue;
            selected_.push_back({key.account, key.sub_account, "Account " + std::to_string(key.account)});
            break;
        }
    }
}

std::vector<AccountsExpenseTotals::NarrativeRow> AccountsExpenseTotals::GetAccountNarratives(
    std::uint32_t /*firstKey*/, std::uint32_t /*secondKey*/) const {
    return {};
}

AccountsExpenseAnalysisPostings::AccountsExpenseAnalysisPostings(const PMCO_INT_REF& /*client*/,
                                                                 std::uint32_t /*businessNumber*/,
                                                                 std::uint32_t /*postingEntry*/,
                                                                 IDALConnect* /*connection*/) {}

}  // namespace Orba::Tax::DAL::Wrappers
