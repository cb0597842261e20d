# Animation: controllers advancing a crowd, skinned mesh baking.
sinkhole_bench(bench_animation SOURCES ${CMAKE_CURRENT_LIST_DIR}/animation_bench.cpp DEPS engine_animation sinkhole_alloc_counter)
