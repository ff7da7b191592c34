list(APPEND CTAX_MODULE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/CorpTaxComputationOptionsModel.cpp)
