// Compute kernels: every thread of every group runs once; bindings and bad dispatches are refused.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/render/compute_buffer.hpp"
#include "engine/render/compute_shader.hpp"
#include "engine/render/render_texture.hpp"
#include "tests/support/log_lines.hpp"

using namespace engine;

namespace {

// Exercises a compute shader whose kernels are C++ lambdas, so a test can count runs and read
// results as soon as Dispatch returns. AddKernel gives an index, values, buffers and textures are
// bound by name, and Dispatch takes the group counts. The parameterised cases pair a group size
// with group counts and check how the thread grid is covered. The rest check what is refused, by
// return value and by the running error count in LogLines.
struct DispatchCase {
  glm::uvec3 numthreads;
  glm::ivec3 groups;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DispatchCase.
void PrintTo(const DispatchCase& c, std::ostream* os) {
  *os << "numthreads " << c.numthreads.x << "x" << c.numthreads.y << "x" << c.numthreads.z << ", groups "
      << c.groups.x << "x" << c.groups.y << "x" << c.groups.z;
}

class DispatchCount : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchCount, RunsEveryThreadOfEveryGroupExactlyOnce) {
  const DispatchCase c = GetParam();
  const glm::uvec3 extent = c.numthreads * glm::uvec3(c.groups);
  std::vector<int> runs(extent.x * extent.y * extent.z, 0);
  // Ids beyond the grid are counted apart, since indexing with them could write past the end of
  // runs.
  int outside = 0;
  ComputeShader cs("Count");
  const int k = cs.AddKernel("CSMain", c.numthreads, [&](const ComputeArgs&, glm::uvec3 id) {
    if (id.x >= extent.x || id.y >= extent.y || id.z >= extent.z) {
      ++outside;
      return;
    }
    // Flattens the id with x fastest, then y, then z. For 4x2x3 threads in 2x3x2 groups the extent
    // is 8x6x6, so id (1, 2, 3) lands at (3 * 6 + 2) * 8 + 1 = 161 of 288.
    ++runs[(id.z * extent.y + id.y) * extent.x + id.x];
  });
  ASSERT_EQ(cs.FindKernel("CSMain"), k);
  unsigned x, y, z;
  ASSERT_TRUE(cs.GetKernelThreadGroupSizes(k, x, y, z));
  EXPECT_EQ(glm::uvec3(x, y, z), c.numthreads);

  ASSERT_TRUE(cs.Dispatch(k, c.groups.x, c.groups.y, c.groups.z));
  EXPECT_EQ(outside, 0);
  for (std::size_t i = 0; i < runs.size(); ++i) ASSERT_EQ(runs[i], 1) << "thread " << i;
}

INSTANTIATE_TEST_SUITE_P(Shapes, DispatchCount,
                         ::testing::Values(DispatchCase{{8, 8, 1}, {38, 5, 1}},  // a 300-vertex, 32-frame bake
                                           DispatchCase{{1, 1, 1}, {3, 4, 1}},
                                           DispatchCase{{16, 1, 1}, {1, 7, 1}},
                                           DispatchCase{{4, 2, 3}, {2, 3, 2}}));

// A count of zero is a valid request that does no work, unlike the count of -1 refused further
// down.
TEST(ComputeShader, ZeroGroupsRunNothing) {
  int runs = 0;
  ComputeShader cs("Zero");
  const int k = cs.AddKernel("K", {4, 4, 1}, [&](const ComputeArgs&, glm::uvec3) { ++runs; });
  EXPECT_TRUE(cs.Dispatch(k, 0, 3, 1));
  EXPECT_EQ(runs, 0);
}

TEST(ComputeShader, ValuesAndBindingsReachTheKernel) {
  ComputeShader cs("Args");
  ComputeBuffer buffer(4, 4);
  RenderTexture out(4, 1, 0, RenderTextureFormat::RFloat);
  out.SetEnableRandomWrite(true);
  const int k = cs.AddKernel(
      "Scale", {4, 1, 1},
      [](const ComputeArgs& a, glm::uvec3 id) {
        const float v = a.Buffer("In")->Get<float>(static_cast<int>(id.x)) * a.GetFloat("Factor");
        // With Count 3, threads 0 to 2 write 0.5, 1 and 1.5. Thread 3 computes 2.0 but skips the
        // write, so its texel stays 0.
        if (static_cast<int>(id.x) < a.GetInt("Count")) a.RWTexture("Out")->SetTexel(id.x, 0, Vec4(v));
      },
      {.buffers = {"In"}, .textures = {}, .rwTextures = {"Out"}});
  ASSERT_TRUE(buffer.SetData(std::vector<float>{1, 2, 3, 4}));
  cs.SetFloat("Factor", 0.5f);
  cs.SetInt("Count", 3);
  cs.SetBuffer(k, "In", &buffer);
  cs.SetTexture(k, "Out", &out);  // binding creates the texture
  ASSERT_TRUE(out.IsCreated());
  ASSERT_TRUE(cs.Dispatch(k, 1, 1, 1));
  EXPECT_EQ(out.GetTexel(0, 0).x, 0.5f);
  EXPECT_EQ(out.GetTexel(2, 0).x, 1.5f);
  EXPECT_EQ(out.GetTexel(3, 0).x, 0.0f);  // beyond Count: untouched
}

TEST(ComputeShader, RefusesBadKernelsAndDispatchesWithAnError) {
  sinkhole::test::LogLines log;
  int runs = 0;
  ComputeShader cs("Bad");
  auto count = [&](const ComputeArgs&, glm::uvec3) { ++runs; };
  const int k = cs.AddKernel("K", {8, 8, 1}, count, {.buffers = {"Info"}, .textures = {}, .rwTextures = {"Out"}});
  EXPECT_EQ(cs.AddKernel("K", {1, 1, 1}, count), -1);          // duplicate
  EXPECT_EQ(cs.AddKernel("Big", {64, 32, 1}, count), -1);      // 2048 threads
  EXPECT_EQ(cs.AddKernel("Empty", {0, 1, 1}, count), -1);
  EXPECT_EQ(cs.FindKernel("Missing"), -1);
  EXPECT_FALSE(cs.Dispatch(7, 1, 1, 1));
  // Three refused kernels, one failed lookup and a dispatch of unknown index 7: one error each.
  EXPECT_EQ(log.errors(), 5);

  ComputeBuffer info(10, 36);
  RenderTexture noRandomWrite(8, 8, 0, RenderTextureFormat::ARGBHalf);
  EXPECT_FALSE(cs.Dispatch(k, 1, 1, 1));  // nothing bound
  cs.SetBuffer(k, "Info", &info);
  cs.SetTexture(k, "Out", &noRandomWrite);
  EXPECT_FALSE(cs.Dispatch(k, 1, 1, 1));  // written texture without random write
  RenderTexture rw(8, 8, 0, RenderTextureFormat::ARGBHalf);
  rw.SetEnableRandomWrite(true);
  // A valid texture replaces the refused one, so the next two refusals come from the group counts
  // alone.
  cs.SetTexture(k, "Out", &rw);
  EXPECT_FALSE(cs.Dispatch(k, -1, 1, 1));
  EXPECT_FALSE(cs.Dispatch(k, 70000, 1, 1));
  // The buffer is released while still bound to k, so its state has to be checked at dispatch, not
  // just in SetBuffer.
  info.Release();
  EXPECT_FALSE(cs.Dispatch(k, 1, 1, 1));  // released buffer
  EXPECT_EQ(runs, 0);
  cs.SetBuffer(k, "Unknown", &info);      // not a declared parameter
  // Five refused dispatches and the unknown name add six to the earlier five.
  EXPECT_EQ(log.errors(), 11);
}

struct Record {
  float a, b, c;
};

TEST(ComputeBuffer, RoundTripsElementsAndRefusesOversizedCopies) {
  sinkhole::test::LogLines log;
  ComputeBuffer buffer(3, sizeof(Record));
  ASSERT_TRUE(buffer.IsValid());
  const std::vector<Record> in{{1, 2, 3}, {4, 5, 6}};
  ASSERT_TRUE(buffer.SetData(in));  // a shorter upload fills the start
  std::vector<Record> out(3);
  ASSERT_TRUE(buffer.GetData(out));
  EXPECT_EQ(out[1].b, 5.0f);
  EXPECT_EQ(out[2].c, 0.0f);
  EXPECT_EQ(buffer.Get<Record>(0).c, 3.0f);
  EXPECT_EQ(buffer.Get<Record>(3).a, 0.0f);   // outside: zero, as on a GPU
  buffer.Set<Record>(-1, {9, 9, 9});          // dropped
  // Access outside the range is silent, so the count is still zero here; the five refusals below
  // log one error each.
  EXPECT_EQ(log.errors(), 0);

  EXPECT_FALSE(buffer.SetData(std::vector<Record>(4)));
  EXPECT_EQ(buffer.Get<double>(0), 0.0);      // wrong element size
  EXPECT_FALSE(ComputeBuffer(0, 36).IsValid());
  EXPECT_FALSE(ComputeBuffer(4, 6).IsValid());
  buffer.Release();
  EXPECT_FALSE(buffer.GetData(out));
  EXPECT_EQ(log.errors(), 5);
}

}  // namespace
