#pragma once
// Whether a computed CTAP of the loaded client pays its corporation tax by quarterly instalments, as the suite's
// instalments form and the printed workings find it: its profits with franked investment income against the large
// (and very large) company thresholds shared among the companies and cut for a short CTAP, the first-time rule and
// the smallest liability paid by instalments. The tick "Large in the twelve months before" is the one the form
// last kept for the CTAP; without one, the CTAP before it in the period decides, and for a first CTAP the last CTAP
// of the period before, as the workings find it (SettleLargeBeforeOfFirstCTAP); until that is settled an earlier
// accounting period of the client counts as a large one.

#include <cstdint>

#include "practice/CorpPaymentsOnAccount.h"

struct InstalmentFinding {
    bool known = false;  // the CTAP is computed: the plan below stands
    bool large_before = false;
    instalments::InstalmentPlan plan;
    // The size: 0 no instalments, 1 large company, 2 very large company.
    std::int32_t ReturnSize() const {
        if (!known) return 0;
        if (plan.size == instalments::CompanySize::VeryLarge) return 2;
        return plan.size == instalments::CompanySize::Large ? 1 : 0;
    }
};

InstalmentFinding FindInstalmentsOfCTAP(std::int32_t ctapCode);
// The return's answer for the CTAP from the finding: its size for a CTAP from 1 April 2019, before that only
// whether instalments were due (1) or not (0).
std::int32_t InstalmentAnswerOfReturn(std::int32_t ctapCode, const InstalmentFinding& finding);

// For the loaded period's first CTAP without a kept tick, whether the company was large in the CTAP before it (the
// last CTAP of the client's period before) as the quarterly instalments' workings find it: that period computed, its
// profits with franked investment income against its own threshold. It is worked out only where the answer changes
// the finding (profits above the large threshold and not above the first-time limit) and is then remembered for the
// loaded period in this process. It computes the period before and then the loaded period again: call it only where
// no figures of the loaded client are held (before the client warnings, a report or a return is made).
void SettleLargeBeforeOfFirstCTAP();
