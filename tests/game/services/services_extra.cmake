# Sound, top-down movement, instanced animation playback, spline mesh, safe-area fitting.
sinkhole_test(game_services_extra_test LABEL game.services
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_system_test.cpp ${CMAKE_CURRENT_LIST_DIR}/topdown_movement_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/instancing_animation_test.cpp ${CMAKE_CURRENT_LIST_DIR}/spline_mesh_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/safe_area_fixer_test.cpp
  DEPS sinkhole_test_kit game_services_extra engine_scene)
