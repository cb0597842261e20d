# The save record's tests.
sinkhole_test(game_save_test LABEL game.frame
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/save_data_test.cpp
  DEPS sinkhole_test_kit game_save)
