# The screen fade and the stage's bootstrap and phase flow.
sinkhole_test(game_fade_test LABEL game.frame
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fade_layer_test.cpp
  DEPS game_fade engine_scene)

sinkhole_test(game_main_test LABEL game.frame
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stage_run.cpp ${CMAKE_CURRENT_LIST_DIR}/game_main_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/stage_run_through_test.cpp ${CMAKE_CURRENT_LIST_DIR}/game_systems_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/event_trace_writer_test.cpp
  DEPS sinkhole_test_kit sinkhole_headless_services content_game game_main engine_scene engine_animation engine_physics engine_input engine_ui engine_storage)

# Runs the built executable: it must be built first.
sinkhole_test(game_main_exe_test LABEL game.frame
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sinkhole_trace_test.cpp
  DEPS sinkhole_test_kit sinkhole_run_process nlohmann_json::nlohmann_json)
add_dependencies(game_main_exe_test sinkhole)
target_compile_definitions(game_main_exe_test PRIVATE SINKHOLE_EXE="$<TARGET_FILE:sinkhole>")

# A program of its own: it links the allocation counter.
sinkhole_test(game_steady_frame_alloc_test LABEL game.frame
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stage_run.cpp ${CMAKE_CURRENT_LIST_DIR}/steady_frame_alloc_test.cpp
  DEPS sinkhole_headless_services content_game game_main engine_scene engine_animation engine_physics engine_input engine_ui engine_storage
       sinkhole_alloc_counter)
