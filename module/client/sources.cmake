list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AccountPeriodSetup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTAPAccessors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClientRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClientSetup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModuleFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReturnRecord.cpp)
