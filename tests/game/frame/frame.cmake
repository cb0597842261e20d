# The game frame's tests: scheduler, spawn hooks, preload holder; and a
# program of its own that counts heap allocations during the scheduler's per-frame pass.
sinkhole_test(game_frame_test LABEL game.frame
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/master_system_test.cpp ${CMAKE_CURRENT_LIST_DIR}/game_function_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/singleton_test.cpp
  DEPS sinkhole_test_kit game_frame game_collect engine_scene)
sinkhole_test(game_frame_alloc_test LABEL game.frame
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame_pass_alloc_test.cpp
  DEPS game_frame game_collect game_services sinkhole_alloc_counter)
