# The screen fade, and the stage's bootstrap and phase flow (GameMain) over every game system.
sinkhole_module(game_fade
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fade_layer.cpp
  DEPS engine_ui engine_scene)

# game_main sits above the systems it builds (game/services, game/collect, game/battle), whose
# folders come after this one: their targets are resolved when the build is generated.
sinkhole_module(game_main
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_main.cpp ${CMAKE_CURRENT_LIST_DIR}/game_systems.cpp
          ${CMAKE_CURRENT_LIST_DIR}/event_trace_writer.cpp
  DEPS game_fade game_frame game_services game_collect game_battle
       engine_physics engine_geometry2d engine_render engine_ui engine_storage)
