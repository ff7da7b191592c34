list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CTAPReportDataNonDimensional.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxReportContextNonDimensional.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CollectCTAPDataNonDimensional.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxReportNonDimensional.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sections/CorpTaxSectionCTAPNonDimensional.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sections/PendingSectionsNonDimensional.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sections/CorpTaxSectionSummaryNonDimensional.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sections/CoverSheetAndContentsNonDimensional.cpp)
