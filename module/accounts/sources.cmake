list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BusinessDetails.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FunctionalCurrency.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PostingMasterCTAX.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PostingsHelperCTax.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReadAccountTotals.cpp)
