list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/BasicComputationRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BasicCorporationTaxReport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinePrinters.cpp)
