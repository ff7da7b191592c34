list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ComputationCurrency.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResearchAndDevelopmentRead.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResultRecord.cpp)
