# game_services: touch gestures, the entity pool and timed entities, haptics.
sinkhole_module(game_services
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/multi_platform_touch_utils.cpp
          ${CMAKE_CURRENT_LIST_DIR}/touch_system.cpp
          ${CMAKE_CURRENT_LIST_DIR}/pool_system.cpp
          ${CMAKE_CURRENT_LIST_DIR}/life_time_system.cpp
          ${CMAKE_CURRENT_LIST_DIR}/android_vibration.cpp
          ${CMAKE_CURRENT_LIST_DIR}/haptics_system.cpp
  DEPS game_frame game_ecs engine_input engine_ui engine_render engine_physics engine_device)
