list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DataMiningRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataMiningExtract.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DataMiningSummary.cpp
)
