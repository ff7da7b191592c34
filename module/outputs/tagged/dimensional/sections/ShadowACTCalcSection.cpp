// The note " SHADOW ACT CALCULATION" of a CTAP: the shadow ACT brought forward, brought back and treated as paid,
// the amount available for set off when there is more than one of them, what was utilised and what is carried
// forward. It registers the note key of the summary of advance corporation tax; nothing of it is tagged.

#include <string>

#include "outputs/computation_report/calculators/CorpTaxCalcAdvanceCorporationTax.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

void CCorpTaxSectionShadowACTCalc::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    data_ = CTAPDataOf(report);
    act_ = data_ != nullptr ? data_->advanceCorporationTax : nullptr;
    if (act_ == nullptr || act_->result_record == nullptr || act_->shadow_item_count < 1) return;

    StartNote(report, "AdvanceCorporationTax", " SHADOW ACT CALCULATION", "Shadow ACT Calculation");
    table_ = CreateTable();
    column1_ = table_->CreateColumn(20, 17);
    column2_ = table_->CreateColumn(10, 6);
    column3_ = table_->CreateColumn(10, 6);
    column4_ = table_->CreateColumn(10, 6);
    for (CXBRLTableColumn* c : {column2_, column3_, column4_}) c->AddToHeading(kPoundSign);
    AddRows(report);
}

void CCorpTaxSectionShadowACTCalc::AddRows(CCorpTaxReportContext*) {
    constexpr int second = 1, third = 2;
    const ctap_datastruct& result = *act_->result_record;
    const int source = act_->shadow_item_count == 1 ? third : second;
    const auto amountRow = [this](const std::string& label, int column, double amount) {
        CXBRLTableRow* row = table_->CreateRow();
        if (!label.empty()) row->AddValue(0, label);
        AddFigure(row, column, amount, NarrowPenceZeroLayout);
    };
    const struct {
        const char* label;
        double amount;
    } sources[] = {{"Shadow ACT brought forward", result.shadow_act_bf},
                   {"Shadow ACT brought back", result.shadow_act_brought_back},
                   {"Shadow ACT treated as paid in year", result.shadow_act_paid}};
    // A figure below zero counts among the items but has no row of its own.
    for (const auto& s : sources)
        if (IsAboveZero(s.amount)) amountRow(s.label, source, s.amount);
    if (act_->shadow_item_count > 1) {
        AddSingleLineRow(table_, second);
        amountRow("Shadow ACT available for set off", third, act_->shadow_act_available);
    }
    amountRow("Less shadow ACT utilised", third, result.shadow_act_set_off);
    AddSingleLineRow(table_, third);
    amountRow("Shadow ACT carried forward", third, act_->shadow_act_carried_forward);
    AddSingleLineRow(table_, third);
}
