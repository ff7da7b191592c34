#pragma once
// The operations the computation's steps are built from, beside the steps themselves (CTAPComputation.h):
// capital-allowance totals and buildings allowances, the trading figure of a client with several trades, the
// Schedule D case V total, chargeable gains, the trading-loss figures that the profits step and the pages read,
// the charges carried forward.

#include <vector>

#include "sharedtypes/sharedtypes.h"

// ---- Capital allowances ----

// Zeroes the nine capital-allowance members and the five restricted-allowance blocks of the record.
void ClearCapitalAllowanceTotals(ctap_datastruct* result);
// The writing-down allowance of the pools: the general pool's WDA (with the motor pool's when either pool is
// merged and the client has a single trade), the general pool's first-year allowances, the special-rate pool's WDA
// and 100% first-year allowance, both pools' small-pool write-offs and annual investment allowances, and the AIA
// on short-life assets. A missing pool block counts as empty.
double CalculatePoolsWDA(const ctap_datastruct* result, double aiaOnShortLifeAssets, bool multipleTrades);
// Fills the pooled allowance and the charges of the five restricted-allowance blocks.
void CalculateRestrictedAllowances(ctap_datastruct* result);
// The restricted-allowance block of the record that the asset's restricted kind feeds; null for none.
class CAsset;
RestrictedAllowances* GetRestrictedKindBlock(ctap_datastruct* result, const CAsset& asset);
// True when the record holds a non-zero industrial buildings allowance or charge, or, unless
// `building_allowances_flag` is 'Y', a non-zero agricultural buildings figure.
bool HasBuildingAllowanceFigures(const ctap_datastruct* result);
// Industrial (agricultural) buildings allowances less balancing charges of the record's CTAP: the record's own
// figures when it has any, else the buildings-allowances module's totals.
double GetIndustrialBuildingAllowances(const ctap_datastruct* result, std::uint32_t clientNo, std::uint32_t periodId);
double GetAgriculturalBuildingAllowances(const ctap_datastruct* result, std::uint32_t clientNo,
                                         std::uint32_t periodId);

// ---- Trading income ----

// For a client with several trades: the sum over its trades (non-zero ids) carried on in the accounting period
// of each profitable trade's profit and its amount utilised against the other trades' income. 0 otherwise.
double GetMultipleTradeScheduleDCaseOneFigure(const ctap_datastruct* result);
// The losses of the trades of a company with several trades in the CTAP of `result`: what the trades that made a
// loss lost, as a positive amount; 0 for a company of one trade.
double GetMultipleTradeLossesOfTheTrades(const ctap_datastruct* result);

// ---- Non-trading income ----

// `amount` grossed up at `rate` percent: amount x 100 / (100 - rate); 0 when the rate is 100 or more (nothing is
// left to gross up from).
double GrossUpAtRate(double amount, double rate);
// The CTAP's property income (type-18 postings, not rounded one by one) and property expenses (type-5 postings,
// each rounded).
double GetSAIncome(G_CURRENCY* client, int ctapNo);
double GetPropertyExpenses(G_CURRENCY* client, int ctapNo);

// One row of the Schedule D case V lists as the total reads it.
struct ScheduleDVRow {
    double amount = 0;            // profit (negative a loss); for a dividend row the first of its three amounts
    double losses_bf = 0;         // trade and overseas property rows
    double second = 0, third = 0; // dividend rows: withholding and underlying tax
};
// The Schedule D case V total of the four lists: trade rows in order keep a running total that never goes below
// 0 (amount less losses brought forward); dividend rows add their three amounts; interest-and-patents rows their
// total (`amount`); overseas property rows each add their amount less losses brought forward when above 0.
double ScheduleDCaseVTotal(const std::vector<ScheduleDVRow>& trades, const std::vector<ScheduleDVRow>& dividends,
                           const std::vector<ScheduleDVRow>& interest, const std::vector<ScheduleDVRow>& property);

// ---- Profits ----

// The chargeable gains that the total profits take (see ProfitsStep.cpp).
double GetChargeableGains(const ctap_datastruct* result);

// ---- Trading losses ----

// A several-trades company's losses of its trades arising in the CTAP (their sum, before any is used).
double TradesLossesArisingOf(const ctap_datastruct& result);

// The losses brought forward set against the trading income (not below 0).
double GetUtilisedAgainstTradingIncome(const ctap_datastruct* result, const CT600Struct* returnRecord);
// The profit left for trading losses after every other kind of loss and relief of the deductions page.
double GetProfitAvailableForTradingLosses(const CT600Struct* returnRecord);
// The CTAP's own trading loss carried back: to earlier periods (counted in the CTAP of the period that makes the
// loss) and to the earlier CTAPs of its own period.
double TradingLossCarriedBackOf(const ctap_datastruct* result);
// The trading loss of the CTAP that may be surrendered as group relief (CTA 2010 s.99): its loss less what its own
// claims set against its total profits or carried back, and less what it gave up for credits (CTA 2009 s.1062).
// The return's maximum available for surrender and the result's `loss_for_group_relief` are this figure.
double TradingLossAvailableForGroupRelief(const ctap_datastruct* result, const CT600Struct* returnRecord);
// The most of the CTAP's trading loss that a surrender as group relief may take, its other claims as they stand: the
// claim against the CTAP's total profits takes only what the surrender leaves, so only what is carried back or
// given up for credits is not surrenderable.
double TradingLossSurrenderableAtMost(const ctap_datastruct* result, const CT600Struct* returnRecord);
// The loss of the CTAP that may be surrendered for the SME payable R&D credit (CTA 2009 ss.1055-1056), before the
// enhanced expenditure limits it: its loss less the relief it has or could have against the CTAP's total profits,
// what is carried back, what is surrendered as group relief and what other credits took.
// `furtherDeduction` is a deduction of the trade the computation has not made yet (an R&D enhanced expenditure
// adjustment keyed but not stored, less the one it replaces): the trade's loss grows by it, and the relief it could
// have is against the CTAP's profits other than the trade's. A client with several trades takes none.
double LossSurrenderableForPayableCredit(const ctap_datastruct* result, const CT600Struct* returnRecord,
                                         double furtherDeduction = 0.0);
// The CTAP's trading loss that is unrelieved for a land remediation tax credit (CTA 2009 s.1153): the loss less the
// relief it has, or could have had by a claim, against the CTAP's total profits (CTA 2010 s.37(3)(a)), what it
// carries back (s.37(3)(b)), what it surrenders as group relief and what other credits took; no account is taken of
// losses brought forward or of a later period's loss brought back (s.1153(2)). 0 without the records.
double TradingLossUnrelievedForLandRemediation(const ctap_datastruct* result, const CT600Struct* returnRecord);
// The loss of the CTAP its creative industry reliefs may surrender for their payable credits together (CTA 2009
// s.1201 and its like): as above, but what they surrender themselves stays theirs, and what the R&D tax credit took
// is gone. 0 without the records.
double LossSurrenderableForCreativeCredits(const ctap_datastruct* result, const CT600Struct* returnRecord);
// The overridden utilisations of the deductions page.
double SumOfOverriddenUtilisations(const CT600Struct* returnRecord);
// For a client with several trades: the surrendered-to-group amount of every trade of the CTAP set to 0. False when
// a trade's losses record could not be saved (reported by the record store).
[[nodiscard]] bool ZeroAnyMultipleTradesSurrenderToGroupReliefData(const ctap_datastruct* result);

// ---- Losses of periods from 1 April 2017 brought forward and claimed against total profits ----

// The claims of a CTAP against its total profits for losses of periods from 1 April 2017 brought forward: the
// non-trading loan-relationship deficits (CTA 2009 s.463G, box 263) and the trading losses (CTA 2010 s.45A, box 285).
// Each takes what is claimed, within the deficits or losses of those periods that the non-trading profits or the
// trade's own profits have left, the profits the other deductions leave, and the room the deductions allowance
// leaves for losses brought forward (CTA 2010 ss.269ZB, 269ZD, 269ZR: the allowance and half the qualifying profits
// above it); the deficits come first.
struct CarriedForwardClaims {
    double deficits = 0.0;             // the deficits brought forward claimed and taken
    double trading_losses = 0.0;       // the trading losses brought forward claimed and taken
    double deficits_most = 0.0;        // the most a claim of deficits brought forward could take
    double trading_losses_most = 0.0;  // the most a claim of trading losses brought forward could take, after the
                                       // deficits taken
    double deficits_available = 0.0;   // the deficits of periods from 1 April 2017 brought forward and not used
    double trading_losses_available = 0.0;  // the same of trading losses
    double room_left = 0.0;            // what the restriction leaves after the claims, for the group relief for
                                       // carried-forward losses (CTA 2010 s.269ZB(3), s.188CK(3))
};
// The claims of the CTAP of `result`, from `profitLeft`, the profits left after the CTAP's own trading losses.
CarriedForwardClaims WorkOutCarriedForwardClaims(const ctap_datastruct& result, const CT600Struct& returnRecord,
                                                 double profitLeft);
// The same for the CTAP of `code` as its figures stand (zeros when it has no records).
CarriedForwardClaims CarriedForwardClaimsOf(std::int32_t code);

// ---- The restriction of losses brought forward (CTA 2010 Part 7ZA) ----

// Every kind of loss brought forward shares one deductions allowance: together they take no more than the relevant
// maximum, the allowance and half the qualifying profits above it (CTA 2010 ss.269ZB, 269ZBA, 269ZD, 269ZR). The
// computation sets them against the profits in this order, each within what the kinds before it leave: the trading
// losses the trade's own profits take (keyed, where the company restricts them, on the trading losses page), the
// deficits brought forward against the non-trading profits, the capital losses brought forward against the gains
// (s.269ZBA), the management expenses (CTA 2009 s.1223), the UK property losses (s.62), the non-trading losses on
// intangible fixed assets (CTA 2009 s.753), the claims against total profits (s.45A; CTA 2009 s.463G) and last the
// group relief for carried-forward losses (s.188CK(3)). The trading losses the trade's own profits take come first:
// nothing is before them, and their room is what Edit > Losses lets be keyed as the losses utilised.
enum class BroughtForwardKind { Trading, Capital, ManagementExpenses, Property, Intangibles, Claims };
struct BroughtForwardRestriction {
    double allowance = 0.0;         // the CTAP's deductions allowance (the group's share where allocated)
    double relevant_maximum = 0.0;  // the most the losses brought forward of every kind may take together
    double room = 0.0;              // what the kinds before the one asked for leave of it
    bool reaches = false;           // the qualifying profits are above the allowance: losses may be held back
};
// The restriction for the kind `kind` of the CTAP of `result`, its figures as they stand: `profits` are the total
// profits before any loss brought forward (the CTAP's own reliefs come off them here).
BroughtForwardRestriction BroughtForwardRestrictionFor(BroughtForwardKind kind, const ctap_datastruct& result,
                                                       const CT600Struct& returnRecord, double profits);
// The same with the total profits before any loss brought forward worked out from the CTAP's records.
BroughtForwardRestriction BroughtForwardRestrictionOf(BroughtForwardKind kind, const ctap_datastruct& result,
                                                      const CT600Struct& returnRecord);
// How the restriction of capital losses brought forward (s.269ZBA) reaches a CTAP by its dates (FA 2020 Sch 4
// paras 42-44): not at all before 1 April 2020; wholly from it; in a CTAP across it (the straddling period) only the
// deductions from the gains accruing from 1 April 2020, the part before and the part from that date taking the
// gains accruing in each as if separate periods, the losses brought forward set first against the earlier part's.
enum class CapitalLossRestrictionReach { None, Whole, FromFirstApril2020 };
CapitalLossRestrictionReach CapitalLossRestrictionReachOf(const ctap_datastruct& result);
// The straddling period's capital losses brought forward, once its gains accruing before 1 April 2020 are stated
// (net of the allowable losses accruing then). The period's net gains are split into the part before and the part
// from 1 April 2020 (the stated figure, to the net gains at most, and the rest); the losses brought forward are set
// first against the earlier part's gains without restriction; the later part's gains take at most its deductions
// allowance (the CTAP's, apportioned by the days from 1 April 2020) and half the gains above it, and no more than
// the restriction of the whole CTAP leaves them, which counts only the deductions from those gains (para 44(4)).
// `profits` are the CTAP's total profits before any loss brought forward. `stated` is false for any other CTAP or
// where nothing is stated: its gains then take the losses whole, as the period's figures cannot tell them apart.
struct CapitalLossesAcrossFirstApril2020 {
    bool stated = false;
    double gains_before = 0.0;  // the net gains of the part before 1 April 2020
    double gains_from = 0.0;    // those of the part from it
    double taken_before = 0.0;  // the losses brought forward the earlier gains take, unrestricted
    double allowance = 0.0;     // the later part's deductions allowance
    double most_from = 0.0;     // the most the later part's gains may take of the losses brought forward
    bool reaches = false;       // the later part's gains are above its allowance
};
CapitalLossesAcrossFirstApril2020 CapitalLossesAcrossFirstApril2020Of(const ctap_datastruct& result,
                                                                      const CT600Struct& returnRecord, double profits);
// The capital losses brought forward the CTAP's gains take: those the gains less the losses of the period take,
// less what the restriction holds back.
double CapitalLossesBroughtForwardUsed(const ctap_datastruct& result);
// The part of the CTAP's management expenses used (box 245) that was brought forward: the expenses of the period
// come off first.
double ManagementExpensesBroughtForwardUsed(const CT600Struct& returnRecord);
// The part of the CTAP's UK property losses used (box 250) that was brought forward: the loss of the period comes off
// first.
double PropertyLossesBroughtForwardUsed(const ctap_datastruct& result, const CT600Struct& returnRecord);

// ---- Charges ----

// Works out the trading charges brought forward, set off and carried forward for trading charges `charges` of
// the CTAP, and stores the carried-forward figure in the period data when it changed.
void SetupTradingChargesCarriedForward(ctap_datastruct* result, double charges);
// For a client with several trades: each trade's trading charges carried forward into its period data.
void SetupMultipleTradeChargesCarriedForward(ctap_datastruct* result);
