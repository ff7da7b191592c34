list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcAdvanceCorporationTax.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcAssociatedCompanies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcChargeableGains.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcCorporationTax.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcFinancialYears.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcTradingLosses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnnualProfitsGainsData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcDeductions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcDirectorsRemuneration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcIncome.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcLeasedExpensiveCars.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcLosses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcNotes.cpp)
