list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CapitalAllowancesReport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AdditionsOnAssetRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CapitalAllowancesReportDriver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PoolTableLines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AllowanceSections.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MergedPoolsDetails.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MergedPoolsDataAccess.cpp)
