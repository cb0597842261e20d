# bench_services_extra: the top-down pass over 300 characters, a dropped spawn-sound request
# and a bake of the procedural figure, with their heap allocations.
sinkhole_bench(bench_services_extra
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/services_extra_bench.cpp
  DEPS game_services_extra game_tools sinkhole_alloc_counter)
