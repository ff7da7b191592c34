list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CommandDispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LaunchEvents.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReportCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AdminCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClientCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OldFormHelpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageActions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainEntry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModuleMenus.cpp)
