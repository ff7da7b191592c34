list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AccountsExpenseTotalsSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcAdvanceCorporationTax.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcAssociatedCompanies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcChargeableGains.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcChargesPaid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcCorporationTax.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcFinancialYears.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcTradeProfitLoss.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcTradingLosses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TradeProfitLossAdditions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TradeProfitLossDeductions.cpp)
