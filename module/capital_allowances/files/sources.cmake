list(APPEND CTAX_MODULE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/AssetCTAPDataAccess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AssetDataAccess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AssetRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FixedAssetRegisterFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NonTradingFixedAssetsDataAccess.cpp)
