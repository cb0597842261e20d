# The UI pass over the canvases, the event system's frame, and a whole GLES 3 frame drawn offscreen.
sinkhole_bench(bench_render
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_render.cpp
  DEPS engine_render_gl engine_ui engine_input engine_scene SDL2::SDL2)
