list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AccountPostingScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PostingCategories.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PostingsWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SpecificPostingScreen.cpp)
list(APPEND CTAX_MODULE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/UpdateProfits.cpp)
list(APPEND CTAX_MODULE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/DirectorsPostingEntry.cpp)
