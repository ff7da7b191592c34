#pragma once
// Arithmetic of losses and reliefs: how much of a deduction may be used against the profits left, the totals of
// the deductions section of the return, and how much profit is left for a kind of loss once the kinds that rank
// before it, and every overridden utilisation, have been taken. Stateless; build it on the stack. The operations
// that take a CTAP code (6, 7, 13, 14) read that CTAP's return record and answer 0 when it has none.

#include <cstdint>

struct CT600Struct;

class ReliefCalculations {
public:
    // The kinds of loss, in the order in which they are set against profits.
    enum LOSSTYPE {
        FIRST_DEDUCTIONS = 0,          // corporate venturing scheme relief and losses on unlisted shares
        MANAGEMENT_EXPENSES = 1,
        INTEREST_DISTRIBUTIONS = 2,
        SCHEDULE_A_LOSSES = 3,         // property losses
        CAPITAL_ALLOWANCES = 4,
        NON_TRADE_DEFICITS = 5,
        NON_TRADING_INTANGIBLES = 6,   // non-trading losses on intangible fixed assets
        TRADING_LOSSES = 7,
        AFTER_TRADING_LOSSES = 8,
        AFTER_NON_TRADE_CAPITAL_ALLOWANCES = 9,
    };

    ReliefCalculations() = default;
    ~ReliefCalculations() = default;

    // a − (b + c + d + e), not below 0.
    double GetLocalAvailableLosses(double a, double b, double c, double d, double e) const;
    // The smaller of a and b (b when equal).
    double GetCapitalAllowances(double a, double b) const;
    double GetNonTradeCapitalAllowances(double a, double b) const;
    // a + b.
    double GetTotalCVSLRPlusLossesOnUS(double a, double b) const;
    // The smaller of `available` and a + b (a + b when equal).
    double GetAmountOfCVSPlusLossesOnUSUtilised(double available, double a, double b) const;
    // a − (b + c + d); may be negative.
    double GetMaxValueIncCVS(double a, double b, double c, double d) const;
    double GetMaxValueNoCVS(double a, double b, double c, double d) const;
    // a − b − c − d + e, not below 0.
    double GetIntermediateRes(double a, double b, double c, double d, double e) const;
    // The sum of the twelve amounts.
    double GetTotalDeductionsAndReliefs(double a1, double a2, double a3, double a4, double a5, double a6,
                                              double a7, double a8, double a9, double a10, double a11,
                                              double a12) const;
    // a − b, not below 0.
    double GetProfitsBeforeCharges(double a, double b) const;
    // a − b − c − d, not below 0.
    double GetProfits(double a, double b, double c, double d) const;
    // The sum of the seven amounts.
    double GetLossesWithoutGroupRelief(double a1, double a2, double a3, double a4, double a5, double a6,
                                             double a7) const;

    // Trading losses that may be set against total profits, no more than `limit`: for a single-trade client
    // b + c − d; for a client with several trades the sum, over its trades carried on from `start` to `end`, of
    // each trade's loss utilised against total profits in the CTAP `ctapNo`.
    double GetTradingLosses(double limit, double b, double c, double d, long start, long end, int ctapNo) const;

    double GetAmountOfManagementExpensesLossesUtilisedCalculated(std::int32_t code) const;
    double GetAmountOfManagementExpensesLossesUtilisedOverridden(std::int32_t code) const;
    double GetAmountOfScheduleALossesUtilisedCalculated(std::int32_t code) const;
    double GetAmountOfScheduleALossesUtilisedOverridden(std::int32_t code) const;
    double GetAmountOfNonTradeDeficitsUtilisedCalculated(std::int32_t code) const;
    double GetAmountOfNonTradeDeficitsUtilisedOverridden(std::int32_t code) const;
    double GetAmountOfNonTradeIntangibleFixedAssetLossesUtilisedCalculated(std::int32_t code) const;
    double GetAmountOfNonTradeIntangibleFixedAssetLossesUtilisedOverridden(std::int32_t code) const;
    double GetAmountOfTradingLossesUtilisedCalculated(std::int32_t code) const;
    double GetAmountOfTradingLossesUtilisedOverridden(std::int32_t code) const;
    // The sum of the five overridden utilisations above.
    double AmountOfLossAlreadyUtilisedByOverriddenFigures(std::int32_t code) const;
    // The profit left for a kind of loss, not below 0; 0 for a value outside the enumeration.
    double AmountOfProfitLeftAvailableForUtilisation(int lossType, std::int32_t code) const;
    // Profits before other deductions and reliefs − the overridden utilisations − CVS loss relief; may be negative.
    double AmountAvailableForNonTradingFixedAssetsBFAgainstGains(std::int32_t code) const;
    // The tonnage tax profits among the record's profits before other deductions and reliefs (no more than those
    // profits). They are charged in place of the relevant shipping profits and no loss, deficit, expense, charge or
    // group relief is set against them (FA 2000 Sch 22 para 50): every deduction comes out of the profits without
    // them.
    static double TonnageTaxProfitsIncluded(const CT600Struct& r);

    // The ring fence profits of the CTAP `code` (CTA 2010 s.304, s.305): those box 320 includes, or the ring fence
    // trades' profits on their page (page 37) where that is more; and the ring fence trades' own losses on that
    // page. No loss, deficit, expense or group relief of an activity outside the ring fence is set against those
    // profits; the ring fence trades' own losses may be. None for a CTAP without the page or box 320.
    struct RingFence {
        double profits = 0.0;
        double losses = 0.0;
    };
    static RingFence RingFenceOf(std::int32_t code, const CT600Struct& r);
    // The ring fence profits left once the CTAP's trading losses `tradingLosses` are set against its total profits:
    // the ring fence trades' own loss (no more than the CTAP's own loss among them) takes them first; a loss
    // brought back from a later period takes none of them.
    static double RingFenceProfitsLeft(std::int32_t code, const CT600Struct& r, double tradingLosses);
    // What of the profits `available` a relief of an activity outside the ring fence may take with the ring fence
    // profits `ringFence` among them: those profits stay whole.
    static double OutsideRingFence(double available, double ringFence);
    // What of the profits `available` a trading loss `loss` of the CTAP may take against total profits (CTA 2010
    // s.37, s.304): the part that is the ring fence trades' own loss takes any of them, the rest only the profits
    // other than the ring fence profits.
    static double LossAgainstTotalProfitsAtMost(std::int32_t code, const CT600Struct& r, double loss, double available);
    // The profits group relief (both claims) may relieve: the claimant's profits before charges and group relief
    // `beforeCharges` after its qualifying donations `donations`, without its tonnage tax profits and the ring fence
    // profits `ringFence` they hold (CTA 2010 s.137, s.305), and without the CTAP's own loss it could set against
    // its total profits but does not claim: the claimant is taken to have made every such claim (s.137(4)(b), (6)),
    // which takes the profits other than the ring fence profits but for the ring fence trades' own loss among it,
    // which takes the ring fence profits first (s.37, s.304). Not below 0.
    static double GroupReliefRelievable(std::int32_t code, const CT600Struct& r, double beforeCharges,
                                        double donations, double ringFence);
    // What of the ring fence profits `ringFence` (those the claim made leaves) the loss the CTAP declines to claim
    // against its total profits would have taken had it been claimed: the ring fence trades' own loss among it.
    static double DeclinedLossTakesOfRingFence(std::int32_t code, const CT600Struct& r, double ringFence);
    // The CTAP's loss of the period that a claim under CTA 2010 s.37(3)(a) could set against its total profits but
    // that its losses page does not claim (the use keyed below the loss less what is surrendered as group relief);
    // 0 when the use is not keyed.
    static double DeclinedCurrentYearLoss(const CT600Struct& r);
    // The same for the CTAP `code` as its Deductions and Reliefs block last worked them out.
    static double GroupReliefRelievableOf(std::int32_t code, const CT600Struct& r);

    // Copies the CTAP's surrendered group relief into the loss pages' own group-relief figures of the return
    // record and saves each page (management expenses, Schedule A losses, trading losses, Schedule D case III,
    // excess charges).
    void SaveGroupReliefToMainReturn(int code) const;
};
