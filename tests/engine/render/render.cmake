# Rendering's CPU side (camera, materials, renderers) and the GLES 3 backend, drawn headless.
sinkhole_test(engine_render_test LABEL engine.render
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/camera_test.cpp ${CMAKE_CURRENT_LIST_DIR}/render_data_test.cpp
  DEPS engine_render engine_player)
