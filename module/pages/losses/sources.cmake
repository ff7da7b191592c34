list(APPEND CTAX_MODULE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/LossesPageReaders.cpp)
list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/LossesLegislation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TradingLosses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScheduleDIII.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScheduleDIIIUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ManagementExpenses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SummaryDataAccess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScheduleDVI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScheduleALosses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LossesDataAccess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExcessChargesDataAccess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RateChange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RingFenceTrades.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RingFenceTradesDataAccess.cpp)
list(APPEND CTAX_MODULE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/SummaryUI.cpp ${CMAKE_CURRENT_LIST_DIR}/RingFenceTradesUI.cpp)
list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/LossesUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExcessChargesUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ManagementExpensesUI.cpp)
