// The suite's quarterly instalments form (the managed wrappers' `QuarterlyInstalmentPaymentsForm`), which the
// corporation-tax module opens for launch event 1010. For the client and the CTAP of the launch (the launch's CTAP,
// else the first) it fills the figures record the module's quarterly payments report takes: the comparative figures
// and the current CTAP's figures from the module's computation, and the instalments that CTAP calls for
// (`instalments::PlanQuarterlyInstalments`). It shows the figures the workings take with the tick that prints the
// instalments; OK keeps the tick for the CTAP and prints the "Quarterly Instalment Payments Workings" into the output
// folder. A CTAP the workings cannot be made for (no computation, no tax payable) is refused with the reason.
//
// The form reaches the module through the services the module registers (`SetQuarterlyInstalmentServices`): this
// library does not know the module.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "busobjects/QuarterlyInstalmentTaxCalculation.h"
#include "sharedtypes/ClientAccountFigures.h"
#include "sharedtypes/recordkeys.h"

namespace practice {

// What the module's computation gives the form for the CTAP besides the figures record's own members.
struct QuarterlyInstalmentCurrent {
    // The current figures the workings read from the instalment data (income, gains, reliefs, taxes, companies).
    Orba::Tax::DAL::Wrappers::CQuarterlyInstalmentTaxCalculation figures;
    double profits = 0;          // profits chargeable with franked investment income: the size tests' profits
    int threshold_companies = 0;  // the companies that share the instalment thresholds besides this one
    bool comparative_known = false;  // the comparative figures came from a computation of the CTAP before
};

struct QuarterlyInstalmentServices {
    // Fills the record (`CTaxCompDriver::GetClientAccountPreviousAPFigures` and the CTAP's own figures, the calling
    // module's members) and `current` from the computation of the client's period and CTAP code. False with the
    // reason when the CTAP has no computation the workings can be made from.
    std::function<bool(PMCO_INT_REF client, long periodId, int ctapCode, ClientAccountFigures* record,
                       QuarterlyInstalmentCurrent* current, std::string* refusal)>
        figures;
    // `CQuarterlyPaymentsReport::PrintQuarterlyPaymentsReport`: true when the report was written.
    std::function<bool(const PMCO_INT_REF& client, long periodId, int ctapCode, const ClientAccountFigures& record)>
        print;
};
void SetQuarterlyInstalmentServices(QuarterlyInstalmentServices services);

// What the form came to the last time it was opened in this process.
struct QuarterlyInstalmentOutcome {
    bool opened = false;   // the form was asked for
    bool printed = false;  // the report was written
    int ctap = 0;          // the CTAP number worked on
    std::vector<std::string> files;  // the files the report was written to
    std::string refusal;             // why nothing was printed, when it was refused or failed
    std::string size;                // the company's size for the CTAP and why, as the form said it
};
const QuarterlyInstalmentOutcome& LastQuarterlyInstalmentOutcome();
void ForgetQuarterlyInstalmentOutcome();

// The tick "Show instalments on the report" as kept for the client's period and CTAP (ticked until kept otherwise).
bool StoredShowInstalments(std::uint32_t clientNo, long periodId, int ctapCode);
[[nodiscard]] bool StoreShowInstalments(std::uint32_t clientNo, long periodId, int ctapCode, bool show);
// Whether the company was large in the comparative CTAP of the record (the CTAP before, computed afresh): its
// profits with franked investment income above £1,500,000 cut for a short CTAP and shared among its associated
// companies. False when the comparative figures are not known. The form's tick starts from it where none is kept.
bool LargeInComparativeCTAP(const ClientAccountFigures& record, bool comparativeKnown);

// The tick "Large in the twelve months before" as a person last answered it on the form for the CTAP: false when
// no answer is kept (`*large` untouched), true with the tick in `*large`. The form keeps the tick only when a
// person changed it (or kept one before); one it only worked out from the figures is forgotten.
bool StoredLargeBefore(std::uint32_t clientNo, long periodId, int ctapCode, bool* large);
[[nodiscard]] bool StoreLargeBefore(std::uint32_t clientNo, long periodId, int ctapCode, bool large);
// Forgets a kept answer; true when none is kept afterwards.
[[nodiscard]] bool ForgetLargeBefore(std::uint32_t clientNo, long periodId, int ctapCode);

// The form's dialog and fields.
inline constexpr int kQuarterlyInstalmentsDialog = 51530;
inline constexpr long kQipCTAP = 51531;
inline constexpr long kQipProfits = 51532;
inline constexpr long kQipCompanies = 51533;
inline constexpr long kQipLargeThreshold = 51534;
inline constexpr long kQipSize = 51535;
inline constexpr long kQipMainTax = 51536;
inline constexpr long kQipRingFenceTax = 51537;
inline constexpr long kQipLargeBefore = 51538;
inline constexpr long kQipShowInstalments = 51539;
inline constexpr long kQipInstalmentDate = 51540;      // 51540 to 51543
inline constexpr long kQipInstalmentAmount = 51544;    // 51544 to 51547
inline constexpr long kQipRingFenceDate = 51548;       // 51548 to 51550
inline constexpr long kQipRingFenceAmount = 51551;     // 51551 to 51553

}  // namespace practice

// The form for the client and the period whose number `periodId` is (the practice manager's CTAP data, byte 69):
// true when the report was printed.
bool CalculateQuarterlyInstalmentPayments(PMCO_INT_REF* client, std::int32_t periodId);
