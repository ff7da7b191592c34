#pragma once
// The computation of one CTAP: `batch_corp_tax` runs the financial-year set-up and then seventeen steps in a
// fixed order on the CTAP's result record, marks it computed and writes the CTAP's figures before group relief
// back. Every step works on the CTAP of the result record it is given (its stored CTAP number), so any CTAP can be
// computed whatever CTAP the pages show; g_ComputeCTAPCode and g_CurrentCTAPCode are left as they are.

#include <cstdint>

#include "ctax/figures.h"
#include "sharedtypes/sharedtypes.h"

class CCTAP;

// The states of a result record's `computed` (kCTAPNotComputed, kCTAPComputed, kCTAPRefused) are those of
// sharedtypes/ctapdata.h, where the record is declared.

// Computes the CTAP whose result record is `result`. 1 when the seventeen steps ran; 0 when the client has no
// business-tax postings (the record is then left as it was) or when the period has no CTAP for the record (the
// record is then not marked computed); 0 with the record marked refused (kCTAPRefused) and the reason reported when
// the CTAP reaches a financial year without tax rates; 0 with the record not marked computed when a step could not
// write what it worked out (NoteComputationWriteFailed). `carryMultipleTradeCharges` is true only when the income page
// recalculates.
int batch_corp_tax(G_CURRENCY* client, ctap_datastruct* result, bool carryMultipleTradeCharges);
// True while a CTAP's computation runs (readers it calls must not start the steps again).
bool IsCTAPComputationRunning();
// A step could not write what it worked out (the record store has reported why): the CTAP being computed is not
// marked computed, so its figures are not taken as the file's.
void NoteComputationWriteFailed();

// ---- The steps, in their order ----

// 1. The CTAP's exchange rate and currency factor (FinancialYears.h): ApplyExchangeRateToNetProfit.
// 2. Capital allowances.
void do_capallow(G_CURRENCY* client, ctap_datastruct* result, PERIOD_DATA* periodData);
// 3. Trading income (Schedule D Case I).
void do_sdc1(G_CURRENCY* client, ctap_datastruct* result);
// True when the last do_sdc1 could not read the leased cars, so that its trading income lacks their add-back.
bool LeasedCarsUnreadInTradingIncome();
// 4 to 10. Non-trading income.
void DoLoanRelationshipsTotal(G_CURRENCY* client, ctap_datastruct* result);
void DoPostingType15Total(G_CURRENCY* client, ctap_datastruct* result);
void DoScheduleDCaseVI(G_CURRENCY* client, ctap_datastruct* result);
void DoPostingsByFinancialYear(G_CURRENCY* client, CCTAP* ctap);
// The income tax deducted at source from the CTAP's loan relationships taxed at source, as the loaded client's
// postings give it (each posting's gross, as the profits take it, less the net received); 0 without postings.
double IncomeTaxDeductedAtSource(const ctap_datastruct& result);
// The income tax deducted from the CTAP's gross income included in its profits (box 515): what was deducted at
// source and the further figure keyed on the tax payable page (`tax_calculation_figure`).
double IncomeTaxDeductedOf(const ctap_datastruct& result);
void do_sa(G_CURRENCY* client, ctap_datastruct* result);
// Step 9: the CTAP's capital-gains figures (TakeCapitalGainsFigures), then its capital losses carried forward.
void DoLossCarriedForward(ctap_datastruct* result);
// The gains and capital losses of the period of the CTAP, and its capital losses brought forward: figures keyed for
// the CTAP stay; otherwise they are the capital-assets module's results for the CTAP, or 0 when it has none. A
// later CTAP brings forward the capital losses that the CTAP before it carries forward (with, for a CTAP taking
// the module's figures, any the module brings forward into it).
void TakeCapitalGainsFigures(ctap_datastruct* result);
// GetNetChargeableGains: ctax/figures.h.
// The Schedule D case V total of the return record of CTAP code `ctapCode` (normalised).
void DoScheduleDCaseVTotal(std::int32_t ctapCode);
// 11. Total profits.
void DoProfits(ctap_datastruct* result);
// 12. Trading losses.
void do_trade_loss(G_CURRENCY* client, ctap_datastruct* result);
// 13. Charges.
void do_charges(G_CURRENCY* client, ctap_datastruct* result, bool carryMultipleTradeCharges);
// A CTAP before the losses reform of a company with one trade: its charges on income come off the total profits
// after the trading losses brought forward, and the trading charges the profits leave are carried forward as a
// loss of the trade.
bool ChargesComeOffTotalProfits(const ctap_datastruct& result);
// The trading charges of the CTAP that its trading income, after the trading losses brought forward, could not
// take: in a CTAP before the losses reform they come off the total profits with the other charges (the deductions'
// charges paid). 0 from the reform and for a company with several trades.
double TradeChargesLeftForTotalProfits(const ctap_datastruct& result);
// The period's own trading charges the trading income took (those brought forward are taken first): with what the
// deductions set against the total profits as charges, the charges of the period relieved against its profits; the
// rest of its charges is the excess over the profits.
double TradeChargesOfThePeriodUsed(const ctap_datastruct& result);
// The charges of the CTAP relieved, trading (those brought forward with them) and other, given what the deductions
// set against the total profits as charges (`setAgainstProfits`). Before the losses reform the charges the profits
// cannot take count as the trading charges, up to their amount, since those go forward: the other charges are the
// first relieved. From the reform, what the trading income took and what the deductions took.
struct ChargesRelieved {
    double trade = 0.0;
    double non_trade = 0.0;
};
ChargesRelieved ChargesRelievedOf(const ctap_datastruct& result, double setAgainstProfits);
// 14. Profits chargeable.
void DoPCCT(ctap_datastruct* result);
// 15. Franked investment income, the financial-year slices and marginal relief.
void do_fii(G_CURRENCY* client, CCTAP* ctap);
// 16. Advance corporation tax.
void DoACT(G_CURRENCY* client, ctap_datastruct* result);
// 17. The non-corporate-distribution figures into the currency element of the return record.
void DoMapToCurrencyElement(ctap_datastruct* result);

// Last, with or without postings: the surrendered group relief into the loss pages and the CTAP's profit and
// losses before group relief into the business objects. `ctapNo` is the CTAP number 1-4.
void UpdateProfitAndLossWithoutGroupRelief(CT600Struct* returnRecord, G_CURRENCY* client, int ctapNo,
                                           ctap_datastruct* result);

// While it lives (and `hold` is true), the CTAP computations that run keep the CTAP's profit and losses before group
// relief in memory and do not store them: the client's set-up holds them back while it reads the return records, whose
// pages compute a CTAP on a return only partly read (the profit not yet known), because a computation of every CTAP on
// the whole return follows and stores them once. Stored on the way, they would be written first with the partial
// figures and then with the whole, and a command stopped between would leave the partial ones for the other companies
// of the group to read.
class GroupReliefValuesHeldBack {
public:
    explicit GroupReliefValuesHeldBack(bool hold);
    ~GroupReliefValuesHeldBack();
    GroupReliefValuesHeldBack(const GroupReliefValuesHeldBack&) = delete;
    GroupReliefValuesHeldBack& operator=(const GroupReliefValuesHeldBack&) = delete;

private:
    bool hold_;
};

class CCorpTradingLossesHold;
// Stores the trades' losses records the hold kept (CCorpTradingLossesHold::Store). When the record store refuses one,
// the write failure is noted and every CTAP of the client's period is left to be computed again, as when a step's own
// write fails. False then.
[[nodiscard]] bool StoreHeldTradesLosses(CCorpTradingLossesHold& hold, G_CURRENCY* client);

// ---- The capital-allowance passes after all CTAPs are computed ----

// Gathers the CTAPs' capital-allowance figures back into the accounting-period record and writes it. False when it
// could not be written.
[[nodiscard]] bool GatherCTAPDataIntoPeriodData(PERIOD_DATA* periodData, G_CURRENCY* client);
// Writes the per-CTAP pool records of the current trade. False when a record could not be stored.
[[nodiscard]] bool WriteAssetCTAPDataForCurrentTrade(G_CURRENCY* client);
