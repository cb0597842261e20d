// A loaded scene with a physics world stepped by the frame loop, and helpers that build the
// usual objects of the physics tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/mesh_collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/primitive_colliders.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/scene/frame_loop.hpp"
#include "engine/scene/scene.hpp"

namespace sinkhole::test::physics {

// The engine's names the fixture and its tests are written in.
using engine::Behaviour;
using engine::BoxCollider;
using engine::Collider;
using engine::Collision;
using engine::FrameLoop;
using engine::PhysicsWorld;
using engine::Rigidbody;
using engine::Scene;
using engine::SceneObject;
using engine::PlaneCollider;
using engine::SphereCollider;
using engine::Vec3;

// Records every physics callback its object receives, as "enter:Other", "exit:Other",
// "hit:Other", and keeps the collision records.
struct ContactLog : Behaviour<ContactLog> {
  std::vector<std::string> events;
  std::vector<Collision> collisions;
  void OnTriggerEnter(Collider& other) override { events.push_back("enter:" + other.sceneObject()->name()); }
  void OnTriggerExit(Collider& other) override { events.push_back("exit:" + other.sceneObject()->name()); }
  void OnCollisionEnter(const Collision& c) override {
    events.push_back("hit:" + c.sceneObject->name());
    collisions.push_back(c);
  }
  int Count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

class PhysicsFixture : public ::testing::Test {
 protected:
  PhysicsFixture() {
    scene = loop.scenes().CreateScene("Physics");
    world.AttachTo(loop);
  }

  SceneObject* StaticBox(const std::string& name, Vec3 position, Vec3 size, bool trigger = false) {
    SceneObject* o = scene->CreateObject(name);
    o->transform().SetPosition(position);
    auto* box = o->AddBehaviour<BoxCollider>();
    box->SetSize(size);
    box->SetTrigger(trigger);
    return o;
  }
  SceneObject* Ball(const std::string& name, Vec3 position, float radius, bool rigidbody = true) {
    SceneObject* o = scene->CreateObject(name);
    o->transform().SetPosition(position);
    if (rigidbody) o->AddBehaviour<Rigidbody>();
    o->AddBehaviour<SphereCollider>()->SetRadius(radius);
    return o;
  }
  SceneObject* Ground() { return StaticBox("Ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40)); }
  static Rigidbody* Rb(SceneObject* o) { return o->GetBehaviour<Rigidbody>(); }

  FrameLoop loop;
  PhysicsWorld world{loop.runtime()};
  Scene* scene = nullptr;
};

}  // namespace sinkhole::test::physics
