// Compute kernels as registered C++ functions, dispatched over thread groups on the CPU.
//
//   ComputeShader cs("InfoTexGen");
//   cs.AddKernel("CSMain", {8, 8, 1}, [](const ComputeArgs& a, glm::uvec3 id) {
//     if (int(id.x) < a.GetInt("Count")) a.RWTexture("Out")->SetTexel(id.x, id.y, Vec4(1));
//   }, {.buffers = {}, .textures = {}, .rwTextures = {"Out"}});
//   int k = cs.FindKernel("CSMain");
//   cs.SetInt("Count", 100);
//   cs.SetTexture(k, "Out", &texture);
//   cs.Dispatch(k, 13, 1, 1);
//
// A kernel declares the buffers and textures it uses; Dispatch refuses to run (error logged,
// false returned) while one is unbound, released, or - for a written texture - lacks
// enableRandomWrite, so a kernel body can rely on its bindings. Values (ints, floats, vectors)
// are the shader's, shared by its kernels, and read zero until set. Dispatch runs the kernel
// once for every thread of every group, in a fixed order (groups z, y, x, then threads z, y, x),
// with the thread's dispatch id = group id * numthreads + thread id in the group.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

class ComputeBuffer;
class RenderTexture;

// The resources a kernel uses, by parameter name.
struct KernelResources {
  std::vector<std::string> buffers;
  std::vector<std::string> textures;    // read only
  std::vector<std::string> rwTextures;  // written: need enableRandomWrite
};

class ComputeArgs;

class ComputeShader {
 public:
  using Kernel = std::function<void(const ComputeArgs& args, glm::uvec3 id)>;
  static constexpr int kMaxGroups = 65535;         // per dimension
  static constexpr unsigned kMaxThreadsPerGroup = 1024;

  explicit ComputeShader(std::string name);
  ~ComputeShader();
  ComputeShader(const ComputeShader&) = delete;
  ComputeShader& operator=(const ComputeShader&) = delete;

  const std::string& name() const { return name_; }

  // Registers a kernel; returns its index, or -1 with an error logged for a duplicate name or a
  // group size with a zero or more than kMaxThreadsPerGroup threads.
  int AddKernel(std::string name, glm::uvec3 numthreads, Kernel kernel, KernelResources resources = {});
  // A kernel's index; -1 with an error logged when there is none of that name.
  int FindKernel(std::string_view name) const;
  bool HasKernel(std::string_view name) const;
  // The kernel's numthreads; false (sizes zero) for a bad index.
  bool GetKernelThreadGroupSizes(int kernel, unsigned& x, unsigned& y, unsigned& z) const;

  void SetInt(std::string_view name, int value);
  void SetFloat(std::string_view name, float value);
  void SetVector(std::string_view name, const Vec4& value);
  // Binds a resource to one kernel; null unbinds. An undeclared name is an error.
  void SetBuffer(int kernel, std::string_view name, ComputeBuffer* buffer);
  void SetTexture(int kernel, std::string_view name, RenderTexture* texture);

  // Runs groupsX x groupsY x groupsZ groups of the kernel. False, with an error logged and
  // nothing run, for a bad kernel, a group count outside 0..kMaxGroups or a missing binding.
  // A zero group count runs nothing and succeeds.
  bool Dispatch(int kernel, int groupsX, int groupsY, int groupsZ);

 private:
  friend class ComputeArgs;
  struct KernelEntry;

  bool ValidKernel(int kernel, const char* what) const;
  bool CheckBindings(const KernelEntry& k) const;

  std::string name_;
  std::vector<KernelEntry> kernels_;
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Vec4, std::less<>> vectors_;
};

// What a running kernel reads: the shader's values and its own bindings.
class ComputeArgs {
 public:
  int GetInt(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  Vec4 GetVector(std::string_view name) const;
  // The bound resources (never null for a declared name during a dispatch; null otherwise).
  ComputeBuffer* Buffer(std::string_view name) const;
  const RenderTexture* Texture(std::string_view name) const;
  RenderTexture* RWTexture(std::string_view name) const;

 private:
  friend class ComputeShader;
  ComputeArgs(const ComputeShader& shader, const ComputeShader::KernelEntry& kernel)
      : shader_(shader), kernel_(kernel) {}
  const ComputeShader& shader_;
  const ComputeShader::KernelEntry& kernel_;
};

}  // namespace engine
