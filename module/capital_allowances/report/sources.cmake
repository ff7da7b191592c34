list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CapitalAllowancesReport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AdditionsOnAssetRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CapitalAllowancesReportDriver.cpp)
