# The save record: SaveData and its JSON form in the key-value store.
sinkhole_module(game_save
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/save_data.cpp
  DEPS engine_storage)
