/*
 * Reads a client's trades and the entries that refer to them, and checks that those references
 * hold. The Read functions turn one JSON list each into specs, refusing what can be seen from that
 * list and from what is already in the spec. The Check functions walk a filled ClientSpec and look
 * up trade ids in client.trades, so they must run after the trades, periods and accounts are in
 * place. ReadUitf40TradeAllocations likewise needs the trades and periods first. The first fault
 * ends a function with false and its path in the Check.
 */
#include "practicefile/Readers.h"

#include <algorithm>
#include <iostream>

#include "base/shown.h"
#include "taxdata/daynumber.h"

namespace host::practicefile {

namespace {

// The fields of a trade.
const std::initializer_list<const char*> kTradeFields = {"id", "name", "start", "end"};

// A share of the period's accounts given to a trade that ceased before the period ends: the trade's computation
// takes the share whole, as its figures up to the day it ceased, and closes its pools then; said on stderr with the
// share's place, so that what moves the tax is named.
void WarnOfShareAfterCessation(const Check& c, const std::string& path, const TradeSpec& trade,
                               const PeriodSpec& period) {
    // This goes to stderr and not through Check, so the file is still accepted. The caller has
    // made sure that the trade has an end date and that it falls before the period's end.
    std::cerr << "ctax: warning: " << c.file << ": " << Printable(path) << ": shares the accounts of the period "
              << "ending " << IsoDate(period.end) << " with " << Printable(trade.name) << ", which ceased on "
              << IsoDate(trade.end) << ": the share is taken whole as that trade's figures up to the day it ceased "
              << "(its pools are closed then); give the figures after it to the trades carried on\n";
}

}  // namespace

// Trade ids run from 1, which leaves 0 free to mean "no trade" wherever assets, pools, structures
// and narratives name one. A client without the list is accepted with no trades.
bool ReadTrades(Check& c, const json& j, const std::string& path, ClientSpec* out) {
    if (auto ts = j.find("trades"); ts != j.end()) {
        if (!ts->is_array()) return c.Fail(path + ".trades", "must be a list");
        for (size_t k = 0; k < ts->size(); ++k) {
            const std::string tp = path + ".trades[" + std::to_string(k) + "]";
            TradeSpec trade;
            long long id = 0;
            if (!(*ts)[k].is_object()) return c.Fail(tp, "must be an object");
            if (!OnlyFields(c, (*ts)[k], tp, kTradeFields)) return false;
            if (!Integer(c, (*ts)[k], tp, "id", &id, true, 1, 9999) ||
                !Text(c, (*ts)[k], tp, "name", &trade.name, true, 40) ||
                !Date(c, (*ts)[k], tp, "start", &trade.start, false) ||
                !Date(c, (*ts)[k], tp, "end", &trade.end, false))
                return false;
            // As Trade Maintenance refuses it: a trade that ceased before it started is carried on in no CTAP.
            if (trade.start != 0 && trade.end != 0 && trade.end < trade.start)
                return c.Fail(tp + ".end", "the trade cannot cease before it started");
            trade.id = static_cast<std::uint32_t>(id);
            // Ids are compared with the trades accepted so far. Since each element is either
            // appended or ends the read, e is also the earlier trade's place in the file's list
            // when out->trades starts empty.
            for (size_t e = 0; e < out->trades.size(); ++e)
                if (out->trades[e].id == trade.id)
                    return c.Fail(tp + ".id", "is given to another trade of the company (trades[" + std::to_string(e) +
                                                  "], \"" + kq::Quoted(out->trades[e].name) + "\")");
            out->trades.push_back(trade);
        }
    }
    return true;
}

// Checks only what the list itself can show: ranges, repeated pairs and the total for each
// account. Whether the account and the trade exist is tested by CheckPeriodTrades.
bool ReadTradeAllocations(Check& c, const json& p, const std::string& pp, PeriodSpec* spec) {
    if (auto ta = p.find("trade_allocations"); ta != p.end()) {
        if (!ta->is_array()) return c.Fail(pp + ".trade_allocations", "must be a list");
        for (size_t k = 0; k < ta->size(); ++k) {
            const std::string ap = pp + ".trade_allocations[" + std::to_string(k) + "]";
            const json& a = (*ta)[k];
            if (!a.is_object()) return c.Fail(ap, "must be an object");
            if (!OnlyFields(c, a, ap, {"account", "trade", "percent"})) return false;
            long long account = 0, trade = 0;
            TradeAllocationSpec allocation;
            if (!Integer(c, a, ap, "account", &account, true, 1, 999999) ||
                !Integer(c, a, ap, "trade", &trade, true, 1, 9999) ||
                !Amount(c, a, ap, "percent", &allocation.percent))
                return false;
            if (allocation.percent < 0 || allocation.percent > 100)
                return c.Fail(ap + ".percent", "must be from 0 to 100");
            allocation.account = static_cast<std::uint32_t>(account);
            allocation.trade = static_cast<std::uint32_t>(trade);
            // Adds this share to those already accepted for the same account; other accounts are
            // passed over. With 60 and 30 accepted, a further 10 makes 100 and passes, but 15
            // makes 105 and is refused.
            double sum = allocation.percent;
            for (const TradeAllocationSpec& other : spec->trade_allocations) {
                if (other.account != allocation.account) continue;
                if (other.trade == allocation.trade) return c.Fail(ap, "the account and trade are given twice");
                sum += other.percent;
            }
            // The small margin over 100 lets through shares whose binary sum lands a hair above
            // it. A total below 100 is not refused.
            if (sum > 100.0000001)
                return c.Fail(ap + ".percent", "the account's allocations come to more than 100%");
            spec->trade_allocations.push_back(allocation);
        }
    }
    return true;
}

// The period's start must already be in spec, because it decides how a loss with no pre_2017
// figure is treated.
bool ReadTradeLossesBroughtForward(Check& c, const json& p, const std::string& pp, PeriodSpec* spec) {
    if (auto tl = p.find("trade_losses_brought_forward"); tl != p.end()) {
        if (!tl->is_array()) return c.Fail(pp + ".trade_losses_brought_forward", "must be a list");
        for (size_t k = 0; k < tl->size(); ++k) {
            const std::string lp = pp + ".trade_losses_brought_forward[" + std::to_string(k) + "]";
            const json& l = (*tl)[k];
            if (!l.is_object()) return c.Fail(lp, "must be an object");
            if (!OnlyFields(c, l, lp, {"trade", "amount", "pre_2017"})) return false;
            long long trade = 0;
            TradeLossesSpec losses;
            bool hasPre = false;
            if (!Integer(c, l, lp, "trade", &trade, true, 1, 9999) ||
                !OptionalAmount(c, l, lp, "amount", &losses.amount, nullptr) ||
                !OptionalAmount(c, l, lp, "pre_2017", &losses.pre_2017, &hasPre))
                return false;
            // Losses brought into a period starting on or before 1 April 2017 arose before that
            // date, so the whole amount counts as pre-2017 unless the file says otherwise. A
            // period from 1 January 2017 with an amount of 5000 and no pre_2017 gets 5000. An
            // explicit figure, even 0, is kept because hasPre is then set.
            if (!hasPre && spec->start <= taxdata::DayNumber(2017, 4, 1)) losses.pre_2017 = losses.amount;
            // Tested after the default above, which makes the two equal and so passes.
            if (losses.pre_2017 > losses.amount)
                return c.Fail(lp + ".pre_2017", "must not be more than the amount");
            losses.trade = static_cast<std::uint32_t>(trade);
            // One entry for each trade in a period; a second is refused and not added to the
            // first.
            for (const TradeLossesSpec& other : spec->trade_losses_brought_forward)
                if (other.trade == losses.trade) return c.Fail(lp + ".trade", "the trade is given twice");
            spec->trade_losses_brought_forward.push_back(losses);
        }
    }
    return true;
}

// out must already hold the client's trades and periods: with either list empty, the first
// allocation would be refused as naming an unknown trade or CTAP.
bool ReadUitf40TradeAllocations(Check& c, const json& j, const std::string& path, ClientSpec* out) {
    if (auto ua = j.find("uitf40_trade_allocations"); ua != j.end()) {
        if (!ua->is_array()) return c.Fail(path + ".uitf40_trade_allocations", "must be a list");
        for (size_t k = 0; k < ua->size(); ++k) {
            const std::string up = path + ".uitf40_trade_allocations[" + std::to_string(k) + "]";
            const json& u = (*ua)[k];
            if (!u.is_object()) return c.Fail(up, "must be an object");
            long ctapEnd = 0;
            long long trade = 0;
            double amount = 0;
            if (!OnlyFields(c, u, up, {"ctap_end", "trade", "amount"}) || !Date(c, u, up, "ctap_end", &ctapEnd, true) ||
                !Integer(c, u, up, "trade", &trade, true, 1, 9999) || !Amount(c, u, up, "amount", &amount))
                return false;
            if (std::none_of(out->trades.begin(), out->trades.end(),
                             [&](const TradeSpec& t) { return t.id == static_cast<std::uint32_t>(trade); }))
                return c.Fail(up + ".trade", "names a trade the company does not have");
            // A part given to a CTAP the client's periods do not have would reach no computation.
            if (std::none_of(out->periods.begin(), out->periods.end(), [&](const PeriodSpec& period) {
                    // A period may be split into several CTAPs, so the date is looked for among
                    // all the ends CTAPEndDates gives for each period. It must match one exactly;
                    // a day merely inside a CTAP is refused.
                    const std::vector<long> ends = CTAPEndDates(period.start, period.end);
                    return std::find(ends.begin(), ends.end(), ctapEnd) != ends.end();
                }))
                return c.Fail(up + ".ctap_end", "ends no CTAP of the client's periods");
            // The CTAP's end and the trade together form the key: one trade may have amounts in
            // two CTAPs, and one CTAP amounts for two trades, but the same pair may appear once
            // only.
            for (const auto& [end, id, unused] : out->uitf40_trade_allocations)
                if (end == ctapEnd && id == static_cast<std::uint32_t>(trade))
                    return c.Fail(up, "the CTAP and trade are given twice");
            out->uitf40_trade_allocations.emplace_back(ctapEnd, static_cast<std::uint32_t>(trade), amount);
        }
    }
    return true;
}

// An asset of the register belongs to no trade (0) or to one of the company's trades: its pools are worked out
// trade by trade, so an asset of an unknown trade would reach no pool.
bool CheckAssetTrades(Check& c, const std::string& path, const ClientSpec& client) {
    // Runs over the assets of every period, and the indexes p and k serve to name the asset's
    // place in the message.
    for (size_t p = 0; p < client.periods.size(); ++p) {
        const auto& assets = client.periods[p].assets;
        for (size_t k = 0; k < assets.size(); ++k) {
            // Each entry of assets is a pair, and the trade is kept on its first part.
            const std::uint32_t trade = assets[k].first.multiple_trade_id;
            if (trade == 0) continue;
            bool known = false;
            for (const TradeSpec& t : client.trades) known = known || t.id == trade;
            if (!known)
                return c.Fail(path + ".periods[" + std::to_string(p) + "].assets[" + std::to_string(k) + "].trade",
                              "names a trade the company does not have");
        }
    }
    return true;
}

// Allocations and trades' losses name the company's trades, and an allocation an account of its chart.
bool CheckPeriodTrades(Check& c, const std::string& path, const ClientSpec& client) {
    // Covers four kinds of entry in each period: shares of accounts, buildings allowances by
    // trade, pools and losses brought forward. Within a period they are tested in that order,
    // which decides which fault is told when there are several.
    for (size_t p = 0; p < client.periods.size(); ++p) {
        const std::string pp = path + ".periods[" + std::to_string(p) + "]";
        const auto hasTrade = [&](std::uint32_t id) {
            return std::any_of(client.trades.begin(), client.trades.end(),
                               [&](const TradeSpec& t) { return t.id == id; });
        };
        const auto& allocations = client.periods[p].trade_allocations;
        for (size_t k = 0; k < allocations.size(); ++k) {
            const std::string ap = pp + ".trade_allocations[" + std::to_string(k) + "]";
            if (!hasTrade(allocations[k].trade))
                return c.Fail(ap + ".trade", "names a trade the company does not have");
            // A share of a trade not carried on in the period would reach no trade's computation.
            const PeriodSpec& period = client.periods[p];
            // The search cannot come back empty, as hasTrade has just found this id; without that
            // test first, the dereferences below could read past the list.
            const auto trade = std::find_if(client.trades.begin(), client.trades.end(),
                                            [&](const TradeSpec& t) { return t.id == allocations[k].trade; });
            // A start or end of 0 is open and rules nothing out. For a period of days 100 to 200,
            // a trade that ceased on day 99 or started on day 201 is refused, while one that
            // ceased on day 100 still counts as carried on.
            if ((trade->start != 0 && trade->start > period.end) || (trade->end != 0 && trade->end < period.start))
                return c.Fail(ap + ".trade", "names a trade not carried on in the period");
            // Reached only by trades that overlap the period. One that ceased on day 150 of days
            // 100 to 200 is warned of; one that ceased on day 200 is not, nor is a share of 0
            // percent, which moves no figures.
            if (trade->end != 0 && trade->end < period.end && allocations[k].percent > 0)
                WarnOfShareAfterCessation(c, ap, *trade, period);
            if (std::none_of(client.accounts.begin(), client.accounts.end(),
                             [&](const AccountSpec& a) { return a.number == allocations[k].account; }))
                return c.Fail(ap + ".account", "names an account the company's chart does not have");
        }
        // Stands after the loop, so a share naming an unknown trade or account is told as that
        // before the list as a whole is refused.
        if (!allocations.empty() && client.trades.size() < 2)
            return c.Fail(pp + ".trade_allocations",
                          "only a company with several trades shares its accounts among them");
        // Unlike the pools below, an entry under trade 0 is not let off here: ids begin at 1, so
        // hasTrade finds none for it.
        for (size_t k = 0; k < client.periods[p].ctaps.size(); ++k)
            for (const auto& [trade, unused] : client.periods[p].ctaps[k].trade_buildings)
                if (!hasTrade(trade))
                    return c.Fail(pp + ".ctaps[" + std::to_string(k) + "].trade_buildings_allowances",
                                  "names a trade the company does not have");
        // Pools under trade 0 are the company's own and need no trade, so a company with a single
        // trade can keep its pools there.
        const auto& pools = client.periods[p].pools_brought_forward;
        for (size_t k = 0; k < pools.size(); ++k) {
            if (pools[k].trade == 0) continue;
            // The path has an index only when pools_brought_forward_listed is set, so that the
            // message points to a place that exists in the file.
            const std::string at =
                pp + ".pools_brought_forward" +
                (client.periods[p].pools_brought_forward_listed ? "[" + std::to_string(k) + "]" : "") + ".trade";
            // An unknown trade is told first. A known one is still refused when the company has
            // just one trade, whose pools belong under 0.
            if (!hasTrade(pools[k].trade)) return c.Fail(at, "names a trade the company does not have");
            if (client.trades.size() < 2) return c.Fail(at, "only a company with several trades keeps pools by trade");
        }
        // Losses have no exemption for 0 and no need of several trades: a company with one trade
        // may name it here.
        const auto& losses = client.periods[p].trade_losses_brought_forward;
        for (size_t k = 0; k < losses.size(); ++k)
            if (!hasTrade(losses[k].trade))
                return c.Fail(pp + ".trade_losses_brought_forward[" + std::to_string(k) + "].trade",
                              "names a trade the company does not have");
    }
    return true;
}

// A structure belongs to no trade (0) or to one of the company's trades: the note lists it under its trade.
bool CheckStructureTrades(Check& c, const std::string& path, const ClientSpec& client) {
    // Walks periods, their CTAPs and the structures of each, keeping all three indexes for the
    // message's path.
    for (size_t p = 0; p < client.periods.size(); ++p) {
        const auto& ctaps = client.periods[p].ctaps;
        for (size_t k = 0; k < ctaps.size(); ++k)
            for (size_t m = 0; m < ctaps[k].structures.size(); ++m) {
                const std::uint32_t trade = ctaps[k].structures[m].trade_id;
                if (trade == 0) continue;
                bool known = false;
                for (const TradeSpec& t : client.trades) known = known || t.id == trade;
                // Built before the tests because both refusals below use it. With trades 1 and 2,
                // a structure under 2 passes and one under 3 is refused as unknown; with trade 1
                // alone, even a structure under 1 is refused and has to be given 0.
                const std::string at = path + ".periods[" + std::to_string(p) + "].ctaps[" + std::to_string(k) +
                                       "].structures_and_buildings[" + std::to_string(m) + "].trade";
                if (!known) return c.Fail(at, "names a trade the company does not have");
                // The note of a company with one trade lists the structures kept under no trade.
                if (client.trades.size() == 1)
                    return c.Fail(at, "a company with one trade keeps its structures under no trade (0)");
            }
    }
    return true;
}

// A narrative of analysed postings belongs to one of the company's trades or to none (0).
bool CheckNarrativeTrades(Check& c, const std::string& path, const ClientSpec& client) {
    // Unlike structures, a narrative may name the trade of a company that has only one; the id
    // just has to be 0 or in client.trades.
    for (size_t p = 0; p < client.periods.size(); ++p) {
        const auto& analysis = client.periods[p].account_analysis;
        for (size_t k = 0; k < analysis.size(); ++k)
            for (size_t m = 0; m < analysis[k].narratives.size(); ++m) {
                const std::uint32_t trade = analysis[k].narratives[m].trade;
                if (trade == 0) continue;
                bool known = false;
                for (const TradeSpec& t : client.trades) known = known || t.id == trade;
                if (!known)
                    return c.Fail(path + ".periods[" + std::to_string(p) + "].account_analysis[" + std::to_string(k) +
                                      "].narratives[" + std::to_string(m) + "].trade",
                                  "names a trade the company does not have");
            }
    }
    return true;
}
}  // namespace host::practicefile
