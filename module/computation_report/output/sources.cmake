list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ReportTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportOutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportFace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportHeadings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportingHelper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportOutputFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CapitalAllowancesPieces.cpp)
list(APPEND CTAX_MODULE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReportShellHelpers.cpp)
