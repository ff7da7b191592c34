list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QuarterlyInstalmentWorkings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuarterlyPaymentsReport.cpp
)
