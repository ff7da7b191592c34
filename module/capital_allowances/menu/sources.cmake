list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AssetAIALimits.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AssetPoolsDialogUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CapitalAllowancesMenu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CapitalAllowancesOptions.cpp)
