list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ComputationCurrency.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ComputeFace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TaxLinesFace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResearchAndDevelopmentCalculations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResearchAndDevelopmentRead.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResultRecord.cpp)
list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BatchCorpTax.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FinancialYears.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeptTradeFigures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LossFunctions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PendingSteps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReliefCalculations.cpp)
list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CompDriverAccess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RefreshData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UIAccess.cpp)
list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CapitalAllowancesStep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChargesStep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurrencyElementStep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NonTradingIncomeSteps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfitsStep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TradingIncomeStep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TradingLossesStep.cpp)
list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CorporationTaxComputation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TaxChargeableCalculation.cpp)
list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AdvanceCorporationTaxStep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrankedInvestmentIncomeStep.cpp)
list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/UpdateCT600Values.cpp)
list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MultipleTradesHelper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReconciliationMultipleTradeTotalsCalculation.cpp)
list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CompDriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CompResults.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoanRelationshipDeficitsModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MultipleTradePreComputation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PreviousPeriodFigures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuarterlyInstalmentWarningUI.cpp)
