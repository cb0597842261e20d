# Font faces read with FreeType and their glyph atlases (CPU side), headless.
sinkhole_test(engine_render_font_test LABEL engine.render
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_face_test.cpp
  DEPS engine_render)
