// A flat 2D shape on a scene object: closed paths of points in the object's own coordinates
// (path 0 the outline, the others holes; see shape_mesh.hpp for the fill), and the triangle
// mesh of that shape.
//
// The 2D plane is the object's x-y plane. Building the mesh applies the object's scale always,
// and its rotation (about z) and position (x, y) when asked: with both, a point lands where the
// object's transform puts it, so a ground shape authored in world units divided by 200 under a
// transform of scale 200 yields a mesh in world units.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/geometry2d/shape_mesh.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/scene_behaviour.hpp"

namespace engine {

class PolygonCollider2D final : public Behaviour<PolygonCollider2D> {
 public:
  int pathCount() const { return static_cast<int>(paths_.size()); }
  // Grows with empty paths or drops the last ones. Negative counts as 0.
  void SetPathCount(int count);
  // Path `index`, or an empty path (and an error in the log) when there is no such path.
  const Path2D& GetPath(int index) const;
  // Replaces path `index` (< pathCount); false with an error in the log otherwise.
  bool SetPath(int index, std::span<const Vec2> points);
  // Path 0, the common single-path case.
  const Path2D& points() const { return GetPath(0); }
  void SetPoints(std::span<const Vec2> points);

  // Above 0: the mesh is triangulated cell by cell on a grid of about this size, in the mesh's
  // units (the object's scale applied); see TriangulateShape. 0 (the default): as one region.
  float cellSize() const { return cellSize_; }
  void SetCellSize(float size) { cellSize_ = size > 0.0f && size < 3.4e38f ? size : 0.0f; }

  // The paths with the object's scale, and its rotation and position if asked, applied.
  std::vector<Path2D> ShapePaths(bool useBodyPosition, bool useBodyRotation) const;
  // The same into `out`, whose vectors keep their memory from call to call.
  void ShapePaths(bool useBodyPosition, bool useBodyRotation, std::vector<Path2D>& out) const;
  // A new mesh of the current shape (see FillShapeMesh for its layout); an empty mesh when the
  // shape has no area; null, with an error in the log, when the shape cannot be triangulated.
  std::unique_ptr<Mesh> CreateMesh(bool useBodyPosition, bool useBodyRotation) const;
  std::unique_ptr<Mesh> CreateMesh(bool useBodyPosition, bool useBodyRotation, Triangulator& triangulator) const;
  // The same mesh built into `out`, reusing the memory of its arrays (a shape rebuilt every
  // frame then allocates nothing once the arrays have grown). False, with an error in the log
  // and `out` left as it was, when the shape cannot be triangulated.
  bool CreateMesh(Mesh& out, bool useBodyPosition, bool useBodyRotation) const;
  bool CreateMesh(Mesh& out, bool useBodyPosition, bool useBodyRotation, Triangulator& triangulator) const;

 private:
  std::vector<Path2D> paths_ = std::vector<Path2D>(1);
  float cellSize_ = 0.0f;
};

}  // namespace engine
