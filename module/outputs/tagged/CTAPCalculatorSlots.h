#pragma once
// The classes a CTAP's record of either tagged family points at: the CTAP, one calculator or data record per topic
// of the computation, and the group relief records. Declared only; the records hold them by pointer.

class CCTAP;
class CorpTaxCalcTradeProfitLoss;
class CorpTaxCalcProfitGain;
class CorpTaxCalcInvestmentIncome;
class CorpTaxCalcOverseasIncome;
class CorpTaxCalcOtherIncome;
class CorpTaxCalcUnfrankedIncome;
class CorpTaxCalcIntraGroupIncome;
class CorpTaxCalcLandBuildingsIncome;
class CorpTaxCalcCapitalAllowances;
class CorpTaxCalcTradingLosses;
class CorpTaxCalcAdvanceCorporationTax;
class CorpTaxCalcManagementExpenses;
class CorpTaxCalcDeficitsNonTradeLoans;
class CorpTaxCalcIntangibleFixedAssets;
class CorpTaxCalcLeasedExpensiveCars;
class CorpTaxCalcDirectorsRemuneration;
class CorpTaxCalcPropertyLosses;
class CorpTaxCalcChargeableGains;
class CorpTaxCalcSummaryReliefs;
class CorpTaxCalcDeductions;
class CorpTaxCalcDeductionsAndReliefs;
class AnnualProfitsGainsData;
class CorpTaxCalcTradingLossRelief;
class CorpTaxCalcChargesPaid;
class CorpTaxCalcFinancialYears;
class CorpTaxCalcAssociatedCompanies;
class CorpTaxCalcCorporationTax;
class CorpTaxCalcWarnings;
class CorpTaxCalcNotes;
class GroupReliefData;
