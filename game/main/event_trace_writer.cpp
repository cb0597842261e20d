// EventTraceWriter: one JSON object per line, written as each event is raised.
#include "game/main/event_trace_writer.hpp"

#include <charconv>
#include <cstdlib>
#include <memory>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/runtime.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/scene/scene_manager.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/storage/json_record.hpp"
#include "game/ecs/entity.hpp"

namespace Mallow {

namespace {

// The shortest decimal form of a float (0.01f as 0.01, not 0.009999999776482582).
double Short(double value) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, static_cast<float>(value));
  if (ec != std::errc()) return value;
  *end = '\0';
  return std::strtod(text, nullptr);
}

// The scene object an argument that is not an entity belongs to, by its trace type.
const engine::SceneObject* SceneObjectOf(const TraceArg& a) {
  if (!a.object) return nullptr;
  if (a.text == "SceneObject") return static_cast<const engine::SceneObject*>(a.object);
  if (a.text == "Collider") return static_cast<const engine::Collider*>(a.object)->sceneObject();
  if (a.text == "MeshRenderer") return static_cast<const engine::MeshRenderer*>(a.object)->sceneObject();
  return nullptr;
}

}  // namespace

EventTraceWriter::EventTraceWriter(std::FILE* file, engine::SceneManager* scenes)
    : file_(file), self_(std::make_shared<EventTraceWriter*>(this)) {
  if (!scenes) return;
  if (scenes->runtime()) clock_ = &scenes->runtime()->time();
  // A replacing load makes the new scene the active one; by then every entity of the old stage
  // is gone, and addresses may be reused by the new stage's entities.
  scenes->onSceneLoaded = [scenes, self = std::weak_ptr<EventTraceWriter*>(self_),
                           previous = std::move(scenes->onSceneLoaded)](engine::Scene& scene) {
    if (previous) previous(scene);
    if (const auto writer = self.lock(); writer && scenes->activeScene() == &scene) (*writer)->ForgetEntities();
  };
}

EventTraceWriter::~EventTraceWriter() {
  if (file_) std::fflush(file_);
}

int EventTraceWriter::IdOf(const Entity* entity) {
  auto [it, inserted] = ids_.try_emplace(entity, nextId_);
  if (inserted) ++nextId_;
  return it->second;
}

std::string EventTraceWriter::Line(std::int64_t frame, std::string_view eventName, std::span<const TraceArg> args) {
  engine::json::Object line;
  line["frame"] = frame;
  line["event"] = eventName;
  engine::json::Object list = engine::json::Object::array();
  for (const TraceArg& a : args) {
    engine::json::Object v;
    switch (a.kind) {
      case TraceArg::Kind::Int: v = a.integer; break;
      case TraceArg::Kind::Float: v = Short(a.number); break;
      case TraceArg::Kind::Bool: v = a.integer != 0; break;
      case TraceArg::Kind::Vec3: v = {Short(a.vector.x), Short(a.vector.y), Short(a.vector.z)}; break;
      case TraceArg::Kind::Enum: v = a.text; break;
      case TraceArg::Kind::Object:
        if (!a.object) {
          v = nullptr;
          break;
        }
        v["type"] = a.text;
        if (a.entity) {
          v["name"] = a.entity->gameObject ? a.entity->gameObject->name() : std::string();
          v["id"] = IdOf(a.entity);
        } else if (const engine::SceneObject* o = SceneObjectOf(a)) {
          v["name"] = o->name();
        }
        break;
      case TraceArg::Kind::Objects:
        v["type"] = a.text;
        v["count"] = a.integer;
        break;
    }
    list.push_back(std::move(v));
  }
  line["args"] = std::move(list);
  return engine::json::Dump(line);
}

void EventTraceWriter::OnEventRaised(std::string_view eventName, std::span<const TraceArg> args) {
  if (!file_ || failed_) return;
  const engine::Runtime* run = clock_ ? nullptr : engine::Runtime::CurrentOrNull();
  const std::int64_t frame = clock_ ? clock_->frameCount : run ? run->time().frameCount : 0;
  const std::string text = Line(frame, eventName, args) + "\n";
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
    failed_ = true;  // said once; the game goes on without its trace
    engine::log::Error("event trace: cannot write the trace file; tracing stops");
    return;
  }
  ++lines_;
}

}  // namespace Mallow
