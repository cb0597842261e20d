// UiPass: canvas items to quads, the UI shader, batching by atlas.
#include "engine/render/gl/ui_pass.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/screen.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/text.hpp"

namespace engine {

namespace {

// Turns the canvas walk's items into textured quads and draws them with one shader that handles
// both shapes and glyphs. Draw rebuilds the vertex and batch lists each time: AddImage and AddText
// compute screen-pixel corners, AddQuad appends four vertices and extends or opens a batch, and
// Flush uploads everything and issues one draw per batch. Walk order is kept throughout, since
// later quads must cover earlier ones. Init has to succeed before the first Draw, because Flush
// uses its program and buffers.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
layout(location = 4) in vec4 aFill;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out vec4 vShape;
flat out vec4 vFill;
void main() {
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  vFill = aFill;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Shapes use the signed distance to a rounded rectangle, negative inside, turned into coverage
// over about one pixel. For a 100 by 40 box with radius 10, a point on the left edge at mid height
// gives q = (10, -10), d = 0 and coverage 0.5; half a pixel further in gives 1. The radius is
// capped at half the shorter side. A partial fill multiplies the coverage by its own soft edge: a
// horizontal amount of 0.25 on that box ends at x = 25.
const char* kFragment = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
flat in vec4 vShape;  // width, height, corner radius (pixels), kind
flat in vec4 vFill;   // method (0 horizontal, 1 vertical, 2 radial), amount, origin, clockwise
uniform sampler2D uAtlas;
out vec4 fragColor;
const float kTau = 6.28318530718;
void main() {
  if (vShape.w > 0.5) {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
    return;
  }
  vec2 size = vShape.xy;
  vec2 p = vUv * size;  // pixels from the lower-left corner
  float r = min(vShape.z, 0.5 * min(size.x, size.y));
  vec2 q = abs(p - 0.5 * size) - (0.5 * size - vec2(r));
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  float coverage = clamp(0.5 - d, 0.0, 1.0);
  float amount = clamp(vFill.y, 0.0, 1.0);
  if (amount < 1.0) {
    if (vFill.x < 0.5) {
      float x = vFill.z < 0.5 ? p.x : size.x - p.x;
      coverage *= clamp(amount * size.x - x + 0.5, 0.0, 1.0);
    } else if (vFill.x < 1.5) {
      float y = vFill.z < 0.5 ? p.y : size.y - p.y;
      coverage *= clamp(amount * size.y - y + 0.5, 0.0, 1.0);
    } else {
      // Angle from the origin's direction (0 bottom, 1 right, 2 top, 3 left), clockwise or not.
      vec2 c = p - 0.5 * size;
      int o = int(vFill.z + 0.5);
      vec2 s = o == 0 ? vec2(0.0, -1.0) : o == 1 ? vec2(1.0, 0.0) : o == 2 ? vec2(0.0, 1.0) : vec2(-1.0, 0.0);
      float cr = c.x * s.y - c.y * s.x;
      if (vFill.w < 0.5) cr = -cr;
      float angle = atan(cr, dot(c, s));
      if (angle < 0.0) angle += kTau;
      // Soft edge about a pixel wide at the fill's leading edge.
      coverage *= clamp((amount * kTau - angle) * length(c) + 0.5, 0.0, 1.0);
    }
  }
  fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

}  // namespace

UiPass::~UiPass() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ebo_) glDeleteBuffers(1, &ebo_);
  if (whiteTexture_) glDeleteTextures(1, &whiteTexture_);
}

bool UiPass::Init(std::string* error) {
  program_ = ShaderProgram::Build("ui", kVertex, kFragment, error);
  if (!program_) return false;
  uScreen_ = program_->Uniform("uScreen");
  uAtlas_ = program_->Uniform("uAtlas");
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The element buffer binding is stored in the vertex array, so Flush gets it back by binding
  // vao_ alone.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  const GLsizei stride = sizeof(Vertex);
  // Float counts per attribute, in the order of Vertex's fields and the shader's locations 0 to 4.
  // They add up to 16 floats, so a field added to Vertex needs a matching change here and in
  // kVertex.
  const GLint sizes[5] = {2, 2, 4, 4, 4};
  std::size_t offset = 0;
  for (GLuint i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    offset += std::size_t(sizes[i]) * sizeof(float);
  }
  glBindVertexArray(0);
  // Shapes sample nothing, but a sampler must still point at a complete texture.
  const unsigned char white = 255;
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

void UiPass::AddQuad(const Vec2 c[4], const Vertex& proto, const float uv[4], GLuint texture) {
  // Corners: lower left, upper left, upper right, lower right; uv: u0, v0, u1, v1.
  const float us[4] = {uv[0], uv[0], uv[2], uv[2]};
  const float vs[4] = {uv[1], uv[3], uv[3], uv[1]};
  for (int i = 0; i < 4; ++i) {
    Vertex v = proto;
    v.x = c[i].x;
    v.y = c[i].y;
    v.u = us[i];
    v.v = vs[i];
    vertices_.push_back(v);
  }
  // Taken after the push, so this is the index of the quad just added: 8 vertices give quad 1.
  const std::size_t quad = vertices_.size() / 4 - 1;
  // Shapes need no atlas: they join whatever run is open.
  if (!batches_.empty() && (texture == 0 || batches_.back().texture == 0 || batches_.back().texture == texture)) {
    Batch& b = batches_.back();
    // A run opened by shapes takes the texture of the first glyph quad that joins it. Shape, glyph
    // of atlas A, shape, glyph of atlas B makes two batches: three quads with A, then one with B.
    if (b.texture == 0) b.texture = texture;
    b.quads += 1;
  } else {
    batches_.push_back(Batch{quad, 1, texture});
  }
}

void UiPass::AddImage(const UiItem& item, const Image& image, const Vec4& color) {
  const Rect& r = item.local;
  const Mat4& m = item.rect->transform().localToWorldMatrix();
  Vec2 c[4] = {Vec2(m * Vec4(r.x, r.y, 0, 1)), Vec2(m * Vec4(r.x, r.yMax(), 0, 1)),
               Vec2(m * Vec4(r.xMax(), r.yMax(), 0, 1)), Vec2(m * Vec4(r.xMax(), r.y, 0, 1))};
  // Edge lengths after the transform, so the size, and with it the rounding and edge softness, is
  // in screen pixels even when the rectangle is rotated or scaled.
  const float w = glm::length(c[3] - c[0]), h = glm::length(c[1] - c[0]);
  if (w <= 0.0f || h <= 0.0f) return;
  // Brings the corner radius from local units to pixels by the horizontal scale: 200 pixels across
  // 100 units turns a radius of 8 into 16.
  const float unitsToPx = r.width > 0.0f ? w / r.width : 0.0f;
  Vertex proto{};
  proto.r = color.r;
  proto.g = color.g;
  proto.b = color.b;
  proto.a = color.a;
  proto.width = w;
  proto.height = h;
  proto.radius = std::max(0.0f, image.cornerRadius * unitsToPx);
  proto.kind = 0.0f;
  proto.method = float(static_cast<int>(image.fillMethod));
  proto.amount = image.fillAmount;
  proto.origin = float(image.fillOrigin);
  proto.clockwise = image.fillClockwise ? 1.0f : 0.0f;
  const float uv[4] = {0, 0, 1, 1};
  AddQuad(c, proto, uv, 0);
}

void UiPass::AddText(const UiItem& item, const Text& text, const Vec4& color) {
  if (text.text.empty() || text.fontSize <= 0) return;
  const Rect& local = item.local;
  if (local.height <= 0.0f) return;
  const Mat4& m = item.rect->transform().localToWorldMatrix();
  const Vec2 c0(m * Vec4(local.x, local.y, 0, 1)), c2(m * Vec4(local.xMax(), local.yMax(), 0, 1));
  // The box spanned by two opposite corners; min and fabs keep its origin lower left and its size
  // non-negative when the transform mirrors it.
  const Rect px{std::min(c0.x, c2.x), std::min(c0.y, c2.y), std::fabs(c2.x - c0.x), std::fabs(c2.y - c0.y)};
  // The font size scales with the rectangle's height: size 20 in a box 50 units high that covers
  // 100 pixels is drawn at 40.
  const float pixelSize = float(text.fontSize) * px.height / local.height;
  const FontAtlas* atlas = fonts_.Get(text.bold, pixelSize);
  if (!atlas) return;
  glyphs_.clear();
  LayoutText(*atlas, text.text, TextStyle{text.alignment, text.wrap, text.lineSpacing}, px, pixelSize, glyphs_);
  Vertex proto{};
  proto.r = color.r;
  proto.g = color.g;
  proto.b = color.b;
  proto.a = color.a;
  // Kind 1 sends the fragment shader down its glyph branch, which returns before it reads size,
  // radius or fill.
  proto.kind = 1.0f;
  proto.amount = 1.0f;
  for (const GlyphQuad& g : glyphs_) {
    const Vec2 c[4] = {{g.x0, g.y0}, {g.x0, g.y1}, {g.x1, g.y1}, {g.x1, g.y0}};
    const float uv[4] = {g.s0, g.t0, g.s1, g.t1};
    AddQuad(c, proto, uv, atlas->texture());
  }
}

void UiPass::Draw(Runtime& runtime, RenderStats& stats) {
  walk_.Run(runtime);
  vertices_.clear();
  batches_.clear();
  for (const UiItem& item : walk_.items()) {
    Vec4 color = item.graphic->color * item.graphic->tint();
    // The item's alpha multiplies the graphic's own, and anything left fully transparent is
    // dropped before it costs vertices.
    color.a *= item.alpha;
    if (color.a <= 0.0f) continue;
    if (const auto* image = dynamic_cast<const Image*>(item.graphic)) AddImage(item, *image, color);
    else if (const auto* text = dynamic_cast<const Text*>(item.graphic)) AddText(item, *text, color);
  }
  if (vertices_.empty()) return;
  Flush(runtime.screen(), stats);
}

void UiPass::Flush(const Screen& screen, RenderStats& stats) {
  const std::size_t quads = vertices_.size() / 4;
  glBindVertexArray(vao_);
  // Indices depend only on a quad's position in the list, so they are rebuilt only when the count
  // outgrows them. Growth at least doubles: 120 quads after room for 100 makes room for 200. vao_
  // must already be bound, or the upload would miss ebo_.
  if (quads > indexQuads_) {
    indexQuads_ = std::max(quads, indexQuads_ * 2);
    std::vector<std::uint32_t> idx(indexQuads_ * 6);
    for (std::size_t q = 0; q < indexQuads_; ++q) {
      const std::uint32_t b = std::uint32_t(q * 4);
      const std::uint32_t k[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
      std::copy(k, k + 6, idx.begin() + std::ptrdiff_t(q * 6));
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
  }
  // Unlike the element buffer, the array buffer binding is not part of the vertex array and has to
  // be set before the uploads.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The storage is kept while it is big enough: no new driver allocation per frame.
  const std::size_t bytes = vertices_.size() * sizeof(Vertex);
  if (bytes > vertexCapacity_) {
    vertexCapacity_ = std::max(bytes, 2 * vertexCapacity_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCapacity_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices_.data());

  glUseProgram(program_->id());
  glUniform2f(uScreen_, float(screen.width()), float(screen.height()));
  glUniform1i(uAtlas_, 0);
  glActiveTexture(GL_TEXTURE0);
  // Without a depth test, draw order alone decides what is on top; without culling, mirrored
  // rectangles still show.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own source factor of one, so blending over an opaque target keeps it opaque: 0.5
  // over 1 gives 0.5 + 0.5 = 1, where SRC_ALPHA would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  for (const Batch& b : batches_) {
    glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : whiteTexture_);
    // The last argument is a byte offset into the index buffer: a batch starting at quad 3 begins
    // at 3 * 6 * 4 = 72.
    glDrawElements(GL_TRIANGLES, GLsizei(b.quads * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(b.firstQuad * 6 * sizeof(std::uint32_t)));
    stats.uiDrawCalls += 1;
  }
  stats.uiQuads += std::int64_t(quads);
  glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
}

}  // namespace engine
