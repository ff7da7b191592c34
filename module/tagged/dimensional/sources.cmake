list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/TaxonomyRegistry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ContextSet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportContexts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ElementNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTAPReportData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CollectCTAPData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxReportContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GatewayTestReference.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CorpTaxReport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TaggedReportEntries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PendingServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sections/CorpTaxSections.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sections/CorpTaxSectionSummary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sections/CorpTaxSectionSummaryTax.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sections/SummaryFigures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sections/DeductionsAndLossesSections.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sections/AdvanceCorporationTaxSection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sections/AboveTheLineSection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sections/DeductionsAndReliefsSections.cpp)
list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/GroupReliefData.cpp)
