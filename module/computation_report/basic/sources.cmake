list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BasicComputationCommon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IncomeSections.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MemoSections.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProfitsSections.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TaxChargeableSection.cpp)
