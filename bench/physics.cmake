# bench_physics: the ground's rebuild with a moving hole, and physics steps with 300 figures.
sinkhole_bench(bench_physics SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_physics.cpp
  DEPS engine_physics engine_geometry2d engine_scene sinkhole_alloc_counter sinkhole_opening_ground)
