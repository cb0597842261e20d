// DelaunayRefiner: triangles with neighbour links, exact orientation and in-circle tests on
// integers, Lawson flips, and lattice points split into the triangle that holds them.
#include "engine/geometry2d/delaunay_refiner.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

using Wide = __int128;

// Turns a triangulation on integer coordinates into a constrained Delaunay one with added interior
// points. Refine has Build copy the input into points and triangles linked to their neighbours,
// flips shared edges that fail the in-circle test, then inserts lattice points one at a time and
// writes the result back. Each change to the mesh pushes the edges it may have spoiled onto
// stack_, and Legalize empties that stack before the next point goes in. Triangles and points are
// named by index, since insertion grows both vectors.
constexpr std::int64_t kMaxExtent = std::int64_t(1) << 30;  // keeps the in-circle terms within 128 bits

template <class P>
Wide Orient(const P& a, const P& b, const P& c) {
  // Twice the signed area, above 0 when a, b, c run counter-clockwise: (0,0), (4,0), (0,3) gives 4
  // * 3 - 0 * 0 = 12.
  return Wide(b.x - a.x) * Wide(c.y - a.y) - Wide(b.y - a.y) * Wide(c.x - a.x);
}

// Above 0 when d lies strictly inside the circle through a, b, c (counter-clockwise), below 0
// outside, 0 on it. In doubles first; in 128-bit integers only when the doubles' rounding could
// have changed the sign.
template <class P>
int InCircle(const P& a, const P& b, const P& c, const P& d) {
  const double adx = double(a.x - d.x), ady = double(a.y - d.y), bdx = double(b.x - d.x), bdy = double(b.y - d.y),
               cdx = double(c.x - d.x), cdy = double(c.y - d.y);
  const double alift = adx * adx + ady * ady, blift = bdx * bdx + bdy * bdy, clift = cdx * cdx + cdy * cdy;
  const double bc = bdx * cdy - cdx * bdy, ca = cdx * ady - adx * cdy, ab = adx * bdy - bdx * ady;
  const double det = alift * bc + blift * ca + clift * ab;
  const double permanent = alift * (std::fabs(bdx * cdy) + std::fabs(cdx * bdy)) +
                           blift * (std::fabs(cdx * ady) + std::fabs(adx * cdy)) +
                           clift * (std::fabs(adx * bdy) + std::fabs(bdx * ady));
  // `permanent` sums the terms' absolute values, so the rounding error of det is a tiny fraction
  // of it, well below 1e-12. A det within that margin has an uncertain sign and goes on to the
  // integers.
  if (det > 1e-12 * permanent) return 1;
  if (det < -1e-12 * permanent) return -1;
  const Wide wadx = a.x - d.x, wady = a.y - d.y, wbdx = b.x - d.x, wbdy = b.y - d.y, wcdx = c.x - d.x, wcdy = c.y - d.y;
  const Wide wa = wadx * wadx + wady * wady, wb = wbdx * wbdx + wbdy * wbdy, wc = wcdx * wcdx + wcdy * wcdy;
  // With differences up to 2^30, the squared lengths and the cross products reach at most 2^61,
  // each product 2^122, and the sum of three stays below 2^124.
  const Wide exact = wa * (wbdx * wcdy - wcdx * wbdy) + wb * (wcdx * wady - wadx * wcdy) + wc * (wadx * wbdy - wbdx * wady);
  return exact > 0 ? 1 : exact < 0 ? -1 : 0;
}

// Edge i of a triangle runs from v[i] to v[Next(i)], and v[Prev(i)] is the corner opposite it.
int Next(int i) { return i == 2 ? 0 : i + 1; }
int Prev(int i) { return i == 0 ? 2 : i - 1; }

}  // namespace

// Writes only the working arrays, so a false return leaves the caller's triangulation untouched.
bool DelaunayRefiner::Build(const Triangulation& t, const std::array<std::int64_t, 4>& box) {
  points_.clear();
  triangles_.clear();
  edges_.clear();
  boundary_.clear();
  for (const glm::dvec2& v : t.vertices) {
    if (!(v.x >= double(box[0]) && v.x <= double(box[2]) && v.y >= double(box[1]) && v.y <= double(box[3])))
      return false;  // outside the box, or not a number
    // The range test has to come first: converting a NaN or a double beyond 64 bits to an integer
    // is undefined.
    const auto x = static_cast<std::int64_t>(v.x), y = static_cast<std::int64_t>(v.y);
    if (double(x) != v.x || double(y) != v.y) return false;  // off the grid (a crossing the triangulator made)
    points_.push_back({x, y});
  }
  if (t.indices.size() % 3 != 0) return false;
  for (std::size_t i = 0; i < t.indices.size(); i += 3) {
    Triangle tri{{t.indices[i], t.indices[i + 1], t.indices[i + 2]}, {-1, -1, -1}};
    for (std::uint32_t v : tri.v)
      if (v >= points_.size()) return false;
    const Wide o = Orient(points_[tri.v[0]], points_[tri.v[1]], points_[tri.v[2]]);
    if (o == 0) continue;  // covers nothing
    // Swapping two corners reverses the winding. It must happen before the edges are listed,
    // because edge numbers follow the order of v.
    if (o < 0) std::swap(tri.v[1], tri.v[2]);
    triangles_.push_back(tri);
  }
  // Neighbours: an edge met once is on the boundary, twice in opposite directions is shared;
  // anything else is not a triangulation of a region.
  for (std::uint32_t k = 0; k < triangles_.size(); ++k)
    for (std::uint32_t e = 0; e < 3; ++e) {
      const std::uint32_t a = triangles_[k].v[e], b = triangles_[k].v[Next(int(e))];
      // The smaller index goes first so that both sides of a shared edge sort next to each other:
      // 5 to 2 in one triangle and 2 to 5 in the other both become (2, 5).
      edges_.push_back({std::min(a, b), std::max(a, b), k, e});
    }
  std::sort(edges_.begin(), edges_.end(), [](const EdgeEntry& l, const EdgeEntry& r) {
    return l.a != r.a ? l.a < r.a : l.b < r.b;
  });
  for (std::size_t i = 0; i < edges_.size();) {
    std::size_t j = i + 1;
    while (j < edges_.size() && edges_[j].a == edges_[i].a && edges_[j].b == edges_[i].b) ++j;
    if (j - i > 2) return false;
    if (j - i == 1) boundary_.push_back({triangles_[edges_[i].triangle].v[edges_[i].edge],
                                         triangles_[edges_[i].triangle].v[std::size_t(Next(int(edges_[i].edge)))]});
    if (j - i == 2) {
      const EdgeEntry &l = edges_[i], &r = edges_[i + 1];
      // Two counter-clockwise triangles on opposite sides of an edge run along it in opposite
      // directions; the same start means both lie on the same side and overlap.
      if (triangles_[l.triangle].v[l.edge] == triangles_[r.triangle].v[r.edge]) return false;  // same direction
      triangles_[l.triangle].n[l.edge] = std::int32_t(r.triangle);
      triangles_[r.triangle].n[r.edge] = std::int32_t(l.triangle);
    }
    i = j;
  }
  return true;
}

// Keeps the links mutual: when an outer edge passes from one triangle to another, the neighbour
// across it must point at the new owner.
void DelaunayRefiner::Repoint(std::int32_t triangle, std::int32_t from, std::int32_t to) {
  if (triangle < 0) return;
  for (std::int32_t& n : triangles_[std::size_t(triangle)].n)
    if (n == from) n = to;
}

// Replaces the diagonal a-b of the quadrilateral a, d, b, c with d-c when d lies inside the circle
// through a, b, c. Four points on one circle, such as a square's corners, count as legal;
// otherwise the diagonal could flip back and forth forever.
bool DelaunayRefiner::FlipIfIllegal(std::uint32_t ti, int i) {
  const std::int32_t ui = triangles_[ti].n[std::size_t(i)];
  if (ui < 0) return false;  // a boundary edge stays
  Triangle& t = triangles_[ti];
  Triangle& u = triangles_[std::size_t(ui)];
  const std::uint32_t a = t.v[std::size_t(i)], b = t.v[std::size_t(Next(i))], c = t.v[std::size_t(Prev(i))];
  int j = 0;
  while (j < 3 && !(u.v[std::size_t(j)] == b && u.v[std::size_t(Next(j))] == a)) ++j;
  if (j == 3) return false;
  const std::uint32_t d = u.v[std::size_t(Prev(j))];
  const Point &pa = points_[a], &pb = points_[b], &pc = points_[c], &pd = points_[d];
  if (InCircle(pa, pb, pc, pd) <= 0) return false;
  if (Orient(pa, pd, pc) <= 0 || Orient(pd, pb, pc) <= 0) return false;  // not strictly convex
  // t and u refer to the stored triangles, so the outer links are read before either is
  // overwritten.
  const std::int32_t nbc = t.n[std::size_t(Next(i))], nca = t.n[std::size_t(Prev(i))];
  const std::int32_t nad = u.n[std::size_t(Next(j))], ndb = u.n[std::size_t(Prev(j))];
  const auto self = std::int32_t(ti);
  t = {{a, d, c}, {nad, ui, nca}};
  u = {{d, b, c}, {ndb, nbc, self}};
  // Only a-d and b-c change owner; the triangles across c-a and d-b already point at the right
  // one.
  Repoint(nad, ui, self);
  Repoint(nbc, self, ui);
  // The four outer edges now face a different opposite corner and need a new check. The new
  // diagonal, edge 1 of t and edge 2 of u, does not.
  stack_.push_back({ti, 0});
  stack_.push_back({ti, 2});
  stack_.push_back({std::uint32_t(ui), 0});
  stack_.push_back({std::uint32_t(ui), 1});
  return true;
}

void DelaunayRefiner::Legalize() {
  while (!stack_.empty()) {
    // An entry names a slot, not its vertices, so an earlier flip may have put another edge there.
    // The test reads the current corners, and that flip queued the edges it affected.
    const auto [triangle, edge] = stack_.back();
    stack_.pop_back();
    FlipIfIllegal(triangle, int(edge));
  }
}

bool DelaunayRefiner::Insert(const Point& p) {
  for (std::uint32_t ti = 0; ti < triangles_.size(); ++ti) {
    const Triangle t = triangles_[ti];
    const Wide o[3] = {Orient(points_[t.v[0]], points_[t.v[1]], p), Orient(points_[t.v[1]], points_[t.v[2]], p),
                       Orient(points_[t.v[2]], points_[t.v[0]], p)};
    if (o[0] < 0 || o[1] < 0 || o[2] < 0) continue;
    // One zero puts p on the inside of an edge, two put it on the corner where those edges meet.
    const int zeros = (o[0] == 0) + (o[1] == 0) + (o[2] == 0);
    if (zeros == 0) {
      SplitTriangle(ti, p);
      return true;
    }
    if (zeros > 1) return false;  // on a vertex
    const int e = o[0] == 0 ? 0 : o[1] == 0 ? 1 : 2;
    if (t.n[std::size_t(e)] < 0) return false;  // on the boundary, which stays as it is
    SplitEdge(ti, e, p);
    return true;
  }
  return false;  // outside the region
}

void DelaunayRefiner::SplitTriangle(std::uint32_t ti, const Point& p) {
  const Triangle t = triangles_[ti];
  const auto pi = std::uint32_t(points_.size());
  points_.push_back(p);
  const auto self = std::int32_t(ti), t1 = std::int32_t(triangles_.size()), t2 = t1 + 1;
  // The old slot is reused and two triangles are appended. In all three, edge 0 is an edge of the
  // old triangle and p is the last corner, so only edge 0 needs checking afterwards.
  triangles_[ti] = {{t.v[0], t.v[1], pi}, {t.n[0], t1, t2}};
  triangles_.push_back({{t.v[1], t.v[2], pi}, {t.n[1], t2, self}});
  triangles_.push_back({{t.v[2], t.v[0], pi}, {t.n[2], self, t1}});
  Repoint(t.n[1], self, t1);
  Repoint(t.n[2], self, t2);
  stack_.push_back({ti, 0});
  stack_.push_back({std::uint32_t(t1), 0});
  stack_.push_back({std::uint32_t(t2), 0});
  Legalize();
}

void DelaunayRefiner::SplitEdge(std::uint32_t ti, int i, const Point& p) {
  const Triangle t = triangles_[ti];
  const auto ui = std::uint32_t(t.n[std::size_t(i)]);
  const Triangle u = triangles_[ui];
  const std::uint32_t a = t.v[std::size_t(i)], b = t.v[std::size_t(Next(i))], c = t.v[std::size_t(Prev(i))];
  int j = 0;
  while (j < 3 && !(u.v[std::size_t(j)] == b && u.v[std::size_t(Next(j))] == a)) ++j;
  const std::uint32_t d = u.v[std::size_t(Prev(j))];
  const std::int32_t nbc = t.n[std::size_t(Next(i))], nca = t.n[std::size_t(Prev(i))];
  const std::int32_t nad = u.n[std::size_t(Next(j))], ndb = u.n[std::size_t(Prev(j))];
  const auto pi = std::uint32_t(points_.size());
  points_.push_back(p);
  const auto t0 = std::int32_t(ti), u0 = std::int32_t(ui), t1 = std::int32_t(triangles_.size()), u1 = t1 + 1;
  // Each half of the old pair is cut in two from p: ti keeps c-a, ui keeps d-b, and the appended
  // triangles take over b-c and a-d, whose neighbours are then repointed.
  triangles_[ti] = {{a, pi, c}, {u1, t1, nca}};
  triangles_[ui] = {{b, pi, d}, {t1, u1, ndb}};
  triangles_.push_back({{pi, b, c}, {u0, nbc, t0}});
  triangles_.push_back({{pi, a, d}, {t0, nad, u0}});
  Repoint(nbc, t0, t1);
  Repoint(nad, u0, u1);
  // These are the four edges opposite p, the only ones whose facing corner changed.
  stack_.push_back({ti, 2});
  stack_.push_back({ui, 2});
  stack_.push_back({std::uint32_t(t1), 1});
  stack_.push_back({std::uint32_t(u1), 1});
  Legalize();
}

double DelaunayRefiner::BoundaryDistance2(const Point& p) const {
  double best = HUGE_VAL;
  for (const auto& [ai, bi] : boundary_) {
    const Point &a = points_[ai], &b = points_[bi];
    const double ex = double(b.x - a.x), ey = double(b.y - a.y), px = double(p.x - a.x), py = double(p.y - a.y);
    // The clamp keeps the nearest point on the segment: for a = (0,0), b = (10,0), p = (13,4), s
    // drops from 1.3 to 1 and the squared distance is 9 + 16 = 25. The divisor is not 0, as
    // triangles of no area were dropped.
    const double s = std::clamp((px * ex + py * ey) / (ex * ex + ey * ey), 0.0, 1.0);
    const double dx = px - s * ex, dy = py - s * ey;
    best = std::min(best, dx * dx + dy * dy);
  }
  return best;
}

bool DelaunayRefiner::Refine(Triangulation& t, const std::array<std::int64_t, 4>& box, int divisions) {
  const std::int64_t w = box[2] - box[0], h = box[3] - box[1];
  if (!(w > 0 && h > 0 && w <= kMaxExtent && h <= kMaxExtent) || !Build(t, box)) return false;
  stack_.clear();
  // Each shared edge is queued once, from its lower-numbered triangle; the -1 of a boundary edge
  // never passes the test.
  for (std::uint32_t ti = 0; ti < triangles_.size(); ++ti)
    for (std::uint32_t e = 0; e < 3; ++e)
      if (triangles_[ti].n[e] > std::int32_t(ti)) stack_.push_back({ti, e});
  Legalize();
  // Half the smaller lattice step: a box of 400 by 200 with 4 divisions gives 0.5 * 200 / 4 = 25.
  const double minDistance = 0.5 * double(std::min(w, h)) / double(std::max(divisions, 1));
  for (int j = 1; j < divisions; ++j)
    for (int i = 1; i < divisions; ++i) {
      // Multiplying before dividing spreads the rounding: a width of 10 in 4 divisions gives
      // offsets 2, 5, 7 rather than 2, 4, 6.
      const Point p{box[0] + w * i / divisions, box[1] + h * j / divisions};
      if (BoundaryDistance2(p) >= minDistance * minDistance) Insert(p);
    }
  // The caller's data changes only from here on. Its own vertices keep their indices, and inserted
  // points follow them.
  t.vertices.resize(points_.size());
  for (std::size_t k = 0; k < points_.size(); ++k) t.vertices[k] = glm::dvec2(double(points_[k].x), double(points_[k].y));
  t.indices.clear();
  for (const Triangle& tri : triangles_) t.indices.insert(t.indices.end(), tri.v.begin(), tri.v.end());
  return true;
}

}  // namespace engine
