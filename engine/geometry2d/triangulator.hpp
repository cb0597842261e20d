// Triangulation of a planar region given by closed contours, behind an interface so that a
// platform without the GLU tessellator can bring its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

struct Triangulation {
  std::vector<glm::dvec2> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
  void Clear() {
    vertices.clear();
    indices.clear();
  }
};

class Triangulator {
 public:
  virtual ~Triangulator() = default;
  // Triangulates the odd-winding fill of `contours` (each closed, simple or not) into `out`,
  // replacing its contents. Returns false and says why in `error` when it cannot.
  virtual bool Triangulate(const std::vector<std::vector<glm::dvec2>>& contours, Triangulation& out,
                           std::string& error) = 0;
};

// The triangulator of this platform (the GLU tessellator on desktop Linux). Main thread only.
Triangulator& DefaultTriangulator();

}  // namespace engine
