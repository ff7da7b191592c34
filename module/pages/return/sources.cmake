list(APPEND CTAX_MODULE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReturnPageReaders.cpp)
list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/CompanyInformationDataAccess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CompanyInformationUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IncomeDataAccess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IncomeGainsFormFilling.cpp)
list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DeductionsAndReliefs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TaxCalculation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TaxPayable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DeductionsFormFilling.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TaxCalculationFormFilling.cpp)
list(APPEND CTAX_MODULE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/RepaymentsDataAccess.cpp)
list(APPEND CTAX_MODULE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReturnAnswersFace.cpp)
list(APPEND CTAX_MODULE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeclarationUI.cpp)
list(APPEND CTAX_MODULE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/DeductionsAndReliefsUI.cpp ${CMAKE_CURRENT_LIST_DIR}/TaxCalculationUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IncomeUI.cpp)
