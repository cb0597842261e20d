# Rendering's CPU side (camera, materials, renderers) and the GLES 3 backend, drawn headless.
sinkhole_test(engine_render_test LABEL engine.render
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/camera_test.cpp ${CMAKE_CURRENT_LIST_DIR}/render_data_test.cpp
  DEPS sinkhole_test_kit engine_render engine_ui engine_scene)

sinkhole_test(engine_render_gl_test LABEL engine.render
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gl_fixture.cpp ${CMAKE_CURRENT_LIST_DIR}/gl_renderer_test.cpp
  DEPS sinkhole_test_kit engine_render_gl engine_ui engine_scene SDL2::SDL2)
