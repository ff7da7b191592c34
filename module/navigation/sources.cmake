list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Autopilot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClientWarnings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavigationPanel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageDispatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageLaunchers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WarningForms.cpp)
