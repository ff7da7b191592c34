/*
 * Turns the loaded period's CTAPs into numbered date lines, fills drop-down lists with them and
 * sets the wording of the period-start dialog. CTAPPeriodLines builds the lines for both
 * FillCTAPPeriodCombo overloads, and PositionOfCode picks the line to choose, so the order of the
 * lines must follow the CTAP numbers.
 */
#include "screens/client/PageForms.h"

#include <cstdio>
#include <string>
#include <vector>

#include "bustaxperiod/AccountPeriod.h"
#include "records/client/ClientRecord.h"
#include "forms/format.h"

namespace {

// The list position of a page-table CTAP code.
int PositionOfCode(std::int32_t code) {
    // Positions count from 0 and CTAP numbers from 1: code 7 gives position 1, the line starting
    // "2:". Code 6 has no case of its own and takes the default, the first line.
    switch (code) {
        case 7: return 1;
        case 13: return 2;
        case 14: return 3;
        default: return 0;
    }
}

}  // namespace

std::vector<std::string> CTAPPeriodLines() {
    std::vector<std::string> lines;
    if (g_CTaxCurrency.account_period == nullptr) return lines;
    const CCTAPCollection* ctaps = g_CTaxCurrency.account_period->GetCTAPCollection();
    if (ctaps == nullptr) return lines;
    const int count = ctaps->GetNumberOfCTAPs();
    for (int number = 1; number <= count; ++number) {
        const CCTAP* ctap = ctaps->Get(static_cast<CTAPNo>(number));
        // Stopping at a gap keeps each line at its CTAP number minus one. Skipping the gap instead
        // would shift the later lines and make PositionOfCode choose the wrong one.
        if (ctap == nullptr) break;
        lines.push_back(std::to_string(number) + ": " + fp::FormatDate(ctap->GetStartDate()) + " - " +
                        fp::FormatDate(ctap->GetEndDate()));
    }
    return lines;
}

void FillCTAPPeriodCombo(std::int32_t code, FP_FORMHANDLE form, long field) {
    // This return comes before the clear, so without a collection the lines already in the field
    // stay.
    if (g_CTaxCurrency.account_period == nullptr || g_CTaxCurrency.account_period->GetCTAPCollection() == nullptr)
        return;
    if (fp_FORM* object = fp_formobject(form))
        if (auto* list = dynamic_cast<fp_COMBO_FIELD*>(object->find_field(field))) list->clear();
    const std::vector<std::string> lines = CTAPPeriodLines();
    for (const std::string& line : lines) fp_pushstring(form, field, line.c_str());
    const auto position = static_cast<std::size_t>(PositionOfCode(code));
    // The choice is made by the line's text here and by its index in the other overload. With two
    // CTAPs, code 13 gives position 2, which is not below the size 2, so no line is chosen.
    if (position < lines.size()) fp_pokeliststring(form, field, lines[position].c_str());
}

void FillCTAPPeriodCombo(std::int32_t code, fp_COMBO_FIELD& list) {
    list.clear();
    const std::vector<std::string> lines = CTAPPeriodLines();
    for (const std::string& line : lines) list.add_string(line);
    const auto position = static_cast<std::size_t>(PositionOfCode(code));
    if (position < lines.size()) static_cast<void>(list.set_index(static_cast<int>(position)));
}

CTaxPeriodStartDateNotKnownDialog::CTaxPeriodStartDateNotKnownDialog(const PMCO_INT_REF& client, long periodEnd)
    : CPeriodStartDateNotKnownDialogBase(client, periodEnd) {
    SetTitle("Period Start Date Not Known");
    SetMessage(
        "Vazivudi Rur can not establish the start date for the period. Please enter either:\n"
        "    the previous account period end date; or\n"
        "    the incorporation and / or trade commenced date\n"
        "Click Cancel if it is not possible to enter either date at this time. Please note that\n"
        "    this will disable the Vazivudi Rur menus.\n");
    SetButtonTexts("Previous period|Inc. / trade date|cancel");
}
