list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AccountsExpenseTotalsSource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcChargesPaid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxCalcTradeProfitLoss.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TradeProfitLossAdditions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TradeProfitLossDeductions.cpp)
