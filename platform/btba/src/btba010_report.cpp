// The buildings-allowances module's part of a printed report: the allowances of one CTAP.
#include <string>

#include "btba/btba010.h"
#include "reportwriter/rp.h"

namespace {

constexpr const char* kMoney = "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:ze";

// Label and amount on one line of an 80-wide line: the label left, the amount ending at column 76.
constexpr RP_COLUMN_ROW kRows[] = {
    {1000, 64, 1, 10, 10, 1, 4, 0},
    {1001, 12, 1, 10, 10, 2, 4, 0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

}  // namespace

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
    const Line lines[] = {
        {"Industrial buildings allowances", f.industrial_allowances, true},
        {"Industrial buildings balancing charges", f.industrial_charges, true},
        {"Agricultural buildings allowances", f.agricultural_allowances, agricultural},
        {"Agricultural buildings balancing charges", f.agricultural_charges, agricultural},
        {"Business premises renovation allowance", f.renovation_allowance, true},
        {"Business premises renovation allowance on improvements", f.renovation_improvements, true},
    };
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
    rp_selectset(previous);
    rp_destroyset(set, 0);
    return printed;
}
