// A small sample form for the forms library's tests: a name, two amounts, a tick, a list, a button and a total.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "forms/forms.h"
#include "winctl/boxes.h"

namespace sample {

constexpr int kDialog = 9001;
constexpr long kName = 9002, kTurnover = 9003, kProfit = 9004, kTrading = 9005, kKind = 9006, kRecalculate = 9007,
               kTotal = 9008;

inline const fp_DIALOG_REGISTRATION kSampleDialog{{kDialog,
                                                   "Sample Figures",
                                                   {{kName, "&Name"},
                                                    {kTurnover, "Turnover"},
                                                    {kProfit, "Profit"},
                                                    {kTrading, "Trading"},
                                                    {kKind, "Kind"},
                                                    {kRecalculate, "&Recalculate"},
                                                    {kTotal, "Total"},
                                                    {9010, "Figures", fp_CONTROL_KIND::Group}}}};

// Profit may not exceed turnover (the field holds the focus); a form without a name does not close.
class SampleForm : public fp_FORM {
public:
    SampleForm() : fp_FORM(kDialog) {
        kind.add_mapping("Company", 1);
        kind.add_mapping("Charity", 2);
        kind.set(1);
        total.set_flag_display_only();
    }

    fp_STRING_FIELD name{kName, 20};
    fp_MONEY_FIELD turnover{kTurnover};
    fp_MONEY_FIELD profit{kProfit};
    fp_TICK_FIELD trading{kTrading};
    fp_COMBO_FIELD kind{kKind, 20};
    fp_BUTTON_FIELD recalculate{kRecalculate};
    fp_MONEY_FIELD total{kTotal};

    // Every field_exit call: field and exit code.
    std::vector<std::pair<long, int>> exits;
    int form_exits = 0;

    long field_exit(long field, unsigned long*, int exit_code, bool&) override {
        exits.emplace_back(field, exit_code);
        if (field == kProfit && exit_code != FP_EXIT_FORM && profit.get() > turnover.get()) {
            wp_messagebox("Sample", "Profit cannot exceed turnover");
            return kProfit;
        }
        if (field == kRecalculate && exit_code == FP_EXIT_PUSHED) total.set(turnover.get() + profit.get());
        return 0;
    }

    long form_exit() override {
        ++form_exits;
        if (name.get().empty()) {
            wp_messagebox("Sample", "A name is needed");
            return kName;
        }
        return 0;
    }
};

}  // namespace sample
