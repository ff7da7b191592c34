// The CTAP result record as JSON, each member under its own name, money to the penny; and the CTAP's tax lines as
// the return states them.
#include "CtapJson.h"

#include "taxdata/TaxRateTable.h"

#include "Practice.h"
#include "busobjects/AIALimitCalculation.h"
#include "ctax/figures.h"
#include "recordstore/kqhelpers.h"

namespace host {

double Money(double amount) {
    // Adding 0 turns a rounded -0.00 into 0.00.
    return kqround(amount, 2, 2) + 0.0;
}

namespace {
using nlohmann::json;

std::string Text(const char* s, size_t n) { size_t k = 0; while (k < n && s[k] != 0) ++k; return std::string(s, k); }
json ApData(const ap_data& p) {
    json j;
    j["wdv_bf"] = Money(p.wdv_bf);
    j["add"] = Money(p.add);
    j["add_aia"] = Money(p.add_aia);
    j["add_aia_fy1"] = Money(p.add_aia_fy1);
    j["add_aia_fy2"] = Money(p.add_aia_fy2);
    j["add_aia_fy3"] = Money(p.add_aia_fy3);
    j["add_fya"] = Money(p.add_fya);
    j["add_fya40"] = Money(p.add_fya40);
    j["add_fya100"] = Money(p.add_fya100);
    j["disp"] = Money(p.disp);
    j["wda"] = Money(p.wda);
    j["fya"] = Money(p.fya);
    j["fya40"] = Money(p.fya40);
    j["fya100"] = Money(p.fya100);
    j["bchg"] = Money(p.bchg);
    j["wdvcf"] = Money(p.wdvcf);
    j["aia"] = Money(p.aia);
    j["fromLLP"] = Money(p.fromLLP);
    j["last_yr"] = static_cast<long long>(p.last_yr);
    j["alldisp"] = static_cast<long long>(p.alldisp);
    j["balca"] = static_cast<long long>(p.balca);
    j["mergeassets"] = static_cast<long long>(p.mergeassets);
    j["write_off_small_pool_value"] = Money(p.write_off_small_pool_value);
    return j;
}
json Slice(const FinancialYearSlice& s) {
    json j;
    j["spare_lead"] = json::array();
    for (auto v : s.spare_lead) j["spare_lead"].push_back(static_cast<long long>(v));
    j["days_in_year"] = static_cast<long long>(s.days_in_year);
    j["limit_year_days"] = static_cast<long long>(s.limit_year_days);
    j["starting_limit_year_days"] = static_cast<long long>(s.starting_limit_year_days);
    j["days"] = static_cast<long long>(s.days);
    j["upper_limit"] = Money(s.upper_limit);
    j["lower_limit"] = Money(s.lower_limit);
    j["rate_a"] = s.rate_a;
    j["rate"] = s.rate;
    j["small_profits_rate"] = s.small_profits_rate;
    j["fraction_numerator"] = static_cast<long long>(s.fraction_numerator);
    j["fraction_denominator"] = static_cast<long long>(s.fraction_denominator);
    j["profits"] = Money(s.profits);
    j["second_profits"] = Money(s.second_profits);
    j["fii"] = Money(s.fii);
    j["starting_upper_limit"] = Money(s.starting_upper_limit);
    j["starting_lower_limit"] = Money(s.starting_lower_limit);
    j["starting_rate"] = s.starting_rate;
    j["starting_numerator"] = static_cast<long long>(s.starting_numerator);
    j["starting_denominator"] = static_cast<long long>(s.starting_denominator);
    j["rate_b"] = s.rate_b;
    j["ring_fence_numerator"] = static_cast<long long>(s.ring_fence_numerator);
    j["ring_fence_denominator"] = static_cast<long long>(s.ring_fence_denominator);
    j["rate_c"] = s.rate_c;
    j["rate_d"] = s.rate_d;
    j["rate_e"] = s.rate_e;
    j["rate_f"] = s.rate_f;
    return j;
}
}  // namespace

nlohmann::json CtapToJson(const ctap_datastruct& r) {
    json j;
    j["fy_slices"] = json::array();
    if (r.fy_slices != nullptr) for (int i = 0; i < 2; ++i) j["fy_slices"].push_back(Slice(r.fy_slices[i]));
    if (r.motor_pool != nullptr) j["motor_pool"] = ApData(*r.motor_pool);
    if (r.general_pool != nullptr) j["general_pool"] = ApData(*r.general_pool);
    if (r.special_pool != nullptr) j["special_pool"] = ApData(*r.special_pool);
    j["computed"] = static_cast<long long>(r.computed);
    j["ctap_no"] = static_cast<long long>(r.ctap_no);
    j["row_ctap_no"] = static_cast<long long>(r.row_ctap_no);
    j["ctap_start"] = IsoDate(r.ctap_start.GetDay());
    j["ctap_end"] = IsoDate(r.ctap_end.GetDay());
    j["period_start"] = IsoDate(r.period_start.GetDay());
    j["period_end"] = IsoDate(r.period_end.GetDay());
    j["row_factor"] = r.row_factor;
    j["trading_days_fraction"] = r.trading_days_fraction;
    j["period_share"] = r.period_share;
    j["year_factor"] = r.year_factor;
    j["sch_d_case1"] = Money(r.sch_d_case1);
    j["trading_losses_bf"] = Money(r.trading_losses_bf);
    j["trading_losses_bf_pre"] = Money(r.trading_losses_bf_pre);
    j["trading_losses_bf_post"] = Money(r.trading_losses_bf_post);
    j["trading_losses_used"] = Money(r.trading_losses_used);
    j["terminal_loss"] = Money(r.terminal_loss);
    j["trading_losses_cf"] = Money(r.trading_losses_cf);
    j["trading_losses_cf_pre"] = Money(r.trading_losses_cf_pre);
    j["trading_losses_cf_post"] = Money(r.trading_losses_cf_post);
    j["losses_split_skipped"] = static_cast<long long>(r.losses_split_skipped);
    j["fy1_year"] = static_cast<long long>(r.fy1_year);
    j["fy2_year"] = static_cast<long long>(r.fy2_year);
    j["fy1_rate"] = r.fy1_rate;
    j["fy2_rate"] = r.fy2_rate;
    j["fy1_days"] = static_cast<long long>(r.fy1_days);
    j["fy2_days"] = static_cast<long long>(r.fy2_days);
    j["rd_credit_loss_surrendered"] = Money(r.rd_credit_loss_surrendered);
    j["second_credit_loss_surrendered"] = Money(r.second_credit_loss_surrendered);
    j["land_remediation_loss_surrendered"] = Money(r.land_remediation_loss_surrendered);
    j["losses_claimed_a"] = Money(r.losses_claimed_a);
    j["losses_claimed_b"] = Money(r.losses_claimed_b);
    j["loss_for_group_relief"] = Money(r.loss_for_group_relief);
    j["loan_relationships"] = Money(r.loan_relationships);
    j["sch_d_case6"] = Money(r.sch_d_case6);
    j["investment_income"] = Money(r.investment_income);
    j["taxed_income"] = Money(r.taxed_income);
    j["property_income_accounts"] = Money(r.property_income_accounts);
    j["sch_a_net"] = Money(r.sch_a_net);
    j["sch_a_profit"] = Money(r.sch_a_profit);
    j["rents"] = Money(r.rents);
    j["property_expenses"] = Money(r.property_expenses);
    j["property_allowances"] = Money(r.property_allowances);
    j["property_charges"] = Money(r.property_charges);
    j["sch_a_losses_bf"] = Money(r.sch_a_losses_bf);
    j["sch_a_losses_entered"] = Money(r.sch_a_losses_entered);
    j["sch_a_losses_entered_prev"] = Money(r.sch_a_losses_entered_prev);
    j["sch_a_losses_cf"] = Money(r.sch_a_losses_cf);
    j["sch_a_losses_other"] = Money(r.sch_a_losses_other);
    j["gains_for_period"] = Money(r.gains_for_period);
    j["capital_loss_for_period"] = Money(r.capital_loss_for_period);
    j["capital_losses_bf"] = Money(r.capital_losses_bf);
    j["capital_losses_cf"] = Money(r.capital_losses_cf);
    // Of a CTAP across 1 April 2020 only, once stated: its gains accruing before that date.
    if (r.gains_before_april_2020_stated != 0) j["gains_before_1_april_2020"] = Money(r.gains_before_april_2020);
    j["net_chargeable_gains"] = Money(GetNetChargeableGains(&r));
    j["total_profits"] = Money(r.total_profits);
    j["loss_against_total_profits"] = Money(r.loss_against_total_profits);
    j["trade_charges"] = Money(r.trade_charges);
    j["non_trade_charges"] = Money(r.non_trade_charges);
    j["trade_charges_kind0"] = Money(r.trade_charges_kind0);
    j["non_trade_charges_kind0"] = Money(r.non_trade_charges_kind0);
    j["trade_charges_kind1"] = Money(r.trade_charges_kind1);
    j["non_trade_charges_kind1"] = Money(r.non_trade_charges_kind1);
    j["trade_charges_excess_post"] = Money(r.trade_charges_excess_post);
    j["charges_unrelieved"] = Money(r.charges_unrelieved);
    j["trade_charges_used"] = Money(r.trade_charges_used);
    j["trade_charges_cf"] = Money(r.trade_charges_cf);
    j["trade_charges_bf"] = Money(r.trade_charges_bf);
    j["pcct"] = Money(r.pcct);
    j["fii_fy1"] = Money(r.fii_fy1);
    j["fii_fy2"] = Money(r.fii_fy2);
    j["charges_kind3"] = Money(r.charges_kind3);
    j["charges_kind4"] = Money(r.charges_kind4);
    j["charges_kind5"] = Money(r.charges_kind5);
    j["associates_fy1"] = static_cast<long long>(r.associates_fy1);
    j["associates_fy2"] = static_cast<long long>(r.associates_fy2);
    j["associates_used_fy1"] = static_cast<long long>(r.associates_used_fy1);
    j["associates_used_fy2"] = static_cast<long long>(r.associates_used_fy2);
    // The 51% group companies the CTAP counts, by the computation's own rule.
    j["group_companies"] = static_cast<long long>(GroupCompaniesOf(r));
    j["group_companies_apart"] = static_cast<long long>(r.group_companies_apart);
    j["marginal_relief"] = Money(r.marginal_relief);
    j["marginal_relief_starting"] = Money(r.marginal_relief_starting);
    j["act_paid"] = Money(r.act_paid);
    j["act_bf"] = Money(r.act_bf);
    j["act_carried_back"] = Money(r.act_carried_back);
    j["act_brought_back"] = Money(r.act_brought_back);
    j["act_bf_excess"] = Money(r.act_bf_excess);
    j["act_surplus"] = Money(r.act_surplus);
    j["act_set_off"] = Money(r.act_set_off);
    j["act_cf"] = Money(r.act_cf);
    j["tax_calculation_figure"] = Money(r.tax_calculation_figure);
    j["reconciliation_figure"] = Money(r.reconciliation_figure);
    j["motor_balancing_charges"] = Money(r.motor_balancing_charges);
    j["motor_balancing_allowances"] = Money(r.motor_balancing_allowances);
    j["motor_wda"] = Money(r.motor_wda);
    j["balancing_charges"] = Money(r.balancing_charges);
    j["balancing_allowances"] = Money(r.balancing_allowances);
    j["wda"] = Money(r.wda);
    j["sba_wda"] = Money(r.sba_wda);
    j["fya_expenditure"] = Money(r.fya_expenditure);
    j["non_fya_expenditure"] = Money(r.non_fya_expenditure);
    j["iba_allowances"] = Money(r.iba_allowances);
    j["iba_charges"] = Money(r.iba_charges);
    j["aba_allowances"] = Money(r.aba_allowances);
    j["aba_charges"] = Money(r.aba_charges);
    j["pre_date_adjustment_old"] = Money(r.pre_date_adjustment_old);
    j["pre_date_adjustment_new"] = Money(r.pre_date_adjustment_new);
    j["act_written_off"] = Money(r.act_written_off);
    j["shadow_act_bf"] = Money(r.shadow_act_bf);
    j["shadow_act_cf"] = Money(r.shadow_act_cf);
    j["shadow_act_brought_back"] = Money(r.shadow_act_brought_back);
    j["shadow_act_carried_back"] = Money(r.shadow_act_carried_back);
    j["shadow_act_paid"] = Money(r.shadow_act_paid);
    j["shadow_act_excess"] = Money(r.shadow_act_excess);
    j["shadow_act_surplus"] = Money(r.shadow_act_surplus);
    j["shadow_act_set_off"] = Money(r.shadow_act_set_off);
    j["act_limited"] = static_cast<long long>(r.act_limited);
    j["spare_after_act_limited"] = json::array();
    for (auto v : r.spare_after_act_limited) j["spare_after_act_limited"].push_back(static_cast<long long>(v));
    j["environmental_fya"] = static_cast<long long>(r.environmental_fya);
    j["environmental_fya_kept"] = static_cast<long long>(r.environmental_fya_kept);
    j["pooled_additions_100"] = Money(r.pooled_additions_100);
    j["restricted_allowances"] = json::array();
    for (const auto& a : r.restricted_allowances)
        j["restricted_allowances"].push_back(json{{"pooled_allowance", Money(a.pooled_allowance)},
                                                  {"non_pooled_allowance", Money(a.non_pooled_allowance)},
                                                  {"charges", Money(a.charges)}});
    j["exchange_rate"] = r.exchange_rate;
    // A claim to building allowances is made ("Y") or not ("N"): a flag never kept reads as no claim, as everywhere.
    j["building_allowances_flag"] = std::string(1, r.building_allowances_flag == 'Y' ? 'Y' : 'N');
    j["currency_factor"] = r.currency_factor;
    j["ct200_tax_office_prefix"] = Text(r.field_10, sizeof r.field_10);
    j["ct200_tax_district"] = Text(r.field_11, sizeof r.field_11);
    j["ct200_tax_reference"] = Text(r.field_12, sizeof r.field_12);
    j["long_life_assets_allowances"] = Money(r.field_96);
    j["long_life_assets_balancing_charges"] = Money(r.field_97);
    j["long_life_assets_expenditure"] = Money(r.field_98);
    j["override_gp_wdvbf"] = static_cast<long long>(r.override_gp_wdvbf);
    j["brought_forward_marker"] = static_cast<long long>(r.field_229);
    j["aia_limit"] = Money(r.aia_limit);
    j["aia_used"] = Money(r.aia_used);
    j["aia_limit_override"] = static_cast<long long>(r.aia_limit_override);
    j["merge_cut_off"] = static_cast<long long>(r.merge_cut_off);
    j["aia_additions_40_percent"] = Money(r.aia_additions_40_percent);
    j["deficitBroughtBackUsed"] = Money(r.deficitBroughtBackUsed);
    return j;
}

nlohmann::json ReturnCompanyJson(const ctap_datastruct& r) {
    const CT600Struct* record = ctax::ReturnRecordOf(r);
    if (record == nullptr) return nullptr;
    const CT600CompanyInformation& ci = record->company_information;
    json address = json::array();
    for (const auto& line : ci.address) address.push_back(Text(line, sizeof line));
    return json{{"company_name", Text(ci.company_name, sizeof ci.company_name)},
                {"registration_number", Text(ci.registration_number, sizeof ci.registration_number)},
                {"address", address}};
}

nlohmann::json TaxLinesToJson(const TaxLines& t) {
    json j;
    j["years"] = json::array();
    for (const SliceTax& y : t.years) {
        if (!y.present) continue;
        j["years"].push_back(json{{"financial_year", y.financial_year},
                                  {"profits", y.profits},
                                  {"taxed_profits", y.taxed_profits},
                                  {"rate", y.rate},
                                  {"tax_at_rate", y.main},
                                  {"ring_fence_tax", y.ring_fence},
                                  {"northern_ireland_tax", y.northern_ireland},
                                  {"tax", y.tax}});
        // Each part of the year's profits taxed at a rate of its own.
        json parts = json::array();
        const auto addPart = [&parts](const char* kind, const TaxedPart& p) {
            if (p.profits > 0)
                parts.push_back(json{{"kind", kind}, {"profits", p.profits}, {"rate", p.rate}, {"tax", p.tax}});
        };
        addPart("main", y.main_part);
        addPart("ring_fence", y.ring_fence_part);
        addPart("northern_ireland", y.northern_ireland_part);
        j["years"].back()["parts"] = parts;
        // A year past the rate table's last is taxed at that year's rates, carried forward: said, not assumed.
        if (y.financial_year > taxdata::LastFinancialYearWithRates())
            j["years"].back()["rates_assumed_from_financial_year"] = taxdata::LastFinancialYearWithRates();
    }
    j["corporation_tax"] = t.corporation_tax;
    j["marginal_relief"] = t.marginal_relief;
    j["ncd_tax_higher"] = t.ncd_tax_higher;
    j["ct_chargeable"] = t.chargeable;
    if (t.payable_known) {
        j["reliefs_in_terms_of_tax"] = t.reliefs;
        j["community_investment_relief"] = t.community_investment_relief;
        j["double_taxation_relief"] = t.double_taxation_relief;
        j["group_relief"] = t.group_relief;
        j["group_relief_carried_forward"] = t.group_relief_carried_forward;
        j["reliefs_limited"] = t.reliefs_limited;
        j["net_corporation_tax_liability"] = t.net_liability;
        j["tax_chargeable"] = t.tax_chargeable;
        j["income_tax_deducted"] = t.income_tax_deducted;
        j["tax_payable"] = t.tax_payable;
        j["income_tax_repayable"] = t.income_tax_repayable;
        j["research_and_development_credit"] = t.research_and_development_credit;
        j["creatives_tax_credit"] = t.creatives_tax_credit;
        j["total_credits"] = t.total_credits;
        j["tax_outstanding"] = t.tax_outstanding;
        j["payable_rd_tax_credit"] = t.payable_rd_tax_credit;
        j["payable_rd_expenditure_credit"] = t.payable_rd_expenditure_credit;
        j["payable_creatives_tax_credit"] = t.payable_creatives_tax_credit;
        j["repayment_of_corporation_tax"] = t.repayment_of_corporation_tax;
    }
    return j;
}

nlohmann::json CtapFiguresJson(G_CURRENCY* client, const ctap_datastruct& record) {
    nlohmann::json c = CtapToJson(record);
    // The tax lines as the return states them; their marginal relief is the record's, to the penny.
    c.update(TaxLinesToJson(ReadTaxLines(client, record)));
    c["return_company_information"] = ReturnCompanyJson(record);
    // The losses and deficits brought forward set against total profits, and what is carried forward of them.
    if (const CT600Struct* r = ctax::ReturnRecordOf(record); r != nullptr) {
        const CT600DeductionsAndReliefs& d = r->deductions_and_reliefs;
        c["losses_brought_forward"] = json{
            {"trading_losses_claimed_against_total_profits", Money(d.TradingLossesCarriedForwardClaimed)},
            {"deficits_claimed_against_total_profits", Money(d.CarriedForwardNonTradeDeficits)},
            {"deficits_against_non_trading_profits", Money(r->income.b.NonTradeDeficitsBroughtForward)},
            {"deficits_brought_forward", Money(r->schedule_d_case_3.record.bf_total)},
            {"deficits_carried_forward", Money(r->schedule_d_case_3.record.cf_total)},
            {"deficits_carried_back", Money(r->schedule_d_case_3.record.carried_back)},
            {"deficits_brought_back", Money(r->schedule_d_case_3.record.brought_back)},
            {"intangibles_losses_deducted", Money(d.NonTradingLosses)},
            {"intangibles_losses_brought_forward", Money(r->non_trading_intangible_fixed_assets.loss_bf)},
            {"intangibles_losses_carried_forward", Money(r->non_trading_intangible_fixed_assets.loss_cf)},
            {"management_expenses_deducted", Money(d.ManagementExpenses)},
            {"management_expenses_brought_forward", Money(r->management_expenses.bf_total)},
            {"management_expenses_carried_forward", Money(r->management_expenses.cf_total)},
            {"property_losses_deducted", Money(d.ScheduleALosses)},
            {"property_losses_brought_forward", Money(r->schedule_a_losses.record.brought_forward)},
            {"property_losses_carried_forward", Money(r->schedule_a_losses.record.carried_forward)},
            {"capital_losses_held_back", Money(record.capital_losses_held_back)}};
    }
    // The AIA the CTAP's pools were given, where the record's running total was not kept with them.
    if (!(record.aia_used > 0)) {
        double given = 0;
        for (const ap_data* pool : {record.general_pool, record.special_pool})
            if (pool != nullptr) given += pool->aia;
        c["aia_used"] = Money(given);
    }
    // The record keeps a limit only where one was keyed over the law's; otherwise the CTAP's limit is the law's.
    if (record.aia_limit_override != 1 && client != nullptr)
        c["aia_limit"] = Money(CAIALimitCalculation().GetAIALimit(client->business_type, record.ctap_start.GetDay(),
                                                                   record.ctap_end.GetDay()));
    return c;
}

}  // namespace host
