list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CapitalAllowancesFYTaxCreditUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChargesAndAllowancesUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClaimsForCapitalAllowancesUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClaimsPageBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirstYearTaxCredit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NonTradingCapAllowUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NonTradingFixedAssetsUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QualifyingExpenditureUI.cpp)
