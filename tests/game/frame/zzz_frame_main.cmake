# The screen fade and the stage's bootstrap and phase flow.
sinkhole_test(game_fade_test LABEL game.frame
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fade_layer_test.cpp
  DEPS game_fade engine_player)
