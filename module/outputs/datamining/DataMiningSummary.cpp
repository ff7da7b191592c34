// The summary of a CTAP's return for the data-mining record: fifteen extractors in a fixed order, each refreshing
// the pages its fields depend on before copying them.
#include <algorithm>
#include <string>
#include <vector>

#include "bustax/btshfunctions.h"
#include "bustax/xsdsearch.h"
#include "busobjects/ClaimsForCapitalAllowances.h"
#include "busobjects/Reconciliation.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/UpdateCT600Values.h"
#include "outputs/ct600/CT600MainPages.h"
#include "outputs/ct600/CT600RequiredPages.h"
#include "outputs/datamining/DataMiningWriter.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/return/IndicatorsDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/return/TaxCalculation.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "practice/addressbook.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/LegislationDates.h"

namespace {

// These codes are compared with repayment_claimed, where 0 is handled like 24. IsSet also accepts
// 22 as a yes, so changing kRepaymentYes changes each flag that is written through IsSet.
constexpr std::uint16_t kRepaymentYes = 22;
constexpr std::uint16_t kRepaymentNo = 23;
constexpr std::uint16_t kRepaymentAsComputed = 24;
constexpr int kPageB = 1;  // CT600B among the twelve supplementary pages

// A tick or a yes answer of the summary page.
bool IsSet(std::uint16_t value) { return value == 1 || value == kRepaymentYes; }

// Floors an amount at nil: -120.0 gives 0.0 and 120.0 comes back unchanged.
double Positive(double value) { return kqdoubcmp(value, 0.0) > 0 ? value : 0.0; }

// Copies one CTAP's return record into the byte image. It holds references to both and owns
// neither, so they must outlive Run. The offsets are plain numbers that have to agree with the
// field table of the record, and Put copies as many bytes as its value has without checking
// bounds, so a value of the wrong width would spill into the next field.
class SummaryFiller {
public:
    // Both pointers are dereferenced in the initialiser list and must not be null;
    // FillDataMiningSummary tests the record before it constructs the filler. The CTAP is kept in
    // two forms because the page readers take the code, while the reconciliation and the capital
    // allowance claims are looked up by the enumeration value.
    SummaryFiller(DVAR1460_CTTOTS_TLD* s, std::int32_t code, CT600Struct* r)
        : s_(*s), code_(code), r_(*r), ctap_(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code)) {}

    // The order matters. Several extractors make no load call of their own and use what earlier
    // ones left in the record, as ReliefsInTermsOfTax does with the deductions read by
    // TaxCalculationFields. Repayments has to come after TaxReconciliation, because it may set
    // field 1475, written there, back to 0.
    void Run() {
        IdentityAndReturnFlags();
        Turnover();
        Income();
        ChargeableGains();
        DeductionsAndReliefs();
        TaxCalculationFields();
        ReliefsInTermsOfTax();
        TaxOutstanding();
        TaxReconciliation();
        Indicators();
        ResearchAndCreativeExpenditure();
        CapitalAllowances();
        QualifyingExpenditure();
        Losses();
        Repayments();
    }

private:
    // Stores the eight bytes of the double without rounding. Most money offsets are not multiples
    // of eight, which works because Put copies bytes instead of writing through a double pointer.
    void Money(std::size_t offset, double value) { s_.Put<double>(offset, value); }

    // Field 14 or 95: the schema's text of a 1-based reason code; left empty when the schema is not installed or
    // the code is not one of its items.
    void ReasonText(const XSDSearch& xsd, const char* list, std::uint16_t code, std::size_t offset) {
        const std::vector<std::string> items = xsd.GetXSDEnumerationItemList(list, true);
        // The lower bound also protects the index below: with code 0, code - 1u would wrap to a
        // huge unsigned number. With three items, code 3 reads items[2] and code 4 is refused.
        if (code < 1 || code > items.size()) return;
        s_.PutText(offset, items[code - 1u].c_str());
    }

    void IdentityAndReturnFlags() {
        (void)ReadSummary(code_);
        // This is a reference into the record, not a copy, so later reads through it see whatever
        // the page holds at that moment.
        const CT600Summary& sum = r_.summary;
        s_.Put<std::int32_t>(dm::kCompanyType, r_.company_information.company_kind);
        bool repaymentDue = sum.repayment_claimed == kRepaymentYes;
        if (sum.repayment_claimed == kRepaymentAsComputed || sum.repayment_claimed == 0) {
            (void)ReadRepaymentClaims(code_);
        }
        s_.PutFlag(dm::kRepaymentDue, repaymentDue);
        s_.PutFlag(5, IsSet(sum.repayment_earlier_period));
        s_.PutFlag(6, IsSet(sum.more_than_one_return));
        s_.PutFlag(7, IsSet(sum.estimated_figures));
        s_.PutFlag(8, IsSet(sum.group_not_small));
        s_.PutFlag(9, IsSet(sum.disclosable_avoidance_schemes));
        s_.PutFlag(10, IsSet(sum.compensating_adjustment));
        s_.PutFlag(11, IsSet(sum.sme_exemption));
        s_.PutFlag(12, IsSet(sum.accounts_for_return_period));
        s_.PutFlag(13, IsSet(sum.accounts_for_different_period));
        // The schema is opened only when at least one reason code is present, so a return without
        // reasons skips that work and its two text fields stay empty.
        if (sum.no_accounts_reason != 0 || sum.no_computation_reason != 0) {
            const TKCONF* conf = GetTkConf();
            const XSDSearch xsd(conf != nullptr ? std::string(conf->head) : std::string(), kCT600SchemaRelativePath);
            if (xsd.isLoaded()) {
                const bool thisPeriod = IsSet(sum.accounts_for_return_period);
                const bool earlier = IsSet(sum.accounts_for_different_period);
                const bool pdf = IsSet(sum.accounts_in_pdf);
                // The reason is stored in two cases: none of the three ticks is set, or the PDF
                // tick is set together with an accounts tick. A PDF tick alone, or an accounts
                // tick without the PDF tick, leaves field 14 empty.
                if (sum.no_accounts_reason != 0 && ((!thisPeriod && !earlier && !pdf) || (pdf && (thisPeriod || earlier))))
                    ReasonText(xsd, "NoAccountsReason", sum.no_accounts_reason, dm::kNoAccountsReason);
                // The PDF tick plays no part here: the reason is stored only when neither
                // computation tick is set.
                if (sum.no_computation_reason != 0 && !IsSet(sum.computation_for_return_period) &&
                    !IsSet(sum.computation_for_different_period))
                    ReasonText(xsd, "NoComputationsReason", sum.no_computation_reason, dm::kNoComputationsReason);
            }
        }
        // Fields 176 and 177 keep the low byte of the answer itself, unlike the flags above, which
        // are reduced to 0 or 1. An answer of 22 is stored here as 22, whereas field 12 would hold
        // 1, so a reader must not test these two for 1 alone.
        s_.bytes[176] = static_cast<unsigned char>(sum.computation_for_return_period & 0xFF);
        s_.bytes[177] = static_cast<unsigned char>(sum.computation_for_different_period & 0xFF);
        (void)LoadCT600DataAndRequiredPages(false);
        // The twelve entries fill bytes 178 to 189, one byte each, so entry 1 (CT600B) lands at
        // 179. The loop comes after the load call above so that it copies the page list as that
        // call leaves it.
        for (int i = 0; i < 12; ++i)
            s_.bytes[dm::kSupplementaryPages + i] =
                static_cast<unsigned char>(static_cast<std::uint16_t>(r_.summary.supplementary_page_required[i]) & 0xFF);
    }

    void Turnover() {
        // The turnover page's record: the keyed figure, the figure from the accounts and the override flag.
        double keyed = 0, accounts = 0;
        std::uint32_t overridden = 0;
        // The page is held as raw bytes: the keyed figure at 0, the accounts figure at 8 and the
        // flag at 16. These positions must follow the page's layout.
        std::memcpy(&keyed, r_.turnover.data, 8);
        std::memcpy(&accounts, r_.turnover.data + 8, 8);
        std::memcpy(&overridden, r_.turnover.data + 16, 4);
        // The flag decides, not the amounts. With 5000 keyed and 4800 in the accounts, a non-zero
        // flag stores 5000 and a zero flag 4800; a keyed 0 with the flag set is stored as 0.
        Money(dm::kTotalTurnover, overridden != 0 ? keyed : accounts);
    }

    // Makes no load call and relies on the pages as the earlier extractors left them. Field 222 is
    // the one figure here that comes from outside income block a.
    void Income() {
        const CT600IncomeBlockA& a = r_.income.a;
        Money(198, a.TradingProfits);
        Money(206, a.NetTradingProfits);
        Money(214, a.LoanRelationshipProfits);
        Money(222, r_.schedule_d_case_5.total);
        Money(230, a.PropertyIncome);
        Money(238, a.OtherIncome);
    }

    void ChargeableGains() {
        const CT600IncomeBlockB& b = r_.income.b;
        // One test selects the source of fields 246, 254 and 262 together, so gross gains, losses
        // and net gains are not mixed from two sources. Losses uses the same test for field 1371;
        // change both together. Field 270 does not depend on it.
        const bool fromResult = HasCapitalAssetsGains(code_);
        Money(246, fromResult ? b.GrossChargeableGains : b.CapitalAssetsGrossGains);
        Money(254, fromResult ? b.AllowableLosses : r_.capital_assets.AllowableLosses);
        Money(262, fromResult ? b.NetChargeableGains : b.CapitalAssetsNetGains);
        Money(270, b.ProfitsBeforeOtherDeductions);
    }

    void DeductionsAndReliefs() {
        (void)ReadDeductionsAndReliefs(code_);
        const CT600DeductionsAndReliefs& d = r_.deductions_and_reliefs;
        Money(278, d.CVSLossRelief);
        Money(286, d.ManagementExpenses);
        Money(294, d.InterestDistributions);
        Money(302, d.ScheduleALosses);
        Money(310, d.CapitalAllowances);
        Money(318, d.NonTradeDeficits.GetVal());
        Money(326, d.NonTradingLosses);
        Money(334, d.TradingLosses);
        Money(342, d.NonTradeCapitalAllowances);
        Money(350, d.QualifyingDonations);
        Money(358, d.GroupRelief);
        // Profits are copied only if at least one of these five figures is non-zero; otherwise
        // field 366 keeps the 0 from Clear, whatever d.profits holds. The other deductions do not
        // count: interest distributions alone would not cause the copy.
        if (kqdoubcmp(r_.income.b.ProfitsBeforeOtherDeductions, 0) != 0 || kqdoubcmp(d.ManagementExpenses, 0) != 0 ||
            kqdoubcmp(d.TradingLosses, 0) != 0 || kqdoubcmp(d.GroupRelief, 0) != 0 ||
            kqdoubcmp(d.QualifyingDonations, 0) != 0)
            Money(366, d.profits);
        Money(374, d.RingFencedProfitsIncluded);
        Money(382, d.CarriedForwardNonTradeDeficits);
        Money(390, d.TradingLossesCarriedForwardClaimed);
        Money(398, d.GroupReliefForCarriedForwardLosses);
    }

    // Writes one financial year's block: three rows of profit, rate and tax, 24 bytes a row. The
    // first year's nine doubles run from 430 to 501, right up to field 502. Rows that receive no
    // line are written as 0, since the array starts at zero.
    void YearLines(int yearIndex, std::size_t offset) {
        TaxCalculationLines lines;
        BuildTaxCalculationLines(yearIndex, &r_, &lines);
        double v[9] = {};
        std::vector<TaxCalculationLineTarget> targets;
        // The target takes its pointers in the reverse of the summary's order: tax, rate, profit.
        // For row 1 they are v[5], v[4] and v[3], which in the second year's block go to 546, 538
        // and 530. The pointers refer to the local array, so targets must not be kept beyond this
        // method.
        for (int i = 0; i < 3; ++i) targets.push_back({&v[3 * i + 2], &v[3 * i + 1], &v[3 * i]});
        CopyTaxCalculationLines(lines, targets);
        for (int i = 0; i < 9; ++i) Money(offset + 8 * static_cast<std::size_t>(i), v[i]);
    }

    void TaxCalculationFields() {
        (void)ReadDeductionsAndReliefs(code_);
        (void)CalculateTaxChargeable(code_);
        (void)ReadDeductions(code_);
        (void)ReadControlledForeignCompanies(code_, false);
        const CT600TaxCalculation& t = r_.tax_calculation;
        Money(406, t.franked_investment_income);
        const auto first = static_cast<std::int32_t>(t.fy1_associates);
        const auto second = static_cast<std::int32_t>(t.fy2_associates);
        // Without a rate change in the CTAP a single associates figure is stored, the larger of
        // the two; otherwise each year has its own field. For 2 and 3 associates the result is 3
        // in field 414, or 2 in 418 and 3 in 422. The fields of the case not chosen stay 0.
        if (!CTAPSpansRateChange()) {
            s_.Put<std::int32_t>(414, std::max(first, second));
        } else {
            s_.Put<std::int32_t>(418, first);
            s_.Put<std::int32_t>(422, second);
        }
        const std::int32_t year1 = t.main_lines.fy1_year;
        const std::int32_t year2 = t.main_lines.fy2_year;
        s_.Put<std::int32_t>(dm::kFinancialYearOne, year1);
        s_.Put<std::int32_t>(dm::kFinancialYearTwo, year2);
        std::vector<NonCorporateDistributionYearRows> ncd;
        if (NonCorporateDistributionRows(r_, &ncd)) {
            // The non-corporate distribution rules give the tax: the years' rows are those of the return, the
            // distributed profits at the distribution rate and the others at the underlying rate, which the
            // marginal relief is already within; their tax is the corporation tax and the charge (boxes 430 and
            // 440, box 435 nil).
            for (const NonCorporateDistributionYearRows& y : ncd) {
                // Place 0 selects the first year's block and any other place the second. Each
                // block has room for three rows (430 to 501 and 506 to 577), so count must not
                // exceed 3: a fourth row would overwrite field 502 or 578 and those after it.
                const std::size_t at = y.place == 0 ? dm::kFirstYearLines : dm::kSecondYearLines;
                for (int k = 0; k < y.count; ++k) {
                    Money(at + 24 * static_cast<std::size_t>(k), y.lines[k].profit);
                    Money(at + 24 * static_cast<std::size_t>(k) + 8, y.lines[k].rate);
                    Money(at + 24 * static_cast<std::size_t>(k) + 16, y.lines[k].tax);
                }
            }
            const double tax = NonCorporateDistributionRowsTax(ncd);
            Money(dm::kCorporationTax, tax);
            Money(dm::kMarginalRelief, 0.0);
            Money(dm::kCorporationTaxNetOfRelief, tax);
            Money(dm::kCorporationTaxChargeable, t.corporation_tax_chargeable);
            // The ordinary path below must not run after this one: it would replace the rows just
            // written and deduct the marginal relief a second time.
            return;
        }
        // A year of 0 means the CTAP has no such financial year, and its whole block stays 0.
        if (year1 != 0) YearLines(0, dm::kFirstYearLines);
        if (year2 != 0) YearLines(1, dm::kSecondYearLines);
        const double ct = t.corporation_tax;
        const double relief = r_.deductions.MarginalReliefRingFence;
        Money(dm::kCorporationTax, ct);
        Money(dm::kMarginalRelief, relief);
        // Net of relief is a plain subtraction with no floor: tax of 25000 and relief of 3000
        // store 22000.
        Money(dm::kCorporationTaxNetOfRelief, ct - relief);
        // Box 440: the corporation tax chargeable, before the reliefs in terms of tax (advance corporation tax among
        // them) and without the tax on loans to participators, which the net liability and the tax chargeable
        // (fields 650 and 682) take in.
        Money(dm::kCorporationTaxChargeable, t.corporation_tax_chargeable);
    }

    void ReliefsInTermsOfTax() {
        const CT600Deductions& d = r_.deductions;
        Money(610, d.CVSInvestmentRelief);
        Money(618, d.CommunityInvestmentRelief);
        Money(626, d.DoubleTaxationRelief);
        Money(634, d.AdvanceCorporationTax);
        Money(642, d.TotalReliefsInTermsOfTax);
    }

    void TaxOutstanding() {
        // Marks the deductions as not loaded, so this has to come before the ReadDeductions call
        // that follows. ReliefsInTermsOfTax has already copied its fields from the earlier load.
        r_.deductions.loaded = 0;
        (void)ReadDeductions(code_);
        (void)ReadControlledForeignCompanies(code_, false);
        (void)CalculateTaxChargeable(code_);
        const CT600Deductions& d = r_.deductions;
        const double s501a = r_.ring_fence_trades.TaxAt10Percent;
        const bool pageB = r_.summary.supplementary_page_required[kPageB] != 0;
        // When CT600B is required the figure keeps its sign; otherwise a negative figure becomes
        // nil. A figure of -50 is stored as -50 with the page and as 0 without it, and the sum in
        // field 682 uses the same adjusted value.
        const double s747 = pageB ? d.CFCTaxPayable : Positive(d.CFCTaxPayable);
        Money(650, d.NetCorporationTaxLiability);
        Money(658, d.TaxPayableOnLoansToParticipators);
        Money(666, s747);
        Money(674, s501a);
        // Adds up exactly what was written to fields 650, 658, 666 and 674, so the total agrees
        // with its parts: 1000 + 200 + 50 + 30 gives 1280.
        Money(682, d.NetCorporationTaxLiability + d.TaxPayableOnLoansToParticipators + s747 + s501a);
        Money(690, d.IncomeTaxDeducted);
        Money(698, d.IncomeTaxRepayable);
        const CT600Reconciliation& rec = r_.reconciliation;
        Money(dm::kTaxPayable,
              CTAPStartsBeforeLegislationDate(code_) ? rec.TaxPayable : rec.TaxPayableIncludingRestitutionTax);
        Money(714, d.BankLevyPayable);
        Money(722, d.BankSurchargePayable);
    }

    void TaxReconciliation() {
        // The client and period come from this global, which FillDataMiningSummary does not
        // switch. It must already describe the client whose CTAP is being filled, or another
        // client's reconciliation would go into the record.
        const G_CURRENCY& client = g_CTaxCurrency;
        const counted_ptr<CReconciliation> reconciliation = busobjects::GetReconciliation(
            client.client_ref, client.period_id, static_cast<int>(ctap_), GetCTAPStartDate(code_),
            GetCTAPEndDate(code_), 0);
        const UpdateCT600Values update;
        // The business object's figures go into the page first, then the page's own update runs,
        // and only after both are the amounts below read. Reading rec earlier would give the
        // figures from before the update.
        update.UpdateCT600ReconciliationFromBusinessObject(code_, reconciliation);
        update.UpdateCT600Reconciliation(code_);
        (void)ReadRingFenceTrades(code_, false);
        (void)CalculateTaxChargeable(code_);
        const CT600Reconciliation& rec = r_.reconciliation;
        const double rd = rec.ResearchDevTaxCredit;
        const double schedules = rec.TotalSchedules;
        const double caCredit = rec.CapitalAllowancesTaxCredit;
        const double payable = rec.TaxPayable;
        // The part of the research credit that exceeds the tax payable: a credit of 500 against
        // 300 payable gives 200, and a credit of 100 gives 0.
        const double above = std::max(0.0, rd - payable);
        const double land = rec.LandRemediationPayable;
        const double life = rec.LifeAssuranceCompanyTaxCredit;
        Money(746, rd);
        Money(754, schedules);
        Money(762, caCredit);
        Money(770, above);
        double schedulesWith = schedules;
        double credits = 0;
        if (CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(static_cast<std::int32_t>(GetCTAPStartDate(code_)))) {
            schedulesWith = schedules + life;
            // Takes what is left of the credits once the tax payable and the excess research
            // credit are covered. With rd 500, schedules 100, life 50 and payable 300, above is
            // 200 and v is 650 - 500 = 150. A negative remainder counts as nil.
            const double v = rd + schedulesWith - (payable + above);
            credits = kqdoubcmp(v, 0) >= 0 ? v : 0;
        } else {
            credits = land;
        }
        Money(778, credits);
        // What remains after the amounts already placed. Continuing those numbers with a capital
        // allowances credit of 40: 500 + 150 + 40 - (300 + 200 + 150) = 40.
        Money(786, std::max(0.0, rd + schedulesWith + caCredit - (payable + above + credits)));
        // Uses the schedules without the life assurance credit and always deducts land
        // remediation, whichever form applies. Under the earlier form it therefore equals field
        // 786. Repayments may later reset it to 0.
        Money(1475, std::max(0.0, rd + schedules + caCredit - (payable + above + land)));
        Money(794, r_.tax_calculation.ring_fence_fy1.tax + r_.tax_calculation.ring_fence_fy2.tax);
        Money(802, r_.ring_fence_trades.TaxAt10Percent);
        Money(810, rec.TaxAlreadyPaid);
        Money(818, rec.TaxOutstanding);
        Money(826, rec.TaxOverpaid);
        // The position in this array fixes the field: Film goes to 834 and PermanentMuseum, the
        // eleventh, to 914, just before field 922. Reordering or inserting an entry would move
        // amounts into other fields.
        const CT600CreditPair* credit[] = {&rec.Film,           &rec.Drama,           &rec.Documentary,
                                           &rec.Animation,      &rec.ChildrensProgramming, &rec.VideoGames,
                                           &rec.TheatreTouring, &rec.TheatreMainRate, &rec.Orchestra,
                                           &rec.TouringMuseum,  &rec.PermanentMuseum};
        for (std::size_t i = 0; i < std::size(credit); ++i) Money(834 + 8 * i, credit[i]->TaxCredit);
        Money(922, life);
    }

    void Indicators() {
        // The result is discarded, so the call matters only for its effect on the record and has
        // to stay ahead of the copies from the indicators page below.
        static_cast<void>(ReturnInstalmentAnswer(code_));  // the size as the return carries it
        std::int32_t quarterly = 0, group = 0, intangibles = 0;
        std::uint16_t royalties = 0;
        std::memcpy(&quarterly, r_.indicators.data + 0, 4);
        std::memcpy(&group, r_.indicators.data + 4, 4);
        std::memcpy(&intangibles, r_.indicators.data + 8, 4);
        std::memcpy(&royalties, r_.indicators.data + 12, 2);
        // One answer feeds two flags: 1 sets field 930 and 2 sets field 938. They are never both
        // set, and any other value leaves both at 0.
        s_.PutFlag(930, quarterly == 1);
        s_.PutFlag(931, IsSet(static_cast<std::uint16_t>(group)));
        // The flag is also set when the figures show intangibles, even if the answer itself is not
        // a yes.
        s_.PutFlag(932, IsSet(static_cast<std::uint16_t>(intangibles)) || IntangiblesShownByFigures(code_));
        s_.PutFlag(933, royalties == 39);
        s_.Put<std::int32_t>(934, static_cast<std::int32_t>(r_.tax_calculation.fy1_associates));
        s_.PutFlag(938, quarterly == 2);
    }

    void ResearchAndCreativeExpenditure() {
        CT600EnhancedExpenditure& e = r_.enhanced_expenditure;
        // The same order as the credits array in TaxReconciliation, here for fields 971 to 1051.
        // Television is missing from the list on purpose of layout: it counts in the total below
        // but has no field of its own.
        const CT600EnhancedPair* kinds[] = {&e.Films,         &e.Drama,         &e.Documentary,
                                            &e.Animation,     &e.ChildrensProgramming, &e.VideoGames,
                                            &e.TheatreTouring, &e.TheatreMainRate, &e.Orchestra,
                                            &e.TouringMuseum, &e.PermanentMuseum};
        double total = e.RAndD + e.Television.EnhancedExpenditure;
        // Each amount is tested separately because amounts can cancel out: 100 and -100 total 0,
        // yet the fields must still be written.
        bool any = kqdoubcmp(e.RAndD, 0) != 0 || kqdoubcmp(e.Television.EnhancedExpenditure, 0) != 0;
        for (const CT600EnhancedPair* k : kinds) {
            total += k->EnhancedExpenditure;
            any = any || kqdoubcmp(k->EnhancedExpenditure, 0) != 0;
        }
        if (!any && kqdoubcmp(total, 0) == 0) return;
        // This also changes the return record, not just the summary: the total is stored back in
        // the page. With no expenditure the method has already returned and the page's total is
        // left as it was.
        e.RAndDAndFilmsTotal = total;
        Money(939, total);
        Money(947, e.SubconResearchExpenditure);
        Money(955, e.VaccineResearch);
        Money(963, e.LandRemEnhancedExpenditureCT600);
        for (std::size_t i = 0; i < std::size(kinds); ++i) Money(971 + 8 * i, kinds[i]->EnhancedExpenditure);
    }

    // A capital-allowance figure: rounded, and written only when above 0.
    void Allowance(std::size_t offset, double value, bool round = true) {
        // The test is made on the value before rounding. A nil or negative figure is skipped, and
        // its field keeps the 0 from Clear.
        if (kqdoubcmp(value, 0) > 0) Money(offset, round ? BTSHFunctions::round(value) : value);
    }

    void CapitalAllowances() {
        // The pool figures come from the computation's result, not from the return page. The
        // result or either pool may be null, and then contributes nothing.
        const ctap_datastruct* result = GetCTAPDataForCTAP(code_);
        const CT600ChargesAndAllowances& c = r_.charges_and_allowances;
        double aia = 0;
        double special = 0, main = 0, mainCharge = 0;
        if (result != nullptr) {
            if (result->general_pool != nullptr) {
                aia += result->general_pool->aia;
                // Annual investment allowance is left out of the main pool figure because field
                // 1059 reports it for both pools. With general aia 1000, wda 180 and fya100 500,
                // and special aia 200 and wda 60, field 1059 gets 1200, field 1083 gets 680 and
                // field 1067 gets 60.
                main = result->general_pool->wda + result->general_pool->fya + result->general_pool->fya40 +
                       result->general_pool->fya100;
                mainCharge = result->general_pool->bchg;
            }
            if (result->special_pool != nullptr) {
                aia += result->special_pool->aia;
                special = result->special_pool->wda;
            }
        }
        Money(1059, aia);
        Allowance(1067, special);
        Allowance(1075, c.MachineryAndPlantLongLifeBalancingCharges);
        Allowance(1083, main);
        Allowance(1091, mainCharge);
        Allowance(1099, c.CarsOutsideGeneralPoolCapitalAllowances);
        Allowance(1107, c.CarsOutsideGeneralPoolBalancingCharges);
        Allowance(1115, c.IndustrialBuildingsAndStructuresCapitalAllowances);
        Allowance(1123, c.IndustrialBuildingsAndStructuresBalancingCharges);
        Allowance(1131, c.BusinessPremisesRenovationCapitalAllowances, false);
        Allowance(1139, c.BusinessPremisesRenovationBalancingCharges);
        Allowance(1147, c.OtherChargesAndAllowancesCapitalAllowances);
        Allowance(1155, c.OtherChargesAndAllowancesBalancingCharges);
        const CClaimsForCapitalAllowances claims =
            GetClaimsForCapitalAllowances(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, static_cast<int>(ctap_));
        // The non-trading figures from the claims object are stored unrounded, while nearly all
        // those taken from the return page are rounded.
        Allowance(1163, claims.GetNonTradingAnnualInvestmentAllowance(), false);
        Allowance(1171, claims.GetNonTradingBusinessPremisesRenovationCA(), false);
        Allowance(1179, claims.GetNonTradingBusinessPremisesRenovationBC(), false);
        // The three allowances share one field, and the test for above 0 applies to their sum, not
        // to each of them.
        Allowance(1187,
                  claims.GetBusinessManagementCapitalAllowances() + claims.GetOtherNonTradingCapitalAllowances() +
                      claims.GetUKLandAndBuildingsCA(),
                  false);
        Allowance(1195, claims.GetNonTradingChargesAndAllowancesBalancingCharges(), false);
        Allowance(1203, c.EnterpriseZonesCapitalAllowances);
        Allowance(1211, c.EnterpriseZonesBalancingCharges);
        Allowance(1219, claims.GetNonTradingEnterpriseZonesCA(), false);
        Allowance(1227, claims.GetNonTradingEnterpriseZonesBC(), false);
        Allowance(1235, c.ZeroEmissionsGoodsVehiclesCapitalAllowances);
        Allowance(1243, c.ZeroEmissionsGoodsVehiclesBalancingCharges);
        Allowance(1251, claims.GetNonTradingZeroEmissionsGoodsVehiclesCA(), false);
        Allowance(1259, claims.GetNonTradingZeroEmissionsGoodsVehiclesBC(), false);
    }

    void QualifyingExpenditure() {
        const CT600ChargesAndAllowances& c = r_.charges_and_allowances;
        Money(1267, static_cast<double>(c.ExpenditureOnMachineryWhereFYAIsClaimed));
        const ctap_datastruct* result = GetCTAPDataForCTAP(code_);
        Money(1275, result != nullptr ? result->pooled_additions_100 : 0.0);
        Money(1283, c.QualifyingExpenditureOnMachineryAndPlantOnLLAssets);
        Money(1291, c.QualifyingExpenditureOnMachineryAndPlantOnOthAssets);
    }

    void Losses() {
        const CT600Losses& l = r_.losses;
        Money(1299, l.TradingLossesCaseIArising);
        Money(1307, l.TradingLossesCaseIMaxAvail);
        Money(1315, l.TradingLossesCaseVArising);
        Money(1323, l.NonTradeDeficitsOnLoanRelationshipsArising);
        Money(1331, l.NonTradeDeficitsOnLoanRelationshipsMaxAvail);
        Money(1339, l.ScheduleALossesArising);
        Money(1347, l.ScheduleALossesMaxAvail);
        Money(1355, l.OverseasPropertyBusinessLossesCaseVArising);
        Money(1363, l.LossesCaseVArising);
        // Must use the same test as ChargeableGains, so that the period's capital losses come from
        // the same source as the gains.
        Money(1371, HasCapitalAssetsGains(code_) ? l.CapitalLossesArising : r_.capital_assets.LossesOfPeriod);
        Money(1379, l.NonTradingLossesOnIntangiableFixedAssetsArising);
        Money(1387, l.NonTradingLossesOnIntangiableFixedAssetsMaxAvail);
        Money(1395, l.ExcessNonTradeCapitalAllowancesMaxAvail);
        Money(1403, l.ExcessChargesMaxAvail);
        Money(1411, l.ExcessManagementExpensesArising);
        Money(1419, l.ExcessManagementExpensesMaxAvail);
        Money(1427, l.ExcessInterestDistributionsArising);
    }

    void Repayments() {
        (void)ReadRepayments(code_);
        (void)ReadSummary(g_ComputeCTAPCode);
        // Only an explicit no stops here; 22, 24 and 0 all continue to the figures below.
        if (r_.summary.repayment_claimed == kRepaymentNo) {
            // No repayment is claimed: the repayment fields stay 0 (the credits repayable of field 1475 too).
            for (std::size_t o = dm::kRepaymentsFirst; o <= dm::kRepaymentsLast; o += 8) Money(o, 0.0);
            return;
        }
        UpdateCT600Values().UpdateCT600Reconciliation(code_);
        const CT600Reconciliation& rec = r_.reconciliation;
        Money(1443, rec.IncomeTaxRepayable);
        Money(1451, rec.ResearchDevCreditPayable);
        Money(1459, rec.PayableFilmTaxCredit);
        Money(1467, rec.LandRemediationPayable);
    }

    DVAR1460_CTTOTS_TLD& s_;
    std::int32_t code_;
    CT600Struct& r_;
    CTAPNo ctap_;
};

}  // namespace

// Clearing first means that a field no extractor writes reads as 0 and that nothing survives from
// a previous fill. If the CTAP has no return record, the summary stays entirely zero and the
// globals are not touched.
void DataMiningWriter::FillDataMiningSummary() {
    summary_.Clear();
    CT600Struct* record = GetCT600StructForCTAP(ctap_code_);
    if (record == nullptr) return;
    // The page loads read the current CTAP and the rate-change test the CTAP being filled: both are the writer's
    // while the summary is filled.
    const std::int32_t current = g_CurrentCTAPCode;
    const std::int32_t computed = g_ComputeCTAPCode;
    g_CurrentCTAPCode = ctap_code_;
    g_ComputeCTAPCode = ctap_code_;
    SummaryFiller(&summary_, ctap_code_, record).Run();
    // The two codes are saved and restored separately because they may differ before the call; the
    // caller then carries on with its own CTAP.
    g_CurrentCTAPCode = current;
    g_ComputeCTAPCode = computed;
}
