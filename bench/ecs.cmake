# bench_ecs: a walk of the entity store against the same work on a plain array of the same data.
sinkhole_bench(bench_ecs
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ecs_bench.cpp
  DEPS game_battle game_frame game_ecs)
