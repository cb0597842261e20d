// GluTriangulator: contours in, GL_TRIANGLES out (an edge-flag callback keeps GLU from making
// fans and strips); intersections become new vertices through the combine callback.
#include "engine/geometry2d/glu_triangulator.hpp"

#include <cstdint>

#include <GL/glu.h>

namespace engine {

namespace {
// Feeds contours to the GLU tessellator and collects the triangles it reports through callbacks.
// Triangulate points out_ at the caller's result and passes itself as the polygon data, which is
// how the static callbacks reach it. A vertex travels through GLU as its index in the output, cast
// to a pointer that is never dereferenced here. Contour points and the points added at crossings
// thus share one numbering.
void* AsData(std::size_t index) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(index)); }
std::uint32_t AsIndex(void* data) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data)); }
}  // namespace

struct GluTriangulator::Callbacks {
  static void GLAPIENTRY Begin(GLenum, void*) {}
  static void GLAPIENTRY EdgeFlag(GLboolean, void*) {}
  static void GLAPIENTRY End(void*) {}
  static void GLAPIENTRY Vertex(void* vertex, void* self) {
    static_cast<GluTriangulator*>(self)->out_->indices.push_back(AsIndex(vertex));
  }
  static void GLAPIENTRY Combine(GLdouble coords[3], void*[4], GLfloat[4], void** outData, void* self) {
    Triangulation& out = *static_cast<GluTriangulator*>(self)->out_;
    *outData = AsData(out.vertices.size());
    // Appended after the index is handed out, since the new vertex's index is the size before it
    // is added.
    out.vertices.emplace_back(coords[0], coords[1]);
  }
  static void GLAPIENTRY Error(GLenum code, void* self) {
    // Only noted here, as GLU is still running; Triangulate looks at the code once the polygon has
    // ended.
    static_cast<GluTriangulator*>(self)->errorCode_ = code;
  }
};

GluTriangulator::GluTriangulator() : tess_(gluNewTess()) {
  if (!tess_) return;
  using Fn = _GLUfuncptr;
  gluTessCallback(tess_, GLU_TESS_BEGIN_DATA, reinterpret_cast<Fn>(&Callbacks::Begin));
  gluTessCallback(tess_, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Fn>(&Callbacks::EdgeFlag));
  gluTessCallback(tess_, GLU_TESS_END_DATA, reinterpret_cast<Fn>(&Callbacks::End));
  gluTessCallback(tess_, GLU_TESS_VERTEX_DATA, reinterpret_cast<Fn>(&Callbacks::Vertex));
  gluTessCallback(tess_, GLU_TESS_COMBINE_DATA, reinterpret_cast<Fn>(&Callbacks::Combine));
  gluTessCallback(tess_, GLU_TESS_ERROR_DATA, reinterpret_cast<Fn>(&Callbacks::Error));
  // An area is filled when an odd number of contours surround it, so a contour inside another is a
  // hole whichever way it runs.
  gluTessProperty(tess_, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  gluTessProperty(tess_, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);
  // A given normal spares GLU from working out a plane from the points and fixes the side from
  // which the winding is judged.
  gluTessNormal(tess_, 0.0, 0.0, 1.0);
}

GluTriangulator::~GluTriangulator() {
  if (tess_) gluDeleteTess(tess_);
}

bool GluTriangulator::Triangulate(const std::vector<std::vector<glm::dvec2>>& contours,
                                  Triangulation& out, std::string& error) {
  out.Clear();
  if (!tess_) {
    error = "the GLU tessellator could not be created";
    return false;
  }
  std::size_t total = 0;
  for (const auto& c : contours) total += c.size();
  coords_.resize(total);  // sized up front: GLU holds on to these addresses until the end
  // The spare 8 are for crossings. More may make the vector move, which is harmless because GLU
  // holds indices into it, not addresses.
  out.vertices.reserve(total + 8);
  out_ = &out;
  errorCode_ = 0;
  gluTessBeginPolygon(tess_, this);
  std::size_t next = 0;
  for (const auto& contour : contours) {
    if (contour.size() < 3) continue;
    gluTessBeginContour(tess_);
    for (const glm::dvec2& p : contour) {
      coords_[next] = {p.x, p.y, 0.0};
      out.vertices.push_back(p);
      gluTessVertex(tess_, coords_[next].data(), AsData(out.vertices.size() - 1));
      ++next;
    }
    gluTessEndContour(tess_);
  }
  gluTessEndPolygon(tess_);
  out_ = nullptr;
  if (errorCode_ != 0) {
    const GLubyte* text = gluErrorString(errorCode_);
    error = std::string("GLU tessellation failed: ") +
            (text ? reinterpret_cast<const char*>(text) : "unknown error");
    // Drops the triangles gathered before the error, so a failed run leaves no partial result.
    out.Clear();
    return false;
  }
  if (out.indices.size() % 3 != 0) {
    error = "GLU tessellation returned a partial triangle";
    out.Clear();
    return false;
  }
  return true;
}

Triangulator& DefaultTriangulator() {
  static GluTriangulator triangulator;
  return triangulator;
}

}  // namespace engine
