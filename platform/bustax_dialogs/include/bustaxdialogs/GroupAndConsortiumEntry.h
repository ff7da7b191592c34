// The suite's group and consortium entry (CT600C): for one CTAP, the other companies of the group that the company
// claims group relief from or surrenders it to, and the claims and surrenders of eligible unrelieved foreign tax
// (EUFT). Each company is one line: its kind, name, accounting period, tax reference, the amount of the current
// year and the amount of losses brought forward, and, for group relief, the analysis of those amounts by type of
// loss.
//
// The form (dialog 47000, "Group and Consortium (CT600C)") shows one line at a time: "Company" chooses the line
// ("New company" starts one), the fields below it show and key that line, "Delete company" removes it; "Authorised
// person", "Authorising company" and "Status of the authorised person" are the CTAP's authorisation of its claims
// under simplified arrangements (all three or none). OK checks
// every line (a name and an accounting period for a line that holds anything, the period's end not before its
// start, no brought-forward amount or analysis for EUFT, the Northern Ireland part of the trading losses not above
// them, and a surrender's analysis adding up to its amounts) and answers the lines; a line left empty is dropped.
// Given the profits the claims may relieve, OK also refuses claims to group relief above them, naming the most;
// given what may be surrendered of each kind of loss, surrenders above it, naming what is available.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "busobjects/GroupReliefClaim.h"

namespace Orba::Tax::Wrappers {

using GroupReliefType = Orba::Tax::DAL::Wrappers::GroupReliefClaim::GroupReliefType;
using GroupReliefKinds = std::map<GroupReliefType, Orba::Tax::DAL::Wrappers::GroupReliefClaim::KindData>;

struct GroupAndConsortiumLine {
    GroupReliefType kind = GroupReliefType::Claim;
    Orba::Tax::DAL::Wrappers::GroupReliefClaim::GroupReliefRow row;
    // The analysis by type of loss in the order of `SurrenderDetailsRow` (8 and 14 are the worked-out totals).
    std::array<double, 16> analysis{};
};

// The lines of a CTAP's kinds: each row with the analysis of the same company (the first not yet taken).
std::vector<GroupAndConsortiumLine> GroupAndConsortiumLinesOf(const GroupReliefKinds& kinds);
// The kinds of the lines, in line order: the rows, and the analysis of each group relief line that has one, its two
// totals worked out.
GroupReliefKinds GroupReliefKindsOf(const std::vector<GroupAndConsortiumLine>& lines);
// The two totals of an analysis (current year 8, brought forward 14) worked out from its amounts.
void WorkOutAnalysisTotals(std::array<double, 16>& analysis);

// The authorisation of a CTAP's claims under simplified arrangements: the person authorised, the company that
// authorised them and their status; all empty when none is given.
struct GroupReliefClaimsAuthorisation {
    std::string person;
    std::string company;
    std::string status;
};

class GroupAndConsortiumEntry {
public:
    static constexpr int kDialogId = 47000;
    static constexpr long kLine = 47001, kKind = 47002, kCompanyName = 47003, kPeriodStart = 47004,
                          kPeriodEnd = 47005, kReference1 = 47006, kReference2 = 47007, kReference3 = 47008,
                          kAmount = 47009, kBroughtForward = 47010, kDeleteLine = 47011, kAuthorisedPerson = 47012,
                          kAuthorisingCompany = 47013, kAuthorisedStatus = 47014;
    // The analysis fields: 47020 + the place of the amount among the sixteen (the totals, 8 and 14, are not keyed).
    static constexpr long kAnalysisBase = 47020;

    // `startKind`: the kind a new line starts with (1 to 4); `authorisation`: the claims' authorisation.
    GroupAndConsortiumEntry(std::vector<GroupAndConsortiumLine> lines, int startKind,
                            GroupReliefClaimsAuthorisation authorisation);

    // The profits the claims to group relief may relieve (the claimant's profits after its qualifying donations, as
    // last worked out): OK refuses claims of the current year above them, and claims for carried-forward losses
    // above what the claims of the current year leave, each naming the most it may claim. Without it (the figures
    // are not known) nothing is refused for it. `ringFenceProfits`: the claimant's ring fence profits, which those
    // profits leave out (group relief is not set against them); a refusal names them.
    void LimitClaimsTo(double relievableProfits, double ringFenceProfits = 0) {
        relievable_ = relievableProfits;
        ringFence_ = ringFenceProfits;
    }

    // What the company may surrender of one kind of loss as group relief: the place of its amount in a surrender's
    // analysis (0 to 15), the kind and what its amount is of in the refusal's words ("trading losses", "loss"),
    // and the most. OK refuses surrenders whose analyses add up to more of a kind than its most.
    struct SurrenderMost {
        std::size_t part = 0;
        std::string kind;
        std::string what;
        double most = 0;
    };
    void LimitSurrendersTo(std::vector<SurrenderMost> most) { surrenderable_ = std::move(most); }

    // Shows the form; true when the person confirmed it (the lines then hold what was keyed).
    bool Run();
    const std::vector<GroupAndConsortiumLine>& Lines() const { return lines_; }
    const GroupReliefClaimsAuthorisation& Authorisation() const { return authorisation_; }

private:
    std::vector<GroupAndConsortiumLine> lines_;
    int startKind_;
    GroupReliefClaimsAuthorisation authorisation_;
    std::optional<double> relievable_;
    double ringFence_ = 0;
    std::vector<SurrenderMost> surrenderable_;
};

}  // namespace Orba::Tax::Wrappers
