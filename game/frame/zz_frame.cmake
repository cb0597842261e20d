# game_frame: the scheduler, the spawn hooks, the shared state and the process-wide preload
# holder. Named to be included after save.cmake, whose
# game_save it links.
if(NOT TARGET game_save)
  message(FATAL_ERROR "game_frame needs game_save (game/frame/save.cmake)")
endif()
sinkhole_module(game_frame
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_function.cpp ${CMAKE_CURRENT_LIST_DIR}/master_system.cpp
          ${CMAKE_CURRENT_LIST_DIR}/singleton.cpp
  DEPS game_events game_ecs game_save engine_scene engine_storage)
