list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AssetAllowanceFigures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AssetPeriodFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AssetPoolAdjustment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AssetsBringForward.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IndividualAssetsList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AssetPeriodChecks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AssetPeriodUI.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FixedAssetForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FixedAssetMaintenance.cpp)
