// Draws the canvases over the scene: images as rounded, filled rectangles (coverage computed
// per pixel, so edges are smooth) and labels as glyph quads from the font atlases, batched in
// draw order with one draw per run of quads that share an atlas.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/font_atlas.hpp"
#include "engine/render/gl/gl.hpp"
#include "engine/render/gl/shader_program.hpp"
#include "engine/render/gl/text_layout.hpp"
#include "engine/ui/canvas_walk.hpp"

namespace engine {

class Image;
class Runtime;
class Screen;
class Text;
struct RenderStats;

class UiPass {
 public:
  bool Init(std::string* error);
  ~UiPass();
  FontLibrary& fonts() { return fonts_; }

  // Draws every live canvas of `runtime` into the bound framebuffer of the given size. UI
  // coordinates are engine::Screen's pixels, stretched to the framebuffer when the two differ.
  void Draw(Runtime& runtime, RenderStats& stats);

 private:
  struct Vertex {
    float x, y;                // screen pixels
    float u, v;                // atlas coordinates (glyphs) or 0..1 across the rectangle
    float r, g, b, a;
    float width, height, radius, kind;      // rectangle size and corner radius in pixels; 0 shape, 1 glyph
    float method, amount, origin, clockwise;  // fill
  };
  void AddQuad(const Vec2 corners[4], const Vertex& proto, const float uv[4], GLuint texture);
  void AddImage(const UiItem& item, const Image& image, const Vec4& color);
  void AddText(const UiItem& item, const Text& text, const Vec4& color);
  void Flush(const Screen& screen, RenderStats& stats);

  std::unique_ptr<ShaderProgram> program_;
  GLint uScreen_ = -1, uAtlas_ = -1;
  GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
  std::size_t indexQuads_ = 0;
  std::size_t vertexCapacity_ = 0;  // bytes of vbo_'s storage
  CanvasWalk walk_;
  FontLibrary fonts_;
  std::vector<Vertex> vertices_;
  struct Batch {
    std::size_t firstQuad, quads;
    GLuint texture;
  };
  std::vector<Batch> batches_;
  std::vector<GlyphQuad> glyphs_;
  GLuint whiteTexture_ = 0;
};

}  // namespace engine
