// Compute kernels: registration, bindings, checked dispatch over thread groups.
#include "engine/render/compute_shader.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/render/compute_buffer.hpp"
#include "engine/render/render_texture.hpp"

namespace engine {

// Runs compute kernels as plain functions on the CPU. AddKernel stores a function with its group
// size and the resource names it declares, and returns the index by which the other calls address
// it. Buffers and textures are bound per kernel, while ints, floats and vectors belong to the
// shader and are seen by all its kernels. Dispatch checks the index, group counts and bindings,
// then calls the function once per thread with a ComputeArgs, through which it looks up its values
// by name.
struct ComputeShader::KernelEntry {
  std::string name;
  glm::uvec3 numthreads;
  Kernel fn;
  KernelResources declared;
  std::map<std::string, ComputeBuffer*, std::less<>> buffers;
  std::map<std::string, RenderTexture*, std::less<>> textures;  // read-only and written
};

namespace {

bool Declared(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Returns by value, and a missing name gives the value-initialised type: 0 for numbers, null for
// pointers.
template <class Map>
auto Lookup(const Map& map, std::string_view name) -> typename Map::mapped_type {
  auto it = map.find(name);
  return it == map.end() ? typename Map::mapped_type{} : it->second;
}

}  // namespace

ComputeShader::ComputeShader(std::string name) : name_(std::move(name)) {}
// Defined here because destroying the kernels needs the complete KernelEntry.
ComputeShader::~ComputeShader() = default;

int ComputeShader::AddKernel(std::string name, glm::uvec3 numthreads, Kernel kernel,
                             KernelResources resources) {
  const unsigned threads = numthreads.x * numthreads.y * numthreads.z;
  // The limits per axis matter as well as the total, since the unsigned product can wrap: 65536 x
  // 65536 x 1 comes out as 0 and would pass the last test alone.
  if (HasKernel(name) || !kernel || numthreads.x == 0 || numthreads.y == 0 || numthreads.z == 0 ||
      numthreads.x > kMaxThreadsPerGroup || numthreads.y > kMaxThreadsPerGroup || numthreads.z > 64 ||
      threads > kMaxThreadsPerGroup) {
    log::Error("compute shader '" + name_ + "': kernel '" + name +
               "' not added (a duplicate name, no function, or numthreads outside 1..1024 threads)");
    return -1;
  }
  // Appending keeps the indices already handed out valid.
  kernels_.push_back(KernelEntry{std::move(name), numthreads, std::move(kernel), std::move(resources), {}, {}});
  return static_cast<int>(kernels_.size()) - 1;
}

// Logs nothing on a miss, unlike FindKernel, so AddKernel can use it to look for duplicates.
bool ComputeShader::HasKernel(std::string_view name) const {
  return std::any_of(kernels_.begin(), kernels_.end(), [&](const KernelEntry& k) { return k.name == name; });
}

int ComputeShader::FindKernel(std::string_view name) const {
  for (std::size_t i = 0; i < kernels_.size(); ++i)
    if (kernels_[i].name == name) return static_cast<int>(i);
  log::Error("compute shader '" + name_ + "' has no kernel '" + std::string(name) + "'");
  // ValidKernel refuses -1, so passing this result on unchecked fails with a second log line.
  return -1;
}

bool ComputeShader::ValidKernel(int kernel, const char* what) const {
  if (kernel >= 0 && kernel < static_cast<int>(kernels_.size())) return true;
  log::Error(std::string(what) + " on compute shader '" + name_ + "': no kernel at index " +
             std::to_string(kernel));
  return false;
}

bool ComputeShader::GetKernelThreadGroupSizes(int kernel, unsigned& x, unsigned& y, unsigned& z) const {
  // Zeroed first, so a refused index leaves zeros and not the caller's old values.
  x = y = z = 0;
  if (!ValidKernel(kernel, "GetKernelThreadGroupSizes")) return false;
  const glm::uvec3 n = kernels_[static_cast<std::size_t>(kernel)].numthreads;
  x = n.x;
  y = n.y;
  z = n.z;
  return true;
}

// Names are not checked against any declaration here, unlike those of buffers and textures; a
// misspelt one is stored and the kernel reads 0 under the right one.
void ComputeShader::SetInt(std::string_view name, int value) { ints_.insert_or_assign(std::string(name), value); }
void ComputeShader::SetFloat(std::string_view name, float value) {
  floats_.insert_or_assign(std::string(name), value);
}
void ComputeShader::SetVector(std::string_view name, const Vec4& value) {
  vectors_.insert_or_assign(std::string(name), value);
}

void ComputeShader::SetBuffer(int kernel, std::string_view name, ComputeBuffer* buffer) {
  if (!ValidKernel(kernel, "SetBuffer")) return;
  KernelEntry& k = kernels_[static_cast<std::size_t>(kernel)];
  if (!Declared(k.declared.buffers, name)) {
    log::Error("compute kernel '" + k.name + "' has no buffer parameter '" + std::string(name) + "'");
    return;
  }
  // Only the pointer is kept, so the buffer must outlive the dispatches that use it or be rebound.
  // Null is accepted here and makes Dispatch fail later if still bound.
  k.buffers.insert_or_assign(std::string(name), buffer);
}

void ComputeShader::SetTexture(int kernel, std::string_view name, RenderTexture* texture) {
  if (!ValidKernel(kernel, "SetTexture")) return;
  KernelEntry& k = kernels_[static_cast<std::size_t>(kernel)];
  if (!Declared(k.declared.textures, name) && !Declared(k.declared.rwTextures, name)) {
    log::Error("compute kernel '" + k.name + "' has no texture parameter '" + std::string(name) + "'");
    return;
  }
  // Binding a texture makes sure it exists, as binding it on a GPU would.
  if (texture && !texture->IsCreated()) texture->Create();
  // Read-only and written textures share this map; the declared lists tell them apart.
  k.textures.insert_or_assign(std::string(name), texture);
}

// Goes by the declared names and not the bound ones, so a parameter that was never set is found
// too. Stops at the first problem, before any thread has run.
bool ComputeShader::CheckBindings(const KernelEntry& k) const {
  const std::string where = "compute shader '" + name_ + "', kernel '" + k.name + "': ";
  for (const std::string& b : k.declared.buffers) {
    ComputeBuffer* buffer = Lookup(k.buffers, b);
    if (!buffer || !buffer->IsValid()) {
      log::Error(where + "buffer '" + b + "' is not set or was released");
      return false;
    }
  }
  for (const auto* names : {&k.declared.textures, &k.declared.rwTextures}) {
    for (const std::string& t : *names) {
      RenderTexture* texture = Lookup(k.textures, t);
      if (!texture || !texture->IsCreated()) {
        log::Error(where + "texture '" + t + "' is not set or was released");
        return false;
      }
      // Comparing addresses tells which of the two lists is being walked.
      if (names == &k.declared.rwTextures && !texture->enableRandomWrite()) {
        log::Error(where + "texture '" + t + "' is written but '" + texture->name +
                   "' was created without enableRandomWrite");
        return false;
      }
    }
  }
  return true;
}

bool ComputeShader::Dispatch(int kernel, int groupsX, int groupsY, int groupsZ) {
  if (!ValidKernel(kernel, "Dispatch")) return false;
  const KernelEntry& k = kernels_[static_cast<std::size_t>(kernel)];
  // Zero groups is allowed: the bindings are still checked, no thread runs, and the result is
  // true.
  auto inRange = [](int g) { return g >= 0 && g <= kMaxGroups; };
  if (!inRange(groupsX) || !inRange(groupsY) || !inRange(groupsZ)) {
    log::Error("compute shader '" + name_ + "', kernel '" + k.name + "': dispatch of " +
               std::to_string(groupsX) + " x " + std::to_string(groupsY) + " x " + std::to_string(groupsZ) +
               " groups; each count must be 0.." + std::to_string(kMaxGroups));
    return false;
  }
  if (!CheckBindings(k)) return false;
  // Here k refers to an element of kernels_, so no kernel may be added until the loops are done.
  const ComputeArgs args(*this, k);
  const glm::uvec3 n = k.numthreads;
  // Threads run one after another, x fastest, so each sees what earlier ones wrote. The id passed
  // on is global: with 8 x 8 x 1 threads, thread (3, 5, 0) of group (2, 1, 0) gets (19, 13, 0).
  for (unsigned gz = 0; gz < static_cast<unsigned>(groupsZ); ++gz)
    for (unsigned gy = 0; gy < static_cast<unsigned>(groupsY); ++gy)
      for (unsigned gx = 0; gx < static_cast<unsigned>(groupsX); ++gx)
        for (unsigned tz = 0; tz < n.z; ++tz)
          for (unsigned ty = 0; ty < n.y; ++ty)
            for (unsigned tx = 0; tx < n.x; ++tx)
              k.fn(args, glm::uvec3(gx * n.x + tx, gy * n.y + ty, gz * n.z + tz));
  return true;
}

int ComputeArgs::GetInt(std::string_view name) const { return Lookup(shader_.ints_, name); }
float ComputeArgs::GetFloat(std::string_view name) const { return Lookup(shader_.floats_, name); }
// An unset name gives explicit zeros, whatever Vec4's default constructor leaves.
Vec4 ComputeArgs::GetVector(std::string_view name) const {
  auto it = shader_.vectors_.find(name);
  return it == shader_.vectors_.end() ? Vec4(0.0f) : it->second;
}
// Needs no check for declared names, since SetBuffer stores no others.
ComputeBuffer* ComputeArgs::Buffer(std::string_view name) const { return Lookup(kernel_.buffers, name); }
// Written textures can be read through this too; an undeclared name gives null.
const RenderTexture* ComputeArgs::Texture(std::string_view name) const {
  return Declared(kernel_.declared.textures, name) || Declared(kernel_.declared.rwTextures, name)
             ? Lookup(kernel_.textures, name)
             : nullptr;
}
// Only names declared as written get a mutable texture, and those are the ones CheckBindings
// tested for random write.
RenderTexture* ComputeArgs::RWTexture(std::string_view name) const {
  return Declared(kernel_.declared.rwTextures, name) ? Lookup(kernel_.textures, name) : nullptr;
}

}  // namespace engine
