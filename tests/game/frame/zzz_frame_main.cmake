# The screen fade and the stage's bootstrap and phase flow.
sinkhole_test(game_fade_test LABEL game.frame
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fade_layer_test.cpp
  DEPS game_fade engine_player)

sinkhole_test(game_main_test LABEL game.frame
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stage_run.cpp ${CMAKE_CURRENT_LIST_DIR}/game_main_test.cpp
  DEPS content game_main engine_player engine_animation engine_physics engine_input engine_ui engine_storage)
