// Materials, property blocks, mesh filters and renderers: the CPU side the backend draws from.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/scene/frame_loop.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/scene.hpp"

using namespace engine;

namespace {

bool IsLive(Runtime& runtime, const MeshRenderer* r) {
  const auto& live = MeshRenderer::liveRenderers(runtime);
  return std::find(live.begin(), live.end(), r) != live.end();
}

TEST(ShaderPropertyTest, IdsAreStablePerNameAndDistinct) {
  const int dt = Shader::PropertyToID("_DT");
  EXPECT_EQ(Shader::PropertyToID("_DT"), dt);
  EXPECT_NE(Shader::PropertyToID("_dt"), dt);
  EXPECT_NE(Shader::PropertyToID("_Color"), dt);
  EXPECT_EQ(Shader::PropertyName(dt), "_DT");
  EXPECT_EQ(Shader::PropertyName(-5), "");
}

TEST(MaterialTest, ColourIsTheColorPropertyAndOthersAreTyped) {
  Material m("Unlit", Vec4(1, 0, 0, 1));
  EXPECT_EQ(m.GetColor("_Color"), Vec4(1, 0, 0, 1));
  m.SetColor("_Color", Vec4(0, 1, 0, 1));
  EXPECT_EQ(m.color, Vec4(0, 1, 0, 1));
  m.SetFloat("_Gloss", 0.25f);
  m.SetVector("_Wind", Vec4(1, 2, 3, 4));
  EXPECT_FLOAT_EQ(m.GetFloat("_Gloss"), 0.25f);
  EXPECT_EQ(m.GetVector("_Wind"), Vec4(1, 2, 3, 4));
  EXPECT_EQ(m.GetColor("_Wind"), Vec4(0.0f));  // a vector is not a colour
  EXPECT_TRUE(m.HasProperty("_Gloss"));
  EXPECT_FALSE(m.HasProperty("_Missing"));
  EXPECT_FALSE(m.isTransparent());
  m.renderQueue = Material::kTransparentQueue;
  EXPECT_TRUE(m.isTransparent());
}

// A set holds a few values in itself and moves to the heap past that: every count on either side
// of the move, and copies and clears from both, keep every value and find each by id and type.
TEST(MaterialPropertiesTest, KeepsEveryValueInlineAndPastTheInlineRoom) {
  for (int count : {1, 4, 5, 9}) {
    MaterialProperties p;
    for (int i = 0; i < count; ++i) p.Set(100 + i, PropertyType::Float, Vec4(static_cast<float>(i)));
    p.Set(100, PropertyType::Color, Vec4(7.0f));  // same id, other type: a value of its own
    p.Set(100 + count - 1, PropertyType::Float, Vec4(-1.0f));  // overwrites, adds nothing
    const MaterialProperties copy = p;
    MaterialProperties assigned;
    assigned.Set(1, PropertyType::Vector, Vec4(1.0f));
    assigned = p;
    for (const MaterialProperties* s : {static_cast<const MaterialProperties*>(&p), &copy, static_cast<const MaterialProperties*>(&assigned)}) {
      ASSERT_EQ(s->entries().size(), static_cast<std::size_t>(count + 1)) << count;
      for (int i = 0; i < count - 1; ++i) EXPECT_EQ(s->Find(100 + i, PropertyType::Float)->value, Vec4(static_cast<float>(i)));
      EXPECT_EQ(s->Find(100 + count - 1, PropertyType::Float)->value, Vec4(-1.0f));
      EXPECT_EQ(s->Find(100, PropertyType::Color)->value, Vec4(7.0f));
      EXPECT_FALSE(s->Has(1, PropertyType::Vector));
    }
    p.Clear();
    EXPECT_TRUE(p.empty());
    p.Set(5, PropertyType::Vector, Vec4(2.0f));
    ASSERT_EQ(p.entries().size(), 1u);
    EXPECT_EQ(p.Find(5, PropertyType::Vector)->value, Vec4(2.0f));
  }
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override { scene = loop.scenes().CreateScene("S"); }
  FrameLoop loop;
  Scene* scene = nullptr;
};

TEST_F(RendererTest, PropertyBlockReadModifyWriteKeepsOtherOverrides) {
  SceneObject* o = scene->CreateObject("Figure");
  auto material = std::make_shared<Material>();
  auto* r = o->AddBehaviour<MeshRenderer>(material);
  const int dt = Shader::PropertyToID("_DT");
  MaterialPropertyBlock block;
  block.SetColor("_Color", Vec4(0, 0, 1, 1));
  r->SetPropertyBlock(block);

  MaterialPropertyBlock shared;  // one block reused for every renderer
  shared.SetFloat(dt, 99.0f);    // stale contents are replaced by the read
  r->GetPropertyBlock(shared);
  EXPECT_FALSE(shared.HasFloat(dt));
  shared.SetFloat(dt, 3.5f);
  r->SetPropertyBlock(shared);

  EXPECT_FLOAT_EQ(r->propertyBlock().GetFloat(dt), 3.5f);
  EXPECT_EQ(r->propertyBlock().GetColor(shader_ids::Color()), Vec4(0, 0, 1, 1));
  EXPECT_EQ(material->color, Vec4(1.0f));  // the shared material is untouched
  EXPECT_EQ(r->sharedMaterial(), material.get());
}

TEST_F(RendererTest, OwnMaterialCopyLeavesTheSharedOneAlone) {
  Material shared("Lit", Vec4(0.5f));
  auto* a = scene->CreateObject("A")->AddBehaviour<MeshRenderer>();
  auto* b = scene->CreateObject("B")->AddBehaviour<MeshRenderer>();
  a->SetSharedMaterial(&shared);
  b->SetSharedMaterial(&shared);
  a->material()->color = Vec4(1, 0, 0, 1);
  EXPECT_NE(a->sharedMaterial(), &shared);
  EXPECT_EQ(a->material(), a->sharedMaterial());  // made once
  EXPECT_EQ(shared.color, Vec4(0.5f));
  EXPECT_EQ(b->sharedMaterial(), &shared);
}

TEST_F(RendererTest, LiveListFollowsEnabledAndActive) {
  SceneObject* o = scene->CreateObject("O");
  auto* r = o->AddBehaviour<MeshRenderer>();
  EXPECT_TRUE(IsLive(loop.runtime(), r));
  r->SetEnabled(false);
  EXPECT_FALSE(IsLive(loop.runtime(), r));
  r->SetEnabled(true);
  o->SetActive(false);
  EXPECT_FALSE(IsLive(loop.runtime(), r));
  o->SetActive(true);
  EXPECT_TRUE(IsLive(loop.runtime(), r));
  // A template is never drawn; its copies in play are.
  SceneObject tmpl("T");
  auto* tr = tmpl.AddBehaviour<MeshRenderer>();
  EXPECT_FALSE(IsLive(loop.runtime(), tr));
  SceneObject* copy = Instantiate(tmpl);
  EXPECT_TRUE(IsLive(loop.runtime(), copy->GetBehaviour<MeshRenderer>()));
  const std::size_t before = MeshRenderer::liveRenderers(loop.runtime()).size();
  SceneObject::Destroy(o);
  loop.Frame(1.0f / 60.0f);
  EXPECT_EQ(MeshRenderer::liveRenderers(loop.runtime()).size(), before - 1);
}

TEST_F(RendererTest, MeshFilterSharesHeldMeshesWithCopies) {
  SceneObject tmpl("T");
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  auto* f = tmpl.AddBehaviour<MeshFilter>(mesh);
  auto* r = tmpl.AddBehaviour<MeshRenderer>();
  EXPECT_EQ(r->renderMesh(), mesh.get());
  SceneObject* copy = Instantiate(tmpl);
  auto* cf = copy->GetBehaviour<MeshFilter>();
  EXPECT_EQ(cf->mesh(), mesh.get());  // shared, so the copies draw as instances of one mesh
  Mesh* own = cf->MakeMeshUnique();
  EXPECT_NE(own, mesh.get());
  EXPECT_EQ(own->vertices.size(), 3u);
  EXPECT_EQ(cf->MakeMeshUnique(), own);
  EXPECT_EQ(f->mesh(), mesh.get());
  Mesh ground;
  f->SetSharedMesh(&ground);
  EXPECT_EQ(r->renderMesh(), &ground);
}

TEST(MeshVersionTest, EveryChangeGivesAVersionNoMeshHadBefore) {
  Mesh a, b;
  EXPECT_NE(a.version(), b.version());
  const auto before = a.version();
  a.MarkChanged();
  EXPECT_GT(a.version(), before);
  EXPECT_NE(a.version(), b.version());
  a.RecalculateBounds();
  EXPECT_GT(a.version(), b.version());
}

// A bent quad: vertex 0 is shared by a flat triangle (normal +y, area 0.5) and an upright one of
// twice the area (normal -z), so its normal leans toward the bigger face. Vertex 4 is on no
// triangle and the last triangle points past the vertices: both are passed over.
TEST(MeshNormalsTest, AreaWeightedWithLoneVerticesUpAndBadTrianglesSkipped) {
  Mesh m;
  m.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 2, 0}, {5, 5, 5}};
  m.triangles = {0, 1, 2, 0, 3, 2, 0, 1, 9};
  const auto before = m.version();
  m.RecalculateNormals();
  EXPECT_GT(m.version(), before);
  ASSERT_EQ(m.normals.size(), 5u);
  const Vec3 lean = glm::normalize(Vec3(0, 1, 0) + Vec3(0, 0, -2));
  const Vec3 expected[] = {lean, {0, 1, 0}, lean, {0, 0, -1}, {0, 1, 0}};
  for (int i = 0; i < 5; ++i) EXPECT_LT(glm::length(m.normals[i] - expected[i]), 1e-5f) << "vertex " << i;

  std::vector<Vec3> out(1, Vec3(7.0f));
  AreaWeightedNormals(m, out);
  EXPECT_EQ(out, m.normals);
}

TEST_F(RendererTest, MainLightIsTheFirstEnabledDirectionalOne) {
  EXPECT_EQ(Light::main(loop.runtime()), nullptr);
  SceneObject* o = scene->CreateObject("Sun");
  o->transform().SetEulerAngles(Vec3(90, 0, 0));  // pointing straight down
  auto* sun = o->AddBehaviour<Light>();
  EXPECT_EQ(Light::main(loop.runtime()), sun);
  EXPECT_NEAR(sun->direction().y, -1.0f, 1e-5f);
  sun->SetEnabled(false);
  EXPECT_EQ(Light::main(loop.runtime()), nullptr);
}

}  // namespace
