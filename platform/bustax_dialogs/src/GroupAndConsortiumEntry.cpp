/*
 * Edits the group relief and EUFT lines of a CT600C, one company at a time, with an analysis of
 * the losses by type, and checks them before they are accepted. GroupAndConsortiumLinesOf joins
 * the rows and analyses of each kind into lines, and GroupReliefKindsOf splits them again.
 * GroupAndConsortiumEntry::Run gives EntryForm a working copy, so a cancelled form changes
 * nothing. In the form, Keep moves the fields into the current line and Show does the reverse;
 * form_exit then tests each line by itself and finally the totals against the limits from MostsOf.
 */
#include "bustaxdialogs/GroupAndConsortiumEntry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

#include "forms/forms.h"
#include "winctl/boxes.h"

namespace Orba::Tax::Wrappers {
namespace {

using E = GroupAndConsortiumEntry;
using Orba::Tax::DAL::Wrappers::GroupReliefClaim;

constexpr const char* kTitle = "Group and Consortium (CT600C)";
// Positions in the 16 analysis amounts that hold sums. They have no field and are filled by
// WorkOutAnalysisTotals.
constexpr std::size_t kCurrentTotal = 8, kBroughtForwardTotal = 14;
// Position 1 is missing because it is a part of position 0 and would be counted twice; 15 is left
// out of the brought-forward parts for the same reason, being a part of 9.
constexpr std::size_t kCurrentParts[] = {0, 2, 3, 4, 5, 6, 7};
constexpr std::size_t kBroughtForwardParts[] = {9, 10, 11, 12, 13};

// The keyed analysis amounts with their captions, in the order the form shows them.
const std::pair<std::size_t, const char*> kAnalysisFields[] = {
    {0, "Trading losses"},
    {1, "Trading losses (Northern Ireland part)"},
    {2, "Excess non-trade capital allowances"},
    {3, "Non-trading losses on intangible fixed assets"},
    {4, "Non-trading deficit on loan relationships"},
    {5, "Excess charges"},
    {6, "Excess UK property business losses"},
    {7, "Excess management expenses"},
    {9, "Brought forward trading losses"},
    {15, "Brought forward trading losses (Northern Ireland part)"},
    {10, "Brought forward non-trading deficit on loan relationships"},
    {11, "Brought forward UK property business losses"},
    {12, "Brought forward management expenses"},
    {13, "Brought forward non-trading losses on intangible fixed assets"},
};

// The order matters: text k is offered with the value k + 1, which Keep casts straight to
// GroupReliefType.
const char* const kKindTexts[] = {"Claim to group relief", "Surrender as group relief", "Claim to EUFT",
                                  "EUFT surrendered"};

// Built by a function because the analysis controls are appended from kAnalysisFields, which keeps
// their captions and ids in one table.
fp_DIALOG Dialog() {
    fp_DIALOG d{E::kDialogId, kTitle, {}};
    d.controls = {{E::kLine, "Company"},
                  {E::kKind, "Kind"},
                  {E::kCompanyName, "Company name"},
                  {E::kPeriodStart, "Accounting period from"},
                  {E::kPeriodEnd, "Accounting period to"},
                  {E::kReference1, "Tax reference part 1"},
                  {E::kReference2, "Tax reference part 2"},
                  {E::kReference3, "Tax reference part 3"},
                  {E::kAmount, "Amount claimed or surrendered"},
                  {E::kBroughtForward, "Amount of losses brought forward"}};
    // A control's id is the base plus the position of its amount, not its place on the form.
    // EntryForm builds its fields by the same sum, so the two must change together.
    for (const auto& [at, caption] : kAnalysisFields)
        d.controls.push_back({E::kAnalysisBase + static_cast<long>(at), caption});
    d.controls.push_back({E::kDeleteLine, "Delete company"});
    d.controls.push_back({E::kAuthorisedPerson, "Authorised person"});
    d.controls.push_back({E::kAuthorisingCompany, "Authorising company"});
    d.controls.push_back({E::kAuthorisedStatus, "Status of the authorised person"});
    // 1 and 2 are the standard Windows ids IDOK and IDCANCEL.
    d.controls.push_back({1, "OK"});
    d.controls.push_back({2, "Cancel"});
    return d;
}
const fp_DIALOG_REGISTRATION kDialog{Dialog()};

// Rounds to whole pence so that amounts can be compared exactly; anything under half a penny, such
// as 0.004, becomes 0 and fails NonZero.
long Cents(double v) { return std::lround(v * 100.0); }
bool NonZero(double v) { return Cents(v) != 0; }

// The kind is not considered, because even an untouched new line has one.
bool IsEmpty(const GroupAndConsortiumLine& l) {
    if (!l.row.companyName.empty() || l.row.periodStart != 0 || l.row.periodEnd != 0 || !l.row.reference1.empty() ||
        !l.row.reference2.empty() || !l.row.reference3.empty() || NonZero(l.row.currentYearAmount) ||
        NonZero(l.row.broughtForwardAmount))
        return false;
    for (double a : l.analysis)
        if (NonZero(a)) return false;
    return true;
}

// Looks at the keyed amounts alone; the two totals follow from them and need no test.
bool HasAnalysis(const GroupAndConsortiumLine& l) {
    for (const auto& [at, caption] : kAnalysisFields)
        if (NonZero(l.analysis[at])) return true;
    return false;
}

std::string Money(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// What is wrong with line `n` (from 1); empty when nothing is.
std::string CheckLine(const GroupAndConsortiumLine& l, std::size_t n) {
    // The tests below run from the simplest to those that depend on earlier ones, and the first
    // failure is the one reported.
    const std::string at = "Company " + std::to_string(n) + ": ";
    if (l.row.companyName.empty()) return at + "enter the company's name.";
    // size() counts bytes, so a name with accented letters reaches the limit with fewer
    // characters.
    if (l.row.companyName.size() > static_cast<std::size_t>(kGroupReliefCompanyNameBytes))
        return at + "the name is longer than " + std::to_string(kGroupReliefCompanyNameBytes) + " bytes.";
    for (const std::string* part : {&l.row.reference1, &l.row.reference2, &l.row.reference3})
        if (part->size() > static_cast<std::size_t>(kGroupReliefReferencePartBytes))
            return at + "a part of the tax reference is longer than " +
                   std::to_string(kGroupReliefReferencePartBytes) + " characters.";
    if (const std::string wrong = GroupReliefReferenceProblem(l.row.reference1, l.row.reference2, l.row.reference3);
        !wrong.empty())
        return at + wrong + ".";
    if (l.row.periodStart == 0 || l.row.periodEnd == 0) return at + "enter the company's accounting period.";
    if (l.row.periodEnd < l.row.periodStart) return at + "the accounting period ends before it starts.";
    // Both EUFT kinds carry just the current year's amount; anything brought forward or analysed
    // is refused.
    const bool euft = l.kind == GroupReliefClaim::EUFTClaim || l.kind == GroupReliefClaim::EUFTSurrender;
    if (euft && (NonZero(l.row.broughtForwardAmount) || HasAnalysis(l)))
        return at + "eligible unrelieved foreign tax is claimed for the current year only, without an analysis.";
    // Each Northern Ireland amount is included in the trading losses at 0 or 9, so it may equal
    // them but not exceed them.
    if (Cents(l.analysis[1]) > Cents(l.analysis[0]) || Cents(l.analysis[15]) > Cents(l.analysis[9]))
        return at + "the Northern Ireland trading losses are more than the trading losses they are a part of.";
    // A surrender has to be analysed in full, for the current year and for losses brought forward
    // separately. With 1,000.00 surrendered, 700.00 of trading losses and 200.00 of excess charges
    // add up to 900.00 and are refused. The totals must have been worked out before this point, as
    // Keep does.
    if (l.kind == GroupReliefClaim::Surrender) {
        if (Cents(l.analysis[kCurrentTotal]) != Cents(l.row.currentYearAmount))
            return at + "the losses surrendered by type add up to " + Money(l.analysis[kCurrentTotal]) +
                   ", not the amount surrendered (" + Money(l.row.currentYearAmount) + ").";
        if (Cents(l.analysis[kBroughtForwardTotal]) != Cents(l.row.broughtForwardAmount))
            return at + "the brought-forward losses surrendered by type add up to " +
                   Money(l.analysis[kBroughtForwardTotal]) + ", not the amount brought forward (" +
                   Money(l.row.broughtForwardAmount) + ").";
    }
    return {};
}

std::string Pounds(double v) {
    // With the thousands separated: "£40,000.00".
    const long cents = Cents(v);
    // The sign is taken off first and put back in front of the pound sign, since dividing a
    // negative number would leave a negative remainder for the pence.
    std::string whole = std::to_string((cents < 0 ? -cents : cents) / 100);
    // Commas go in from the right, so the positions still to come are not shifted: "1234567"
    // becomes "1234,567" at 4 and then "1,234,567" at 1.
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<std::size_t>(at), ",");
    char pence[8];
    std::snprintf(pence, sizeof pence, ".%02ld", (cents < 0 ? -cents : cents) % 100);
    return std::string(cents < 0 ? "-" : "") + "\u00a3" + whole + pence;
}

// One most the lines are held to: what `of` takes of each line of `kind` adds up to no more than `most` (pence).
// The refusal names the lines' amount, what the most is of and the most: "<what> of £X are more than <against> of
// £Y<after>: <mostSaid> is £Y."
struct Most {
    GroupReliefType kind;
    std::function<double(const GroupAndConsortiumLine&)> of;
    // May be negative as worked out; CheckMosts then treats it as 0.
    long most;
    std::string what, against, after, mostSaid;
};

// Each line is rounded to pence before it is added, so the sum is exact and matches the amounts as
// displayed.
long Total(const std::vector<GroupAndConsortiumLine>& lines, const Most& m) {
    long total = 0;
    for (const GroupAndConsortiumLine& l : lines)
        if (l.kind == m.kind) total += Cents(m.of(l));
    return total;
}

// What is wrong with the lines against the first most they go above; empty when they keep within every one.
std::string CheckMosts(const std::vector<GroupAndConsortiumLine>& lines, const std::vector<Most>& mosts) {
    for (const Most& m : mosts) {
        // A negative limit allows nothing, the same as 0, and the message then says £0.00 instead
        // of a negative sum.
        const long most = m.most > 0 ? m.most : 0;
        if (const long total = Total(lines, m); total > most)
            return m.what + " of " + Pounds(total / 100.0) + " are more than " + m.against + " of " +
                   Pounds(most / 100.0) + m.after + ": " + m.mostSaid + " is " + Pounds(most / 100.0) + ".";
    }
    return {};
}

// The claims to group relief against the profits they may relieve (CTA 2010 s.137; the claim for carried-forward
// losses after the current year's, s.188BB; none of the ring fence profits `ringFence`, s.305), and each kind
// surrendered against what may be surrendered of it.
std::vector<Most> MostsOf(const std::vector<GroupAndConsortiumLine>& lines, std::optional<double> relievable,
                          double ringFence, const std::vector<E::SurrenderMost>& surrenderable) {
    std::vector<Most> mosts;
    // Without a figure for the relievable profits the claims are not limited at all; the
    // surrenders below still are.
    if (relievable) {
        // The wording mentions ring fence profits only when there are some. The amount is not
        // deducted here: relievable is used as given.
        const std::string profits =
            Cents(ringFence) > 0 ? "the profits other than the ring fence profits" : "the profits";
        const std::string kept = Cents(ringFence) > 0
                                     ? " (the ring fence profits of " + Pounds(ringFence) + " take no group relief)"
                                     : std::string();
        Most current{GroupReliefClaim::Claim,
                     [](const GroupAndConsortiumLine& l) { return l.row.currentYearAmount; },
                     Cents(*relievable),
                     "The claims to group relief (box 310)",
                     profits,
                     " they may relieve" + kept,
                     "the most they may claim"};
        // What the current year's claims leave for carried-forward losses. With 100,000 relievable
        // and 70,000 claimed, 30,000 is left; with 120,000 claimed, the claims are capped at
        // 100,000 and 0 is left, never less. This has to be worked out before current is moved
        // into the list.
        const long left = std::max(current.most, 0L) - std::min(Total(lines, current), std::max(current.most, 0L));
        mosts.push_back(std::move(current));
        mosts.push_back({GroupReliefClaim::Claim,
                         [](const GroupAndConsortiumLine& l) { return l.row.broughtForwardAmount; }, left,
                         "The claims to group relief for carried-forward losses (box 312)", profits,
                         " the claims of the current year leave" + kept, "the most they may claim"});
    }
    for (const E::SurrenderMost& s : surrenderable) {
        // The analysis has 16 amounts, so a position beyond them has nothing to be compared with
        // and is passed over.
        if (s.part >= 16) continue;
        // Copied so that the stored function holds the position itself and does not depend on s
        // after the loop.
        const std::size_t part = s.part;
        mosts.push_back({GroupReliefClaim::Surrender, [part](const GroupAndConsortiumLine& l) { return l.analysis[part]; },
                         Cents(s.most), "The " + s.kind + " surrendered as group relief", "the " + s.what,
                         " available to surrender", "the most that may be surrendered"});
    }
    return mosts;
}

// The form for one line at a time. It works directly on the caller's vector through lines_, which
// must outlive the form and holds the result after process().
class EntryForm : public fp_FORM {
public:
    EntryForm(std::vector<GroupAndConsortiumLine>& lines, int startKind, std::optional<double> relievable,
              double ringFence, std::vector<E::SurrenderMost> surrenderable)
        : fp_FORM(E::kDialogId),
          lines_(lines),
          relievable_(relievable),
          ringFence_(ringFence),
          surrenderable_(std::move(surrenderable)) {
        for (int k = 0; k < 4; ++k) kind.add_mapping(kKindTexts[k], k + 1);
        // A start kind outside 1 to 4 falls back to 1, so the cast in Keep gets one of the four
        // kinds offered.
        startKind_ = startKind >= 1 && startKind <= 4 ? startKind : 1;
        // Creates fields at the keyed positions only; analysis[8] and analysis[14] stay null.
        // Loops over the fields must therefore go through kAnalysisFields and not over the whole
        // array. They have to exist before Show fills them.
        for (const auto& [at, caption] : kAnalysisFields) {
            analysis[at] = std::make_unique<fp_MONEY_FIELD>(E::kAnalysisBase + static_cast<long>(at), 14, 2);
            analysis[at]->set_flag_no_negatives();
        }
        for (fp_MONEY_FIELD* f : {&amount, &broughtForward}) f->set_flag_no_negatives();
        FillLineChoices();
        Show(0);
    }

    void value_changed(fp_FIELD& field) override {
        fp_FORM::value_changed(field);
        // Changes made by the form itself while it fills the fields are ignored. Changes to the
        // other fields need no action here, as Keep reads them all when the line is left or the
        // form is closed.
        if (loading_ || field.id() != E::kLine) return;
        const long chosen = line.get();
        // Decided before Keep, which may add a line. With two lines "New company" has the value 2;
        // if a new line has just been keyed, Keep makes it index 2, and a test made afterwards
        // would show that line again instead of an empty one.
        const bool wantsNew = chosen < 0 || chosen >= static_cast<long>(lines_.size());
        Keep();
        Show(wantsNew ? lines_.size() : static_cast<std::size_t>(chosen));
    }

    // A part of the tax reference the return cannot take is refused as it is left.
    long field_exit(long field, unsigned long*, int, bool&) override {
        if (field != E::kReference1 && field != E::kReference2 && field != E::kReference3) return 0;
        const fp_STRING_FIELD& part = field == E::kReference1 ? reference1 : field == E::kReference2 ? reference2
                                                                                                      : reference3;
        // The part's number comes from the distance between ids, so kReference1, kReference2 and
        // kReference3 have to be consecutive: the second gives 1 + 1 = 2.
        const std::string wrong =
            GroupReliefReferencePartProblem(static_cast<int>(field - E::kReference1) + 1, part.get());
        if (wrong.empty()) return 0;
        wp_messagebox(kTitle, ((name.get().empty() ? std::string("The company") : name.get()) + ": " + wrong + ".").c_str());
        return field;
    }

    long field_pushed(long field, bool&) override {
        if (field != E::kDeleteLine) return 0;
        // Keep is not called, as the fields belong to the line being deleted. The following line
        // moves into the same index and is shown next; on a new line nothing is erased and the
        // fields are simply cleared.
        if (current_ < lines_.size()) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(current_));
        Show(current_ < lines_.size() ? current_ : lines_.size());
        set_form_data_changed(true);
        return 0;
    }

    long form_exit() override {
        // Brings in the line on display, which may not have been left since it was keyed.
        Keep();
        std::vector<GroupAndConsortiumLine> kept;
        for (const GroupAndConsortiumLine& l : lines_)
            if (!IsEmpty(l)) kept.push_back(l);
        for (std::size_t n = 0; n < kept.size(); ++n) {
            const std::string wrong = CheckLine(kept[n], n + 1);
            if (wrong.empty()) continue;
            wp_messagebox(kTitle, wrong.c_str());
            // n counts within kept, so lines_ must take over that list before Show(n). If the
            // first of two lines is empty and the second is wrong, n is 0, and on the old list
            // that would show the empty one.
            lines_ = kept;
            Show(n);
            return E::kCompanyName;
        }
        lines_ = kept;
        // Each test gives 0 or 1, so given is the number of the three fields filled in; 1 or 2
        // means the authorisation is incomplete.
        const int given = !authorisedPerson.get().empty() + !authorisingCompany.get().empty() +
                          !authorisedStatus.get().empty();
        if (given != 0 && given != 3) {
            wp_messagebox(kTitle, "Give the authorised person, the authorising company and the person's status, or "
                                  "none of them.");
            return E::kAuthorisedPerson;
        }
        // Comes last because it adds up amounts across lines that have each been found consistent.
        if (const std::string wrong = CheckMosts(lines_, MostsOf(lines_, relievable_, ringFence_, surrenderable_));
            !wrong.empty()) {
            wp_messagebox(kTitle, wrong.c_str());
            return E::kAmount;
        }
        return 0;
    }

private:
    // The line shown goes back into the lines (a new line only when something was keyed into it).
    void Keep() {
        GroupAndConsortiumLine l;
        // With no kind chosen, the line takes the kind the form was started with.
        l.kind = static_cast<GroupReliefType>(kind.get() < 1 ? startKind_ : kind.get());
        l.row.companyName = name.get();
        l.row.periodStart = periodStart.get().day;
        l.row.periodEnd = periodEnd.get().day;
        l.row.reference1 = reference1.get();
        l.row.reference2 = reference2.get();
        l.row.reference3 = reference3.get();
        l.row.currentYearAmount = amount.get();
        l.row.broughtForwardAmount = broughtForward.get();
        for (const auto& [at, caption] : kAnalysisFields) l.analysis[at] = analysis[at]->get();
        // The totals have no fields of their own, so they are derived again each time; CheckLine
        // compares them with the amount surrendered.
        WorkOutAnalysisTotals(l.analysis);
        // An existing line is overwritten even if it has been cleared, which keeps the indexes
        // steady; form_exit drops the empty ones.
        if (current_ < lines_.size()) {
            lines_[current_] = l;
        } else if (!IsEmpty(l)) {
            lines_.push_back(l);
        }
    }
    void FillLineChoices() {
        loading_ = true;
        line.clear();
        // The text counts from 1 but the value is the index itself, with the new line at
        // lines_.size().
        for (std::size_t k = 0; k < lines_.size(); ++k)
            line.add_mapping(std::to_string(k + 1) + ": " + lines_[k].row.companyName, static_cast<long>(k));
        line.add_mapping("New company", static_cast<long>(lines_.size()));
        loading_ = false;
    }
    // Shows line `n` (the new line for n past the last).
    void Show(std::size_t n) {
        FillLineChoices();
        // FillLineChoices clears loading_ when it finishes, so it has to be set again before the
        // fields are filled; otherwise setting the line choice could be taken for the user's and
        // start Keep on half-filled fields.
        loading_ = true;
        current_ = n < lines_.size() ? n : lines_.size();
        static_cast<void>(line.set(static_cast<long>(current_)));
        const GroupAndConsortiumLine l = current_ < lines_.size() ? lines_[current_] : GroupAndConsortiumLine{};
        // A new line is offered with the start kind, not with the default of an empty record.
        static_cast<void>(kind.set(current_ < lines_.size() ? static_cast<long>(l.kind) : startKind_));
        name.set(l.row.companyName);
        periodStart.set(static_cast<long>(l.row.periodStart));
        periodEnd.set(static_cast<long>(l.row.periodEnd));
        reference1.set(l.row.reference1);
        reference2.set(l.row.reference2);
        reference3.set(l.row.reference3);
        amount.set(l.row.currentYearAmount);
        broughtForward.set(l.row.broughtForwardAmount);
        for (const auto& [at, caption] : kAnalysisFields) analysis[at]->set(l.analysis[at]);
        loading_ = false;
    }

    std::vector<GroupAndConsortiumLine>& lines_;
    // Empty when the claims are not to be held to any profits.
    std::optional<double> relievable_;
    double ringFence_ = 0;
    std::vector<E::SurrenderMost> surrenderable_;
    int startKind_ = 1;
    std::size_t current_ = 0;
    bool loading_ = false;

public:
    fp_COMBO_FIELD line{E::kLine, 60};
    fp_COMBO_FIELD kind{E::kKind, 40};
    fp_STRING_FIELD name{E::kCompanyName, kGroupReliefCompanyNameBytes};
    fp_DATE_FIELD periodStart{E::kPeriodStart};
    fp_DATE_FIELD periodEnd{E::kPeriodEnd};
    fp_STRING_FIELD reference1{E::kReference1, kGroupReliefReferencePartBytes};
    fp_STRING_FIELD reference2{E::kReference2, kGroupReliefReferencePartBytes};
    fp_STRING_FIELD reference3{E::kReference3, kGroupReliefReferencePartBytes};
    fp_MONEY_FIELD amount{E::kAmount, 14, 2};
    fp_MONEY_FIELD broughtForward{E::kBroughtForward, 14, 2};
    fp_BUTTON_FIELD deleteLine{E::kDeleteLine};
    fp_STRING_FIELD authorisedPerson{E::kAuthorisedPerson, 56};
    fp_STRING_FIELD authorisingCompany{E::kAuthorisingCompany, 56};
    fp_STRING_FIELD authorisedStatus{E::kAuthorisedStatus, 40};
    // Indexed by position in the analysis, with null at the two totals.
    std::array<std::unique_ptr<fp_MONEY_FIELD>, 16> analysis;
};

}  // namespace

// Both totals are set to 0 first, so a repeated call gives the same result and whatever stood
// there is replaced. Amounts of 1,000 at 0, 400 at 1 and 50 at 5 give 1,050 at 8, as position 1 is
// already within 0.
void WorkOutAnalysisTotals(std::array<double, 16>& analysis) {
    analysis[kCurrentTotal] = 0;
    for (std::size_t at : kCurrentParts) analysis[kCurrentTotal] += analysis[at];
    analysis[kBroughtForwardTotal] = 0;
    for (std::size_t at : kBroughtForwardParts) analysis[kBroughtForwardTotal] += analysis[at];
}

std::vector<GroupAndConsortiumLine> GroupAndConsortiumLinesOf(const GroupReliefKinds& kinds) {
    std::vector<GroupAndConsortiumLine> lines;
    for (const auto& [kind, data] : kinds) {
        // Marks the analyses already given to a row. Rows and analyses are matched by company
        // name, so two rows of the same company get the first and the second analysis in turn, not
        // the same one twice.
        std::vector<bool> taken(data.details.size(), false);
        for (const GroupReliefClaim::GroupReliefRow& row : data.rows) {
            GroupAndConsortiumLine l;
            l.kind = kind;
            l.row = row;
            for (std::size_t d = 0; d < data.details.size(); ++d) {
                if (taken[d] || data.details[d].companyName != row.companyName) continue;
                taken[d] = true;
                l.analysis = data.details[d].amounts;
                break;
            }
            // Stored totals are not relied on but worked out from the parts; a row without an
            // analysis goes through the same step.
            WorkOutAnalysisTotals(l.analysis);
            lines.push_back(std::move(l));
        }
    }
    return lines;
}

GroupReliefKinds GroupReliefKindsOf(const std::vector<GroupAndConsortiumLine>& lines) {
    GroupReliefKinds kinds;
    for (const GroupAndConsortiumLine& l : lines) {
        // Creates the entry when its first line is met, so a kind without lines does not appear.
        // Within a kind, rows and analyses keep the order of the lines, on which the matching of
        // equal names in GroupAndConsortiumLinesOf depends.
        GroupReliefClaim::KindData& data = kinds[l.kind];
        data.rows.push_back(l.row);
        // A line without amounts by type gives a row but no analysis.
        if (!HasAnalysis(l)) continue;
        GroupReliefClaim::SurrenderDetailsRow details;
        details.companyName = l.row.companyName;
        details.amounts = l.analysis;
        WorkOutAnalysisTotals(details.amounts);
        data.details.push_back(std::move(details));
    }
    return kinds;
}

GroupAndConsortiumEntry::GroupAndConsortiumEntry(std::vector<GroupAndConsortiumLine> lines, int startKind,
                                                 GroupReliefClaimsAuthorisation authorisation)
    : lines_(std::move(lines)), startKind_(startKind), authorisation_(std::move(authorisation)) {}

bool GroupAndConsortiumEntry::Run() {
    // The form changes this copy while it is open, even when it refuses to close; lines_ is
    // replaced only after process() has succeeded.
    std::vector<GroupAndConsortiumLine> working = lines_;
    EntryForm form(working, startKind_, relievable_, ringFence_, surrenderable_);
    // The authorisation belongs to the whole claim and not to a line, so it is set and read back
    // here and not by Show and Keep.
    form.authorisedPerson.set(authorisation_.person);
    form.authorisingCompany.set(authorisation_.company);
    form.authorisedStatus.set(authorisation_.status);
    if (!form.process()) return false;
    lines_ = std::move(working);
    authorisation_ = {form.authorisedPerson.get(), form.authorisingCompany.get(), form.authorisedStatus.get()};
    return true;
}

}  // namespace Orba::Tax::Wrappers
