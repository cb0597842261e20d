# game_services_extra: the framework services the game does not install (sound, top-down
# movement, instanced vertex-animation playback) and the authoring aids among the services
# (spline mesh, safe-area fitting).
sinkhole_module(game_services_extra
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_system.cpp
          ${CMAKE_CURRENT_LIST_DIR}/sound_fx_release.cpp
          ${CMAKE_CURRENT_LIST_DIR}/topdown_character_movement_system.cpp
          ${CMAKE_CURRENT_LIST_DIR}/instancing_animation_system.cpp
          ${CMAKE_CURRENT_LIST_DIR}/spline_mesh_component.cpp
          ${CMAKE_CURRENT_LIST_DIR}/spline_mesh_generator.cpp
          ${CMAKE_CURRENT_LIST_DIR}/safe_area_fixer.cpp
  DEPS game_frame game_ecs engine_audio engine_physics engine_render engine_ui engine_scene)
