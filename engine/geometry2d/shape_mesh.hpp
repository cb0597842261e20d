// From a 2D shape to triangles and to a mesh.
//
// A shape is a list of closed paths: path 0 is the outline and every further path a hole. The
// region is the even-odd fill of all the paths, kept inside the outline: a hole that reaches
// past the outline cuts a notch (it does not add the part outside), and where two holes
// overlap the ground comes back. The difference is taken with Clipper on an integer grid of
// 1/10000 of a unit, then triangulated.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/geometry2d/triangulator.hpp"
#include "engine/render/mesh.hpp"

namespace engine {

inline constexpr double kShapeGridScale = 1e4;  // grid steps per unit

using Path2D = std::vector<Vec2>;

// Triangulates the shape's region. Paths of fewer than three points have no area and are
// skipped. Fails (with a reason in `error`) on a coordinate that is not a finite number or is
// too large for the grid, and when the triangulator fails. Triangles of zero area are left
// out; every triangle is wound clockwise seen from +z (its normal is -z).
//
// With a `cellSize` above 0 the region is triangulated cell by cell, on a grid laid over the
// outline's bounding box (as many whole cells per side as come nearest to `cellSize`, so a
// rectangle's sides fall on cell lines). A cell that no edge of the region passes through is
// two triangles, or nothing when it lies outside; only the cells an edge crosses are clipped
// and triangulated, then reshaped (see DelaunayRefiner: points a quarter of the cell apart
// inside it, constrained Delaunay), their sides left as the clip made them. Triangles stay well
// shaped (no long slivers from one end of the ground to the other, nor fans round the edges
// of a hole), a cell's triangles never reach into another cell, and a
// hole that moves changes only the cells it touches: the others come out the same, in the same
// order. Cells are listed row by row from the bounding box's lower left.
bool TriangulateShape(const std::vector<Path2D>& paths, Triangulator& triangulator,
                      Triangulation& out, std::string& error, double cellSize = 0.0);

// A mesh of the triangles in the x-y plane: vertices (x, y, 0), normals (0, 0, -1), uv (x, y),
// bounds computed. Laid onto the ground by a rotation of +90 degrees about x (y -> z), the
// normals face up (+y) and a 2D point (x, y) lands on the world point (x, 0, y).
void FillShapeMesh(const Triangulation& triangles, Mesh& mesh);

// The area of the triangles (for checks and tools).
double TriangulationArea(const Triangulation& triangles);

}  // namespace engine
