// Three losses notes of a CTAP that share one table shape (description, "Pre" and "Post" 01/04/17, total): the UK
// property business losses, the management expenses and the non-trading losses on intangible fixed assets. Each
// follows its balance from brought forward to carried forward; the pre-reform and post-reform parts are tagged
// only from taxonomy 25 on.

#include "outputs/computation_report/calculators/CorpTaxCalcLosses.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "outputs/tagged/dimensional/sections/LossesSections.h"
#include "sharedtypes/sharedtypes.h"

using namespace ctcomp;
using namespace lossnotes;

namespace {

// These indexes must match the order in which CreateSplitColumns creates the columns, since the
// rows place their values by number.
constexpr int kDescription = 0, kPre = 1, kPost = 2, kTotal = 3;

// The four columns of these notes; the "Pre" and "Post" headings print whatever the CTAP's dates.
void CreateSplitColumns(CXBRLTable* table, CXBRLTableColumn*& description, CXBRLTableColumn*& pre,
                        CXBRLTableColumn*& post, CXBRLTableColumn*& total) {
    // The creation order fixes the column numbers. The pointers go back through the references, so
    // that each section fills its own members.
    description = table->CreateColumn(20, 17);
    pre = table->CreateColumn(10, 6);
    post = table->CreateColumn(10, 6);
    total = table->CreateColumn(10, 4);
    lossnotes::AddReformHeadings(pre, post);
    total->AddToHeading(kPoundSign);
}

CXBRLTableRow* LabelledRow(CXBRLTable* table, const char* label) {
    CXBRLTableRow* row = table->CreateRow();
    row->AddValue(kDescription, label);
    return row;
}

// Shorthand for a tag with the two last arguments these notes share. The context is null when the
// report gave no context set.
void Tag(CXBRLDataValue* value, const char* element, const CXBRLAttributes* attributes, const CXBRLContext* context) {
    value->SetTag(element, attributes, context, nullptr, false);
}


// A row of single lines in the total column and, for split balances, in the "Pre" and "Post" columns.
void AddRulesRow(CXBRLTable* table, bool split) {
    CXBRLTableRow* rules = table->CreateRow();
    // Without a split the "Pre" and "Post" columns hold no balance to close, so only the total
    // gets a line.
    if (split) {
        rules->AddValue(kPre, new CXBRLSingleLine());
        rules->AddValue(kPost, new CXBRLSingleLine());
    }
    rules->AddValue(kTotal, new CXBRLSingleLine());
}

}  // namespace

// This lookup and the two below pass a missing context set on as a null context, so the callers
// need no test of their own.
const CXBRLContext* lossnotes::BroughtForward(const ContextSet* set, const QualifierList& list) {
    return set != nullptr ? set->GetBroughtForwardContext(list) : nullptr;
}
const CXBRLContext* lossnotes::CarriedForward(const ContextSet* set, const QualifierList& list) {
    return set != nullptr ? set->GetCarriedForwardContext(list) : nullptr;
}
const CXBRLContext* lossnotes::Period(const ContextSet* set, const QualifierList& list) {
    return set != nullptr ? set->GetPeriodContext(list) : nullptr;
}
void lossnotes::AddReformHeadings(CXBRLTableColumn* pre, CXBRLTableColumn* post) {
    pre->AddToHeading(kPoundSign);
    pre->AddToHeading("Pre\n01/04/17");
    post->AddToHeading(kPoundSign);
    post->AddToHeading("Post\n01/04/17");
}
// The one switch for reform tagging in these notes: taxonomy 24 gives false, 25 gives true.
// Besides the split parts it also gates some totals, such as the management expenses incurred.
bool lossnotes::LossReformTagged() { return CCorpTaxReportContext::GetTaxonomyId() >= 25; }

// ---- Property losses ----------------------------------------------------------------------------------------------

void CCorpTaxSectionPropertyLosses::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    ctap_data_ = CTAPDataOf(report);
    calculator_ = ctap_data_ != nullptr ? ctap_data_->propertyLosses : nullptr;
    if (calculator_ == nullptr || report->OptionsModel.getSuppressPropertyIncome()) return;
    const CorpTaxCalcPropertyLosses& c = *calculator_;
    // One figure out of the eight is enough to open the note. The test comes before StartNote, so
    // that a CTAP with none of them gets neither heading nor table.
    bool any = false;
    for (double figure : {c.losses_in_current_year, c.losses_surrendered, c.brought_forward_surrendered,
                          c.losses_brought_forward, c.losses_utilised, c.land_remediation_adjustment,
                          c.losses_unavailable, c.losses_carried_forward})
        if (!IsNil(figure)) any = true;
    if (!any) return;
    StartNote(report, "MemoPropertyLosses", " SUMMARY OF PROPERTY LOSSES", "Summary Of Property losses");
    table_ = CreateTable();
    CreateSplitColumns(table_, description_column_, pre_reform_column_, post_reform_column_, amount_column_);
    AddPropertyLossRows(report);
}

// Writes the rows from the opening balance through the year's loss and the deductions to the
// closing balance, leaving out nil figures. It needs table_ with its four columns and a
// calculator, both set by BuildContent.
void CCorpTaxSectionPropertyLosses::AddPropertyLossRows(CCorpTaxReportContext* report) {
    const CorpTaxCalcPropertyLosses& c = *calculator_;
    // Governs the opening and closing balances only; the current year's loss has its own flag,
    // split_current_year, so one may be split without the other.
    const bool split = c.split_columns != 0;
    const bool reformTags = LossReformTagged();
    const ContextSet* set = report->GetUKPropertyContextSet(static_cast<std::int32_t>(GetCTAPNo()));
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    bool printed = false;

    if (!IsNil(c.losses_brought_forward)) {
        CXBRLTableRow* row = LabelledRow(table_, "Losses brought forward");
        // Only a part above zero prints. The tag hangs on the printed value, so a part left blank
        // yields no fact either.
        if (split && IsAboveZero(c.brought_forward_pre)) {
            CXBRLDataValue* pre = AddFigure(row, kPre, c.brought_forward_pre, WholeAmountZeroLayout);
            if (reformTags)
                Tag(pre, kBalanceOfLossesBroughtForwardCarriedForward, money,
                    BroughtForward(set, PreLossReformQualifiers));
        }
        if (split && IsAboveZero(c.brought_forward_post)) {
            CXBRLDataValue* post = AddFigure(row, kPost, c.brought_forward_post, WholeAmountZeroLayout);
            if (reformTags)
                Tag(post, kBalanceOfLossesBroughtForwardCarriedForward, money,
                    BroughtForward(set, PostLossReformQualifiers));
        }
        // The total and its two parts share one element and are told apart by context: the total
        // has no qualifiers, the parts carry the pre-reform or post-reform ones. The total is
        // tagged under every taxonomy.
        Tag(AddFigure(row, kTotal, c.losses_brought_forward, WholeAmountLayout),
            kBalanceOfLossesBroughtForwardCarriedForward, money, BroughtForward(set, NoQualifiers));
        printed = true;
    }
    if (!IsNil(c.losses_in_current_year)) {
        CXBRLTableRow* row = LabelledRow(table_, "Losses in current year");
        Tag(AddFigure(row, kTotal, c.losses_in_current_year, WholeAmountLayout), kAdjustedLossOfPeriod, money,
            Period(set, NoQualifiers));
        // The parts are worked out here from the calculator's fractions. A loss of 12,000 with
        // fractions 0.25 and 0.75 gives 3,000 before and 9,000 after the reform; a fraction of 0
        // leaves its column blank.
        if (c.split_current_year != 0) {
            const double pre = c.losses_in_current_year * c.pre_reform_fraction;
            const double post = c.losses_in_current_year * c.post_reform_fraction;
            if (IsAboveZero(pre)) {
                CXBRLDataValue* value = AddFigure(row, kPre, pre, WholeAmountZeroLayout);
                if (reformTags) Tag(value, kAdjustedLossOfPeriod, money, Period(set, PreLossReformQualifiers));
            }
            if (IsAboveZero(post)) {
                CXBRLDataValue* value = AddFigure(row, kPost, post, WholeAmountZeroLayout);
                if (reformTags) Tag(value, kAdjustedLossOfPeriod, money, Period(set, PostLossReformQualifiers));
            }
        }
        printed = true;
    }
    // The heading appears when at least one of these four deductions has a row below it. Losses
    // unavailable to carry forward are not in the test, so on their own they print without it.
    if (!IsNil(c.losses_surrendered) || !IsNil(c.brought_forward_surrendered) || !IsNil(c.losses_utilised) ||
        !IsNil(c.land_remediation_adjustment))
        LabelledRow(table_, "Less:");
    if (!IsNil(c.losses_surrendered)) {
        // The deductions in this note print with the sign the calculator holds, whereas the
        // management expenses and intangibles notes negate theirs.
        Tag(AddFigure(LabelledRow(table_, "Losses surrendered to group"), kTotal, c.losses_surrendered,
                      WholeAmountLayout),
            kLossTreatedAsSurrendered, money, Period(set, NoQualifiers));
        printed = true;
    }
    if (!IsNil(c.brought_forward_surrendered)) {
        CXBRLDataValue* value = AddFigure(LabelledRow(table_, "Losses b/fwd surrendered to group"), kTotal,
                                          c.brought_forward_surrendered, WholeAmountLayout);
        // The figure prints under every taxonomy, but its tag waits for taxonomy 25, unlike the
        // tag of the current-year surrender above.
        if (reformTags)
            Tag(value, kExcessUKPropertyBusinessLossesCarriedForwardSurrendered, money, Period(set, NoQualifiers));
        printed = true;
    }
    if (!IsNil(c.losses_utilised)) {
        Tag(AddFigure(LabelledRow(table_, "Losses utilised"), kTotal, c.losses_utilised, WholeAmountLayout),
            kLossesUsedAgainstTotalProfits, money, Period(set, NoQualifiers));
        printed = true;
    }
    if (!IsNil(c.land_remediation_adjustment)) {
        // This row and the one for unavailable losses below are printed without a tag.
        AddFigure(LabelledRow(table_, "Land remediation adjustment"), kTotal, c.land_remediation_adjustment,
                  WholeAmountLayout);
        printed = true;
    }
    if (!IsNil(c.losses_unavailable)) {
        AddFigure(LabelledRow(table_, "Losses unavailable to carry forward"), kTotal, c.losses_unavailable,
                  WholeAmountLayout);
        printed = true;
    }
    // Set by each figure row but not by the "Less:" label. With no figure above it, the closing
    // balance and its lines are left out.
    if (!printed) return;
    AddRulesRow(table_, split);
    CXBRLTableRow* row = LabelledRow(table_, "Losses carried forward");
    if (split) {
        // Unlike the opening balance, the closing parts print whenever the balances are split,
        // even at zero, so both columns always end in a figure.
        CXBRLDataValue* pre = AddFigure(row, kPre, c.carried_forward_pre, WholeCurrencyLayout);
        CXBRLDataValue* post = AddFigure(row, kPost, c.carried_forward_post, WholeCurrencyLayout);
        if (reformTags) {
            Tag(pre, kBalanceOfLossesBroughtForwardCarriedForward, money, CarriedForward(set, PreLossReformQualifiers));
            Tag(post, kBalanceOfLossesBroughtForwardCarriedForward, money,
                CarriedForward(set, PostLossReformQualifiers));
        }
    }
    // The element is the same as for the opening balance. Only the carried-forward context makes
    // this a separate fact, so the two contexts must not be swapped.
    Tag(AddFigure(row, kTotal, c.losses_carried_forward, WholeCurrencyLayout),
        kBalanceOfLossesBroughtForwardCarriedForward, money, CarriedForward(set, NoQualifiers));
    AddDoubleLineRow(table_, kTotal);
}

// ---- Management expenses ------------------------------------------------------------------------------------------

void CCorpTaxSectionManagementExpenses::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    ctap_data_ = CTAPDataOf(report);
    calculator_ = ctap_data_ != nullptr ? ctap_data_->managementExpenses : nullptr;
    // The rows read their amounts from the return record rather than from the calculator alone, so
    // the note needs both. AddRows and AddCarriedForwardRows dereference the record without
    // testing it again.
    if (calculator_ == nullptr || calculator_->return_record == nullptr || !calculator_->HasManagementExpenses())
        return;
    StartNote(report, "ManagementExpenses", " SUMMARY OF MANAGEMENT EXPENSES", "Summary Of Management Expenses");
    table_ = CreateTable();
    CreateSplitColumns(table_, description_column_, pre_reform_column_, post_reform_column_, total_column_);
    AddRows(report);
}

// Writes the closing balance row, without the lines around it. AddRows reaches it through its
// close helper, once on each path that ends the note.
void CCorpTaxSectionManagementExpenses::AddCarriedForwardRows(CCorpTaxReportContext* report, const ContextSet* set) {
    const CT600ManagementExpenses& m = calculator_->return_record->management_expenses;
    CXBRLTableRow* row = LabelledRow(table_, "Expenses carried forward");
    // A balance of zero or less prints as a dash in the total column. It gets no tag, and the
    // split columns stay blank.
    if (!IsAboveZero(m.cf_total)) {
        row->AddValue(kTotal, "-")->SetUsingString(WholeAmountZeroLayout);
        return;
    }
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    // With a balance above zero both parts print, a zero part included. Their tags depend on the
    // taxonomy, while the total below is tagged in any case.
    if (calculator_->split_columns != 0) {
        CXBRLDataValue* pre = AddFigure(row, kPre, m.cf_pre, WholeAmountZeroLayout);
        CXBRLDataValue* post = AddFigure(row, kPost, m.cf_post, WholeAmountZeroLayout);
        if (LossReformTagged()) {
            Tag(pre, kManagementExpensesBalance, money, CarriedForward(set, PreLossReformQualifiers));
            Tag(post, kManagementExpensesBalance, money, CarriedForward(set, PostLossReformQualifiers));
        }
    }
    Tag(AddFigure(row, kTotal, m.cf_total, WholeAmountZeroLayout), kManagementExpensesBalance, money,
        CarriedForward(set, NoQualifiers));
}

void CCorpTaxSectionManagementExpenses::AddRows(CCorpTaxReportContext* report) {
    const CorpTaxCalcManagementExpenses& calc = *calculator_;
    const CT600ManagementExpenses& m = calc.return_record->management_expenses;
    // The amount used comes from the return's deductions and reliefs, not from its management
    // expenses record like the other figures.
    const double utilised = calc.return_record->deductions_and_reliefs.ManagementExpenses;
    const bool reformTags = LossReformTagged();
    const ContextSet* set = report->GetManagementExpensesContextSet(static_cast<std::int32_t>(GetCTAPNo()));
    const CXBRLAttributes* money = report->MoneyAttributes.get();
    // For the tagged deductions, which print negated; the balances and the expenses incurred use
    // the plain money attributes.
    const CXBRLAttributes* plus = report->MoneyPlusSignAttributes.get();
    // The carried-forward rows closed by a double line: where a subtotal equals the balance the note ends there.
    const auto close = [&] {
        // Draws no line above the balance; a caller that wants one adds it first. After this the
        // note is finished, so the early callers return at once.
        AddCarriedForwardRows(report, set);
        AddDoubleLineRow(table_, kTotal);
    };
    // An unlabelled running total under a single line. Zero or less shows as a dash, and the row
    // is never tagged.
    const auto subtotalRow = [&](double subtotal) {
        AddSingleLineRow(table_, kTotal);
        CXBRLTableRow* row = table_->CreateRow();
        if (IsAboveZero(subtotal)) AddFigure(row, kTotal, subtotal, WholeAmountZeroLayout);
        else row->AddValue(kTotal, "-")->SetUsingString(WholeAmountZeroLayout);
    };

    if (!IsNil(m.incurred_total)) {
        CXBRLTableRow* row = LabelledRow(table_, "Expenses incurred");
        // The split of the year's expenses has its own flag, independent of the one for the
        // balances. A part prints only when it is above zero.
        if (calc.split_incurred != 0) {
            if (IsAboveZero(m.incurred_pre)) {
                CXBRLDataValue* pre = AddFigure(row, kPre, m.incurred_pre, WholeAmountZeroLayout);
                if (reformTags)
                    Tag(pre, kManagementExpensesExpensesOfPeriod, money, Period(set, PreLossReformQualifiers));
            }
            if (IsAboveZero(m.incurred_post)) {
                CXBRLDataValue* post = AddFigure(row, kPost, m.incurred_post, WholeAmountZeroLayout);
                if (reformTags)
                    Tag(post, kManagementExpensesExpensesOfPeriod, money, Period(set, PostLossReformQualifiers));
            }
        }
        CXBRLDataValue* total = AddFigure(row, kTotal, m.incurred_total, WholeAmountZeroLayout);
        // Here even the unqualified total waits for taxonomy 25, whereas the totals of the
        // brought-forward and carried-forward balances do not.
        if (reformTags) Tag(total, kManagementExpensesExpensesOfPeriod, money, Period(set, NoQualifiers));
    }
    if (!IsNil(m.surrendered))
        Tag(AddFigure(LabelledRow(table_, "Group relief"), kTotal, -m.surrendered, WholeAmountZeroLayout),
            kManagementExpensesSurrenderedAsGroupRelief, plus, Period(set, NoQualifiers));
    // A subtotal is needed only when both rows printed; with one of them nil, the other row
    // already shows the result.
    if (!IsNil(m.incurred_total) && !IsNil(m.surrendered)) {
        // When the subtotal is already the closing balance, the balance row takes its place and
        // the note ends. With 10,000 incurred, 4,000 surrendered and 6,000 in both compared
        // figures, the 6,000 prints once, labelled as carried forward. The comparison is exact, so
        // any difference in the amounts leads on to the full layout.
        if (calc.incurred_less_group_relief == calc.expenses_carried_forward) {
            AddSingleLineRow(table_, kTotal);
            close();
            return;
        }
        subtotalRow(calc.incurred_less_group_relief);
    }
    if (!IsNil(m.bf_total)) {
        CXBRLTableRow* row = LabelledRow(table_, "Expenses brought forward");
        // Both opening parts print when the balances are split, even at zero, unlike the parts of
        // the expenses incurred.
        if (calc.split_columns != 0) {
            CXBRLDataValue* pre = AddFigure(row, kPre, m.bf_pre, WholeAmountZeroLayout);
            CXBRLDataValue* post = AddFigure(row, kPost, m.bf_post, WholeAmountZeroLayout);
            if (reformTags) {
                Tag(pre, kManagementExpensesBalance, money, BroughtForward(set, PreLossReformQualifiers));
                Tag(post, kManagementExpensesBalance, money, BroughtForward(set, PostLossReformQualifiers));
            }
        }
        Tag(AddFigure(row, kTotal, m.bf_total, WholeAmountZeroLayout), kManagementExpensesBalance, money,
            BroughtForward(set, NoQualifiers));
    }
    // The brought-forward balance needs a second subtotal once it stands beside another figure.
    // With 5,000 brought forward alone there is none; with 6,000 incurred as well, the
    // calculator's combined figure follows. Expenses surrendered from the brought-forward balance
    // call for it in any case.
    if ((!IsNil(m.bf_total) && !IsNil(m.surrendered)) || !IsNil(m.bf_surrendered) ||
        (!IsNil(m.bf_total) && !IsNil(m.incurred_total))) {
        // The same shortcut as after group relief: a combined figure equal to the closing balance
        // is printed only as that balance.
        if (calc.with_brought_forward == calc.expenses_carried_forward) {
            AddSingleLineRow(table_, kTotal);
            close();
            return;
        }
        subtotalRow(calc.with_brought_forward);
    }
    // Printed negated as a deduction but not tagged, unlike the two surrender rows.
    if (!IsNil(utilised))
        AddFigure(LabelledRow(table_, "Expenses utilised"), kTotal, -utilised, WholeAmountZeroLayout);
    if (!IsNil(m.bf_surrendered))
        Tag(AddFigure(LabelledRow(table_, "Expenses b/fwd surrendered to group"), kTotal, -m.bf_surrendered,
                      WholeAmountZeroLayout),
            kExcessManagementExpensesCarriedForwardSurrendered, plus, Period(set, NoQualifiers));
    // Reached with this equality only when the combined subtotal above was skipped, since that
    // branch would already have returned on it.
    if (!IsNil(utilised) && calc.with_brought_forward == calc.expenses_carried_forward) {
        close();
        return;
    }
    // The full ending: lines under the total and, with split balances, under "Pre" and "Post",
    // then the balance itself.
    AddRulesRow(table_, calc.split_columns != 0);
    close();
}

// ---- Losses on intangible fixed assets ----------------------------------------------------------------------------

void CCorpTaxSectionIntangibleFixedAssetsLosses::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    ctap_data_ = CTAPDataOf(report);
    calculator_ = ctap_data_ != nullptr ? ctap_data_->intangibleFixedAssets : nullptr;
    // HasLosses alone decides whether the note appears; no report option is consulted here.
    if (calculator_ == nullptr || !calculator_->HasLosses()) return;
    StartNote(report, "LossesOnIntangibleFixAssets", " SUMMARY OF LOSSES ON INTANGIBLE FIXED ASSETS",
              "Summary Of Losses On Intangible Fixed Assets");
    table_ = CreateTable();
    CreateSplitColumns(table_, description_column_, pre_reform_column_, post_reform_column_, total_column_);

    const CorpTaxCalcIntangibleFixedAssets& c = *calculator_;
    const bool split = c.split_columns != 0;
    const bool tags = LossReformTagged();
    // This note uses the contexts of the company itself, where the other two ask for the property
    // business or management expenses set.
    const ContextSet* set = report->GetCompanyContextSet(static_cast<std::int32_t>(GetCTAPNo()));
    const CXBRLAttributes* plus = report->MoneyPlusSignAttributes.get();
    // Every tag of this note passes through here, so below taxonomy 25 the whole note is untagged.
    // The figure is added while the argument is evaluated, so it prints whether or not the tag
    // follows.
    const auto tagged = [&](CXBRLDataValue* value, const char* element, const CXBRLContext* at) {
        if (tags) Tag(value, element, plus, at);
    };

    if (!IsNil(c.losses_brought_forward)) {
        CXBRLTableRow* row = LabelledRow(table_, "Losses brought forward");
        // Before and after the reform are told apart by element here, not by qualifier, so both
        // parts use the unqualified context. Using one element for both would put two values on
        // the same fact.
        if (split && IsAboveZero(c.brought_forward_pre))
            tagged(AddFigure(row, kPre, c.brought_forward_pre, WholeAmountZeroLayout),
                   kIntangibleFixedAssetsPre_lossReformNon_tradingLossesOnIntangibleFixedAssets,
                   BroughtForward(set, NoQualifiers));
        if (split && IsAboveZero(c.brought_forward_post))
            tagged(AddFigure(row, kPost, c.brought_forward_post, WholeAmountZeroLayout),
                   kIntangibleFixedAssetsPost_lossReformNon_tradingLossesOnIntangibleFixedAssets,
                   BroughtForward(set, NoQualifiers));
        // The totals of this note are printed only; tags go to the split parts of the opening and
        // closing balances.
        AddFigure(row, kTotal, c.losses_brought_forward, WholeAmountLayout);
    }
    if (!IsNil(c.losses_incurred)) {
        CXBRLTableRow* row = LabelledRow(table_, "Losses incurred");
        // The split of the year's losses follows its own flag and is untagged. A part of zero
        // leaves its column blank.
        if (c.split_incurred != 0 && IsAboveZero(c.incurred_pre))
            AddFigure(row, kPre, c.incurred_pre, WholeAmountZeroLayout);
        if (c.split_incurred != 0 && IsAboveZero(c.incurred_post))
            AddFigure(row, kPost, c.incurred_post, WholeAmountZeroLayout);
        AddFigure(row, kTotal, c.losses_incurred, WholeAmountLayout);
    }
    // The calculator's amount is negated to show as a deduction: 3,000 utilised is written as
    // -3,000. The two surrender rows below do the same.
    if (!IsNil(c.losses_utilised))
        AddFigure(LabelledRow(table_, "Losses utilised"), kTotal, -c.losses_utilised, WholeAmountLayout);
    if (!IsNil(c.losses_surrendered))
        AddFigure(LabelledRow(table_, "Losses surrendered"), kTotal, -c.losses_surrendered, WholeAmountLayout);
    if (!IsNil(c.brought_forward_surrendered))
        AddFigure(LabelledRow(table_, "Losses b/fwd surrendered"), kTotal, -c.brought_forward_surrendered,
                  WholeAmountLayout);
    // The closing lines and balance always follow once the note has started, even when no row
    // above them printed.
    AddRulesRow(table_, split);
    CXBRLTableRow* row = LabelledRow(table_, "Losses carried forward");
    // Both closing parts print at zero too, where the opening ones need an amount above zero. They
    // reuse the opening elements in the carried-forward context.
    if (split) {
        tagged(AddFigure(row, kPre, c.carried_forward_pre, WholeAmountZeroLayout),
               kIntangibleFixedAssetsPre_lossReformNon_tradingLossesOnIntangibleFixedAssets,
               CarriedForward(set, NoQualifiers));
        tagged(AddFigure(row, kPost, c.carried_forward_post, WholeAmountZeroLayout),
               kIntangibleFixedAssetsPost_lossReformNon_tradingLossesOnIntangibleFixedAssets,
               CarriedForward(set, NoQualifiers));
    }
    AddFigure(row, kTotal, c.losses_carried_forward, WholeCurrencyLayout);
    AddDoubleLineRow(table_, kTotal);
}
