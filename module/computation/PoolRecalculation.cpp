/*
 * Works out the main, motor and special rate pools of an accounting period, one CTAP after
 * another, for a single trade or for each trade in turn. Both routes end in RecalculateAssetPools,
 * which settles the values brought forward, gathers each CTAP's assets, shares out the AIA, works
 * out the allowances and opens the next CTAP with the closing values. The state is shared:
 * g_CTaxCurrency, g_PeriodData and the linked CTAP records, which serve every trade in turn. So
 * with several trades each one's period data is loaded before its run and written after it. AIA
 * used by the trades must be reset before the first trade, and the company's totals summed after
 * the last.
 */
#include "computation/PoolRecalculation.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "busobjects/AIALimitCalculation.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/PeriodData.h"
#include "bustax/btshfunctions.h"
#include "bustax/writeaccess.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "records/capital_allowances/AssetCTAPDataAccess.h"
#include "computation/capital_allowances/AssetCTAPPasses.h"
#include "computation/capital_allowances/AssetPoolsCalculation.h"
#include "computation/capital_allowances/CapitalAllowanceArithmetic.h"
#include "computation/capital_allowances/PoolsLastYearFlags.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"
#include "computation/UIAccess.h"
#include "forms/format.h"
#include "recordstore/kqhelpers.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/LegislationDates.h"
#include "useragent/useragent.h"
#include "winctl/boxes.h"

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

namespace {

// The note has no caption here because the constructor sets its text, which depends on whether the
// pools were worked out before.
const fp_DIALOG_REGISTRATION kBroughtForwardFiguresTable{
    {CBroughtForwardFiguresDlg::kDialogId,
     "Pools Brought Forward",
     {{CBroughtForwardFiguresDlg::kGeneral, "Main pool brought forward"},
      {CBroughtForwardFiguresDlg::kMotor, "Motor pool brought forward"},
      {CBroughtForwardFiguresDlg::kSpecial, "Special rate pool brought forward"},
      {CBroughtForwardFiguresDlg::kNote, "", fp_CONTROL_KIND::Static}}}};

// Null when the client has no account period. CTAPCount then counts the linked records, and
// RecalculateAssetPools treats the CTAPs as trading.
CCTAPCollection* Collection(G_CURRENCY* client) {
    return client->account_period != nullptr ? client->account_period->GetCTAPCollection() : nullptr;
}

// The account period's collection takes precedence over the linked records. The count is not
// capped here: callers that work CTAP by CTAP limit it to 4 themselves.
int CTAPCount(G_CURRENCY* client) {
    if (CCTAPCollection* c = Collection(client); c != nullptr) return c->GetNumberOfCTAPs();
    int n = 0;
    for (const ctap_datastruct* r = client->ctap_data; r != nullptr; r = r->next) ++n;
    return n;
}

bool IsUnattendedAgent() { return ua::Agent().RunsUnattended(); }

// While the pools of every trade are worked out one after another (RecalculatePoolsForMultipleTrades), what each
// trade's pools count of the other trades (the AIA they used, their small-pool write-offs) is read once a trade and
// kept: a trade's figures change only while its own pools are worked out, and are read again after that. The
// trades carried on in a span of dates are kept likewise (the trades file is not written meanwhile). The sums over
// the other trades add the same figures in the same order as when each is read afresh, as they are outside that
// run.
class OtherTradesFigures {
public:
    // The AIA is asked for one CTAP at a time, the two write-offs over all the CTAPs of the
    // period. The kind is part of the key, so the three never share a kept value.
    enum Kind { kAIAUsed, kSpecialWriteOff, kGeneralWriteOff };

    // A figure of each trade of a span, in the trades' order; `known` false where it is to be read.
    struct Figures {
        // Index i of both vectors belongs to trades[i] of the same span, so the three must keep
        // the same length and order.
        std::vector<double> value;
        std::vector<char> known;
    };
    // The trades carried on in a span of dates (in the order of their ids, as read), and their figures kept.
    struct Span {
        std::vector<CMultipleTrade> trades;
        // A std::map leaves its elements in place when others are added. SumOverOtherTrades needs
        // that: it holds pointers to the figures of several CTAPs while it asks for the next.
        std::map<std::tuple<int, std::uint32_t, int>, Figures> figures;  // by kind, period and CTAP

        Figures& Of(Kind kind, std::uint32_t periodId, int ctap) {
            Figures& f = figures[std::make_tuple(static_cast<int>(kind), periodId, ctap)];
            // A new entry has empty vectors, so it is sized here with every figure marked unread.
            // Later calls find the sizes equal and keep what was read.
            if (f.value.size() != trades.size()) {
                f.value.assign(trades.size(), 0.0);
                f.known.assign(trades.size(), 0);
            }
            return f;
        }
    };

    // Constructing the object makes it the active one, and destroying it brings back the one
    // before, so nested runs must end in reverse order. A local variable ensures that.
    OtherTradesFigures() : outer_(active_) { active_ = this; }
    ~OtherTradesFigures() { active_ = outer_; }
    // A copy would put active_ back a second time when it is destroyed, so copying is ruled out.
    OtherTradesFigures(const OtherTradesFigures&) = delete;
    OtherTradesFigures& operator=(const OtherTradesFigures&) = delete;

    // Null outside a run over the trades; SumOverOtherTrades then reads every figure afresh.
    static OtherTradesFigures* Active() { return active_; }

    // The trades are read on the first call for a client and pair of dates, and later calls return
    // the same entry. The reference stays good while other spans are added, as the map does not
    // move its elements.
    Span& SpanOf(const PMCO_INT_REF& client, long start, long end) {
        const std::uint32_t number = client.client_no;  // a field of a packed record: copied, not bound
        const auto key = std::make_tuple(number, start, end);
        auto it = spans_.find(key);
        if (it == spans_.end())
            it = spans_.emplace(key, Span{CMultipleTrade::ReadTrades(client, start, end), {}}).first;
        return it->second;
    }

    // The trade's pools have been worked out: its figures are read again when next asked for.
    void Forget(long trade) {
        // One trade can appear in several spans with different dates, so all of them are searched.
        for (auto& [key, span] : spans_)
            for (std::size_t i = 0; i < span.trades.size(); ++i) {
                if (span.trades[i].GetMultipleTradeId() != trade) continue;
                // Only the mark is cleared; the old value stays until it is overwritten by the
                // next read. Index i is in range because Of sizes every entry to the number of
                // trades.
                for (auto& [which, figures] : span.figures) figures.known[i] = 0;
                break;
            }
    }

private:
    static inline OtherTradesFigures* active_ = nullptr;
    OtherTradesFigures* outer_;
    std::map<std::tuple<std::uint32_t, long, long>, Span> spans_;
};

void ResetEnvironmentallyBeneficialFlags(G_CURRENCY* client) {
    if (ctap_datastruct* first = client->ctap_data) {
        first->environmental_fya = 0;
        first->environmental_fya_kept = 0;
    }
    g_PeriodData.green_flag = 0;
    g_PeriodData.field_227 = 0;
}

// The flag is kept on the first CTAP and in the period record, whichever CTAP is being worked out.
void SetEnvironmentallyBeneficialFlags(G_CURRENCY* client, bool green) {
    if (ctap_datastruct* first = client->ctap_data) {
        first->environmental_fya = green ? 1 : 0;
        first->environmental_fya_kept = 0;
    }
    g_PeriodData.green_flag = green ? 1 : 0;
    g_PeriodData.field_227 = 0;
}

// Clears what the assets and the allocator are about to fill in, so that a second working does not
// add to the first. The values brought forward are left alone, since an earlier step or the
// previous CTAP has just set them. The first-year allowances are not cleared either, because the
// CTAP loop assigns them outright.
void ClearCTAPPoolFiguresForRecalculation(ctap_datastruct* rec) {
    ap_data& g = *rec->general_pool;
    g.add = g.add_aia = g.add_aia_fy1 = g.add_aia_fy2 = g.add_aia_fy3 = 0;
    g.add_fya = g.add_fya40 = g.add_fya100 = g.disp = g.wda = g.wdvcf = g.aia = g.write_off_small_pool_value = 0;
    ap_data& m = *rec->motor_pool;
    m.add = m.add_fya40 = m.disp = m.wda = m.wdvcf = 0;
    ap_data& s = *rec->special_pool;
    s.fromLLP = s.add = s.add_aia = s.add_aia_fy1 = s.add_aia_fy2 = s.add_aia_fy3 = 0;
    s.add_fya100 = s.disp = s.wda = s.wdvcf = s.aia = s.write_off_small_pool_value = 0;
    // A pool closed by an earlier working (another trade's, in a pass over the trades) is open again until this one
    // closes it: its balancing figure and closing mark are worked out afresh.
    for (ap_data* pool : {&g, &m, &s}) {
        pool->bchg = 0;
        pool->balca = 0;
    }
    rec->pooled_additions_100 = 0;
    rec->aia_additions_40_percent = 0;
}

// Runs after the assets are gathered and before the AIA and the allowances are worked out, so
// those start from rounded additions and disposals. The special rate pool is not rounded here.
void RoundCTAPPoolAdditions(G_CURRENCY* client, ctap_datastruct* rec) {
    const ctap_datastruct* first = client->ctap_data;
    // The merge marks are taken from the first CTAP, whichever CTAP rec is. Where either is set,
    // no figure is rounded at this step.
    if (first != nullptr && (first->general_pool->mergeassets != 0 || first->motor_pool->mergeassets != 0)) return;
    ap_data& g = *rec->general_pool;
    for (double* v : {&g.add, &g.add_fya, &g.add_fya40, &g.add_fya100, &g.disp}) *v = BTSHFunctions::round(*v);
    ap_data& m = *rec->motor_pool;
    m.add = BTSHFunctions::round(m.add);
    m.disp = BTSHFunctions::round(m.disp);
}

void AllocateAIAForCTAP(G_CURRENCY* client, ctap_datastruct* rec, ap_data& general, ap_data& special,
                        const AssetPoolTotals& totals, std::int32_t trade) {
    // Lets the allocator work on the CTAP's own pools, then copies the outcome into the running
    // pools general and special so that both sets agree.
    const long periodEnd = client->period_end.GetDay();
    // The period's end decides: a period ending the day before date 34 gets no AIA here, one
    // ending on that day does.
    if (periodEnd < CBusinessTaxLegislationDates::GetDate(34)) return;
    g_PeriodData.spflag = 'Y';
    // Each CTAP has a limit of its own: the other trades' AIA of this CTAP is what it leaves.
    const double others = BusinessTaxPeriods().GetAIAUsedByOtherTrades(
        client->client_ref, client->period_start.GetDay(), periodEnd, static_cast<std::uint32_t>(trade),
        static_cast<int>(rec->ctap_no));
    AIAAllocator::AllocateAIAToPools(client->business_type, rec->ctap_start.GetDay(), rec->ctap_end.GetDay(),
                                     rec->general_pool, rec->special_pool, rec, others, totals, trade);
    for (auto [from, to] : {std::pair{rec->general_pool, &general}, std::pair{rec->special_pool, &special}}) {
        to->add_aia = from->add_aia;
        to->add_aia_fy1 = from->add_aia_fy1;
        to->add_aia_fy2 = from->add_aia_fy2;
        to->add_aia_fy3 = from->add_aia_fy3;
        to->aia = from->aia;
        to->add = from->add;
    }
    // Copied apart from the loop because it concerns the main pool alone: the allocator adds to it
    // the 40-percent additions that the AIA did not cover.
    general.add_fya40 = rec->general_pool->add_fya40;
}

void MergeMotorPoolIntoGeneralPool(ctap_datastruct* rec, ap_data& general, bool trading) {
    // Must run before ClearMotorPoolAfterMerge, and once only, since it adds the motor figures to
    // what the main pool holds. With 10,000 brought forward in the main pool and 4,000 in the
    // motor pool, a trading CTAP brings forward 14,000; one that is not trading brings forward
    // nil.
    ap_data& g = *rec->general_pool;
    const ap_data& m = *rec->motor_pool;
    if (trading)
        g.wdv_bf += m.wdv_bf;
    else
        g.wdv_bf = 0;
    g.add += m.add;
    g.disp += m.disp;
    g.write_off_small_pool_value += m.write_off_small_pool_value;
    general.wdv_bf = g.wdv_bf;
    general.add = g.add;
    general.disp = g.disp;
}

// Emptying the motor pool after its figures have moved keeps them from being counted in both
// pools.
void ClearMotorPoolAfterMerge(ctap_datastruct* rec, ap_data& motor) {
    ap_data& m = *rec->motor_pool;
    m.wdv_bf = m.add = m.disp = m.write_off_small_pool_value = 0;
    motor.wdv_bf = motor.add = motor.disp = 0;
}

// A special rate pool marked as in its last year gets no writing-down allowance; otherwise the
// shared calculation decides.
double GetSpecialPoolWDAForCTAP(ctap_datastruct* rec, int businessType) {
    if (rec->special_pool->last_yr != 0) return 0.0;
    return GetSpecialPoolWDA(rec->special_pool, rec, businessType);
}

// The pools brought forward are handed to the bring-forward data while a bring forward runs; the bring forward
// of this system keeps them in the period data it writes, so there is nothing further to hand over.
bool RecordBroughtForwardPools(bool stored, bool bringingForward, bool changed, double general, double motor,
                               double special) {
    // Answers true only when the pools were stored during a bring forward and there is something
    // to tell. Unchanged pools that are all nil give false, while a change down to nil still gives
    // true.
    if (!stored || !bringingForward) return false;
    return changed || general != 0 || motor != 0 || special != 0;
}

bool Same(double a, double b) { return kqdoubcmp(a, b) == 0; }

}  // namespace

// Gives the id and number of CTAPs of the period before this one. When there is none, signalled by
// -1 or 0, it answers false and leaves both outputs untouched, so callers set them beforehand.
bool PreviousAccountingPeriod(const G_CURRENCY* client, std::uint32_t* id, int* ctaps) {
    const std::int32_t previous = AccountPeriodHelper().GetPeriodNumber(client, 0, false);
    if (previous == -1 || previous == 0) return false;
    // The end date held in the client record is used when it is set; the dates data is asked only
    // when it is zero.
    const long end = client->period_no_end.GetDay() != 0
                         ? client->period_no_end.GetDay()
                         : CDatesDataAccess::GetPeriodEndDate(previous);
    // The start is looked up from the end date. If none is found, or it lies after the end, the
    // period counts as one CTAP.
    const long start = CDatesDataAccess::GetPeriodStart(client->client_ref, end);
    *id = static_cast<std::uint32_t>(previous);
    *ctaps = start != 0 && end >= start ? GetNumberOfCTAPs(client->client_ref, start, end) : 1;
    return true;
}


// ---- Brought-forward forms ----

CBroughtForwardFiguresDlg::CBroughtForwardFiguresDlg(long periodStart, bool merged, double generalValue,
                                                     double motorValue, double specialValue, bool workedOut,
                                                     int /*businessType*/)
    : fp_FORM(kDialogId), general_(generalValue), motor_(motorValue), special_(specialValue) {
    // The members with a trailing underscore keep the figures handed in until form_exit accepts
    // the keyed ones; the fields hold what is being edited.
    general.set(generalValue);
    motor.set(motorValue);
    special.set(specialValue);
    // Merged pools have no motor figure to key. The hidden field still holds the value it was
    // given, so form_exit passes that on unchanged.
    show_field(kMotor, !merged);
    // Before both dates the special rate pool is normally hidden, but a value other than nil still
    // shows it, so that no figure is confirmed unseen.
    show_field(kSpecial, periodStart >= CDatesDEvu::CA2008LTDStartDate ||
                             CBusinessTaxLegislationDates::GetDate(34) <= periodStart || specialValue != 0);
    set_control_text(kNote, workedOut ? "The pools of this period have been worked out before." : "");
}

bool CBroughtForwardFiguresDlg::Show() { return process(); }

long CBroughtForwardFiguresDlg::form_exit() {
    // Returns the id of the first field with a negative figure, or 0 when all are accepted.
    for (const fp_MONEY_FIELD* f : {&general, &motor, &special}) {
        if (f->get() < 0) {
            wp_messagebox(title().c_str(), "A written-down value brought forward cannot be negative.");
            return f->id();
        }
    }
    // Taken over only after all three have passed, so a refused form changes none of them.
    general_ = general.get();
    motor_ = motor.get();
    special_ = special.get();
    return 0;
}

CPoolsBroughtForwardForm::CPoolsBroughtForwardForm(std::size_t rows) : fp_FORM(kDialogId) {
    for (std::size_t i = 0; i < rows; ++i) {
        // Each row adds three fields in the order main, special, motor, and ShowDialog finds them
        // by position: row 2 uses fields 6, 7 and 8. A change of order here must be made there
        // too.
        fields.push_back(std::make_unique<fp_MONEY_FIELD>(GeneralField(int(i))));
        fields.push_back(std::make_unique<fp_MONEY_FIELD>(SpecialField(int(i))));
        fields.push_back(std::make_unique<fp_MONEY_FIELD>(MotorField(int(i))));
    }
}

long CPoolsBroughtForwardForm::form_exit() {
    // Hidden fields are checked as well, since every field is in the list whether it is shown or
    // not.
    for (const auto& f : fields) {
        if (f->get() < 0) {
            wp_messagebox(title().c_str(), "A written-down value brought forward cannot be negative.");
            return f->id();
        }
    }
    return 0;
}

std::vector<CPoolsBroughtForward> CPoolsBroughtForwardForm::ShowDialog(const PMCO_INT_REF& /*client*/,
                                                                       const std::vector<CPoolsBroughtForward>& list,
                                                                       bool specialApplies, bool motorApplies,
                                                                       bool& proceed) {
    // Shows one row for each trade and returns an edited copy, which keeps each trade's id and
    // name. The fields are filled before the form runs and read back only if it was accepted.
    CPoolsBroughtForwardForm form(list.size());
    form.set_title("Pools Brought Forward by Trade");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int row = int(i);
        form.fields[3 * i]->set(list[i].GetGeneralPool());
        form.fields[3 * i + 1]->set(list[i].GetSpecialPool());
        form.fields[3 * i + 2]->set(list[i].GetMotorPool());
        form.set_control_text(GeneralField(row), list[i].GetName() + ": main pool");
        form.set_control_text(SpecialField(row), list[i].GetName() + ": special rate pool");
        form.set_control_text(MotorField(row), list[i].GetName() + ": motor pool");
        form.show_field(SpecialField(row), specialApplies);
        form.show_field(MotorField(row), motorApplies);
    }
    proceed = form.process();
    // On cancel the caller gets its own list back and must look at proceed to tell this from a
    // form accepted without changes.
    if (!proceed) return list;
    std::vector<CPoolsBroughtForward> edited = list;
    for (std::size_t i = 0; i < edited.size(); ++i) {
        // A field that was not shown gives back the value set above, so a pool that does not apply
        // keeps its figure.
        edited[i].SetGeneralPool(form.fields[3 * i]->get());
        edited[i].SetSpecialPool(form.fields[3 * i + 1]->get());
        edited[i].SetMotorPool(form.fields[3 * i + 2]->get());
    }
    return edited;
}

// ---- Pools brought forward ----

bool TakePoolsBroughtForwardFromPreviousPeriod(std::int32_t trade, ap_data& general, ap_data& special,
                                               ap_data& motor, ctap_datastruct* first, bool& changed,
                                               bool& poolsReady) {
    // Takes the closing values of the previous period as this period's opening ones. Answers true
    // only if that period's pools were marked as worked out; only then is poolsReady set.
    G_CURRENCY* client = &g_CTaxCurrency;
    std::uint32_t previous = 0;
    int previousCTAPs = 0;
    if (first == nullptr || !PreviousAccountingPeriod(client, &previous, &previousCTAPs)) return false;
    double g = 0, m = 0, s = 0;
    bool result = false;
    // Period data is read here for periods of at most 4 CTAPs; beyond that the three values stay
    // nil and the answer is false.
    if (previousCTAPs <= 4) {
        // The closing values are those of the last CTAP, so a previous period of 3 CTAPs is read
        // at CTAP 3. A count of 0 is read as CTAP 1.
        const CPeriodData data =
            GetPeriodData(client->client_ref, previous, std::max(previousCTAPs, 1), trade, previousCTAPs <= 1);
        g = data.CalculateGPoolWDVCarriedForwards();
        s = data.CalculateSPoolWDVCarriedForwards();
        m = data.CalculateMPoolWDVCarriedForwards();
        // For a period that starts after date 34 the special rate pool must be marked as worked
        // out too; otherwise the main mark is enough.
        const bool afterDate34 = client->period_start.GetDay() > CBusinessTaxLegislationDates::GetDate(34);
        if (data.GetPflag() == 'Y' && (!afterDate34 || data.GetSpflag() == 'Y')) {
            result = true;
            // The comparison has to come before the assignments below, which overwrite the old
            // values. changed is only ever set here, so a true handed in by the caller stands.
            if (!Same(first->general_pool->wdv_bf, g) || !Same(first->motor_pool->wdv_bf, m) ||
                !Same(first->special_pool->wdv_bf, s))
                changed = true;
            poolsReady = true;
        }
    }
    // Written even when the answer is false. A caller that wants only the answer must therefore
    // put the first CTAP's values back, as RecalculatePoolsForMultipleTrades does.
    general.wdv_bf = first->general_pool->wdv_bf = g;
    motor.wdv_bf = first->motor_pool->wdv_bf = m;
    special.wdv_bf = first->special_pool->wdv_bf = s;
    return result;
}

bool AskPoolsBroughtForward(bool interactive, std::int32_t trade, ctap_datastruct* first, double& general,
                            double& special, double& motor, bool takenFromPrevious, bool& poolsReady, bool& result,
                            bool& changed) {
    // Has the opening values confirmed or keyed for a client without several trades. Answers true
    // when there are confirmed figures, which are then in the outputs and in the first CTAP.
    G_CURRENCY* client = &g_CTaxCurrency;
    // On this way out no output is touched, so a poolsReady already set by the previous period's
    // values stays set.
    if (takenFromPrevious || !interactive || first == nullptr) return false;
    const bool merged = first->motor_pool->mergeassets != 0 || first->general_pool->mergeassets != 0;
    const bool single = first->next == nullptr;
    CPeriodData data = GetPeriodData(client->client_ref, client->period_id, 1, trade, single);
    const bool workedOut = data.GetPflag() == 'Y' || data.GetSpflag() == 'Y';

    // The form offers what this period's own first record holds, not the values just taken from
    // the previous period.
    double g = data.GetGp_wdv_bf(), m = data.GetMp_wdv_bf(), s = data.GetSp_wdv_bf();
    bool confirmed = false;
    if (IsUnattendedAgent()) {
        // Nobody can key the figures in an unattended run: values that were keyed before (or imported) stand as
        // if confirmed unchanged; without them the pools are not worked out.
        if (data.GetOverride_gp_wdvbf() != 1) {
            result = false;
            return false;
        }
        confirmed = true;
    } else {
        CBroughtForwardFiguresDlg dialog(client->period_start.GetDay(), merged, g, m, s, workedOut,
                                         client->business_type);
        confirmed = dialog.Show();
        if (!confirmed) {
            // Cancelled: every figure stays as it was and the pools are not worked out.
            result = false;
            return false;
        }
        g = dialog.GetGeneralPoolBroughtForward();
        m = dialog.GetMotorPoolBroughtForward();
        s = dialog.GetSpecialPoolBroughtForward();
    }
    poolsReady = true;
    result = true;
    // Compared with the first CTAP before it is overwritten, because changed later decides whether
    // to store and whether to report the pools brought forward.
    if (!Same(g, first->general_pool->wdv_bf) || !Same(m, first->motor_pool->wdv_bf) ||
        !Same(s, first->special_pool->wdv_bf))
        changed = true;
    general = first->general_pool->wdv_bf = g;
    motor = first->motor_pool->wdv_bf = m;
    special = first->special_pool->wdv_bf = s;
    first->override_gp_wdvbf = 1;
    // Without write access the values keyed stay in the first CTAP only (the pools screen works in memory then).
    if (write_access() && (changed || data.GetOverride_gp_wdvbf() != 1)) {
        // Reached when a figure changed or when the record does not yet carry the mark of keyed
        // values. That mark is what lets a later unattended run accept the figures without a form.
        data.SetGp_wdv_bf(g);
        data.SetMp_wdv_bf(m);
        data.SetSp_wdv_bf(s);
        data.SetOverride_gp_wdvbf(1);
        // If the store fails, poolsReady goes back to false and no CTAP is worked out. The answer
        // is still true, and RecalculateAssetPools puts the first CTAP's old values back.
        if (!data.EnsurePersisted()) {
            poolsReady = false;
            result = false;
        }
    }
    return true;
}

bool ApplyTradePoolsBroughtForward(std::int32_t trade, double& general, double& special, double& motor,
                                   bool& poolsReady, const std::vector<CPoolsBroughtForward>& tradePools) {
    // Gives the first CTAP the opening values listed for this trade and stores them as keyed.
    // Answers true only if the trade has an entry and the store succeeded.
    G_CURRENCY* client = &g_CTaxCurrency;
    bool result = false;
    ctap_datastruct* first = client->ctap_data;
    CMultipleTrade found;
    if (CMultipleTrade::FindTrade(client->client_ref, trade, &found) && first != nullptr) {
        for (const CPoolsBroughtForward& entry : tradePools) {
            // The first matching entry is used; a second one for the same trade would be ignored.
            if (entry.GetMultipleTradeID() != found.GetMultipleTradeId()) continue;
            general = first->general_pool->wdv_bf = entry.GetGeneralPool();
            special = first->special_pool->wdv_bf = entry.GetSpecialPool();
            motor = first->motor_pool->wdv_bf = entry.GetMotorPool();
            first->override_gp_wdvbf = 1;
            CPeriodData data = GetPeriodData(client->client_ref, client->period_id, 1, trade, first->next == nullptr);
            data.SetGp_wdv_bf(first->general_pool->wdv_bf);
            data.SetMp_wdv_bf(first->motor_pool->wdv_bf);
            data.SetSp_wdv_bf(first->special_pool->wdv_bf);
            data.SetOverride_gp_wdvbf(first->override_gp_wdvbf);
            result = data.EnsurePersisted();
            break;
        }
    }
    // A trade without an entry is still worked out, from the values the first CTAP already holds.
    poolsReady = true;
    return result;
}

// ---- AIA ----

void AIAAllocator::AllocateAIAToPools(int businessType, long ctapStart, long ctapEnd, ap_data* general,
                                      ap_data* special, ctap_datastruct* rec, double usedByOtherTrades,
                                      const AssetPoolTotals& totals, std::int32_t trade) {
    // Covers special rate additions first, then main pool additions, then the 40-percent ones.
    // Suppose 200,000 can be claimed in all, with additions of 150,000, 80,000 and 20,000. The
    // special rate pool gets 150,000, the main pool the remaining 50,000 and the 40-percent
    // additions nothing, so their 20,000 goes to add_fya40.
    if (general == nullptr || special == nullptr || rec == nullptr) return;
    const AIADetails details = CAIALimitCalculation().GetAIADetails(businessType, ctapStart, ctapEnd);
    // A limit set on the CTAP itself replaces the one worked out from the business type and dates,
    // even when it is nil.
    const double limit = rec->aia_limit_override == 1 ? rec->aia_limit : details.limit;
    const double shortLife = CCapitalAllowancesShared::GetAIAClaimedForShortLifeAssets(
        &g_CTaxCurrency, static_cast<int>(rec->ctap_no), static_cast<std::uint32_t>(trade));
    // Held at nil when the limit is already used up: a limit of 200,000 less 190,000 for other
    // trades and 15,000 for short-life assets gives 0, not -5,000.
    const double available = std::max(0.0, limit - usedByOtherTrades - shortLife);

    const double additions40 = rec->aia_additions_40_percent;
    // Without a straddle every addition counts in the first window.
    auto spend = [&](int w, double sp, double gp, double g40) {
        // The three factors are 1 or 0 and say which kinds of addition count. In a CTAP that
        // straddles a change of limit, each window w has its own spending.
        if (details.straddles) return totals.special_fy[w] * sp + totals.general_fy[w] * gp + totals.general40_fy[w] * g40;
        return w == 0 ? special->add_aia * sp + general->add_aia * gp + additions40 * g40 : 0.0;
    };
    // The most AIA there would be if only the chosen kinds of addition existed. Each call below
    // adds one kind, so the result less what is already given is what that kind may still take.
    auto most = [&](double sp, double gp, double g40) {
        return CAIALimitCalculation::MaximumAllowance(details, available, spend(0, sp, gp, g40), spend(1, sp, gp, g40),
                                                      spend(2, sp, gp, g40));
    };
    const double specialAIA = std::min(special->add_aia, most(1, 0, 0));
    // Limited both by the additions themselves and by what the special rate pool left; the floor
    // of nil prevents a negative claim.
    const double generalAIA = std::min(general->add_aia, std::max(0.0, most(1, 1, 0) - specialAIA));
    const double aia40 = std::min(additions40, std::max(0.0, most(1, 1, 1) - specialAIA - generalAIA));

    special->aia = kqround(specialAIA, 2, 0);
    // The main pool's AIA includes that given on 40-percent additions, which is why those covered
    // join its AIA additions as well.
    general->aia = kqround(generalAIA + aia40, 2, 0);
    // The 40-percent additions the AIA covers join the main pool's AIA additions; the rest takes 40%.
    general->add_aia += aia40;
    general->add_fya40 += additions40 - aia40;
    // The window figures are the spending that fell in each window, not the AIA given on it. For
    // the main pool they take in the 40-percent additions.
    special->add_aia_fy1 = totals.special_fy[0];
    special->add_aia_fy2 = totals.special_fy[1];
    special->add_aia_fy3 = totals.special_fy[2];
    general->add_aia_fy1 = totals.general_fy[0] + totals.general40_fy[0];
    general->add_aia_fy2 = totals.general_fy[1] + totals.general40_fy[1];
    general->add_aia_fy3 = totals.general_fy[2] + totals.general40_fy[2];
    rec->aia_used = special->aia + general->aia + shortLife;
}

// ---- Recalculation ----

bool RecalculateAssetPools(G_CURRENCY* client, std::uint32_t periodId, bool& recorded, std::int32_t trade,
                           bool interactive, const std::vector<CPoolsBroughtForward>& tradePools, bool poolsReady,
                           PoolsPeriodDataMap* inMemory) {
    // Works out every CTAP of one trade. The answer is true only if at least one CTAP was worked
    // out and no store failed; recorded is a separate matter and concerns a bring forward. When
    // inMemory is given, each CTAP's result goes into that map under its number instead of being
    // stored by the loop.
    recorded = false;
    if (client == nullptr || client->ctap_data == nullptr) return false;
    const PoolsOfTrade poolsOfTrade(trade);
    // Worked out in memory, the period record keeps what it held: the flags and totals set on the way go back.
    const PERIOD_DATA heldPeriod = g_PeriodData;
    const bool multipleTrades = MultipleTradesHelper::DoesClientHaveMultipleTrades(client->client_ref);
    ap_data general{}, special{}, motor{};
    ResetEnvironmentallyBeneficialFlags(client);
    // The copy holds the pointer to the CTAP records, not their figures. Putting it back at the
    // end restores fields such as period_id and trade_no but keeps the pools worked out.
    const G_CURRENCY saved = *client;
    ctap_datastruct* first = client->ctap_data;
    // The order is main, motor, special, and the end of the function reads it back in that order.
    const double firstBroughtForward[3] = {first->general_pool->wdv_bf, first->motor_pool->wdv_bf,
                                           first->special_pool->wdv_bf};
    CCTAPCollection* collection = Collection(client);
    client->period_id = periodId;

    bool result = false;
    bool changed = false;
    bool keyed = false;
    bool failed = false;
    // With neither a map to fill nor write access, nothing is worked out and the answer is false.
    if (inMemory != nullptr || write_access()) {
        const CCTAP* firstCTAP = collection != nullptr ? collection->GetFirst() : nullptr;
        if (firstCTAP == nullptr || firstCTAP->GetIsTrading()) {
            // The previous period's values come first, so that a trade's list entry or the
            // confirmed form can replace them.
            const bool fromPrevious =
                TakePoolsBroughtForwardFromPreviousPeriod(trade, general, special, motor, first, changed, poolsReady);
            double g = 0, s = 0, m = 0;
            if (multipleTrades) {
                keyed = ApplyTradePoolsBroughtForward(trade, g, s, m, poolsReady, tradePools);
            } else {
                bool asked = false;
                keyed = AskPoolsBroughtForward(interactive, trade, first, g, s, m, fromPrevious, poolsReady, asked,
                                               changed);
                if (keyed) {
                    general.wdv_bf = g;
                    special.wdv_bf = s;
                    motor.wdv_bf = m;
                }
            }
        } else {
            // A first CTAP that is not trading needs no opening values settled, so the run goes
            // ahead without asking.
            poolsReady = true;
        }

        // Has to precede the CTAP loop, where the special rate pool's last_yr decides whether it
        // gets a writing-down allowance.
        PoolsLastYearFlags().Update(collection, g_PeriodData.last_yr == 'Y',
                                    static_cast<std::int32_t>(client->trade_ended.GetDay()), trade);

        if (poolsReady) {
            // No more than 4 CTAPs are worked out, the same limit as the sums over other trades
            // use.
            const int count = std::min(CTAPCount(client), 4);
            const bool single = count == 1;
            const long periodStart = client->period_start.GetDay(), periodEnd = client->period_end.GetDay();
            const auto assets =
                busobjects::GetAssetCollection(client->client_ref, client->chart_code, periodStart, periodEnd, false);
            const bool environmental =
                client->account_period != nullptr && client->account_period->QualifiesForEnvironAllow();
            const bool straddle = StraddlesAIALimitChange(periodStart, periodEnd);
            // Declared outside the loop, so once an asset qualifies in one CTAP the flag stays set
            // for those that follow.
            bool green = false;
            ctap_datastruct* rec = first;
            // The count may come from the account period's collection while the records are a
            // linked list, so the loop also stops where the list ends.
            for (int k = 1; k <= count && rec != nullptr; ++k, rec = rec->next) {
                const CCTAP* ctap = collection != nullptr ? collection->Get(static_cast<CTAPNo>(k)) : nullptr;
                const AIAWindowDates windows = GetAIAWindowDates(rec->ctap_start.GetDay(), rec->ctap_end.GetDay());
                AssetPoolTotals totals;
                ClearCTAPPoolFiguresForRecalculation(rec);
                // The running pools start each CTAP at nil. The opening values are not lost, as
                // they are held in rec's own pools.
                general = special = motor = ap_data{};
                for (int i = 0; i < assets->GetNumberOfAssets(); ++i) {
                    const auto asset = assets->GetAsset(i);
                    if (!asset) continue;
                    // Checked only for a client with several trades; otherwise all assets count,
                    // whatever trade id they carry.
                    if (multipleTrades &&
                        static_cast<std::int32_t>(MultipleTradesHelper::GetAssetTrade(
                            client->client_ref, asset->GetMultipleTradeID())) != trade)
                        continue;
                    AssetPoolsCalculation().CalculateAssetPools(asset, straddle, windows, environmental, rec, general,
                                                                special, motor, totals);
                    // Any asset of the trade that qualifies marks the period, not only the last one looked at.
                    if (asset->IsGreen(periodStart, periodEnd)) green = true;
                }

                SetEnvironmentallyBeneficialFlags(client, green);
                RoundCTAPPoolAdditions(client, rec);
                // Comes before the first-year allowances because it adds to add_fya40 what the AIA
                // did not cover, and the 40-percent allowance is worked out from that pool below.
                AllocateAIAForCTAP(client, rec, general, special, totals, trade);
                ap_data& gp = *rec->general_pool;
                ap_data& mp = *rec->motor_pool;
                ap_data& sp = *rec->special_pool;
                if (gp.mergeassets != 0 || mp.mergeassets != 0) {
                    // A CTAP that is not in the collection is treated as trading, so it keeps its
                    // value brought forward.
                    MergeMotorPoolIntoGeneralPool(rec, general, ctap == nullptr || ctap->GetIsTrading());
                    // On this branch the motor pool's own allowance stays at the nil set when the
                    // CTAP was cleared, since its value now gets its allowance in the main pool.
                    ClearMotorPoolAfterMerge(rec, motor);
                } else {
                    mp.wda = GetPoolWDARounded(&mp, rec);
                }
                gp.fya = CalculateFYA(&gp, true);
                gp.fya40 = CalculateFYA40(&gp, true);
                gp.fya100 = CalculateFYA100(&gp, true);
                gp.wda = GetPoolWDARounded(&gp, rec);
                sp.fya100 = CalculateFYA100(&sp, true);
                sp.wda = GetSpecialPoolWDAForCTAP(rec, client->business_type);

                // The closing values are struck only after every allowance has been set on the
                // three pools.
                CarryForwardSpecialPool(&sp);
                CarryForwardPool(&mp, kPoolTypeMotor);
                CarryForwardPool(&gp, kPoolTypeGeneral);
                if (rec->next != nullptr) {
                    // This links the CTAPs and is why they must be worked out in order: a main
                    // pool closing at 8,200 in CTAP 1 opens CTAP 2 at 8,200.
                    rec->next->general_pool->wdv_bf = gp.wdvcf;
                    rec->next->motor_pool->wdv_bf = mp.wdvcf;
                    rec->next->special_pool->wdv_bf = sp.wdvcf;
                }

                CPeriodData data = GetPeriodData(client->client_ref, client->period_id, k, trade, single);
                // Unless opening values were keyed and stored for this run, the mark is taken off,
                // so an old mark does not pass for a fresh confirmation.
                if (!keyed)
                    data.SetOverride_gp_wdvbf(0);
                else if (inMemory != nullptr)
                    data.SetOverride_gp_wdvbf(1);  // stored by the brought-forward step when it can store
                // These are the marks PoolsNeedCalculating looks for, and the ones the next period
                // checks before it takes over the closing values.
                data.SetPflag('Y');
                data.SetSpflag('Y');
                data.SetPooled_additions_at_100_percent(rec->pooled_additions_100);
                WritePoolsToPeriodData(data, rec);
                if (inMemory != nullptr) {
                    // A second working of the same CTAP replaces the entry instead of keeping the
                    // old one.
                    inMemory->insert_or_assign(k, data);
                } else if (!data.EnsurePersisted()) {
                    // CTAPs stored before the failure stay stored. The period record is then not
                    // written, and the function answers false even though result may be true.
                    failed = true;
                    break;
                }
                result = true;
            }
            if (result && !failed && inMemory == nullptr) {
                // The pools are kept in step in their other places too: the period record's flags and totals and,
                // for a period of several CTAPs, each CTAP's record of the period-pools file, which a later load
                // reads before the period data.
                g_PeriodData.pflag = 'Y';
                // Set for the writes that go by the current trade; the caller's own number returns
                // with the saved client record below.
                client->trade_no = static_cast<std::uint32_t>(trade);
                if (count > 1 && !WriteAssetCTAPDataForCurrentTrade(client)) failed = true;
                // The period record must have the new pool figures before it is written, so the
                // copy comes first.
                CopyCTAPPoolsToPeriodData(client, &g_PeriodData);
                if (!BusinessTaxPeriods().WritePeriodData(client, static_cast<std::uint32_t>(trade))) failed = true;
            }
        }
    }

    // The client record is put back as it was; the CTAPs' pools, the first CTAP's flags and the period record's
    // flags stay as worked out. When no CTAP was worked out, the first CTAP keeps the values it brought forward.
    *client = saved;
    // Undoes the flags set on the shared period record along the way, so a run for the caller
    // alone leaves it as it was.
    if (inMemory != nullptr) g_PeriodData = heldPeriod;
    if (!result) {
        first->general_pool->wdv_bf = firstBroughtForward[0];
        first->motor_pool->wdv_bf = firstBroughtForward[1];
        first->special_pool->wdv_bf = firstBroughtForward[2];
    }
    // Finds the last CTAP, going no further than number 4. Its opening values, together with
    // changed, decide whether a bring forward has pools to report.
    const ctap_datastruct* last = client->ctap_data;
    while (last != nullptr && last->next != nullptr && last->ctap_no < 4) last = last->next;
    if (last != nullptr)
        recorded = RecordBroughtForwardPools(result && inMemory == nullptr, client->bring_forward_running != 0, changed,
                                             last->general_pool->wdv_bf, last->motor_pool->wdv_bf,
                                             last->special_pool->wdv_bf);
    return result && !failed;
}

// Looks at the first CTAP's period data alone. A missing special rate mark counts only where that
// pool applies to the period.
bool PoolsNeedCalculating(std::int32_t trade, bool specialPoolApplicable, bool singleCTAP) {
    const G_CURRENCY& client = g_CTaxCurrency;
    const CPeriodData data = GetPeriodData(client.client_ref, client.period_id, 1, trade, singleCTAP);
    return data.GetPflag() != 'Y' || (specialPoolApplicable && data.GetSpflag() != 'Y');
}

// Offers to work out pools that are not up to date. False means there is no client or the user
// declined. True means the caller may go on, not that the figures exist: a failed working shows
// its message and still answers true.
bool EnsurePoolsCalculated(G_CURRENCY* client, PoolsPeriodDataMap* inMemory) {
    if (client == nullptr) return false;
    const bool special = client->period_start.GetDay() >= CBusinessTaxLegislationDates::GetDate(34) ||
                         client->period_end.GetDay() >= CBusinessTaxLegislationDates::GetDate(34);
    const bool single = CTAPCount(client) == 1;
    if (!PoolsNeedCalculating(static_cast<std::int32_t>(client->trade_no), special, single)) return true;
    const std::string title = CStringTableDEvu::GetString(272).str();
    const std::string text = CStringTableDEvu::GetString(273).str();
    if (wp_promptbox(title.c_str(), text.c_str(), WP_YESNO, WP_YESKEY, 0) != WP_YESKEY) return false;
    bool recorded = false;
    // Without write access nothing can be stored: the pools are worked out for the caller alone, when it asks.
    PoolsPeriodDataMap* worked = inMemory != nullptr && !write_access() ? inMemory : nullptr;
    // poolsReady goes in as false, so a brought-forward step, or a first CTAP that is not trading,
    // has to set it before any CTAP is worked out.
    if (RecalculateAssetPools(client, client->period_id, recorded, static_cast<std::int32_t>(client->trade_no), true,
                              {}, false, worked)) {
        if (worked != nullptr) {
            wp_display(kPoolsWorkedInMemoryText);
        } else {
            // Set here only when the figures were stored; pools worked out in memory do not count
            // as recalculated.
            g_PoolsRecalculated = 1;
            wp_display(CStringTableDEvu::GetString(274).c_str());
        }
    } else {
        wp_display(CStringTableDEvu::GetString(275).c_str());
    }
    return true;
}

// ---- The exported recalculation ----

bool AssetPoolsCalculation::RecalculatePools(G_CURRENCY* client, std::uint32_t periodId, bool& recorded) {
    // Chooses between the two routes. A client without several trades is worked out as trade 0,
    // with forms allowed. The other route takes the client and period from g_CTaxCurrency.
    recorded = false;
    if (client == nullptr) return false;
    bool result;
    if (MultipleTradesHelper::DoesClientHaveMultipleTrades(client->client_ref))
        result = RecalculatePoolsForMultipleTrades(recorded);
    else
        result = RecalculateAssetPools(client, periodId, recorded, 0, true, {}, false);
    // Set whatever the outcome, so it tells that a recalculation was run, not that it succeeded.
    g_PoolsRecalculated = 1;
    return result;
}

void AssetPoolsCalculation::RecalculatePoolsCTAX() {
    bool recorded = false;
    // The user is told only of success; after a cancelled or failed run nothing is shown from
    // here.
    if (RecalculatePools(&g_CTaxCurrency, g_CTaxCurrency.period_id, recorded))
        GetWrapUIAccess()->ShowPoolsRecalculated();
}

bool AssetPoolsCalculation::RecalculatePoolsForMultipleTrades(bool& recorded) {
    // Settles the opening values of all trades first, then resets their AIA, works them out one by
    // one and sums them for the company. Answers true only if every trade and both sums succeeded.
    recorded = false;
    G_CURRENCY* client = &g_CTaxCurrency;
    std::vector<CPoolsBroughtForward> list;
    // One entry for each trade of this period with its closing values from the previous one. The
    // list stays empty when there is no previous period.
    TradePoolsBroughtForward().ReadTradePoolsBroughtForward(list, client->client_ref);

    // Whether the previous period's worked-out pools give the values (trade 0, as the company's check).
    ap_data g{}, s{}, m{};
    bool changed = false, ready = false;
    // Kept in the order main, special, motor, which differs from the order used in
    // RecalculateAssetPools.
    const double keep[3] = {client->ctap_data != nullptr ? client->ctap_data->general_pool->wdv_bf : 0,
                            client->ctap_data != nullptr ? client->ctap_data->special_pool->wdv_bf : 0,
                            client->ctap_data != nullptr ? client->ctap_data->motor_pool->wdv_bf : 0};
    const bool fromPrevious =
        TakePoolsBroughtForwardFromPreviousPeriod(0, g, s, m, client->ctap_data, changed, ready);
    if (client->ctap_data != nullptr) {
        // The check leaves the company's own figures as they were.
        client->ctap_data->general_pool->wdv_bf = keep[0];
        client->ctap_data->special_pool->wdv_bf = keep[1];
        client->ctap_data->motor_pool->wdv_bf = keep[2];
    }
    bool proceed = true;
    if (!fromPrevious) {
        const ctap_datastruct* first = client->ctap_data;
        const bool merged = first != nullptr &&
                            (first->motor_pool->mergeassets != 0 || first->general_pool->mergeassets != 0);
        const long end = client->period_end.GetDay();
        // The motor column is offered only for periods ending before the cut-off date, and not
        // where the motor pool is merged into the main one.
        const bool motorApplies = !merged && end < CDatesDEvu::MAPoolsCutOffDate;
        const bool specialApplies = end >= CBusinessTaxLegislationDates::GetDate(34);
        if (IsUnattendedAgent()) {
            // Nobody can edit the list in an unattended run: the previous period's values stand as listed.
            proceed = true;
        } else {
            list = CPoolsBroughtForwardForm::ShowDialog(client->client_ref, list, specialApplies, motorApplies,
                                                        proceed);
        }
    }
    // A cancelled form ends the run here, before any trade's AIA is reset or its pools are stored.
    if (!proceed) return false;

    // Each trade's limit is reduced by what the others used, so figures left from an earlier run
    // would count against it. With a limit of 200,000 and 120,000 left on the second trade, the
    // first could claim only 80,000. After the reset it can claim up to 200,000, and the second
    // takes what remains.
    if (!BusinessTaxPeriods().ResetAIAUsedForAllTrades(client->client_ref)) return false;
    bool ok = true;
    // Created after the reset so that no figure from before it is kept, and alive until the
    // function returns.
    OtherTradesFigures others;
    for (const CMultipleTrade& trade : CMultipleTrade::ReadTrades(client->client_ref)) {
        bool tradeRecorded = false;
        // The reads and writes of this trade go by the client record's trade_no, so it is switched
        // for the trade and put back after the write.
        const std::uint32_t savedTrade = client->trade_no;
        client->trade_no = static_cast<std::uint32_t>(trade.GetMultipleTradeId());
        // A trade without a period record yet starts from an empty one: the read answers false then.
        (void)BusinessTaxPeriods().ReadPeriodData(client->client_no, client->period_id, &g_PeriodData,
                                                  client->period_id, client->trade_no);
        // The trade's own first CTAP brings forward what its period data holds, unless its list entry says else.
        if (ctap_datastruct* first = client->ctap_data) {
            const CPeriodData own = GetPeriodData(client->client_ref, client->period_id, 1,
                                                  trade.GetMultipleTradeId(), first->next == nullptr);
            first->general_pool->wdv_bf = own.GetGp_wdv_bf();
            first->motor_pool->wdv_bf = own.GetMp_wdv_bf();
            first->special_pool->wdv_bf = own.GetSp_wdv_bf();
        }
        // No form may appear in the middle of the run: the opening values were settled above, so
        // interactive is false and poolsReady true.
        const bool done = RecalculateAssetPools(client, client->period_id, tradeRecorded,
                                                static_cast<std::int32_t>(trade.GetMultipleTradeId()), false, list,
                                                true);
        recorded = recorded || tradeRecorded;
        const bool written = BusinessTaxPeriods().WritePeriodData(client, client->trade_no);
        client->trade_no = savedTrade;
        // Must follow the trade's own working. The next trade then reads the AIA this one has just
        // used rather than the nil kept from before.
        others.Forget(trade.GetMultipleTradeId());
        // A failure is remembered but does not stop the run; the remaining trades are still worked
        // out and summed.
        if (!done || !written) ok = false;
    }
    if (!TradePeriodTotals().SumTradePeriodRecords()) ok = false;
    if (!SumMultipleTradePools(client)) ok = false;
    return ok;
}

// ---- Several trades ----

void TradePoolsBroughtForward::ReadTradePoolsBroughtForward(std::vector<CPoolsBroughtForward>& list,
                                                            const PMCO_INT_REF& client) {
    // The trades are those carried on in the current period, while their figures come from the
    // previous one. Entries are added to whatever the list already holds.
    const G_CURRENCY& record = g_CTaxCurrency;
    std::uint32_t previous = 0;
    int ctaps = 0;
    if (!PreviousAccountingPeriod(&record, &previous, &ctaps)) return;
    for (const CMultipleTrade& trade :
         CMultipleTrade::ReadTrades(client, record.period_start.GetDay(), record.period_end.GetDay())) {
        // Reads each trade's last CTAP of the previous period, as that is where the closing values
        // stand.
        const CPeriodData data = GetPeriodData(client, previous, std::max(ctaps, 1), trade.GetMultipleTradeId(),
                                               ctaps <= 1);
        list.emplace_back(trade.GetMultipleTradeId(), trade.GetName(), data.CalculateGPoolWDVCarriedForwards(),
                          data.CalculateSPoolWDVCarriedForwards(), data.CalculateMPoolWDVCarriedForwards());
    }
}

namespace {

// One list serves both clearing and adding up. A figure missing from it would be neither, and the
// company's record would keep its old value for it.
template <typename F>
void ForEachPoolFigure(F&& f) {
    for (double PERIOD_DATA::*m :
         {&PERIOD_DATA::gp_wdv_bf, &PERIOD_DATA::gp_add, &PERIOD_DATA::gp_add_fya, &PERIOD_DATA::gp_add_fya40,
          &PERIOD_DATA::gp_add_fya100, &PERIOD_DATA::gp_disp, &PERIOD_DATA::gp_wda, &PERIOD_DATA::gp_fya,
          &PERIOD_DATA::gp_fya40, &PERIOD_DATA::gp_fya100, &PERIOD_DATA::gp_aia, &PERIOD_DATA::gp_add_aia,
          &PERIOD_DATA::gp_add_aia_fy1, &PERIOD_DATA::gp_add_aia_fy2, &PERIOD_DATA::gp_add_aia_fy3,
          &PERIOD_DATA::gp_write_off_small_pool_value, &PERIOD_DATA::mp_wdv_bf, &PERIOD_DATA::mp_add,
          &PERIOD_DATA::mp_disp, &PERIOD_DATA::mp_wda, &PERIOD_DATA::sp_wdv_bf, &PERIOD_DATA::sp_fromLLP,
          &PERIOD_DATA::sp_add, &PERIOD_DATA::sp_add_fya100, &PERIOD_DATA::sp_disp, &PERIOD_DATA::sp_wda,
          &PERIOD_DATA::sp_fya100, &PERIOD_DATA::sp_aia, &PERIOD_DATA::sp_add_aia, &PERIOD_DATA::sp_add_aia_fy1,
          &PERIOD_DATA::sp_add_aia_fy2, &PERIOD_DATA::sp_add_aia_fy3, &PERIOD_DATA::sp_write_off_small_pool_value,
          &PERIOD_DATA::pooled_additions_at_100_percent})
        f(m);
}

}  // namespace

void TradePeriodTotals::AddPeriodPools(PERIOD_DATA& total, const PERIOD_DATA& trade) {
    ForEachPoolFigure([&](double PERIOD_DATA::*m) { total.*m += trade.*m; });
}

// Trade number 0 marks the record as the company's own, as opposed to that of one of its trades.
void TradePeriodTotals::ClearPeriodPools(PERIOD_DATA& record) {
    ForEachPoolFigure([&](double PERIOD_DATA::*m) { record.*m = 0; });
    record.trade_no = 0;
}

// Builds the company's record from those of its trades: pool figures are cleared and summed, while
// its other fields stay. Trades with a gp_wda of 5,000 and 3,000 give 8,000. Without trades
// nothing is written and the answer is true.
bool TradePeriodTotals::SumTradePeriodRecords() {
    G_CURRENCY* client = &g_CTaxCurrency;
    const auto trades = CMultipleTrade::ReadTrades(client->client_ref);
    if (trades.empty()) return true;
    BusinessTaxPeriods periods;
    // The company's own record may not exist yet: it then starts empty.
    (void)periods.ReadPeriodData(client->client_no, client->period_id, &g_PeriodData, client->period_id, 0);
    PERIOD_DATA total = g_PeriodData;
    ClearPeriodPools(total);
    bool anyPflag = false, anySpflag = false;
    for (const CMultipleTrade& trade : trades) {
        // A fresh record for each trade; one that cannot be read is passed over and adds nothing.
        PERIOD_DATA one{};
        if (!periods.ReadPeriodData(client->client_no, client->period_id, &one, client->period_id,
                                    static_cast<std::uint32_t>(trade.GetMultipleTradeId())))
            continue;
        // One trade that has been worked out is enough to mark the company's record.
        anyPflag = anyPflag || one.pflag == 'Y';
        anySpflag = anySpflag || one.spflag == 'Y';
        AddPeriodPools(total, one);
    }
    total.pflag = anyPflag ? 'Y' : 0;
    total.spflag = anySpflag ? 'Y' : 0;
    // WritePeriodData is not handed the record, so the total has to be in g_PeriodData before the
    // call.
    g_PeriodData = total;
    return periods.WritePeriodData(client, 0);
}

// ---- BusinessTaxPeriods across trades ----

namespace {

double SumOverOtherTrades(const PMCO_INT_REF& client, long start, long end, std::uint32_t leaveOut, int ctapNo,
                          OtherTradesFigures::Kind kind,
                          double (*figure)(const CPeriodData&, std::uint32_t trade, int ctap)) {
    // Adds one figure over all trades but leaveOut, for one CTAP or, when ctapNo is 0, for all of
    // them. With trades 1, 2 and 3, leaving out 2 and asking for CTAP 1, it adds CTAP 1 of trades
    // 1 and 3.
    G_CURRENCY* record = &g_CTaxCurrency;
    const int count = std::min(CTAPCount(record), 4);
    double sum = 0;
    OtherTradesFigures* kept = OtherTradesFigures::Active();
    if (kept == nullptr) {
        for (const CMultipleTrade& trade : CMultipleTrade::ReadTrades(client, start, end)) {
            const auto id = static_cast<std::uint32_t>(trade.GetMultipleTradeId());
            if (id == leaveOut) continue;
            for (int k = 1; k <= count; ++k) {
                if (ctapNo != 0 && k != ctapNo) continue;
                sum += figure(GetPeriodData(client, record->period_id, k, id, count == 1), id, k);
            }
        }
        return sum;
    }
    // The same figures added in the same order, each read once while it stays as read.
    OtherTradesFigures::Span& span = kept->SpanOf(client, start, end);
    // Five places so that CTAP numbers 1 to 4 can be used as the index directly. A null entry
    // means that CTAP was not asked for.
    OtherTradesFigures::Figures* figures[5] = {};
    for (int k = 1; k <= count; ++k)
        if (ctapNo == 0 || k == ctapNo) figures[k] = &span.Of(kind, record->period_id, k);
    // Trades on the outside and CTAPs on the inside, as above: sums of doubles can differ in their
    // last digits when the order changes.
    for (std::size_t i = 0; i < span.trades.size(); ++i) {
        const auto id = static_cast<std::uint32_t>(span.trades[i].GetMultipleTradeId());
        if (id == leaveOut) continue;
        for (int k = 1; k <= count; ++k) {
            OtherTradesFigures::Figures* f = figures[k];
            if (f == nullptr) continue;
            // Read on first use and again after Forget has cleared the mark for this trade.
            if (f->known[i] == 0) {
                f->value[i] = figure(GetPeriodData(client, record->period_id, k, id, count == 1), id, k);
                f->known[i] = 1;
            }
            sum += f->value[i];
        }
    }
    return sum;
}

}  // namespace

double BusinessTaxPeriods::GetAIAUsedByOtherTrades(const PMCO_INT_REF& client, long start, long end,
                                                   std::uint32_t trade, int ctapNo) {
    // The AIA claimed for short-life assets is added to each trade's figure, because it uses up
    // the same limit.
    return SumOverOtherTrades(client, start, end, trade, ctapNo, OtherTradesFigures::kAIAUsed,
                              [](const CPeriodData& d, std::uint32_t id, int ctap) {
        return d.GetAia_used() + CCapitalAllowancesShared::GetAIAClaimedForShortLifeAssets(&g_CTaxCurrency, ctap, id);
    });
}

double BusinessTaxPeriods::GetSpecialPoolWriteOffOfOtherTrades(const PMCO_INT_REF& client, long start, long end,
                                                               std::uint32_t trade) {
    // Passing 0 for the CTAP takes the write-offs of the whole period, unlike the AIA, which is
    // asked for by CTAP.
    return SumOverOtherTrades(client, start, end, trade, 0, OtherTradesFigures::kSpecialWriteOff,
                              [](const CPeriodData& d, std::uint32_t, int) {
        return d.GetSp_write_off_small_pool_value();
    });
}

double BusinessTaxPeriods::GetGeneralPoolWriteOffOfOtherTrades(const PMCO_INT_REF& client, long start, long end,
                                                               std::uint32_t trade) {
    return SumOverOtherTrades(client, start, end, trade, 0, OtherTradesFigures::kGeneralWriteOff,
                              [](const CPeriodData& d, std::uint32_t, int) {
        return d.GetGp_write_off_small_pool_value();
    });
}

// Run before a pass over the trades, so that trades still to be worked out do not take up the
// limit. A failed store does not end the loop, but the answer is then false and the caller goes no
// further.
bool BusinessTaxPeriods::ResetAIAUsedForAllTrades(const PMCO_INT_REF& client) {
    G_CURRENCY* record = &g_CTaxCurrency;
    const int count = std::min(CTAPCount(record), 4);
    bool ok = true;
    for (const CMultipleTrade& trade : CMultipleTrade::ReadTrades(client)) {
        for (int k = 1; k <= count; ++k) {
            CPeriodData data = GetPeriodData(client, record->period_id, k, trade.GetMultipleTradeId(), count == 1);
            // Records with no AIA used are skipped, which saves a needless write.
            if (data.GetAia_used() == 0) continue;
            data.SetGp_aia(0);
            data.SetSp_aia(0);
            if (!data.EnsurePersisted()) ok = false;
        }
        if (record->ctap_data != nullptr) record->ctap_data->aia_used = 0;
    }
    return ok;
}
