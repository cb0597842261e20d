# Touch gestures, the entity pool and timed entities, haptics.
sinkhole_test(game_services_test LABEL game.services
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/touch_system_test.cpp ${CMAKE_CURRENT_LIST_DIR}/pool_life_time_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/haptics_system_test.cpp
  DEPS game_services engine_scene)
