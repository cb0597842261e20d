// The ground's shape: the game's ground rectangle with a hole path of fuzzed points (any
// floats, NaN and infinities included) is refused with a reason or triangulated into a mesh
// whose indices are in range and whose area is no more than the rectangle's.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/geometry2d/shape_mesh.hpp"
#include "engine/render/mesh.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sinkhole::test::fuzz::InputReader in(data, size);
  // The collect ground's rectangle, as ground.json lays it out.
  const float minX = -12.0f, maxX = 12.0f, minZ = -8.0f, maxZ = 28.0f;
  std::vector<engine::Path2D> paths{{{minX, minZ}, {maxX, minZ}, {maxX, maxZ}, {minX, maxZ}}};
  while (in.remaining() > 0 && paths.size() < 4) {
    engine::Path2D hole;
    const std::size_t points = in.Byte() % 65;
    for (std::size_t i = 0; i < points && in.remaining() > 0; ++i) {
      const bool raw = in.Byte() < 16;  // now and then any float at all, else one on the ground
      const float x = raw ? in.RawFloat() : in.FloatIn(minX - 2.0f, maxX + 2.0f);
      const float y = raw ? in.RawFloat() : in.FloatIn(minZ - 2.0f, maxZ + 2.0f);
      hole.emplace_back(x, y);
    }
    paths.push_back(std::move(hole));
  }
  engine::Triangulation triangles;
  std::string error;
  if (!engine::TriangulateShape(paths, engine::DefaultTriangulator(), triangles, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  if (triangles.indices.size() % 3 != 0) __builtin_trap();
  for (std::uint32_t index : triangles.indices)
    if (index >= triangles.vertices.size()) __builtin_trap();
  const double area = engine::TriangulationArea(triangles);
  if (!(area <= double(maxX - minX) * double(maxZ - minZ) * (1.0 + 1e-6) + 1e-3)) __builtin_trap();
  engine::Mesh mesh;
  engine::FillShapeMesh(triangles, mesh);
  return 0;
}
