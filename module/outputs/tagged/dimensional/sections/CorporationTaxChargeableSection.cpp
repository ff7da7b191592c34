// The note " CORPORATION TAX CHARGEABLE" of a CTAP: the franked investment income table, the associated (or 51%
// group) companies table and the tax table with one block per financial year, ending in the CTAP's corporation
// tax chargeable tagged "CorporationTaxChargeablePayable".

#include <cmath>
#include <cstdio>
#include <string>

#include "bustaxperiod/AccountPeriod.h"
#include "outputs/computation_report/calculators/CorpTaxCalcAssociatedCompanies.h"
#include "outputs/computation_report/calculators/CorpTaxCalcCorporationTax.h"
#include "outputs/computation_report/calculators/CorpTaxCalcFinancialYears.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/TaggedTableRows.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"
#include "records/client/CTAPAccessors.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "taxdata/daynumber.h"

using namespace ctcomp;

namespace {

// Column positions of the tax table (the franked investment income table calls 2 to 4 its amount columns, the
// associated companies table uses 1 for its count).
constexpr int kDescription = 0;
constexpr int kRateColumn = 1;
constexpr int kColumn3 = 2;
constexpr int kColumn4 = 3;
constexpr int kColumn5 = 4;

// The id of the legislation date from which the version-3 return applies and 51% group companies are counted.
constexpr int kVersion3ReturnDate = 117;

// The element names of a financial year's rate lines.
struct RateElements {
    const char* firstProfit;
    const char* firstRate;
    const char* firstTax;
    const char* secondProfit;
    const char* secondRate;
    const char* secondTax;
};
constexpr RateElements kYearElements[2] = {
    {kFY1AmountOfProfitChargeableAtFirstRate, kFY1FirstRateOfTax, kFY1TaxAtFirstRate,
     kFY1AmountOfProfitChargeableAtSecondRate, kFY1SecondRateOfTax, kFY1TaxAtSecondRate},
    {kFY2AmountOfProfitChargeableAtFirstRate, kFY2FirstRateOfTax, kFY2TaxAtFirstRate,
     kFY2AmountOfProfitChargeableAtSecondRate, kFY2SecondRateOfTax, kFY2TaxAtSecondRate},
};

// A text row: `text` in the description column.
CXBRLTableRow* TextRow(CXBRLTable* table, const std::string& text) {
    CXBRLTableRow* row = table->CreateRow();
    row->AddValue(kDescription, text);
    return row;
}

}  // namespace

bool CCorpTaxSectionCorporationTaxChargeable::StartsBeforeLegislationDate() const {
    // The return record's start is filled once its company page was read; before that the CTAP's own start
    // decides, so a report run without any page opened words the rows as the period requires.
    const CT600Struct* record = data_->returnRecord;
    if (record != nullptr && record->company_information.ctap_start.GetDay() != 0)
        return CTAPStartsBeforeLegislationDate(
            static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(GetCTAPNo(), false)));
    const long start = data_->ctap != nullptr ? data_->ctap->GetStartDate() : 0;
    return start < static_cast<long>(CBusinessTaxLegislationDates::GetDate(kVersion3ReturnDate));
}

int CCorpTaxSectionCorporationTaxChargeable::FinancialYearColumn(int index) const {
    if (corporation_tax_->second_year_reported == 0) return kColumn5;
    return index == 0 ? kColumn3 : kColumn4;
}

void CCorpTaxSectionCorporationTaxChargeable::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    data_ = CTAPDataOf(report);
    corporation_tax_ = data_ != nullptr ? data_->corporationTax : nullptr;
    financial_years_ = data_ != nullptr ? data_->financialYears : nullptr;
    associated_companies_ = data_ != nullptr ? data_->associatedCompanies : nullptr;
    // The three calculators exist for every CTAP the report collected; without them there is no figure to show.
    if (corporation_tax_ == nullptr || financial_years_ == nullptr || associated_companies_ == nullptr) return;

    StartNote(report, "CorporationTaxChargeable", " CORPORATION TAX CHARGEABLE", "Corporation Tax Chargeable");
    AddFinancialYearFacts(report);

    if (financial_years_->has_figures != 0) {
        const std::string heading = StartsBeforeLegislationDate()
                                        ? "FRANKED INVESTMENT INCOME"
                                        : "FRANKED INVESTMENT INCOME AND EXEMPT ABGH DISTRIBUTIONS";
        table_ = CreateTable();
        description_ = table_->CreateColumn(20, 17);
        amount3_ = table_->CreateColumn(10, 4);
        amount4_ = table_->CreateColumn(10, 4);
        amount5_ = table_->CreateColumn(10, 4);
        table_->CreateRow();
        TextRow(table_, heading);
        if (financial_years_->single_year != 0)
            AddSingleYearFrankedInvestmentIncomeRows(report);
        else
            AddTwoYearFrankedInvestmentIncomeRows(report);
        table_->CreateRow();
    }

    if (!report->OptionsModel.getSuppressAssociatedCompanies()) {
        table_ = CreateTable();
        description_ = table_->CreateColumn(40, 16);
        amount3_ = table_->CreateColumn(10, 1);
        amount4_ = nullptr;
        amount5_ = nullptr;
        AddAssociatedCompaniesRows(report);
        table_->CreateRow();
    }

    table_ = CreateTable();
    description_ = table_->CreateColumn(15, 32);
    rate_ = table_->CreateColumn(10, 17);
    amount3_ = table_->CreateColumn(10, 6);
    amount4_ = table_->CreateColumn(10, 6);
    amount5_ = table_->CreateColumn(10, 4);
    for (CXBRLTableColumn* c : {amount3_, amount4_, amount5_}) c->AddToHeading(kPoundSign);

    const bool ncd = corporation_tax_->ncd_override != 0;
    if (ncd) {
        AddNCDLines();
    } else if (corporation_tax_->has_profits != 0) {
        AddFinancialYearBlock(report, 0);
        AddFinancialYearBlock(report, 1);
        AddSingleLineRow(table_, kColumn5);
    }
    AddFigure(table_->CreateRow(), kColumn5, corporation_tax_->ChargedTax(), NarrowPenceZeroLayout)
        ->SetTag(kCorporationTaxChargeablePayable, report->MoneyAttributes.get(), CompanyPeriodContext(report),
                 nullptr, true);
    if (!ncd) AddS13Lines(report);
    AddDoubleLineRow(table_, kColumn5);
}

void CCorpTaxSectionCorporationTaxChargeable::AddNCDLines() {
    // The charge under the non-corporate distribution rules, the higher: its lines, the two charges compared and
    // the higher taken, which the note's total is.
    const CorpTaxCalcCorporationTax& c = *corporation_tax_;
    for (const CorpTaxCalcCorporationTax::NCDLine& line : c.ncd_lines) {
        CXBRLTableRow* row = TextRow(table_, line.label);
        AddFigure(row, kColumn3, line.profits, WholeAmountZeroLayout);
        AddFigure(row, kColumn5, line.tax, NarrowPenceZeroLayout);
    }
    AddSingleLineRow(table_, kColumn5);
    AddFigure(TextRow(table_, "Net corporation tax chargeable under S13AA ICTA 1988:"), kColumn5, c.s13aa_amount,
              NarrowPenceZeroLayout);
    AddFigure(TextRow(table_, "Corporation tax chargeable under S13AB ICTA 1988:"), kColumn5, c.s13ab_amount,
              NarrowPenceZeroLayout);
    TextRow(table_, "Use higher amount");
    AddSingleLineRow(table_, kColumn5);
}

void CCorpTaxSectionCorporationTaxChargeable::AddFinancialYearFacts(CCorpTaxReportContext* report) {
    // The financial years the CTAP covers, stated out of sight whatever the tax table prints: the years its tax
    // was worked out in when the table shows them ("Financial Year" rows), else the year the CTAP starts in and
    // the year it ends in when that is another.
    const CorpTaxCalcCorporationTax& c = *corporation_tax_;
    const auto start = data_->ctap != nullptr ? static_cast<std::int32_t>(data_->ctap->GetStartDate()) : 0;
    const auto end = data_->ctap != nullptr ? static_cast<std::int32_t>(data_->ctap->GetEndDate()) : 0;
    const bool dated = start > 0 && end >= start;
    const auto year = [&](int index) -> long {
        if (!c.GetFinancialYearText(index).empty()) return static_cast<long>(c.financial_year[index]);
        if (!dated) return 0;
        const int first = taxdata::FinancialYearOf(start), last = taxdata::FinancialYearOf(end);
        return index == 0 ? first : last != first ? last : 0;
    };
    const char* names[2] = {kFinancialYear1CoveredByTheReturn, kFinancialYear2CoveredByTheReturn};
    for (int index = 0; index < 2; ++index)
        if (const long y = year(index); y > 0)
            report->CreateHiddenTag(std::to_string(y), names[index], nullptr, CompanyPeriodContext(report), nullptr);
}

void CCorpTaxSectionCorporationTaxChargeable::AddSingleYearFrankedInvestmentIncomeRows(CCorpTaxReportContext* report) {
    const CorpTaxCalcFinancialYears& f = *financial_years_;
    if (!IsNil(f.profit1)) AddFigure(TextRow(table_, "Profit"), kColumn3, f.profit1, WholeAmountZeroLayout);
    if (!IsNil(f.franked_investment_income1)) {
        const std::string label = StartsBeforeLegislationDate()
                                      ? "Franked investment income"
                                      : "Franked investment income and Exempt ABGH distributions";
        AddFigure(TextRow(table_, label), kColumn3, f.franked_investment_income1, WholeAmountZeroLayout)
            ->SetTag(kFrankedInvestmentIncomeArising, report->MoneyAttributes.get(), CompanyPeriodContext(report),
                     nullptr, false);
    }
    if (!IsNil(f.augmented_profits1)) {
        AddSingleLineRow(table_, kColumn3);
        AddFigure(table_->CreateRow(), kColumn3, f.augmented_profits1, WholeCurrencyLayout);
        AddDoubleLineRow(table_, kColumn3);
    }
}

void CCorpTaxSectionCorporationTaxChargeable::AddTwoYearFrankedInvestmentIncomeRows(CCorpTaxReportContext*) {
    // In this table the first year stands in the second column and the second year in the third.
    const CorpTaxCalcFinancialYears& f = *financial_years_;
    constexpr int first = 1, second = 2;
    tagged::AddTwoYearFrankedInvestmentIncomeRows(
        table_, f,
        StartsBeforeLegislationDate() ? "Franked investment income (apportioned"
                                      : "Franked investment income and Exempt ABGH distributions (apportioned",
        first, second);
}

void CCorpTaxSectionCorporationTaxChargeable::AddAssociatedCompaniesRows(CCorpTaxReportContext* report) {
    constexpr int count = 1;
    const CorpTaxCalcAssociatedCompanies& a = *associated_companies_;
    const long start = data_->ctap != nullptr ? data_->ctap->GetStartDate() : 0;
    const bool groupCompanies =
        start >= static_cast<long>(CTaxBusinessObjectBroker::GetBusinessTaxLegislationDates().GetDate(kVersion3ReturnDate));
    if (groupCompanies) {
        AddGroupAndAssociatedCompaniesRows(report);
        return;
    }
    if (a.has_associated_companies == 0) {
        TextRow(table_, CTaxBusinessObjectBroker::GetGroupCompanyText(start).GetEnhancedMemo());
        return;
    }
    const bool olderTaxonomy = CCorpTaxReportContext::GetTaxonomyId() == 12;
    const CXBRLContext* period = CompanyPeriodContext(report);
    if (!groupCompanies) TextRow(table_, "ASSOCIATED COMPANIES");
    CXBRLTableRow* first =
        TextRow(table_, groupCompanies ? std::string("Number of 51% group companies") : a.GetFinancialYear1Text());
    first->AddValue(count, a.financial_year_count1)
        ->SetTag(olderTaxonomy ? kNumberOfAssociatedCompaniesInFY1 : kNumberOf51PercentGroupCompanies,
                 report->IntegerAttributes.get(), period, nullptr, false);
    if (!groupCompanies && !a.GetFinancialYear2Text().empty()) {
        CXBRLDataValue* second = TextRow(table_, a.GetFinancialYear2Text())->AddValue(count, a.financial_year_count2);
        if (olderTaxonomy)
            second->SetTag(kNumberOfAssociatedCompaniesInFY2, report->IntegerAttributes.get(), period, nullptr, false);
    }
}

// From April 2015: the 51% group companies (they share the instalment thresholds) and, for a CTAP ending on or
// after 1 April 2023, the associated companies that share its limits, each count in its own row and tag.
void CCorpTaxSectionCorporationTaxChargeable::AddGroupAndAssociatedCompaniesRows(CCorpTaxReportContext* report) {
    constexpr int count = 1;
    const CorpTaxCalcAssociatedCompanies& a = *associated_companies_;
    const bool associates = a.associates_share_limits && a.has_associated_companies != 0;
    const bool group = a.group_companies >= 1;
    if (!associates && !group) {
        const long start = data_->ctap != nullptr ? data_->ctap->GetStartDate() : 0;
        TextRow(table_, CTaxBusinessObjectBroker::GetGroupCompanyText(start).GetEnhancedMemo());
        return;
    }
    const bool olderTaxonomy = CCorpTaxReportContext::GetTaxonomyId() == 12;
    const CXBRLContext* period = CompanyPeriodContext(report);
    if (associates) {
        TextRow(table_, "ASSOCIATED COMPANIES");
        TextRow(table_, a.GetFinancialYear1Text())
            ->AddValue(count, a.financial_year_count1)
            ->SetTag(kNumberOfAssociatedCompaniesInFY1, report->IntegerAttributes.get(), period, nullptr, false);
        if (!a.GetFinancialYear2Text().empty())
            TextRow(table_, a.GetFinancialYear2Text())
                ->AddValue(count, a.financial_year_count2)
                ->SetTag(kNumberOfAssociatedCompaniesInFY2, report->IntegerAttributes.get(), period, nullptr, false);
    }
    if (!group) return;
    CXBRLDataValue* groupCount = TextRow(table_, "Number of 51% group companies")->AddValue(count, a.group_companies);
    // The older taxonomy has no concept of its own for them: it takes the first year's count when no associated
    // companies row states that concept.
    if (!olderTaxonomy)
        groupCount->SetTag(kNumberOf51PercentGroupCompanies, report->IntegerAttributes.get(), period, nullptr, false);
    else if (!associates)
        groupCount->SetTag(kNumberOfAssociatedCompaniesInFY1, report->IntegerAttributes.get(), period, nullptr, false);
}

void CCorpTaxSectionCorporationTaxChargeable::AddFinancialYearBlock(CCorpTaxReportContext* report, int index) {
    const CorpTaxCalcCorporationTax& c = *corporation_tax_;
    const int column = FinancialYearColumn(index);
    const std::string year = c.GetFinancialYearText(index);
    if (!year.empty()) TextRow(table_, "Financial Year")->AddValue(column, year);
    const std::string days = c.GetApportionedDaysText(index);
    if (!days.empty()) TextRow(table_, "Apportioned days")->AddValue(column, days);
    AddRateLines(report, index);
    AddMarginalReliefLines(report, index);
    if (c.has_financial_year_taxes != 0) {
        // One tax per financial year calculated; a year not calculated shows nothing.
        const double tax = static_cast<std::size_t>(index) < c.financial_year_taxes.size()
                               ? c.financial_year_taxes[static_cast<std::size_t>(index)]
                               : 0.0;
        AddFigure(table_->CreateRow(), kColumn5, tax, NarrowPenceZeroLayout);
    }
}

void CCorpTaxSectionCorporationTaxChargeable::AddRateLines(CCorpTaxReportContext* report, int index) {
    const CorpTaxCalcCorporationTax& c = *corporation_tax_;
    const RateElements& names = kYearElements[index == 0 ? 0 : 1];
    const CXBRLContext* period = CompanyPeriodContext(report);
    // The taxonomy knows two rates a year: a third line (Northern Ireland after a ring fence line) prints untagged,
    // so that the second rate's figures are stated once, by the first line that takes them.
    bool secondRateTagged = false;
    const auto line = [&](double profit, double rate, double tax, bool first, int taxColumn) {
        const bool tagged = first || !secondRateTagged;
        if (!first) secondRateTagged = true;
        const auto tag = [&](CXBRLDataValue* value, const char* element, const CXBRLAttributes* attributes) {
            if (tagged) value->SetTag(element, attributes, period, nullptr, false);
            return value;
        };
        CXBRLTableRow* row = table_->CreateRow();
        tag(AddFigure(row, kDescription, profit, WholeAmountLayout), first ? names.firstProfit : names.secondProfit,
            report->MoneyAttributes.get());
        CXBRLDataValue* r = tag(AddFigure(row, kRateColumn, rate, InlineRateLayout),
                                first ? names.firstRate : names.secondRate, report->PercentAttributes.get());
        r->SetPrefix("@ ");
        r->SetSuffix("%");
        tag(AddFigure(row, taxColumn, tax, NarrowPenceZeroLayout), first ? names.firstTax : names.secondTax,
            report->MoneyAttributes.get());
    };
    if (c.ncd_rate_line[index] != 0) {
        line(c.main_rate_profit[index], c.main_rate[index], c.main_rate_tax[index], true,
             c.marginal_relief_applies != 0 ? kColumn3 : kColumn5);
        return;
    }
    const int column = FinancialYearColumn(index);
    if (c.has_main_line[index] != 0)
        line(c.main_rate_profit[index], c.main_rate[index], c.main_rate_tax[index], true, column);
    if (c.has_ring_fence_line[index] != 0)
        line(c.ring_fence_profit[index], c.ring_fence_rate[index], c.ring_fence_tax[index], false, column);
    if (c.has_northern_ireland_line[index] != 0)
        line(c.northern_ireland_profit[index], c.northern_ireland_rate[index], c.northern_ireland_tax[index], false,
             column);
}

void CCorpTaxSectionCorporationTaxChargeable::AddMarginalReliefLines(CCorpTaxReportContext* report, int index) {
    const CorpTaxCalcCorporationTax& c = *corporation_tax_;
    const int column = FinancialYearColumn(index);
    const std::string nonRingFence = c.GetRateLineText4(index);
    if (!nonRingFence.empty()) {
        AddFigure(TextRow(table_, nonRingFence), column, c.non_ring_fence_marginal_relief[index], NarrowPenceZeroLayout);
        TextRow(table_, c.GetRateLineText5(index));
        TextRow(table_, c.GetRateLineText6(index));
        table_->CreateRow();
    }
    const std::string relief = c.GetRateLineText1(index);
    if (!relief.empty()) {
        CXBRLDataValue* amount = AddFigure(TextRow(table_, relief), column, c.marginal_relief[index], NarrowPenceZeroLayout);
        // The taxonomy knows the marginal relief of ring fence profits only (the relief of other profits has no
        // concept of its own and stays untagged). One year's relief carries it; with both years' reliefs printed,
        // their sum is stated once out of sight, after the second.
        if (c.marginal_relief_on_ring_fence[index] != 0) {
            const bool both = c.marginal_relief_on_ring_fence[0] != 0 && c.marginal_relief_on_ring_fence[1] != 0 &&
                              !c.GetRateLineText1(0).empty() && !c.GetRateLineText1(1).empty();
            if (!both)
                amount->SetTag(kMarginalRateReliefForRingFenceTradesPayable, report->MoneyAttributes.get(),
                               CompanyPeriodContext(report), nullptr, false);
            else if (index == 1) {
                char sum[32];
                std::snprintf(sum, sizeof sum, "%.2f",
                              std::round(c.marginal_relief[0] * 100) / 100 + std::round(c.marginal_relief[1] * 100) / 100);
                report->CreateHiddenTag(sum, kMarginalRateReliefForRingFenceTradesPayable, report->MoneyAttributes.get(),
                                        CompanyPeriodContext(report), nullptr);
            }
        }
        AddSingleLineRow(table_, column);
        AddFigure(TextRow(table_, c.GetRateLineText2(index)), kColumn5, c.tax_after_marginal_relief[index],
                  NarrowPenceZeroLayout);
        TextRow(table_, c.GetRateLineText3(index));
        table_->CreateRow();
    }
}

void CCorpTaxSectionCorporationTaxChargeable::AddS13Lines(CCorpTaxReportContext*) {
    const CorpTaxCalcCorporationTax& c = *corporation_tax_;
    if (!IsNil(c.s13ab_amount))
        AddFigure(TextRow(table_, "Corporation tax chargeable under S13AB ICTA 1988:"), kColumn3, c.s13ab_amount,
                  PenceCurrencyLayout);
    if (!IsNil(c.s13aa_amount))
        AddFigure(TextRow(table_, "Net corporation tax chargeable under S13AA ICTA 1988:"), kColumn3, c.s13aa_amount,
                  PenceCurrencyLayout);
    if (!IsNil(c.use_higher_amount)) {
        TextRow(table_, "Use higher amount");
        AddFigure(table_->CreateRow(), kColumn5, c.use_higher_amount, PenceCurrencyLayout);
    }
}
