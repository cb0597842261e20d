# Render textures, CPU textures, compute kernels and buffers (CPU side), headless.
sinkhole_test(engine_render_extras_test LABEL engine.render
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/compute_dispatch_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/render_texture_test.cpp
  DEPS sinkhole_test_kit engine_render)
