#include "practicefile/KeptCarryBacks.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "base/datafolder.h"
#include "base/shown.h"
#include "busobjects/PeriodData.h"
#include "ctax/compute.h"
#include "ctax/lossclaims.h"
#include "ctax/session.h"
#include "helpers/kqhelpers.h"
#include "practicefile/FieldChecks.h"
#include "practicefile/RecordFiles.h"
#include "recordstore/btrieve.h"
#include "recordstore/changes.h"
#include "suite/toolbar.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/PeriodPools.h"

namespace host::practicefile {

bool ReadKeptCarryBacks(std::uint32_t number, KeptCarryBacks* kept, std::string* error) {
    const PMCO_INT_REF ref{kClientKindCompany, number};
    for (const auto& [end, periodId] : PeriodsOfClient(number)) {
        const long start = CDatesDataAccess::GetPeriodStart(ref, end);
        const std::vector<long> ends = CTAPEndDates(start, end);
        for (std::size_t k = 0; k < ends.size(); ++k) {
            const double broughtBack =
                GetPeriodData(ref, periodId, static_cast<int>(k + 1), 0, ends.size() <= 1).GetLoss_bb();
            if (broughtBack != 0.0) kept->brought_back[ends[k]] = broughtBack;
        }
        double carriedBack = 0.0;
        if (const int read = taxdata::periodpools::ReadLossCarriedBack(periodId, &carriedBack); read != kBsOk) {
            *error = WithWriteFailure("cannot read the loss carried back by the period ending " + IsoDate(end) + " (" +
                                      recordstore::StatusText(read) + ")");
            return false;
        }
        if (carriedBack != 0.0) kept->carried_back[end] = carriedBack;
    }
    return true;
}

bool WriteKeptCarryBacks(const ClientSpec& c, std::uint32_t number, const KeptCarryBacks& kept, std::string* error) {
    const PMCO_INT_REF ref{kClientKindCompany, number};
    // A loss brought back comes from a later period of the file that carries a loss back: where the file gives
    // none after the CTAP (the loss period is no longer the company's), what it brought back is let go, and said.
    long lastCarrying = 0;
    for (const PeriodSpec& p : c.periods) {
        const auto found = kept.carried_back.find(p.end);
        if (found != kept.carried_back.end() && found->second != 0.0) lastCarrying = std::max(lastCarrying, p.end);
    }
    for (std::size_t i = 0; i < c.periods.size(); ++i) {
        const PeriodSpec& p = c.periods[i];
        const std::uint32_t periodId = number * 100 + static_cast<std::uint32_t>(i + 1);
        const std::vector<long> ends = CTAPEndDates(p.start, p.end);
        for (std::size_t k = 0; k < ends.size(); ++k) {
            const auto found = kept.brought_back.find(ends[k]);
            if (found == kept.brought_back.end()) continue;
            if (ends[k] >= lastCarrying) {
                std::cerr << "ctax: warning: client " << c.id << ", the CTAP ending " << IsoDate(ends[k])
                          << ": the loss brought back from a later period (" << AmountText(found->second)
                          << ") is let go: no later period of the file carries a loss back\n";
                continue;
            }
            CPeriodData data = GetPeriodData(ref, periodId, static_cast<int>(k + 1), 0, ends.size() <= 1);
            data.SetLoss_bb(found->second);
            if (!data.EnsurePersisted()) {
                *error = WithWriteFailure("cannot keep the loss brought back into the CTAP ending " + IsoDate(ends[k]));
                return false;
            }
        }
        // The period record stays through an import: it is given the figure of the period of its end, or none.
        const auto found = kept.carried_back.find(p.end);
        const double carriedBack = found == kept.carried_back.end() ? 0.0 : found->second;
        double stored = 0.0;
        int status = taxdata::periodpools::ReadLossCarriedBack(periodId, &stored);
        if (status == kBsOk && stored != carriedBack)
            status = taxdata::periodpools::WriteLossCarriedBack(periodId, carriedBack);
        if (status != kBsOk) {
            *error = WithWriteFailure("cannot keep the loss carried back by the period ending " + IsoDate(p.end) +
                                      " (" + recordstore::StatusText(status) + ")");
            return false;
        }
    }
    return true;
}

}  // namespace host::practicefile

namespace host {

using namespace practicefile;

namespace {

std::string Fitted(const ctax::CarryBackFitted& f) {
    const std::string what = f.deficit ? "non-trading deficit" : "trading loss";
    if (f.loss_smaller)
        return "the " + what + " carried back (" + AmountText(f.kept) + ") is more than the " +
               (f.deficit ? "deficit" : "loss") + " now leaves to carry back: " + AmountText(f.now) +
               " is carried back";
    if (kqdoubcmp(f.kept, f.now) == 0)
        return "the " + what + " carried back (" + AmountText(f.kept) +
               ") is shared out again over the CTAPs before it, as their profits take it now";
    return "the " + what + " carried back (" + AmountText(f.kept) +
           ") is more than the CTAPs before it take now: " + AmountText(f.now) + " is carried back, and the rest (" +
           AmountText(f.kept - f.now) + ") stays with the " + (f.deficit ? "deficit" : "loss");
}

}  // namespace

bool CheckKeptCarryBacks(const std::vector<PlannedClient>& plan, std::string* error) {
    struct Phases {
        ~Phases() { kq::EndFolderPhases(); }
    } phases;
    const TBCTRL kept = *GetToolBar();
    const auto restore = [&kept](bool ok) {
        *GetToolBar() = kept;
        return ok;
    };
    for (const PlannedClient& planned : plan) {
        if (planned.replaced_id.empty()) continue;  // a new client keeps nothing from before
        const ClientSpec& c = *planned.spec;
        const PMCO_INT_REF ref{kClientKindCompany, planned.number};
        std::vector<std::size_t> order(c.periods.size());
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
        std::sort(order.begin(), order.end(),
                  [&c](std::size_t a, std::size_t b) { return c.periods[a].end < c.periods[b].end; });
        for (const std::size_t k : order) {
            const PeriodSpec& p = c.periods[k];
            const std::uint32_t periodId = planned.number * 100 + static_cast<std::uint32_t>(k + 1);
            const std::string where = "client " + c.id + ", the period ending " + IsoDate(p.end);
            bool carriesBack = false;
            if (!ctax::PeriodCarriesBack(ref, periodId, CountCTAPs(p.start, p.end), &carriesBack)) {
                *error = WithWriteFailure(where + ": the losses it carries back cannot be read");
                return restore(false);
            }
            if (!carriesBack) continue;
            kq::BeginFolderPhase();
            TBCTRL* toolbar = GetToolBar();
            std::memset(toolbar, 0, sizeof *toolbar);
            strncpy2(toolbar->visible_id, c.id.c_str(), sizeof toolbar->visible_id);
            strncpy2(toolbar->chart_code, c.chart.c_str(), sizeof toolbar->chart_code);
            toolbar->business_no = planned.number;
            toolbar->liable_for_ct = 1;
            toolbar->posting_entry = static_cast<std::uint32_t>(k + 1);
            std::vector<ctax::CarryBackFitted> fitted;
            const ctax::ComputeRun run = ctax::ComputeClientPeriod(planned.number, p.end);
            const bool fit = run.AllComputed() && ctax::FitKeptCarryBacks(&fitted);
            ctax::EndSession();
            if (!fit) {
                std::string said = where + ": the losses it carries back could not be held to what the earlier " +
                                   "periods take now";
                for (std::size_t n = 0; n < run.reasons.size(); ++n)
                    said += (n == 0 ? ": " : "; ") + kq::Quoted(run.reasons[n], 400);
                *error = WithWriteFailure(said);
                return restore(false);
            }
            for (const ctax::CarryBackFitted& f : fitted)
                std::cerr << "ctax: warning: " << where << ", CTAP " << f.ctap << ": " << Fitted(f) << "\n";
        }
    }
    return restore(true);
}

}  // namespace host
