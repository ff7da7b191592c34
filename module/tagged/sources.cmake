list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TaggedReportConstants.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CoverSheetAndContents.cpp)
