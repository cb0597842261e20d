// The Triangulator on top of the GLU tessellator (libGLU), asked for plain triangles.
#pragma once

#include <array>
#include <memory>

#include "engine/geometry2d/triangulator.hpp"

struct GLUtesselator;

namespace engine {

class GluTriangulator final : public Triangulator {
 public:
  GluTriangulator();
  ~GluTriangulator() override;
  GluTriangulator(const GluTriangulator&) = delete;
  GluTriangulator& operator=(const GluTriangulator&) = delete;

  bool Triangulate(const std::vector<std::vector<glm::dvec2>>& contours, Triangulation& out,
                   std::string& error) override;

 private:
  struct Callbacks;
  GLUtesselator* tess_ = nullptr;
  std::vector<std::array<double, 3>> coords_;  // GLU keeps pointers to these during a run
  Triangulation* out_ = nullptr;
  unsigned errorCode_ = 0;
};

}  // namespace engine
