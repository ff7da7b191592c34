list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AssetCTAPPasses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AssetCTAPValues.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AssetPoolsPeriodData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AssetPoolsCalculation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CapitalAllowanceArithmetic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirstYearAllowanceRate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PoolRecalculation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PoolsLastYearFlags.cpp)
