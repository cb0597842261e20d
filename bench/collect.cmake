# bench_collect: the collect phase's frame with 300 figures (scheduler pass and whole frame).
sinkhole_bench(bench_collect
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/collect_bench.cpp ${CMAKE_SOURCE_DIR}/tests/game/collect/stage.cpp
  DEPS game_collect game_battle game_services engine_scene sinkhole_alloc_counter)
