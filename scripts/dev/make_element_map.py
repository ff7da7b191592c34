#!/usr/bin/env python3
"""Writes the electronic return's element map, the CT-2014 path list and the list of its whole-pound paths (run by
hand; the output is checked in).

usage: make_element_map.py STRING_TABLE_CPP CT2014_XSD OUT_DIR [--whole-pounds-only]

OUT_DIR takes ElementMapData.cpp and CT2014WholePoundData.cpp; with --whole-pounds-only, the second alone.
An amount is whole pounds when its type comes, by restriction or extension, from a simple type whose pattern
allows only ".00" (the schema's whole-pound structures); amounts of pounds and pence are not listed. The
whole-pound paths whose type also has a minimum of 0 excluded are listed again apart.

Each element id of the module's string table gets its section (the parent the page fillers write it under) from
SECTIONS, or from FILLER_PARENTS where its filler writes it elsewhere; the pair goes to the CT-2014 path of OVERRIDES, else to the one path under its section's CT-2014 place
that ends in the name, else to the one path of the whole return that ends in it; else it is dropped with its
reason: a name the 2014 return has in several places none of which is under the section's place, or a name the
2014 schema does not have at all.
Corrections belong in SECTIONS, FILLER_PARENTS, OVERRIDES, INSTRUCTIONS and DROPPED, never in the output."""
import re, sys
import xml.etree.ElementTree as ET

XS = '{http://www.w3.org/2001/XMLSchema}'
RET = 'IRenvelope/CompanyTaxReturn/'

# Section ids: an id starts a section; the ids after it, up to the next section, are written under it.
SECTIONS = [30001, 30012, 30035, 30038, 30052, 30059, 30076, 30098, 30106, 30116, 30124, 30129, 30137, 30148,
            30152, 30157, 30175, 30178, 30187, 30193, 30200, 30228, 30232, 30237, 30259, 30264, 30272, 30287,
            30298, 30322, 30337, 30347, 30376, 30381, 30400, 30408, 30415, 30430, 30436, 30446, 30458, 30462,
            30474, 30479, 30489, 30500, 30502, 30523, 30525, 30556, 30700, 30800, 31045, 31200, 31500,
            51518]
# Elements whose filler writes them under a parent other than the section their id falls in: id -> parent id.
# The R&D expenditure credit steps go under "ResearchAndDevelopment" (30579) and the restitution tax figures under
# "RestitutionTax" (30266), wherever their ids lie among the sections.
FILLER_PARENTS = dict(
    [(i, 30579) for i in [30459, 30460, 30461, 30490, 30494, 30495, 30503, 30504, 30520, 30540] +
     list(range(30547, 30556)) + list(range(30557, 30579))] +
    [(i, 30266) for i in range(31107, 31121)] +
    # Page F's group election, registration and flagging answers go under its information, its training allowance
    # under its own parent, the continuation sheet's total under the computation of tonnage tax profits.
    [(i, 30381) for i in (30498, 30499, 30510, 30537, 30538, 30539, 30541)] + [(30398, 30397), (30399, 30397),
                                                                             (30414, 30400)] +
    # Full expensing's allowance (box 688), added after the zero-emission figures, goes under the allowances and
    # charges included in the trading figures.
    [(30806, 30137)] +
    # Page I's figures of the supplementary charge added with the 2015 page go under its calculation.
    [(i, 30462) for i in range(50493, 50501)] +
    # Box 659, the SME's qualifying R&D expenditure, added with the 2023 return, goes under enhanced expenditure.
    [(51536, 30129)])
# Where each section of the 2014 return lies (sections without a place look names up anywhere).
SECTION_PLACE = {
    30001: 'CompanyInformation', 30012: 'ReturnInfoSummary', 30035: 'Turnover',
    30038: 'CompanyTaxCalculation/Income', 30052: 'CompanyTaxCalculation/ChargeableGains',
    30059: 'CompanyTaxCalculation/DeductionsAndReliefs', 30076: 'CompanyTaxCalculation',
    30098: 'CompanyTaxCalculation/TaxReliefsAndDeductions', 30106: 'CalculationOfTaxOutstandingOrOverpaid',
    30489: 'Declaration', 30187: 'OverpaymentsAndRepayments/BankAccountDetails',
    30116: 'TaxReconciliation', 30124: 'IndicatorsAndInformation', 30129: 'EnhancedExpenditure',
    30137: 'AllowancesAndCharges', 30152: 'QualifyingExpenditure', 30157: 'LossesDeficitsAndExcess',
    30175: 'OverpaymentsAndRepayments', 30178: 'OverpaymentsAndRepayments', 30193: 'OverpaymentsAndRepayments',
    30200: 'LoansByCloseCompanies', 30228: 'LoansByCloseCompanies',
    30232: 'ControlledForeignCompanies', 30237: 'ControlledForeignCompanies',
    30259: 'GroupAndConsortium', 30264: 'GroupAndConsortium', 30272: 'GroupAndConsortium', 30287: 'GroupAndConsortium',
    31500: 'GroupAndConsortium', 30298: 'Insurance', 30322: 'Charity', 30337: 'Charity', 30347: 'Charity',
    30376: 'TonnageTax', 30381: 'TonnageTax', 30400: 'TonnageTax', 30408: 'TonnageTax', 30397: 'TonnageTax',
    30415: 'NorthernIreland', 31200: 'NorthernIreland', 30446: 'CrossBorderRoyalties', 30458: 'CrossBorderRoyalties',
    30462: 'RingFenceTrade', 30474: 'TaxAvoidanceSchemes', 30479: 'TaxAvoidanceSchemes',
    30556: 'ResearchAndDevelopment', 30579: 'ResearchAndDevelopment', 30266: 'RestitutionTax',
}
TT = 'TonnageTax/TonnageTax/'
RF = 'RingFenceTrade/CalculationOfSupplementaryCharge/'
GC = 'GroupAndConsortium/'
SIMPLIFIED = 'AuthorisationForSimplifiedArrangements/'
# (parent id, element id) -> path under CompanyTaxReturn (an attribute as ".../@Name"); a tick that gives its
# element a value of its own has the value after "=".)
OVERRIDES = {
    (30001, 30002): 'CompanyInformation/CompanyName',
    # Page I: the trades' profits or losses (a tick gives its choice "yes"), the disallowed financing costs, the
    # profits and their adjustments, the net profits and the charge, the losses arising, and the ring fence
    # corporation tax and supplementary charge the return's tax includes (boxes I5 to I85).
    (30462, 30463): RF + 'Trade/Profits=yes',
    (30462, 30464): RF + 'Trade/Losses=yes',
    (30462, 30465): RF + 'Trade/Amount',
    (30462, 30466): RF + 'DisallowedFinancingCosts/RelatedToCompany',
    (30462, 30467): RF + 'DisallowedFinancingCosts/RelatedToLossRelief',
    (30462, 30468): RF + 'DisallowedFinancingCosts/Total',
    (30462, 50494): RF + 'Profits',
    (30462, 50495): RF + 'DecommissioningAdjustment',
    (30462, 50496): RF + 'RevisedProfits',
    (30462, 30470): RF + 'MinusLosses',
    (30462, 50497): RF + 'DecommissioningReduction',
    (30462, 30517): RF + 'FieldAllowance',
    (30462, 30471): RF + 'NetProfits',
    (30462, 30472): RF + 'Tax',
    (30462, 30473): 'RingFenceTrade/LossesArising',
    # Page B's totals of the companies' tax on chargeable profits, creditable tax, reliefs, ACT and CFC charge
    # (boxes B10 to B30).
    (30237, 30248): 'ControlledForeignCompanies/TotalTaxChargeable',
    (30237, 30249): 'ControlledForeignCompanies/TotalCreditableTax',
    (30237, 30250): 'ControlledForeignCompanies/TotalReliefInTaxTerms',
    (30237, 30251): 'ControlledForeignCompanies/TotalACTrestricted',
    (30237, 30252): 'ControlledForeignCompanies/TotalCFCtaxChargeble',
    (30462, 30502): 'RingFenceTrade/NetRingFenceTrade/RingFenceCorpTaxIncluded',
    (30462, 30505): 'RingFenceTrade/NetRingFenceTrade/SupplementaryChargeTax',
    (30076, 30091): 'CompanyTaxCalculation/MarginalReliefForRingFenceTrades',
    # Page C's totals of the claims to group relief, of this period and brought forward, and the trading losses
    # surrendered.
    (30264, 30265): 'GroupAndConsortium/ClaimToGroupRelief/CompanyInformation/TotalAmountClaimed',
    (31500, 31502): 'GroupAndConsortium/GroupReliefForCarriedForwardLosses/CompanyInformation/TotalAmountClaimed',
    (30272, 30273): 'GroupAndConsortium/SurrenderedGroupRelief/TradingLosses',
    # Their authorisation by copies of the notices of consent (the simplified arrangement is the other choice).
    (30264, 30526): 'GroupAndConsortium/ClaimToGroupRelief/ClaimAuthorisation/CopyOfNoticesOfConsentAttached',
    (31500, 30526): 'GroupAndConsortium/GroupReliefForCarriedForwardLosses/ClaimAuthorisation/'
                    'CopyOfNoticesOfConsentAttached',
    # Page A's loans to participators: the loans made in the period released before its end, the totals of each
    # part, the loans outstanding and the tax payable.
    (30210, 30211): 'LoansByCloseCompanies/BeforeEndPeriod',
    (30210, 30213): 'LoansByCloseCompanies/LoansInformation/TotalLoans',
    (30210, 30214): 'LoansByCloseCompanies/LoansInformation/TaxChargeable',
    (30217, 30215): 'LoansByCloseCompanies/ReliefEarlierThan/TotalAmountRepaid',
    (30217, 30216): 'LoansByCloseCompanies/ReliefEarlierThan/TotalAmountReleasedOrWritten',
    (30217, 30218): 'LoansByCloseCompanies/ReliefEarlierThan/TotalLoans',
    (30217, 30219): 'LoansByCloseCompanies/ReliefEarlierThan/ReliefDue',
    (30220, 30215): 'LoansByCloseCompanies/LoanLaterReliefNow/TotalAmountRepaid',
    (30220, 30216): 'LoansByCloseCompanies/LoanLaterReliefNow/TotalAmountReleasedOrWritten',
    (30220, 30226): 'LoansByCloseCompanies/LoanLaterReliefNow/TotalLoans',
    (30220, 30227): 'LoansByCloseCompanies/LoanLaterReliefNow/ReliefDue',
    (30228, 30229): 'LoansByCloseCompanies/TotalLoansOutstanding',
    (30230, 30231): 'LoansByCloseCompanies/TaxPayable',
    # Page E's claim to exemption and the information required: income, expenditure, the assets disposed of in the
    # period and held at its end, and the investments and companies.
    (30327, 30328): 'Charity/ClaimExemption/RepaymentReference',
    (30327, 30329): 'Charity/ClaimExemption/RegistrationNumber',
    (30327, 30330): 'Charity/ClaimExemption/Status/ClaimingExemptionAllOrPart',
    (30327, 30331): 'Charity/ClaimExemption/Status/AllCharitable/AllExempt',
    (30327, 30332): 'Charity/ClaimExemption/Status/AllCharitable/SomeNotOnlyCharitable',
    (30347, 30348): 'Charity/InformationRequired/Income/TotalTurnover',
    (30347, 30350): 'Charity/InformationRequired/Income/UKlandBuildings',
    (30347, 30354): 'Charity/InformationRequired/Income/GiftsOfShares',
    (30347, 30355): 'Charity/InformationRequired/Income/GiftOfRealProperty',
    (30347, 30225): 'Charity/InformationRequired/Income/Total',
    (30347, 30358): 'Charity/InformationRequired/Expenditure/UKlandBuildings',
    (30347, 30359): 'Charity/InformationRequired/Expenditure/GeneralAdminCosts',
    (30347, 30360): 'Charity/InformationRequired/Expenditure/GrantsDonationsWithinUK',
    (30347, 30361): 'Charity/InformationRequired/Expenditure/GrantsDonationsOutsideUK',
    (30347, 30362): 'Charity/InformationRequired/Expenditure/OtherExpenditure',
    (30347, 30257): 'Charity/InformationRequired/Expenditure/Total',
    (30347, 30363): 'Charity/InformationRequired/Assets/TangibleFixed/Disposals',
    (30347, 30364): 'Charity/InformationRequired/Assets/TangibleFixed/Held',
    (30347, 30365): 'Charity/InformationRequired/Assets/UKinvestments/Disposals',
    (30347, 30366): 'Charity/InformationRequired/Assets/UKinvestments/Held',
    (30347, 30367): 'Charity/InformationRequired/Assets/SharesAndLoans/Disposals',
    (30347, 30368): 'Charity/InformationRequired/Assets/SharesAndLoans/Held',
    (30347, 30369): 'Charity/InformationRequired/Assets/OverseasInvestments/Disposals',
    (30347, 30370): 'Charity/InformationRequired/Assets/OverseasInvestments/Held',
    (30347, 30372): 'Charity/InformationRequired/Assets/OtherCurrent/Held',
    (30347, 30373): 'Charity/InformationRequired/Assets/InvestmentsOrLoans/Qualifying',
    (30347, 30374): 'Charity/InformationRequired/Assets/InvestmentsOrLoans/ValueOfNonQualifying',
    (30347, 30375): 'Charity/InformationRequired/Assets/SubsidiaryOrAssociatedCompanies',
    # The restitution tax of each financial year: its year, interest, rate and tax.
    (30266, 31109): 'RestitutionTax/TaxCalculation/TaxCalculation/FinancialYearOne/Year',
    (30266, 31110): 'RestitutionTax/TaxCalculation/TaxCalculation/FinancialYearOne/AmountOfInterest',
    (30266, 31111): 'RestitutionTax/TaxCalculation/TaxCalculation/FinancialYearOne/TaxRate',
    (30266, 31112): 'RestitutionTax/TaxCalculation/TaxCalculation/FinancialYearOne/Tax',
    (30266, 31113): 'RestitutionTax/TaxCalculation/TaxCalculation/FinancialYearTwo/Year',
    (30266, 31114): 'RestitutionTax/TaxCalculation/TaxCalculation/FinancialYearTwo/AmountOfInterest',
    (30266, 31115): 'RestitutionTax/TaxCalculation/TaxCalculation/FinancialYearTwo/TaxRate',
    (30266, 31116): 'RestitutionTax/TaxCalculation/TaxCalculation/FinancialYearTwo/Tax',
    (30001, 30003): 'CompanyInformation/RegistrationNumber',
    (30001, 30005): 'CompanyInformation/CompanyType',
    (30001, 30013): 'CompanyInformation/PeriodCovered/From',
    (30001, 30014): 'CompanyInformation/PeriodCovered/To',
    (30012, 30013): 'CompanyInformation/PeriodCovered/From',
    (30012, 30014): 'CompanyInformation/PeriodCovered/To',
    (30012, 30015): 'ReturnInfoSummary/ThisPeriod',
    (30012, 30016): 'ReturnInfoSummary/EarlierPeriod',
    (30012, 30017): 'ReturnInfoSummary/MultipleReturns',
    (30012, 30018): 'ReturnInfoSummary/ProvisionalFigures',
    (30012, 30019): 'ReturnInfoSummary/RegisteredAvoidanceScheme',
    (30012, 30020): 'ReturnInfoSummary/TransferPricing/Adjustment',
    (30012, 30021): 'ReturnInfoSummary/TransferPricing/SME',
    (30012, 30022): 'ReturnInfoSummary/Accounts/ThisPeriodAccounts',
    (30012, 30023): 'ReturnInfoSummary/Accounts/DifferentPeriod',
    (30012, 30024): 'ReturnInfoSummary/Accounts/NoAccountsReason',
    (30012, 31054): 'ReturnInfoSummary/Computations/NoComputationsReason',
    (30012, 31055): 'ReturnInfoSummary/Computations/ThisPeriodComputations',
    (30012, 31056): 'ReturnInfoSummary/Computations/DifferentPeriod',
    (30012, 31045): 'ReturnInfoSummary/PartOfNonSmallGroup',
    (30012, 30284): 'ReturnInfoSummary/SupplementaryPages/CT600K',
    (30012, 30556): 'ReturnInfoSummary/SupplementaryPages/CT600L',
    (30035, 30036): 'Turnover/Total',
    (30035, 30037): 'Turnover/OtherFinancialConcerns',
    (30038, 30039): 'CompanyTaxCalculation/Income/Trading/Profits',
    (30038, 30040): 'CompanyTaxCalculation/Income/Trading/LossesBroughtForward',
    (30038, 30041): 'CompanyTaxCalculation/Income/Trading/NetProfits',
    (30038, 30042): 'CompanyTaxCalculation/Income/NonTradingLoanProfitsAndGains',
    (30038, 30043): 'CompanyTaxCalculation/Income/IncomeStatedNet',
    (30038, 30044): 'CompanyTaxCalculation/Income/NonLoanAnnuitiesAnnualPaymentsDiscounts',
    (30038, 30045): 'CompanyTaxCalculation/Income/NonUKdividends',
    (30038, 30046): 'CompanyTaxCalculation/Income/DeductedIncome',
    (30038, 30047): 'CompanyTaxCalculation/Income/PropertyBusinessIncome',
    (30038, 30048): 'CompanyTaxCalculation/Income/NonTradingGainsIntangibles',
    (30038, 30049): 'CompanyTaxCalculation/Income/TonnageTaxProfits',
    (30038, 30050): 'CompanyTaxCalculation/Income/OtherIncome',
    (30052, 30053): 'CompanyTaxCalculation/ChargeableGains/GrossGains',
    (30052, 30054): 'CompanyTaxCalculation/ChargeableGains/AllowableLosses',
    (30052, 30055): 'CompanyTaxCalculation/ChargeableGains/NetChargeableGains',
    (30052, 30056): 'CompanyTaxCalculation/LossesBroughtForward',
    (30052, 30058): 'CompanyTaxCalculation/ProfitsBeforeOtherDeductions',
    (30059, 30060): 'CompanyTaxCalculation/DeductionsAndReliefs/UnquotedShares',
    (30059, 30062): 'CompanyTaxCalculation/DeductionsAndReliefs/ManagementExpenses',
    (30059, 30064): 'CompanyTaxCalculation/DeductionsAndReliefs/UKpropertyBusinessLosses',
    (30059, 30065): 'CompanyTaxCalculation/DeductionsAndReliefs/CapitalAllowances',
    (30059, 30066): 'CompanyTaxCalculation/DeductionsAndReliefs/NonTradeDeficits',
    (30059, 30067): 'CompanyTaxCalculation/DeductionsAndReliefs/NonTradingLossIntangibles',
    (30059, 30068): 'CompanyTaxCalculation/DeductionsAndReliefs/TradingLosses',
    (30059, 30069): 'CompanyTaxCalculation/DeductionsAndReliefs/TradingLossesCarriedBack',
    (30059, 30070): 'CompanyTaxCalculation/DeductionsAndReliefs/NonTradeCapitalAllowances',
    (30059, 30071): 'CompanyTaxCalculation/DeductionsAndReliefs/Total',
    (30059, 30072): 'CompanyTaxCalculation/ChargesAndReliefs/ProfitsBeforeDonationsAndGroupRelief',
    (30059, 30073): 'CompanyTaxCalculation/ChargesAndReliefs/QualifyingDonations',
    (30059, 30074): 'CompanyTaxCalculation/ChargesAndReliefs/GroupRelief',
    (30059, 30075): 'CompanyTaxCalculation/ChargeableProfits',
    (30076, 30078): 'CompanyTaxCalculation/CorporationTaxChargeable/AssociatedCompanies/ThisPeriod',
    (30076, 30079): 'CompanyTaxCalculation/CorporationTaxChargeable/AssociatedCompanies/AssociatedCompaniesFinancialYears/FirstYear',
    (30076, 30080): 'CompanyTaxCalculation/CorporationTaxChargeable/AssociatedCompanies/AssociatedCompaniesFinancialYears/SecondYear',
    (30076, 30081): 'CompanyTaxCalculation/CorporationTaxChargeable/AssociatedCompanies/StartingOrSmallCompaniesRate',
    (30076, 30082): 'CompanyTaxCalculation/CorporationTaxChargeable/FinancialYearOne/Year',
    (30076, 30083): 'CompanyTaxCalculation/CorporationTaxChargeable/FinancialYearOne/Details/Profit',
    (30076, 30084): 'CompanyTaxCalculation/CorporationTaxChargeable/FinancialYearOne/Details/TaxRate',
    (30076, 30085): 'CompanyTaxCalculation/CorporationTaxChargeable/FinancialYearOne/Details/Tax',
    (30076, 30086): 'CompanyTaxCalculation/CorporationTaxChargeable/FinancialYearTwo/Year',
    (30076, 30087): 'CompanyTaxCalculation/CorporationTaxChargeable/FinancialYearTwo/Details/Profit',
    (30076, 30088): 'CompanyTaxCalculation/CorporationTaxChargeable/FinancialYearTwo/Details/TaxRate',
    (30076, 30089): 'CompanyTaxCalculation/CorporationTaxChargeable/FinancialYearTwo/Details/Tax',
    (30076, 30090): 'CompanyTaxCalculation/CorporationTax',
    (30076, 30097): 'CompanyTaxCalculation/NetCorporationTaxChargeable',
    (30098, 30100): 'CompanyTaxCalculation/TaxReliefsAndDeductions/CommunityInvestmentRelief',
    (30098, 30101): 'CompanyTaxCalculation/TaxReliefsAndDeductions/DoubleTaxation/DoubleTaxationRelief',
    (30098, 30102): 'CompanyTaxCalculation/TaxReliefsAndDeductions/DoubleTaxation/UnderlyingRate',
    (30098, 30103): 'CompanyTaxCalculation/TaxReliefsAndDeductions/DoubleTaxation/AmountCarriedBack',
    (30098, 30104): 'CompanyTaxCalculation/TaxReliefsAndDeductions/AdvancedCorporationTax',
    (30098, 30105): 'CompanyTaxCalculation/TaxReliefsAndDeductions/TotalReliefsAndDeductions',
    (30106, 30107): 'CalculationOfTaxOutstandingOrOverpaid/NetCorporationTaxLiability',
    (30106, 30108): 'CalculationOfTaxOutstandingOrOverpaid/LoansToParticipators',
    (30106, 30110): 'CalculationOfTaxOutstandingOrOverpaid/CFCtaxPayable',
    (30106, 30112): 'CalculationOfTaxOutstandingOrOverpaid/TaxChargeable',
    (30106, 30113): 'CalculationOfTaxOutstandingOrOverpaid/IncomeTax/DeductedIncomeTax',
    (30106, 30114): 'CalculationOfTaxOutstandingOrOverpaid/IncomeTax/TaxRepayable',
    (30106, 30115): 'CalculationOfTaxOutstandingOrOverpaid/TaxPayable',
    (30489, 30491): 'Declaration/Name',
    (30489, 30492): 'Declaration/Status',
    (30500, 30501): '@ReturnType',
    (30106, 30700): 'CalculationOfTaxOutstandingOrOverpaid/BankSurchargePayable',
    (30700, 30701): 'CompanyTaxCalculation/DeductionsAndReliefs/CarriedForwardNonTradeDeficits',
    (30700, 30702): 'CompanyTaxCalculation/DeductionsAndReliefs/TradingLossesCarriedForward',
    (30700, 30703): 'CompanyTaxCalculation/ChargesAndReliefs/GroupReliefForCarriedForwardLosses',
    (30001, 51505): 'CompanyInformation/NorthernIreland/NItradingActivity',
    (30001, 51506): 'CompanyInformation/NorthernIreland/NIemployer',
    (30001, 51507): 'CompanyInformation/NorthernIreland/SME',
    (30001, 51508): 'CompanyInformation/NorthernIreland/SpecialCircumstances',
    (51518, 51519): 'CalculationOfTaxOutstandingOrOverpaid/CJRSoverpaymentsNowDue',
    (51518, 51520): 'CompanyTaxCalculation/CJRS/CJRSreceived',
    (51518, 51521): 'CompanyTaxCalculation/CJRS/CJRSoverpaymentAlreadyAssessed',
    (51518, 51522): 'CompanyTaxCalculation/CJRS/CJRSdue',
    (51518, 51523): 'CompanyTaxCalculation/CJRS/JobRetentionBonusOverpayment',
    (51518, 51535): 'IndicatorsAndInformation/EatOutToHelpOutScheme',
    (30052, 30066): 'CompanyTaxCalculation/NonTradeDeficitsOnLoans',
    # Page E's tick that tax was over claimed (box E45), and page D's declaration (the 2014 page's one element).
    (30337, 30346): 'Charity/Repayments/OverclaimedTax=yes',
    (30303, 30304): 'Insurance/Declaration=yes',
    # The authority to repay a person other than the company: the person authorised (box 955), the address (box
    # 960: its writer gives lines 1 to 3 as lines, the fourth as the additional line, the sixth as the postcode) and
    # the nominee reference.
    (30193, 30196): 'OverpaymentsAndRepayments/PaymentToPerson/Recipient',
    (30193, 30006): 'OverpaymentsAndRepayments/PaymentToPerson/Address/Line',
    (30193, 30007): 'OverpaymentsAndRepayments/PaymentToPerson/Address/Line',
    (30193, 30008): 'OverpaymentsAndRepayments/PaymentToPerson/Address/Line',
    (30193, 30009): 'OverpaymentsAndRepayments/PaymentToPerson/Address/AdditionalLine',
    (30193, 30011): 'OverpaymentsAndRepayments/PaymentToPerson/Address/PostCode',
    (30187, 30188): 'OverpaymentsAndRepayments/BankAccountDetails/BankName',
    (30187, 30189): 'OverpaymentsAndRepayments/BankAccountDetails/SortCode',
    (30187, 30190): 'OverpaymentsAndRepayments/BankAccountDetails/AccountNumber',
    (30187, 30191): 'OverpaymentsAndRepayments/BankAccountDetails/AccountName',
    (30187, 30192): 'OverpaymentsAndRepayments/BankAccountDetails/BuildingSocReference',
    (30178, 30179): 'OverpaymentsAndRepayments/RepaymentsForThePeriodCoveredByThisReturn/CorporationTax',
    (30178, 30180): 'OverpaymentsAndRepayments/RepaymentsForThePeriodCoveredByThisReturn/IncomeTax',
    (30178, 30181): 'OverpaymentsAndRepayments/RepaymentsForThePeriodCoveredByThisReturn/RandDTaxCredit',
    (30178, 30182): 'OverpaymentsAndRepayments/RepaymentsForThePeriodCoveredByThisReturn/LandRemediationCredit',
    (30178, 30183): 'OverpaymentsAndRepayments/Surrender/Amount',
    (30178, 30184): 'OverpaymentsAndRepayments/Surrender/JointNotice/Attached',
    (30178, 30185): 'OverpaymentsAndRepayments/Surrender/JointNotice/WillFollow',
    (30178, 30186): 'OverpaymentsAndRepayments/Surrender/StopUntilNotice',
    (30175, 30177): 'OverpaymentsAndRepayments/OwnRepaymentsLowerLimit',
    (30106, 30283): 'CalculationOfTaxOutstandingOrOverpaid/TaxPayableIncludingRestitutionTax',
    (30347, 30371): 'Charity/InformationRequired/Assets/LoansAndNonTradeDebtors/Held',
    # Page 5's capital allowances and balancing charges, included in the trading figures and not.
    (30137, 30514): 'AllowancesAndCharges/AIACapitalAllowancesInc',
    (30137, 30138): 'AllowancesAndCharges/MachineryAndPlantSpecialRatePool/CapitalAllowances',
    (30137, 30139): 'AllowancesAndCharges/MachineryAndPlantSpecialRatePool/BalancingCharges',
    (30137, 30140): 'AllowancesAndCharges/MachineryAndPlantMainPool/CapitalAllowances',
    (30137, 30141): 'AllowancesAndCharges/MachineryAndPlantMainPool/BalancingCharges',
    (30137, 30444): 'AllowancesAndCharges/StructuresAndBuildingsCapitalAllowances',
    (30137, 30456): 'AllowancesAndCharges/ElectricChargePoints/CapitalAllowances',
    (30137, 30445): 'AllowancesAndCharges/ElectricChargePoints/BalancingCharges',
    (30137, 30534): 'AllowancesAndCharges/BusinessPremisesRenovationIncluded/CapitalAllowances',
    (30137, 30535): 'AllowancesAndCharges/BusinessPremisesRenovationIncluded/BalancingCharges',
    (30137, 30802): 'AllowancesAndCharges/EnterpriseZones/CapitalAllowances',
    (30137, 30803): 'AllowancesAndCharges/EnterpriseZones/BalancingCharges',
    (30137, 30800): 'AllowancesAndCharges/ZeroEmissionsGoodsVehicles/CapitalAllowances',
    (30137, 30801): 'AllowancesAndCharges/ZeroEmissionsGoodsVehicles/BalancingCharges',
    (30137, 30804): 'AllowancesAndCharges/ZeroEmissionsCars/CapitalAllowances',
    (30137, 30805): 'AllowancesAndCharges/ZeroEmissionsCars/BalancingCharges',
    (30137, 30806): 'AllowancesAndCharges/FullExpensing/CapitalAllowances',
    (30137, 30146): 'AllowancesAndCharges/Others/CapitalAllowances',
    (30137, 30147): 'AllowancesAndCharges/Others/BalancingCharges',
    (30148, 30528): 'NotIncluded/AIACapitalAllowancesNotInc',
    (30148, 51512): 'NotIncluded/StructuresAndBuildingsCapitalAllowances',
    (30148, 30443): 'NotIncluded/ElectricChargePoints/CapitalAllowances',
    (30148, 51511): 'NotIncluded/ElectricChargePoints/BalancingCharges',
    (30148, 30529): 'NotIncluded/BusinessPremisesRenovationNotIncluded/CapitalAllowances',
    (30148, 30530): 'NotIncluded/BusinessPremisesRenovationNotIncluded/BalancingCharges',
    (30148, 30802): 'NotIncluded/EnterpriseZones/CapitalAllowances',
    (30148, 30803): 'NotIncluded/EnterpriseZones/BalancingCharges',
    (30148, 30800): 'NotIncluded/ZeroEmissionsGoodsVehicles/CapitalAllowances',
    (30148, 30801): 'NotIncluded/ZeroEmissionsGoodsVehicles/BalancingCharges',
    (30148, 30804): 'NotIncluded/ZeroEmissionsCars/CapitalAllowances',
    (30148, 30805): 'NotIncluded/ZeroEmissionsCars/BalancingCharges',
    (30148, 30531): 'NotIncluded/OtherAllowancesAndCharges/CapitalAllowances',
    (30148, 30532): 'NotIncluded/OtherAllowancesAndCharges/BalancingCharges',
    # Page 3's deductions and reliefs written under their section.
    (30059, 31046): 'CompanyTaxCalculation/RingFenceProfitsIncluded',
    (30059, 30333): 'CompanyTaxCalculation/NorthernIrelandProfitsIncluded',
    (30059, 30701): 'CompanyTaxCalculation/DeductionsAndReliefs/CarriedForwardNonTradeDeficits',
    (30059, 30702): 'CompanyTaxCalculation/DeductionsAndReliefs/TradingLossesCarriedForward',
    (30059, 30703): 'CompanyTaxCalculation/ChargesAndReliefs/GroupReliefForCarriedForwardLosses',
    # Page 4's tax reconciliation.
    (30116, 30151): 'TaxReconciliation/ResearchAndDevelopmentCredit',
    (30116, 30197): 'TaxReconciliation/VaccineCredit',
    (30116, 30201): 'TaxReconciliation/CreativeCredit',
    (30116, 30482): 'TaxReconciliation/ResearchAndDevelopmentVaccineOrCreativeTaxCredit',
    (30116, 30117): 'TaxReconciliation/LandRemediationCredit',
    (30116, 30221): 'TaxReconciliation/LifeAssuranceCompanyCredit',
    (30116, 30222): 'TaxReconciliation/LandOrLifeCredit',
    (30116, 30512): 'TaxReconciliation/CapitalAllowancesFirstYearCredit',
    (30116, 30118): 'TaxReconciliation/SurplusResearchAndDevelopmentCreditsOrCreativeCreditPayable',
    (30116, 30119): 'TaxReconciliation/LandOrLifeCreditPayable',
    (30116, 30513): 'TaxReconciliation/CapitalAllowancesFirstYearCreditPayable',
    (30116, 30484): 'TaxReconciliation/RingFenceCorpTaxIncluded',
    (30116, 30441): 'TaxReconciliation/NIcorporationTaxIncluded',
    (30116, 30506): 'TaxReconciliation/RingFenceSupplementaryChargeIncluded',
    (30116, 30123): 'TaxReconciliation/RefundsSurrendered',
    (30116, 30223): 'TaxReconciliation/RandDExpenditureCreditsSurrendered',
    # Page 5's tax outstanding, indicators and enhanced expenditure.
    (30106, 30109): 'CalculationOfTaxOutstandingOrOverpaid/CT600AreliefDue',
    (30106, 30300): 'CalculationOfTaxOutstandingOrOverpaid/BankLevyPayable',
    (30106, 30268): 'CalculationOfTaxOutstandingOrOverpaid/CFCandBankLevyTotal',
    (30106, 30111): 'CalculationOfTaxOutstandingOrOverpaid/SupplementaryCharge',
    (30106, 30280): 'CalculationOfTaxOutstandingOrOverpaid/RestitutionTax',
    (30124, 30125): 'IndicatorsAndInformation/InstalmentPayments',
    (30124, 31531): 'IndicatorsAndInformation/VeryLargeQIPs',
    (30124, 31545): 'IndicatorsAndInformation/NumberOf51groupCompanies',
    (30124, 30126): 'IndicatorsAndInformation/GroupPayment',
    (30124, 30127): 'IndicatorsAndInformation/IntangibleAssets',
    (30124, 30128): 'IndicatorsAndInformation/CrossBorderRoyalty',
    (30124, 51535): 'IndicatorsAndInformation/EatOutToHelpOutScheme',
    (30129, 30130): 'EnhancedExpenditure/SMEclaim',
    (30129, 30131): 'EnhancedExpenditure/LargeCompanyClaim',
    (30129, 30132): 'EnhancedExpenditure/RandDEnhancedExpenditure',
    (30129, 51536): 'EnhancedExpenditure/RAndDExpenditureSME',
    (30129, 30149): 'EnhancedExpenditure/CreativeEnhancedExpenditure',
    (30129, 30150): 'EnhancedExpenditure/RandDAndCreativeEnhancedExpenditure',
    (30129, 30133): 'EnhancedExpenditure/SMEclaimAsLargeCompany',
    (30129, 30134): 'EnhancedExpenditure/VaccineResearch',
    (30135, 30136): 'LandRemediationEnhancedExpenditure',
    # Page 6's qualifying expenditure and losses, deficits and excess amounts.
    (30152, 30153): 'QualifyingExpenditure/MachineryAndPlantExpenditure',
    (30152, 30515): 'QualifyingExpenditure/DesignatedEnvironmentallyFriendlyMachineryAndPlant',
    (30152, 30155): 'QualifyingExpenditure/MachineryAndPlantLongLife',
    (30152, 30156): 'QualifyingExpenditure/OtherMachineryAndPlant',
    (30152, 30457): 'QualifyingExpenditure/StructuresAndBuildings',
    (30157, 30158): 'LossesDeficitsAndExcess/AmountArising/LossesOfTradesUK/Arising',
    (30157, 30159): 'LossesDeficitsAndExcess/AmountArising/LossesOfTradesUK/SurrenderMaximum',
    (30157, 30160): 'LossesDeficitsAndExcess/AmountArising/LossesOfTradesOutsideUK',
    (30157, 30161): 'LossesDeficitsAndExcess/AmountArising/Loans/Arising',
    (30157, 30162): 'LossesDeficitsAndExcess/AmountArising/Loans/SurrenderMaximum',
    (30157, 30163): 'LossesDeficitsAndExcess/AmountArising/UKpropertyBusinessLosses/Arising',
    (30157, 30164): 'LossesDeficitsAndExcess/AmountArising/UKpropertyBusinessLosses/SurrenderMaximum',
    (30157, 30165): 'LossesDeficitsAndExcess/AmountArising/OverseasPropertyBusinessLosses',
    (30157, 30166): 'LossesDeficitsAndExcess/AmountArising/MiscLosses',
    (30157, 30167): 'LossesDeficitsAndExcess/AmountArising/CapitalLosses',
    (30157, 30168): 'LossesDeficitsAndExcess/AmountArising/NonTradingLossesIntangibles/Arising',
    (30157, 30169): 'LossesDeficitsAndExcess/AmountArising/NonTradingLossesIntangibles/SurrenderMaximum',
    (30157, 30170): 'LossesDeficitsAndExcess/ExcessAmounts/NonTradeCapital',
    (30157, 30171): 'LossesDeficitsAndExcess/ExcessAmounts/QualifyingDonations',
    (30157, 30172): 'LossesDeficitsAndExcess/ExcessAmounts/ManagementExpenses/Arising',
    (30157, 30173): 'LossesDeficitsAndExcess/ExcessAmounts/ManagementExpenses/SurrenderMaximum',
    # Page 7's repayments.
    (30178, 30508): 'OverpaymentsAndRepayments/RepaymentsForThePeriodCoveredByThisReturn/CreativeCredit',
    (30178, 30546): 'OverpaymentsAndRepayments/RepaymentsForThePeriodCoveredByThisReturn/RandDExpenditureCredit',
    (30178, 30516): 'OverpaymentsAndRepayments/RepaymentsForThePeriodCoveredByThisReturn/PayableCapitalAllowancesFirstYearCredit',
    # Page F (its company information is the return's own, under the same names): the answers of its information,
    # each a tick that gives its element the value after "=" (yes, no or na); the training allowance; the relevant
    # shipping profits; the total of the ships' profits.
    (30381, 30498): TT + 'Information/TonnageGroup/GroupElection=yes',
    (30381, 30499): TT + 'Information/TonnageGroup/GroupElection=no',
    (30381, 30383): TT + 'Information/TonnageGroup/Name',
    (30381, 30387): TT + 'Information/TrainingCertificate=yes',
    (30381, 30388): TT + 'Information/TrainingCertificate=no',
    (30381, 30389): TT + 'Information/CompanyMetCharteredInLimit=yes',
    (30381, 30390): TT + 'Information/CompanyMetCharteredInLimit=no',
    (30381, 30391): TT + 'Information/CompanyMetCharteredInLimit=na',
    (30381, 30392): TT + 'Information/GroupMetCharteredInLimit=yes',
    (30381, 30393): TT + 'Information/GroupMetCharteredInLimit=no',
    (30381, 30394): TT + 'Information/GroupMetCharteredInLimit=na',
    (30381, 30537): TT + 'Information/NotRegistered=yes',
    (30381, 30538): TT + 'Information/NotRegistered=no',
    (30381, 30539): TT + 'Information/NotRegistered=na',
    (30381, 30541): TT + 'Information/Flagging=no',
    (30381, 30395): TT + 'Information/OffshoreActivities=yes',
    (30381, 30396): TT + 'Information/OffshoreActivities=no',
    (30397, 30398): TT + 'OffshoreTrainingAllowance/OffsetAgainstCorpTax',
    (30397, 30399): TT + 'OffshoreTrainingAllowance/CarriedForward',
    (30408, 30409): TT + 'RelevantShippingProfits/Other/Profit',
    (30408, 30410): TT + 'RelevantShippingProfits/Other/Loss',
    (30408, 30411): TT + 'RelevantShippingProfits/DisposalOfAssets/Profit',
    (30408, 30412): TT + 'RelevantShippingProfits/DisposalOfAssets/Loss',
    (30408, 30413): TT + 'RelevantShippingProfits/GrossDividends',
    (30400, 30407): TT + 'QualifyingShips/Total',
    # Page C's authorisations of the claims under a simplified arrangement (its tick gives the element "yes").
    (30518, 30519): GC + 'ClaimToGroupRelief/ClaimAuthorisation/' + SIMPLIFIED + 'AuthorisationWhereSimplifiedArrangement=yes',
    (30518, 30269): GC + 'ClaimToGroupRelief/ClaimAuthorisation/' + SIMPLIFIED + 'NameOfAuthorisedPerson',
    (30518, 30270): GC + 'ClaimToGroupRelief/ClaimAuthorisation/' + SIMPLIFIED + 'CompanyName',
    (30518, 30224): GC + 'ClaimToGroupRelief/ClaimAuthorisation/' + SIMPLIFIED + 'Status',
    (31503, 30519): GC + 'GroupReliefForCarriedForwardLosses/ClaimAuthorisation/' + SIMPLIFIED +
                    'AuthorisationWhereSimplifiedArrangement=yes',
    (31503, 30269): GC + 'GroupReliefForCarriedForwardLosses/ClaimAuthorisation/' + SIMPLIFIED + 'NameOfAuthorisedPerson',
    (31503, 30270): GC + 'GroupReliefForCarriedForwardLosses/ClaimAuthorisation/' + SIMPLIFIED + 'CompanyName',
    (31503, 30224): GC + 'GroupReliefForCarriedForwardLosses/ClaimAuthorisation/' + SIMPLIFIED + 'Status',
    # Page C's amounts surrendered, of this period and brought forward, with their totals and consents.
    (30272, 30438): GC + 'SurrenderedGroupRelief/NItradingLosses',
    (30272, 30274): GC + 'SurrenderedGroupRelief/ExcessNonTrading',
    (30272, 30275): GC + 'SurrenderedGroupRelief/NonTradingDeficit',
    (30272, 30276): GC + 'SurrenderedGroupRelief/NonTradingLossesOnIntangibleFixedAssets',
    (30272, 30277): GC + 'SurrenderedGroupRelief/ExcessDonations',
    (30272, 30278): GC + 'SurrenderedGroupRelief/ExcessLosses',
    (30272, 30279): GC + 'SurrenderedGroupRelief/ExcessManagementExpenses',
    (30272, 30485): GC + 'SurrenderedGroupRelief/TotalSurrender',
    (30272, 30282): GC + 'SurrenderedGroupRelief/SurrenderInformation/AmountSurrenderedTotal',
    (30272, 30526): GC + 'SurrenderedGroupRelief/ConsentToSurrender/ConsentOptions/CopyOfNoticesOfConsentAttached',
    (31520, 31521): GC + 'SurrenderedGroupReliefForCarriedForwardLosses/TradingLosses',
    (31520, 30442): GC + 'SurrenderedGroupReliefForCarriedForwardLosses/NItradingLosses',
    (31520, 31522): GC + 'SurrenderedGroupReliefForCarriedForwardLosses/NonTradingDeficit',
    (31520, 31523): GC + 'SurrenderedGroupReliefForCarriedForwardLosses/UKpropertyBusinessLosses',
    (31520, 31524): GC + 'SurrenderedGroupReliefForCarriedForwardLosses/ManagementExpenses',
    (31520, 31525): GC + 'SurrenderedGroupReliefForCarriedForwardLosses/NonTradingDeficitsOnIntangibleFixedAssets',
    (31520, 31502): GC + 'SurrenderedGroupReliefForCarriedForwardLosses/TotalSurrender',
    (31520, 30526): GC + 'SurrenderedGroupReliefForCarriedForwardLosses/ConsentToSurrender/ConsentOptions/'
                    'CopyOfNoticesOfConsentAttached',
}
# The consents to surrender of this period and brought forward: (consent's parent id, its section's place).
CONSENTS = [(30521, GC + 'SurrenderedGroupRelief/ConsentToSurrender/'),
            (31530, GC + 'SurrenderedGroupReliefForCarriedForwardLosses/ConsentToSurrender/')]
for _consent, _place in CONSENTS:
    OVERRIDES.update({
        (_consent, 30519): _place + 'Declaration/AcceptDeclaration=yes',
        (_consent, 30286): _place + 'Declaration/CompanyName',
        (_consent, 30262): _place + 'Declaration/AccountingPeriod/From',
        (_consent, 30263): _place + 'Declaration/AccountingPeriod/To',
        (_consent, 30269): _place + 'Declaration/Name',
        (_consent, 30285): _place + 'Declaration/Status',
        (_consent, 30525): _place + 'ConsentOptions/SimplifiedArrangementInForce',
        (_consent, 30527): _place + 'ConsentOptions/NoticeOfConsentCompleted',
    })
# Pairs that steer the writer and write nothing themselves.
INSTRUCTIONS = {(30523, 30524): 'ShortReturn'}
EXTRA_INSTRUCTIONS = [('PDFPrintOptions', 'PDFPrintOnly', 'PDFPrintOnly')]
EUFT_REASON = 'the 2014 return has no EUFT (claims and surrenders of eligible unrelieved foreign tax)'
# Pairs with no place in the 2014 return, with the reason.
DROPPED = {
    (30076, 30092): 'the 2014 return has no marginal relief: its net charge is the one of CorporationTaxChargeable70',
    (30001, 30004): 'the tax reference goes out as its UTR and district parts',
    (30001, 30010): 'the 2014 return holds no address of the company',
    (30001, 30011): 'the 2014 return holds no address of the company',
    (30001, 30006): 'the 2014 return holds no address of the company',
    (30001, 30007): 'the 2014 return holds no address of the company',
    (30001, 30008): 'the 2014 return holds no address of the company',
    (30001, 30009): 'the 2014 return holds no address of the company',
    (30511, 30511): 'the name that marks an element the return never sends',
    (30148, 30533): 'the 2014 return has no flat conversion allowances: they are in the other allowances',
    (30129, 30507): 'the 2014 return has no films expenditure claim: films are creative enhanced expenditure',
    (30381, 30384): 'the 2014 return has no representative company of a tonnage tax group',
    (30381, 30385): 'the 2014 return has no representative company of a tonnage tax group',
    (30381, 30386): 'the 2014 return has no representative company of a tonnage tax group',
    (30381, 30510): 'the 2014 return has no representative company of a tonnage tax group',
    (30400, 30414): 'the 2014 return carries every ship: no total is carried from a continuation sheet',
    (30518, 30271): 'the 2014 return dates no authorisation of a claim under a simplified arrangement',
    (31503, 30271): 'the 2014 return dates no authorisation of a claim under a simplified arrangement',
    (30264, 30509): 'the 2014 return has no box C1C of the claims to group relief',
    (30287, 30297): EUFT_REASON,
    (30287, 30526): EUFT_REASON,
    # Page A's continuation sheets: the electronic return carries every row.
    (30210, 30206): 'the electronic return carries every row of the list',
    (30217, 30206): 'the electronic return carries every row of the list',
    (30220, 30206): 'the electronic return carries every row of the list',
    # Page E's declaration: the return's own declaration stands for the whole return.
    (30327, 30334): 'the 2014 return is declared once, in the return\'s declaration',
    (30327, 30335): 'the 2014 return is declared once, in the return\'s declaration',
    (30327, 30336): 'the 2014 return is declared once, in the return\'s declaration',
    # Page E's repayment amounts: the 2014 return holds none of them on the charities page.
    **{(30337, i): 'the 2014 return states no repayment amounts on the charities page' for i in range(30338, 30346)},
    (30347, 30351): 'the 2014 return has no income from deeds of covenant: it is in the other sources',
    # Page I's figures that the 2015 page states once, under another of its elements.
    (30462, 30469): 'the profits under section 501A are the adjusted profits the return states as Profits',
    (30462, 50493): 'the total of the disallowed financing costs is stated from its parts (TotalI4)',
    (30462, 50498): 'the net profits are stated once, as worked out from the profits (NetProfits)',
    (30462, 50499): 'the charge is stated once, as worked out from the net profits (Tax)',
    (30462, 50500): 'the losses arising are stated once, as worked out from the losses (LossesArising)',
    # Page B's continuation sheets, and the bank levy the page kept before the 2014 return states it on the main
    # return (box 495).
    (30237, 30253): 'the electronic return carries every row of the list',
    (30237, 30254): 'the electronic return carries every row of the list',
    (30237, 30536): 'the 2014 return states the bank levy on the main return (box 495), not on page CT600B',
    (30237, 30545): 'the 2014 return has no first-period election of the bank levy',
}
EXTRA = [  # pairs of derived element names (the tax reference writers add "UTR" and "DistrictNumber")
    ('CompanyInformation', 'TaxReferenceUTR', 'mapped', 'CompanyInformation/Reference'),
    ('CompanyInformation', 'TaxReferenceDistrictNumber', 'dropped', 'the 2014 return holds the UTR alone'),
] + [  # the company information the R&D expenditure credit section writes under its own parent (with a blank)
    ('Company Information', element, 'dropped',
     'the 2014 return states the company once, in the company information of the return it is part of')
    for element in ('Name', 'TaxReferenceUTR', 'TaxReferenceDistrictNumber', 'PeriodFrom', 'PeriodTo')
] + [  # the tax reference of the company consenting to a surrender, and the total of the companies' amounts
    # surrendered brought forward (neither has an entry of its own in the string table)
    (consent, 'TaxReferenceUTR', 'mapped', place + 'Declaration/TaxReference')
    for consent, place in (('AmountsSurrenderedAsGroupReliefConsent', CONSENTS[0][1]),
                           ('AmountsSurrenderedAsGroupReliefConsentBFwd', CONSENTS[1][1]))
] + [
    (consent, 'TaxReferenceDistrictNumber', 'dropped', 'the 2014 return holds the UTR alone')
    for consent in ('AmountsSurrenderedAsGroupReliefConsent', 'AmountsSurrenderedAsGroupReliefConsentBFwd')
] + [
    ('AmountsSurrenderedAsGroupReliefBFwd', 'AmountSurrenderedTotalBFwd', 'mapped',
     GC + 'SurrenderedGroupReliefForCarriedForwardLosses/SurrenderInformation/AmountSurrenderedTotal'),
] + [  # page I's elections to transfer the tax history of assets: each tick gives its element "yes"
    ('RFTTransferredTaxHistory', name, 'mapped', 'RingFenceTrade/TransferredTaxHistory/ElectionToTransfer/%s=yes' % name)
    for name in ('AssetAcquiredThisPeriod', 'AssetDisposedOfThisPeriod', 'AssetAcquiredPreviousPeriod',
                 'AssetDisposedOfPreviousPeriod')
] + [  # page F's flagging condition met, which the string table has no entry for
    ('TonnageTaxInformation', 'CompanySatisfiedFlaggingConditionYes', 'mapped', TT + 'Information/Flagging=yes'),
] + [  # step 2 of the expenditure credit: what step 1 left of the credit (L62), which the string table has no entry for
    ('ResearchAndDevelopment', 'RDECarisingInThisAPlessRemainingCorporationTaxLiabilityAtStep1', 'mapped',
     'ResearchAndDevelopment/Step2/RDECarisingInThisAPlessRemainingCorporationTaxLiabilityAtStep1'),
] + [  # the expenditure credit's restriction before step 1: the notional tax of step 2 brought forward and what it
    # discharges (boxes L5 to L9, L129 and L194), which the string table has no entries for
    ('ResearchAndDevelopment', name, 'mapped', 'ResearchAndDevelopment/' + place) for name, place in (
        ('Step2RestrictionBroughtForward', 'PreStep1Restriction/Step2RestrictionBroughtForward'),
        ('PreStep1CorporationTaxLiability', 'PreStep1Restriction/PreStep1CorporationTaxLiability'),
        ('AmountOfStep2BroughtForwardRDEC', 'PreStep1Restriction/AmountOfStep2BroughtForwardRDEC'),
        ('PreStep1AmountCarriedForward', 'PreStep1Restriction/AmountCarriedForward'),
        ('RemainingCorporationTaxLiability', 'PreStep1Restriction/RemainingCorporationTaxLiability'),
        ('PreStep1RestrictionCarriedForward', 'RDECcarriedForward/PreStep1Restriction'),
        ('RDECpreStep1DischargeAmount', 'TotalRandDSetOffAgainstLiabilities/RDECpreStep1DischargeAmount'))
] + [  # the numbered rows of each financial year: row N is the year's Nth Details
    ('TaxCalculation', '%s%s_Row%d' % (name, year, row), 'mapped',
     'CompanyTaxCalculation/CorporationTaxChargeable/FinancialYear%s/Details[%d]/%s' % (word, row, leaf))
    for year, word in (('FY1', 'One'), ('FY2', 'Two')) for row in (1, 2, 3)
    for name, leaf in (('Profit', 'Profit'), ('TaxRate', 'TaxRate'), ('Tax', 'Tax'))
]


# Page C's lists of companies: the list (its parent is the section's name followed by that of 30486, "List"), the
# place of its Nth company and the element there of the row's amount. Each row's elements are named with its number:
# the company's name, the start and end of its accounting period, its tax reference and the amount.
PAGE_C_LISTS = [
    (30264, 'GroupAndConsortium/ClaimToGroupRelief/CompanyInformation/Company[%d]', 'AmountClaimed'),
    (31500, 'GroupAndConsortium/GroupReliefForCarriedForwardLosses/CompanyInformation/Company[%d]', 'AmountClaimed'),
    (30272, 'GroupAndConsortium/SurrenderedGroupRelief/SurrenderInformation/Company[%d]', 'AmountSurrendered'),
    (31520, 'GroupAndConsortium/SurrenderedGroupReliefForCarriedForwardLosses/SurrenderInformation/Company[%d]',
     'AmountSurrendered'),
]
PAGE_C_ROWS = 99  # a list of more companies has no place in the return: the return is refused, naming the row


# Page F's ships: the list (the computation of tonnage tax profits followed by "List") and each ship's elements,
# named by the string of their stem followed by the ship's number, at the Nth ship of the 2014 return.
SHIP_LIST = 30400
SHIP_ELEMENTS = [(30401, 'Name'), (30402, 'IMOnumber'), (30403, 'InterestInShip'), (30542, 'GrossTonnage'),
                 (30404, 'NetTonnage'), (30405, 'NumberDays'), (30406, 'Profits'), (30543, 'Flagged'),
                 (30544, 'FirstTime')]
SHIP_ROWS = 200  # the most ships the 2014 return holds


def ship_entries(ids):
    names = dict(ids)
    parent = names[SHIP_LIST] + names[30486]
    return [(parent, '%s%d' % (names[stem], n), 'mapped', TT + 'QualifyingShips/Ship[%d]/%s' % (n, leaf))
            for n in range(1, SHIP_ROWS + 1) for stem, leaf in SHIP_ELEMENTS]


# Page C's EUFT lists (claims and surrenders), numbered as the group relief lists are: the 2014 return has no place
# for them. (the list's section, the ids of the name, period, reference and amount stems)
EUFT_LISTS = [(30287, 30255, 30256, 30261, 30258), (30296, 30288, 30289, 30261, 30281)]


def euft_entries(ids):
    names = dict(ids)
    out = []
    for section, name, period, reference, amount in EUFT_LISTS:
        parent = names[section] + names[30486]
        for n in range(1, PAGE_C_ROWS + 1):
            for element in ('%s%d' % (names[name], n), '%s%dStartDate' % (names[period], n),
                            '%s%dEndDate' % (names[period], n), '%s%dUTR' % (names[reference], n),
                            '%s%dDistrictNumber' % (names[reference], n), '%s%d' % (names[amount], n)):
                out.append((parent, element, 'dropped', EUFT_REASON))
    return out


def page_c_entries(ids):
    names = dict(ids)
    out = []
    for section, company, amount in PAGE_C_LISTS:
        parent = names[section] + names[30486]
        for n in range(1, PAGE_C_ROWS + 1):
            place = company % n
            out += [
                (parent, '%s%d' % (names[30288], n), 'mapped', place + '/Name'),
                (parent, '%s%dStartDate' % (names[30289], n), 'mapped', place + '/AccountingPeriod/From'),
                (parent, '%s%dEndDate' % (names[30289], n), 'mapped', place + '/AccountingPeriod/To'),
                (parent, '%s%dUTR' % (names[30261], n), 'mapped', place + '/TaxReference'),
                (parent, '%s%dDistrictNumber' % (names[30261], n), 'dropped', 'the 2014 return holds the UTR alone'),
                (parent, '%s%d' % (names[30281], n), 'mapped', place + '/' + amount),
            ]
    return out


# Page A's lists of participants: the list (its parent is the section's name followed by that of 30486, "List"),
# the place of its Nth loan and the elements there. Each row's elements are named with its number: the participant's
# name, and the loan's amount or the amounts repaid and released with the date.
PAGE_A_LISTS = [
    (30210, 'LoansByCloseCompanies/LoansInformation/Loan[%d]', [(30205, 'Name'), (30212, 'AmountOfLoan')]),
    (30217, 'LoansByCloseCompanies/ReliefEarlierThan/Loan[%d]',
     [(30205, 'Name'), (30207, 'AmountRepaid'), (30208, 'AmountReleasedOrWrittenOff'), (30209, 'Date')]),
    (30220, 'LoansByCloseCompanies/LoanLaterReliefNow/Loan[%d]',
     [(30205, 'Name'), (30207, 'AmountRepaid'), (30208, 'AmountReleasedOrWrittenOff'), (30209, 'Date')]),
]
PAGE_A_ROWS = 99  # as page C's lists


def page_a_entries(ids):
    names = dict(ids)
    out = []
    for section, loan, elements in PAGE_A_LISTS:
        parent = names[section] + names[30486]
        for n in range(1, PAGE_A_ROWS + 1):
            out += [(parent, '%s%d' % (names[i], n), 'mapped', (loan % n) + '/' + leaf) for i, leaf in elements]
    return out


# Page B's controlled foreign companies: the list (its parent is the section's name followed by that of 30486,
# "List") and each company's elements, named by the string of their stem followed by the company's number, at the Nth
# company of the 2014 return. The page sends every element of every company; the 2014 return has a company state the
# exemption it is due or its tax calculation, and its writer keeps the one the company's figures call for.
PAGE_B_LIST = 30237
PAGE_B_ELEMENTS = [(30238, 'Name'), (30239, 'Territory'), (30240, 'ExemptionDue'),
                   (30241, 'CFCTaxCalculation/Percentage'), (30242, 'CFCTaxCalculation/ChargeableProfits'),
                   (30243, 'CFCTaxCalculation/TaxOnChargeable'), (30244, 'CFCTaxCalculation/CreditableTax'),
                   (30245, 'CFCTaxCalculation/ReliefsInTaxTerms'), (30246, 'CFCTaxCalculation/ACTrestricted'),
                   (30247, 'CFCTaxCalculation/CFCchargeDue')]
PAGE_B_ROWS = 99  # as page A's and C's lists: a company beyond them has no place and the return is refused, naming it


def page_b_entries(ids):
    names = dict(ids)
    parent = names[PAGE_B_LIST] + names[30486]
    place = 'ControlledForeignCompanies/CompanyInformation[%d]/'
    return [(parent, '%s%d' % (names[stem], n), 'mapped', (place % n) + leaf)
            for n in range(1, PAGE_B_ROWS + 1) for stem, leaf in PAGE_B_ELEMENTS]


# Page J's schemes: the list (the section's name followed by that of 30486, "List") and each scheme's reference
# number and the end of the period it gives the advantage in, named by the string of their stem followed by the
# scheme's number, at the Nth scheme of the 2014 return (which holds ten).
PAGE_J_LIST = 30479
PAGE_J_ELEMENTS = [(30480, 'ReferenceNumber'), (30481, 'AccountingPeriod')]
PAGE_J_ROWS = 10


def page_j_entries(ids):
    names = dict(ids)
    parent = names[PAGE_J_LIST] + names[30486]
    return [(parent, '%s%d' % (names[stem], n), 'mapped', 'TaxAvoidanceSchemes/AvoidanceSchemes[%d]/%s' % (n, leaf))
            for n in range(1, PAGE_J_ROWS + 1) for stem, leaf in PAGE_J_ELEMENTS]


# Page H's royalties: the list (the section's name followed by that of 30486, "List") and each payment's elements,
# named by the string of their stem followed by the payment's number, at the Nth payment of the 2014 return. The
# address writer adds the line's number (1 to 5) to the element's name: three lines, an additional line and the
# postcode.
PAGE_H_LIST = 30446
PAGE_H_ELEMENTS = [(30447, 'RecipientName'), (30449, 'PaymentType'), (30450, 'Amount'),
                   (30451, 'RoyaltiesAgreement/InterestAndRoyalties'),
                   (30452, 'RoyaltiesAgreement/DoubleTaxationAgreement'), (30453, 'DeductionRate'),
                   (30454, 'DeductionAmount'), (30455, 'AdditionalNotes')]
PAGE_H_ADDRESS = 30448
ADDRESS_LINES = ['Line', 'Line', 'Line', 'AdditionalLine', 'PostCode']
PAGE_H_ROWS = 99  # as the other pages' lists


def page_h_entries(ids):
    names = dict(ids)
    parent = names[PAGE_H_LIST] + names[30486]
    place = 'CrossBorderRoyalties/Royalties[%d]/'
    out = []
    for n in range(1, PAGE_H_ROWS + 1):
        out += [(parent, '%s%d' % (names[stem], n), 'mapped', (place % n) + leaf) for stem, leaf in PAGE_H_ELEMENTS]
        out += [(parent, '%s%d%d' % (names[PAGE_H_ADDRESS], n, line + 1), 'mapped',
                 (place % n) + 'AddressOfRecipient/' + leaf) for line, leaf in enumerate(ADDRESS_LINES)]
    return out


NORTHERN_IRELAND = 31200
# The Northern Ireland section's element names shorten these words of the 2014 return's names.
NORTHERN_IRELAND_SHORT = [('BroughtForward', 'BFwd'), ('CarriedForward', 'CFwd'), ('CarriedBack', 'CBack')]


def northern_ireland_entries(ret_paths, ids):
    """The Northern Ireland section's elements: each leaf of the 2014 return's NorthernIreland group, named by its
    steps under it joined with "_" and shortened (NorthernIreland/Trading/LossesBroughtForward/RestOfUK is
    "Trading_LossesBFwd_RestOfUK"), under the parent "NorthernIreland"."""
    assert dict(ids)[NORTHERN_IRELAND] == 'NorthernIreland'
    groups = {p.rsplit('/', 1)[0] for p in ret_paths if '/' in p}
    out = []
    for p in ret_paths:
        if not p.startswith('NorthernIreland/') or p in groups:
            continue
        name = p[len('NorthernIreland/'):].replace('/', '_')
        for long_word, short in NORTHERN_IRELAND_SHORT:
            name = name.replace(long_word, short)
        out.append((NORTHERN_IRELAND, 0, 'mapped', p, name))
    return out


def schema_paths(xsd):
    root = ET.parse(xsd).getroot()
    types = {c.get('name'): c for c in root.findall(XS + 'complexType')}
    elems = {e.get('name'): e for e in root.findall(XS + 'element')}
    out = []

    def walk(node, path, depth):
        if depth > 40:
            return
        for ch in node:
            tag = ch.tag.replace(XS, '')
            if tag == 'element':
                name = (ch.get('ref') or ch.get('name')).split(':')[-1]
                target = elems[name] if ch.get('ref') else ch
                p = path + '/' + name
                if p not in out:
                    out.append(p)
                t = (target.get('type') or '').split(':')[-1]
                if t in types:
                    walk(types[t], p, depth + 1)
                walk(target, p, depth + 1)
            elif tag == 'attribute':
                p = path + '/@' + ch.get('name')
                if p not in out:
                    out.append(p)
            elif tag in ('complexType', 'sequence', 'choice', 'all', 'complexContent', 'simpleContent',
                         'extension', 'restriction'):
                if tag == 'extension' and (ch.get('base') or '').split(':')[-1] in types:
                    walk(types[ch.get('base').split(':')[-1]], path, depth + 1)
                walk(ch, path, depth + 1)

    walk(elems['IRenvelope'], 'IRenvelope', 0)
    return out


def whole_pound_paths(xsd, paths):
    """The element paths of `paths` whose type allows whole pounds only, those of them that also refuse 0, and every
    path whose amount (whole pounds, pounds and pence or a decimal, its type named or its own) refuses 0."""
    root = ET.parse(xsd).getroot()
    named = {}
    for c in list(root.findall(XS + 'complexType')) + list(root.findall(XS + 'simpleType')):
        named[c.get('name')] = c

    def derives(type_name, facet, memo, depth=0):
        """Whether the type or one it comes from (by restriction or extension) has a facet `facet` accepts."""
        if type_name in memo:
            return memo[type_name]
        node = named.get(type_name)
        result = False
        if node is not None and depth < 40:
            result = derives_node(node, facet, memo, depth)
        memo[type_name] = result
        return result

    def derives_node(node, facet, memo, depth):
        # Only the type's own derivation: the types of elements and attributes it holds are theirs, not its.
        for d in node:
            tag = d.tag.replace(XS, '')
            if facet(tag, d.get('value', '')):
                return True
            if tag in ('simpleContent', 'complexContent', 'simpleType', 'restriction', 'extension'):
                if tag in ('restriction', 'extension') and d.get('base') and \
                        derives(d.get('base').split(':')[-1], facet, memo, depth + 1):
                    return True
                if derives_node(d, facet, memo, depth + 1):
                    return True
        return False

    whole_memo, nonzero_memo = {}, {}

    def whole(t):
        return derives(t, lambda tag, value: tag == 'pattern' and value.endswith(r'\.00'), whole_memo)

    def nonzero(t):
        return derives(t, lambda tag, value: tag == 'minExclusive' and float(value) == 0.0, nonzero_memo)

    elems = {e.get('name'): e for e in root.findall(XS + 'element')}
    types = {c.get('name'): c for c in root.findall(XS + 'complexType')}
    out, out_nonzero, out_nonzero_any = [], [], []

    def walk(node, path, depth):
        if depth > 40:
            return
        for ch in node:
            tag = ch.tag.replace(XS, '')
            if tag == 'element':
                name = (ch.get('ref') or ch.get('name')).split(':')[-1]
                target = elems[name] if ch.get('ref') else ch
                p = path + '/' + name
                t = (target.get('type') or '').split(':')[-1]
                if t and whole(t) and p not in out:
                    out.append(p)
                    if nonzero(t):
                        out_nonzero.append(p)
                refuses_zero = nonzero(t) if t else derives_node(target, lambda tag, value: tag == 'minExclusive' and
                                                                 float(value) == 0.0, nonzero_memo, 0)
                if refuses_zero and p not in out_nonzero_any:
                    out_nonzero_any.append(p)
                if t in types:
                    walk(types[t], p, depth + 1)
                walk(target, p, depth + 1)
            elif tag in ('complexType', 'sequence', 'choice', 'all', 'complexContent', 'extension'):
                if tag == 'extension' and (ch.get('base') or '').split(':')[-1] in types:
                    walk(types[ch.get('base').split(':')[-1]], path, depth + 1)
                walk(ch, path, depth + 1)

    walk(elems['IRenvelope'], 'IRenvelope', 0)
    return ([p for p in paths if p in out], [p for p in paths if p in out_nonzero],
            [p for p in paths if p in out_nonzero_any])


def write_whole_pounds(outdir, lists):
    whole, nonzero, nonzero_any = lists
    with open(outdir + '/CT2014WholePoundData.cpp', 'w') as f:
        f.write('// Generated by scripts/dev/make_element_map.py from the CT-2014 schema; correct the script, not '
                'this file.\n\n#include "electronicreturn/ElementMap.h"\n\nnamespace electronicreturn {\n\n'
                '// The element paths of the CT-2014 return whose amounts are whole pounds, in the schema\'s order.\n'
                'const char* const kCT2014WholePoundPaths[] = {\n')
        for p in whole:
            f.write('    "%s",\n' % p)
        f.write('};\nconst std::size_t kCT2014WholePoundPathCount = sizeof kCT2014WholePoundPaths / '
                'sizeof kCT2014WholePoundPaths[0];\n\n'
                '// Those of them that take no amount of 0, in the schema\'s order.\n'
                'const char* const kCT2014NonZeroWholePoundPaths[] = {\n')
        for p in nonzero:
            f.write('    "%s",\n' % p)
        f.write('};\nconst std::size_t kCT2014NonZeroWholePoundPathCount = sizeof kCT2014NonZeroWholePoundPaths / '
                'sizeof kCT2014NonZeroWholePoundPaths[0];\n\n'
                '// Every element path whose amount, in pounds or pence, takes no 0, in the schema\'s order.\n'
                'const char* const kCT2014NonZeroAmountPaths[] = {\n')
        for p in nonzero_any:
            f.write('    "%s",\n' % p)
        f.write('};\nconst std::size_t kCT2014NonZeroAmountPathCount = sizeof kCT2014NonZeroAmountPaths / '
                'sizeof kCT2014NonZeroAmountPaths[0];\n\n}  // namespace electronicreturn\n')


def main():
    table, xsd, outdir = sys.argv[1:4]
    if '--whole-pounds-only' in sys.argv[4:]:
        write_whole_pounds(outdir, whole_pound_paths(xsd, schema_paths(xsd)))
        return
    ids = [(int(i), n) for i, n in re.findall(r'\{([35]\d{4}), "([^"]*)"\}', open(table).read())]
    names = dict(ids)
    paths = schema_paths(xsd)
    ret_paths = [p[len(RET):] for p in paths if p.startswith(RET)]
    groups = {p.rsplit('/', 1)[0] for p in ret_paths if '/' in p}
    entries = []
    section = None
    for i, name in ids:
        if i in SECTIONS:
            section = i
            continue
        parent = FILLER_PARENTS.get(i, section)
        key = (parent, i)
        if key in INSTRUCTIONS:
            entries.append((parent, i, 'instruction', INSTRUCTIONS[key]))
            continue
        if key in DROPPED:
            entries.append((parent, i, 'dropped', DROPPED[key]))
            continue
        if key in OVERRIDES:
            entries.append((parent, i, 'mapped', OVERRIDES[key]))
            continue
        place = SECTION_PLACE.get(parent)
        # Values go into elements that hold a value, never into one that only groups others.
        hits = [p for p in ret_paths if (p.endswith('/' + name) or p == name) and p not in groups]
        local = [p for p in hits if place and p.startswith(place + '/')]
        if len(local) == 1:
            entries.append((parent, i, 'mapped', local[0]))
        elif len(hits) == 1 and not local:
            # A name the 2014 return has in one place only is that element, whatever section the earlier
            # return's ids put it in.
            entries.append((parent, i, 'mapped', hits[0]))
        elif hits:
            entries.append((parent, i, 'dropped', 'a name of the earlier return with no one place under its '
                            'section in the 2014 return'))
        elif any(p.endswith('/' + name) or p == name for p in groups):
            entries.append((parent, i, 'dropped', 'the 2014 return has this name only as a group of other elements, '
                            'none of which the earlier value stands for alone'))
        else:
            entries.append((parent, i, 'dropped', 'an element of the earlier return that the 2014 return does '
                            'not have'))
    entries += northern_ireland_entries(ret_paths, ids)
    # A section with no element of its own in the table still has its entry: it is only ever a parent.
    used = {e[0] for e in entries} | {e[1] for e in entries}
    for i, name in ids:
        if i not in used:
            entries.append((0, i, 'dropped', 'a section of the earlier return that holds no element in this table'))
    for (parent, i), target in OVERRIDES.items():
        if not any(e[0] == parent and e[1] == i for e in entries):
            entries.append((parent, i, 'mapped', target))
    # Likewise a pair dropped under a section other than the one its id falls in.
    for (parent, i), reason in DROPPED.items():
        if not any(e[0] == parent and e[1] == i for e in entries):
            entries.append((parent, i, 'dropped', reason))
    for p in paths:
        pass
    with open(outdir + '/ElementMapData.cpp', 'w') as f:
        f.write('// Generated by scripts/dev/make_element_map.py from the module\'s string table and the CT-2014 '
                'schema;\n// correct the script\'s tables, not this file.\n\n#include "electronicreturn/ElementMap.h"'
                '\n\nnamespace electronicreturn {\n\nconst ElementMapEntry kElementMap[] = {\n')
        for parent, i, kind, target, *own in entries:
            pt = RET + target if kind == 'mapped' else target
            f.write('    {%d, %d, "%s", "%s", ElementMapKind::%s, "%s"},\n' % (
                parent, i, names.get(parent, ''), own[0] if own else names[i], kind.capitalize(), pt))
        for parent, element, kind, target in (EXTRA + page_c_entries(ids) + page_a_entries(ids) + euft_entries(ids) +
                                              ship_entries(ids) + page_b_entries(ids) + page_j_entries(ids) +
                                              page_h_entries(ids)):
            pt = RET + target if kind == 'mapped' else target
            f.write('    {0, 0, "%s", "%s", ElementMapKind::%s, "%s"},\n' % (parent, element, kind.capitalize(), pt))
        for parent, element, target in EXTRA_INSTRUCTIONS:
            f.write('    {0, 0, "%s", "%s", ElementMapKind::Instruction, "%s"},\n' % (parent, element, target))
        f.write('};\nconst std::size_t kElementMapSize = sizeof kElementMap / sizeof kElementMap[0];\n\n')
        f.write('// Every element and attribute path of the CT-2014 return, in the schema\'s order.\n'
                'const char* const kCT2014Paths[] = {\n')
        for p in paths:
            f.write('    "%s",\n' % p)
        f.write('};\nconst std::size_t kCT2014PathCount = sizeof kCT2014Paths / sizeof kCT2014Paths[0];\n\n'
                '}  // namespace electronicreturn\n')
    write_whole_pounds(outdir, whole_pound_paths(xsd, paths))


main()
