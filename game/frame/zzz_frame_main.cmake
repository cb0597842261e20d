# The screen fade, and the stage's bootstrap and phase flow (GameMain) over every game system.
sinkhole_module(game_fade
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fade_layer.cpp
  DEPS engine_ui engine_scene)
