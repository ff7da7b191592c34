// The buildings-allowances module's part of a printed report: the allowances of one CTAP.
#include <string>
#include <vector>

#include "base/shown.h"
#include "btba/btba010.h"
#include "recordstore/kqerror.h"
#include "reportwriter/rp.h"
#include "structures.h"

namespace {

constexpr const char* kMoney = "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ze";

// Label and amount on one line of an 80-wide line: the label left, the amount ending at column 76.
constexpr RP_COLUMN_ROW kRows[] = {
    {1000, 64, 1, 10, 10, 1, 4, 0},
    {1001, 12, 1, 10, 10, 2, 4, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

}  // namespace

// Returns the number of lines printed, blank ones included, or 0 when there are no parameters, no
// figures for the CTAP or nothing but zero amounts. Two nonzero figures and one structure with an
// allowance, for instance, give 2 for the heading, 2 for the figures, 2 for the structures
// heading, 1 for the structure and 1 for the total: 8.
int btba010_report_core(const BTBA_REPORT_PARAMETERS* parameters, int ctapNo, int includeAgricultural) {
    if (parameters == nullptr) return 0;
    BuildingsAllowanceFigures f;
    if (!btba010_read_figures(parameters->period.client_no, parameters->period.period_id, ctapNo, &f)) return 0;
    struct Line {
        const char* label;
        double amount;
        bool shown;
    };
    const bool agricultural = includeAgricultural != 0;
    // The array order is the printing order. A line with shown false is left out of both the test
    // for something to print and the printing itself, so agricultural amounts alone do not bring
    // out a bare heading.
    const Line lines[] = {
        {"Industrial buildings allowances", f.industrial_allowances, true},
        {"Industrial buildings balancing charges", f.industrial_charges, true},
        {"Agricultural buildings allowances", f.agricultural_allowances, agricultural},
        {"Agricultural buildings balancing charges", f.agricultural_charges, agricultural},
        {"Business premises renovation allowance", f.renovation_allowance, true},
        {"Business premises renovation allowance on improvements", f.renovation_improvements, true},
    };
    // The structures and buildings of the CTAP, each with its writing-down allowance, in a printed report (a tagged
    // one has a note of its own for them); one that cannot be read is told and printed as none.
    std::vector<StructuresAndBuildingsDetailsWrapper> structures;
    std::string failure;
    const bool tagged = parameters->context_id != nullptr && *parameters->context_id != '\0';
    if (!tagged && !btba010_read_structures(parameters->period.client_no, parameters->period.period_id, ctapNo, &structures,
                                 &failure)) {
        _exgen_error(0, ("The structures and buildings could not be read: " + failure).c_str(), 0, "btba010_report",
                     __LINE__);
        structures.clear();
    }
    double structuresTotal = 0.0;
    for (const StructuresAndBuildingsDetailsWrapper& s : structures) structuresTotal += s.writing_down_allowance;
    // A total of exactly zero counts as nothing to print. Structures alone are enough to bring out
    // the heading, even if the figures above are all zero.
    bool any = structuresTotal != 0.0;
    for (const Line& line : lines) any = any || (line.shown && line.amount != 0.0);
    if (!any) return 0;

    // The column set is made after the last early return, so no path leaves without giving it
    // back. The set in use is remembered here so that it can be put back for whatever the report
    // prints next.
    const std::uint16_t previous = rp_currentset();
    const std::uint16_t set = rp_columnset(0, kRows, 0, 0, 2);
    rp_selectset(set);
    const std::string heading =
        parameters->heading != nullptr && *parameters->heading != '\0' ? parameters->heading : "BUILDING ALLOWANCES";
    rp_print("\n@%s\n", 1000, heading.c_str());
    int printed = 2;
    for (const Line& line : lines) {
        if (!line.shown || line.amount == 0.0) continue;
        rp_print("@%s@%ulf\n", 1000, line.label, 1001, line.amount, kMoney);
        ++printed;
    }
    if (structuresTotal != 0.0) {
        rp_print("\n@Structures and Buildings Allowance\n", 1000);
        printed += 2;
        for (const StructuresAndBuildingsDetailsWrapper& s : structures) {
            if (s.writing_down_allowance == 0.0) continue;
            // A structure without a description is printed by its number, such as Structure 3.
            const std::string name = kq::Printable(s.description.empty() ? "Structure " + std::to_string(s.building_number)
                                                                         : s.description);
            rp_print("@  %s@%ulf\n", 1000, name.c_str(), 1001, s.writing_down_allowance, kMoney);
            ++printed;
        }
        rp_print("@Total Structures and Buildings Allowance@%ulf\n", 1000, 1001, structuresTotal, kMoney);
        ++printed;
    }
    // The earlier set is selected again before this one is destroyed, so the current set is not
    // one that has gone.
    rp_selectset(previous);
    rp_destroyset(set, 0);
    return printed;
}
