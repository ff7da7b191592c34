// The controlled foreign companies note of a CTAP: the companies with their charge computation and the notes of
// those claiming the other exemption. From taxonomy id 34 on the name, the exemption, three amounts and the notes
// are tagged in the period context of each company's own context set.

#include <cmath>
#include <string>

#include "outputs/computation_report/calculators/ControlledForeignCompaniesData.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

using namespace ctcomp;

namespace {

// Taxonomy id from which the companies are tagged.
constexpr std::int32_t kFirstTaggedTaxonomy = 34;

// The places of the company's texts and amounts in the list's entries.
constexpr int kName = 0, kTerritory = 1, kCountry = 2, kExemption = 3;
// Places 3, 5 and 6 of the amounts have no name here; the list of money columns further down
// refers to them by plain number.
constexpr int kPercentage = 0, kChargeableProfits = 1, kTaxOnChargeableProfits = 2, kReliefs = 4;

// The id is read from a static call, so the answer is the same for each company in a run of either
// table: 33 gives false, 34 gives true.
bool Tagging() { return CCorpTaxReportContext::GetTaxonomyId() >= kFirstTaggedTaxonomy; }

// Looks up the set by CTAP, company number, name and country. The country is part of the key
// although the tables print the territory, so a change to any of these fields can lead to a
// different set. Returns null when the report gives no set.
const CXBRLContext* CompanyContext(CCorpTaxReportContext* report, CTAPNo ctap,
                                   const ControlledForeignCompaniesData::Company& company) {
    const ContextSet* set = report->GetControlledForeignCompaniesContextSet(
        static_cast<std::int32_t>(ctap), static_cast<std::int32_t>(company.number), company.texts[kName],
        company.texts[kCountry]);
    return set != nullptr ? set->GetPeriodContext(NoQualifiers) : nullptr;
}

}  // namespace

std::string CCorpTaxSectionControlledForeignCompanies::PercentageText(double percentage) {
    // The fraction is cut off towards zero, not rounded: 74.9 prints as "74%" and 0.9 as "0%".
    const double whole = std::trunc(percentage);
    return std::to_string(static_cast<long long>(whole == 0.0 ? 0.0 : whole)) + "%";
}

void CCorpTaxSectionControlledForeignCompanies::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = CCorpTaxReportContext::GetReportContext(context);
    // Both members are set before the early returns below, and the two table builders read data_
    // without testing it again, so they may run only after these checks.
    ctap_data_ = report->GetCTAPData(GetCTAPNo());
    data_ = ctap_data_->controlledForeignCompanies;
    if (data_ == nullptr || !data_->HasCFCsToReport()) return;
    if (report->OptionsModel.getSuppressControlledForeignCompanies()) return;
    StartNote(report, "ControlledForeignCompanies", " CONTROLLED FOREIGN COMPANIES", "Controlled Foreign Companies");
    // The companies table has to come first: it asks for the context sets in list order, which
    // settles their numbers before the exemption table asks for sets again.
    BuildCompaniesTable(report);
    BuildOtherExemptionTable(report);
}

void CCorpTaxSectionControlledForeignCompanies::BuildCompaniesTable(CCorpTaxReportContext* report) {
    CXBRLTable* table = CreateTable();
    table->SetBlankLineBeforeTable(true);
    table->SetBlankLineAfterHeadings(true);
    static const struct {
        int width, gap;
        const char* heading;
    } kColumns[] = {
        {20, 17, "Name of CFC"}, {20, 17, "Territory of\nResidence"}, {20, 17, "Type of\nExemption"},
        {10, 4, "Percentage"}, {10, 4, "Chargeable\nProfits\n\u00a3"}, {10, 4, "Tax on\nChargeable\nProfits\n\u00a3"},
        {10, 4, "Creditable\nTax\n\u00a3"}, {10, 4, "Reliefs\n\u00a3"}, {10, 4, "ACT\n\u00a3"},
        {10, 4, "CFC Charge\n\u00a3"},
    };
    for (const auto& c : kColumns) {
        CXBRLTableColumn* column = table->CreateColumn(c.width, c.gap);
        column->AddToHeading(c.heading);
        // The loop variable is a reference, so comparing addresses finds the first column. With a
        // copy the test would never hold and the name heading would lose its own justification.
        if (&c == &kColumns[0]) column->SetHeadingJustify(1);
    }

    const bool tagging = Tagging();
    // The money columns in order, with the element of the three that are tagged.
    static const struct {
        // An index into the company's amounts. The entry's position in this list, not this index,
        // decides the column it prints in.
        int amount;
        // An empty text marks a column that prints untagged. It must not be null, because the row
        // loop reads its first character.
        const char* element;
    } kMoney[] = {{kChargeableProfits, kControlledForeignCompaniesChargeableProfits},
                  {kTaxOnChargeableProfits, kControlledForeignCompaniesTaxChargeable},
                  {3, ""},
                  {kReliefs, kControlledForeignCompaniesQLRProfits},
                  {5, ""},
                  {6, ""}};
    for (const ControlledForeignCompaniesData::Company& company : data_->cfc_list) {
        // Every company's context set is asked for, whatever the taxonomy: the sets are numbered in this order.
        const CXBRLContext* period = CompanyContext(report, GetCTAPNo(), company);
        CXBRLTableRow* row = table->CreateRow();
        CXBRLDataValue* name = row->AddValue(0, company.texts[kName]);
        if (tagging) name->SetTag(kControlledForeignCompaniesNameOfCFC, nullptr, period, nullptr, false);
        row->AddValue(1, company.texts[kTerritory]);
        // A company without exemption text gets neither a value nor a tag in this column, whatever
        // its two flags say.
        if (!company.texts[kExemption].empty()) {
            CXBRLDataValue* exemption = row->AddValue(2, company.texts[kExemption]);
            // The chapter 9 claim is tested first, so a company with both flags set carries only
            // that element, with the boolean attributes. With neither flag the text prints
            // untagged.
            if (tagging && company.chapter9_claim != 0)
                exemption->SetTag(kControlledForeignCompaniesChapter9Claim, report->BooleanTrueAttributes.get(), period,
                                  nullptr, false);
            else if (tagging && company.entity_level_exemption != 0)
                exemption->SetTag(kControlledForeignCompaniesEntityLevelExemption, nullptr, period, nullptr, false);
        }
        row->AddValue(3, PercentageText(company.amounts[kPercentage]));
        // Position m goes to column 4 + m: m = 0 puts amounts[1] in column 4, m = 3 puts
        // amounts[4], the reliefs, in column 7, and m = 5 puts amounts[6] in column 9.
        for (std::size_t m = 0; m < std::size(kMoney); ++m) {
            const double amount = company.amounts[kMoney[m].amount];
            CXBRLDataValue* value = report->CreateMoneyValue(amount, "", nullptr, nullptr, false);
            row->AddValue(static_cast<int>(4 + m), value);
            value->SetUsingString(PenceAmountLayout);
            // A nil amount is still tagged, but with the dash attributes in place of the money
            // ones.
            if (tagging && *kMoney[m].element != '\0')
                value->SetTag(kMoney[m].element,
                              IsNil(amount) ? report->MoneyDashAttributes.get() : report->MoneyAttributes.get(), period,
                              nullptr, false);
        }
    }

    CXBRLTableRow* rule = table->CreateRow();
    // The rule starts at column 5 because the percentage and the chargeable profits, columns 3 and
    // 4, have no total.
    for (int c = 5; c <= 9; ++c) rule->AddValue(c, new CXBRLSingleLine());
    CXBRLTableRow* totals = table->CreateRow();
    totals->AddValue(0, "Totals")->SetBold();
    // The totals are taken from the data as they stand and are not added up from the rows. Their
    // order must follow the columns, since entry i prints in column 5 + i: the first under the
    // tax, the last under the CFC charge.
    const double figures[] = {data_->tax_on_chargeable_profits_total, data_->creditable_tax_total, data_->reliefs_total,
                              data_->act_total, data_->cfc_charge_total};
    for (int i = 0; i < 5; ++i) {
        CXBRLDataValue* value = AddFigure(totals, 5 + i, figures[i], PenceAmountLayout);
        value->SetBold();
    }
    CXBRLTableRow* doubles = table->CreateRow();
    for (int c = 5; c <= 9; ++c) doubles->AddValue(c, new CXBRLDoubleLine());
}

void CCorpTaxSectionControlledForeignCompanies::BuildOtherExemptionTable(CCorpTaxReportContext* report) {
    // Leaving before the table is created keeps its heading from printing over nothing.
    if (data_->other_exemption_list.empty()) return;
    CXBRLTable* table = CreateTable();
    CXBRLTableColumn* first = table->CreateColumn(30, 17);
    table->CreateColumn(40, 17);
    table->CreateColumn(50, 4);
    first->SetHeadingJustify(1);
    first->SetHeadingAttribute(13);
    first->AddToHeading("Other Exemption Notes");
    const bool tagging = Tagging();
    for (const ControlledForeignCompaniesData::Company& company : data_->other_exemption_list) {
        CXBRLTableRow* row = table->CreateRow();
        row->AddValue(0, company.texts[kName]);
        CXBRLDataValue* note = row->AddValue(1, company.exemption_description);
        // The set is asked for only when tagging, unlike in the companies table, where the request
        // itself matters for the numbering. The name beside the note stays untagged here.
        if (tagging) note->SetTag(kTextNote, nullptr, CompanyContext(report, GetCTAPNo(), company), nullptr, false);
    }
}
