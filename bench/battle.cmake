# bench_battle: one attack-phase frame of the game systems with 300 figures on the field, and
# the heap allocations it makes (none in steady state).
sinkhole_bench(bench_battle
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_bench.cpp
  DEPS game_battle game_services sinkhole_alloc_counter)
