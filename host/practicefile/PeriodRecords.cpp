#include "practicefile/Writers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>

#include "base/shown.h"
#include "btba/btba010.h"
#include "busobjects/Assets.h"
#include "busobjects/MotorCars.h"
#include "busobjects/CorpLoan.h"
#include "busobjects/CorpTradingLosses.h"
#include "busobjects/GroupReliefClaim.h"
#include "busobjects/MultipleTradeAllocation.h"
#include "busobjects/PeriodData.h"
#include "bustaxaccounts/AccountsExpenseTotals.h"
#include "bustaxaccounts/BT2021DataAccess.h"
#include "ctax/grouprelief.h"
#include "practicefile/RecordFiles.h"
#include "taxdata/PeriodIndex.h"
#include "taxdata/PeriodPools.h"

namespace host::practicefile {

namespace {

// The period's loans to participators, each kept under the CTAP that holds the date it was made.
[[nodiscard]] bool WriteLoansToParticipators(const PMCO_INT_REF& ref, std::uint32_t periodId, const PeriodSpec& p) {
    if (p.loans_to_participators.empty()) return true;
    const std::vector<long> ends = CTAPEndDates(p.start, p.end);
    for (size_t k = 0; k < ends.size(); ++k) {
        const int ctap = static_cast<int>(k + 1);
        std::vector<CorpLoanEntry> loans;
        for (const LoanToParticipatorSpec& l : p.loans_to_participators)
            if (l.ctap == ctap) loans.push_back(l.loan);
        if (!loans.empty() && !CCorpLoan::StoreLoans(ref, periodId, ctap, ends[k], loans)) return false;
    }
    return true;
}

// The period's group relief, kind by kind under the CTAP of each company, in the order the file lists them.
[[nodiscard]] bool WriteGroupRelief(const PMCO_INT_REF& ref, std::uint32_t periodId, const PeriodSpec& p) {
    using Orba::Tax::DAL::Wrappers::GroupReliefClaim;
    // Every CTAP is stored, with or without group relief: a re-imported client keeps none the file does not give.
    for (int ctap = 1; ctap <= CountCTAPs(p.start, p.end); ++ctap) {
        std::map<GroupReliefClaim::GroupReliefType, GroupReliefClaim::KindData> kinds;
        std::array<std::string, 3> authorisation;
        for (const GroupReliefSpec& g : p.group_relief) {
            if (g.ctap != ctap) continue;
            if (authorisation[0].empty() && !g.authorisation[0].empty()) authorisation = g.authorisation;
            GroupReliefClaim::KindData& data = kinds[static_cast<GroupReliefClaim::GroupReliefType>(g.kind)];
            data.rows.push_back(g.row);
            if (g.has_analysis) data.details.push_back(g.analysis);
        }
        if (!StoreCTAPGroupRelief(ref, periodId, ctap, kinds, authorisation)) return false;
    }
    return true;
}

// The period's analysis of the directors' remuneration accounts and its accounts-production items (the dates the
// accounts were laid before the AGM and approved, the directors' remuneration in the accounts).
[[nodiscard]] bool WriteDirectorsPeriodFigures(std::uint32_t clientNo, std::uint32_t periodId, const PeriodSpec& p) {
    std::vector<DirectorAnalysedTotal> totals;
    for (const DirectorAnalysisSpec& a : p.director_analysis)
        totals.push_back(DirectorAnalysedTotal{a.account, a.kind, a.director, a.total});
    std::vector<AccountsDataItem> items;
    auto date = [&](std::uint32_t item, long day) {
        if (day == 0) return;
        AccountsDataItem i;
        i.item = item;
        i.type = 3;
        const std::int32_t value = static_cast<std::int32_t>(day);
        i.value.resize(sizeof value);
        std::memcpy(i.value.data(), &value, sizeof value);
        items.push_back(i);
    };
    date(690, p.date_laid_before_agm);
    date(454, p.date_approved_by_directors);
    if (p.has_directors_remuneration_in_accounts) {
        AccountsDataItem i;
        i.item = 8264;
        i.type = 2;
        i.value.resize(sizeof(double));
        std::memcpy(i.value.data(), &p.directors_remuneration_in_accounts, sizeof(double));
        items.push_back(i);
    }
    return CBT2021DataAccess::ReplaceAnalysedTotals(clientNo, periodId, totals) &&
           ReplaceAccountsDataItems(periodId, items);
}

// The ledger's account analysis of a period, under the period's posting entry: an analysed account is named as the
// client's chart names it. Nothing is written for a period without one.
[[nodiscard]] bool WriteAccountAnalysis(std::uint32_t clientNo, std::uint32_t entry,
                                        const std::vector<AccountSpec>& chart,
                                        const std::vector<AccountAnalysisSpec>& analysis) {
    if (analysis.empty()) return true;
    std::vector<accountanalysis::StoredAccount> stored;
    for (const AccountAnalysisSpec& a : analysis) {
        accountanalysis::StoredAccount s;
        s.analysed = a.analysed_postings;
        s.account = a.account;
        for (const AccountSpec& account : chart)
            if (account.number == a.account) s.name = account.description;
        for (const AccountAnalysisNarrativeSpec& n : a.narratives)
            s.narratives.push_back(accountanalysis::StoredNarrative{n.text, n.amount, n.disallowed, n.trade, n.ctap});
        stored.push_back(std::move(s));
    }
    return accountanalysis::ReplaceEntry(clientNo, entry, stored);
}

// A register of pooled assets with no pools brought forward, and no earlier period of the file whose pools
// carry into this one, starts its pools at nothing.
[[nodiscard]] bool WritePoolsBroughtForward(const ClientSpec& c, const PMCO_INT_REF& ref, std::uint32_t periodId,
                                            const PeriodSpec& p) {
    const bool startsPools = !p.has_pools_brought_forward && GivesPools(p) && !EarlierPeriodGivesPools(c, p) &&
                             !LaterPeriodGivesPoolsBroughtForward(c, p);
    if (!p.has_pools_brought_forward && !startsPools) return true;
    bool ok = true;
    // A company with several trades works its pools out trade by trade: pools naming no trade are the first
    // trade's, and a trade given none starts from nothing.
    std::vector<PeriodSpec::PoolsBroughtForward> entries = p.pools_brought_forward;
    if (entries.empty()) entries.push_back({});
    if (c.trades.size() > 1) {
        const TradeSpec& first = *std::min_element(
            c.trades.begin(), c.trades.end(), [](const TradeSpec& a, const TradeSpec& b) { return a.id < b.id; });
        for (PeriodSpec::PoolsBroughtForward& e : entries) {
            if (e.trade != 0) continue;
            e.trade = first.id;
            if (p.has_pools_brought_forward)
                std::cerr << "ctax: warning: client " << c.id << ": the pools brought forward of the period "
                          << "ending " << IsoDate(p.end) << " name no trade: the first trade, "
                          << kq::Printable(first.name) << ", takes them\n";
        }
        for (const TradeSpec& t : c.trades)
            if (std::none_of(entries.begin(), entries.end(),
                             [&](const PeriodSpec::PoolsBroughtForward& e) { return e.trade == t.id; }))
                entries.push_back({t.id, 0, 0, 0});
    }
    for (const PeriodSpec::PoolsBroughtForward& e : entries) {
        if (!ok) break;
        CPeriodData pools(ref, periodId, 1, static_cast<long>(e.trade), CountCTAPs(p.start, p.end) == 1);
        pools.SetGp_wdv_bf(e.main);
        pools.SetMp_wdv_bf(e.motor);
        pools.SetSp_wdv_bf(e.special);
        pools.SetOverride_gp_wdvbf(1);
        ok = pools.EnsurePersisted();
    }
    return ok;
}

// Whether an asset is a car by its category: the client's account of that number names motor vehicles, and it was
// bought under the car rules of April 2009 (`IsCarOfMotorCategory`). The register keeps such a car as its form
// does: never taking the annual investment allowance, so that the form shows what the allowances use.
bool IsCarOfTheRegister(const ClientSpec& c, const AssetData& a) {
    bool motor = false;
    for (const AccountSpec& account : c.accounts)
        if (account.number == a.group && account.sub_account == 0)
            motor = IsMotorGroupDescription(account.description.c_str());
    return IsCarOfMotorCategory(motor, a.purchase_date, a.ca_exclude_flag, a.additional_flags);
}

}  // namespace

bool GivesPools(const PeriodSpec& p) {
    return p.has_pools_brought_forward ||
           std::any_of(p.assets.begin(), p.assets.end(), [](const auto& a) { return a.first.pooled_flag != 0; });
}

bool EarlierPeriodGivesPools(const ClientSpec& c, const PeriodSpec& p) {
    return std::any_of(c.periods.begin(), c.periods.end(),
                       [&](const PeriodSpec& q) { return q.end < p.start && GivesPools(q); });
}

bool LaterPeriodGivesPoolsBroughtForward(const ClientSpec& c, const PeriodSpec& p) {
    return std::any_of(c.periods.begin(), c.periods.end(),
                       [&](const PeriodSpec& q) { return q.start > p.end && q.has_pools_brought_forward; });
}

bool WritePeriodRecords(const ClientSpec& c, std::uint32_t number, const char* db, std::size_t i) {
    const PMCO_INT_REF ref{kClientKindCompany, number};
    const std::string chart = c.chart;
    const PeriodSpec& p = c.periods[i];
    const std::uint32_t entry = static_cast<std::uint32_t>(i + 1);
    const std::uint32_t periodId = number * 100 + entry;
    bool ok = InsertRecord(db, taxdata::periodindex::kFileName, taxdata::periodindex::RecordLength(),
                           taxdata::periodindex::KeyLength(), [&](KQ_FCB* f) {
                               taxdata::periodindex::Encode({number, static_cast<std::uint32_t>(p.end),
                                                             taxdata::periodindex::kAccountingPeriodKind, periodId},
                                                            f->rec, f->record_length);
                           }) == kBsOk;
    // The period record: the office prefix and the trading losses brought forward into the first CTAP, which
    // the losses business object of the company's single trade also holds.
    const double pre = p.has_losses_brought_forward ? p.losses_brought_forward_pre_2017 : 0.0;
    const double broughtForward = p.has_losses_brought_forward ? p.losses_brought_forward : 0.0;
    ok = ok && taxdata::periodpools::WriteImportedFields(
                   periodId, {c.tax_office, broughtForward, pre, p.act_paid, p.act_brought_forward,
                              p.associated_companies}) == kBsOk;
    if (ok && p.has_losses_brought_forward) {
        CCorpTradingLosses losses(ref, periodId, 1, 0);
        losses.SetBroughtForward(broughtForward);
        losses.SetBroughtForwardPre2017(pre);
        losses.SetBroughtForwardPost2017(broughtForward - pre);
        ok = losses.Save();
    }
    // A company with several trades keeps each trade's creative reliefs and their totals: the first trade's are
    // the file's.
    const long firstTrade =
        c.trades.size() > 1
            ? static_cast<long>(std::min_element(c.trades.begin(), c.trades.end(), [](const TradeSpec& a,
                                                                                        const TradeSpec& b) {
                                   return a.id < b.id;
                               })->id)
            : 0;
    for (size_t k = 0; k < p.ctaps.size() && ok; ++k)
        ok = WriteCtapFigures(ref, periodId, static_cast<int>(k + 1), p.ctaps[k], firstTrade);
    ok = ok && WriteCtapReturnAnswers(ref, periodId, p);
    ok = ok && WriteLoansToParticipators(ref, periodId, p);
    ok = ok && WriteGroupRelief(ref, periodId, p);
    ok = ok && WriteDirectorsPeriodFigures(number, periodId, p);
    ok = ok && WriteAccountAnalysis(number, entry, c.accounts, p.account_analysis);
    // Each account's share of a trade, kept as the part of the period's total that belongs to the trade.
    for (const TradeAllocationSpec& a : p.trade_allocations) {
        const auto total = p.totals.find(a.account);
        const double amount = total == p.totals.end() ? 0.0 : std::round(total->second * a.percent) / 100.0;
        ok = ok && Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation::StoreTradeAllocation(
                       ref, entry, {a.account, 0, static_cast<long>(a.trade), amount});
    }
    for (const TradeLossesSpec& l : p.trade_losses_brought_forward) {
        if (!ok) break;
        CCorpTradingLosses losses(ref, periodId, 1, static_cast<long>(l.trade));
        losses.SetBroughtForward(l.amount);
        losses.SetBroughtForwardPre2017(l.pre_2017);
        losses.SetBroughtForwardPost2017(l.amount - l.pre_2017);
        ok = losses.Save();
    }
    ok = ok && WritePoolsBroughtForward(c, ref, periodId, p);
    for (const auto& [asset, figures] : p.assets) {
        AssetData standing = asset;
        if (IsCarOfTheRegister(c, standing)) standing.do_not_apply_aia = 'Y';
        AssetPeriodData stored = figures;
        std::snprintf(stored.chart_code, sizeof stored.chart_code, "%s", chart.c_str());
        ok = ok && busobjects::StoreAsset(ref, chart.c_str(), standing) &&
             busobjects::StoreAssetPeriod(ref, periodId, stored);
    }
    for (const auto& [group, assetNo] : p.buildings_allowance_assets)
        ok = ok && btba010_mark_ba_asset(number, group, assetNo);
    return ok;
}

}  // namespace host::practicefile
