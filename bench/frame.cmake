# The game frame on a whole stage: boot to the upgrade panel, one collect-phase frame.
sinkhole_bench(bench_frame
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame_bench.cpp
  DEPS content_game game_main engine_scene engine_animation engine_physics engine_input engine_ui engine_storage sinkhole_alloc_counter sinkhole_headless_services)
