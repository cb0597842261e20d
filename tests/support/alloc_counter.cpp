// The counting allocation functions behind AllocationTally(): every form of operator new and
// delete, the malloc family over glibc's own allocator, and the filing of each allocation by its
// caller (see alloc_counter.hpp).
#include "tests/support/alloc_counter.hpp"

#include <dlfcn.h>
#include <link.h>
#include <unwind.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SINKHOLE_SANITIZER_OWNS_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define SINKHOLE_SANITIZER_OWNS_MALLOC 1
#endif
#endif
#ifndef SINKHOLE_SANITIZER_OWNS_MALLOC
#define SINKHOLE_SANITIZER_OWNS_MALLOC 0
#endif

#if SINKHOLE_SANITIZER_OWNS_MALLOC
#include <sanitizer/allocator_interface.h>
#else
// glibc's allocator under its own names, for a program that replaces malloc and forwards.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t align, std::size_t size);
void* __libc_valloc(std::size_t size);
void* __libc_pvalloc(std::size_t size);
void __libc_free(void* p);
}
#endif

namespace {

using Address = std::uintptr_t;

constinit std::atomic<std::size_t> g_own{0};
constinit std::atomic<std::size_t> g_libraries{0};

enum class Owner : unsigned char { Own, Library, Runtime };

// The C and C++ runtime: allocations it makes for a caller are filed by that caller.
bool IsRuntime(const char* path) {
  const char* base = std::strrchr(path, '/');
  base = base ? base + 1 : path;
  static constexpr const char* kRuntime[] = {"libc.so", "libm.so", "libstdc++.so", "libgcc_s.so", "ld-linux", "libpthread.so", "libdl.so"};
  for (const char* prefix : kRuntime)
    if (std::strncmp(base, prefix, std::strlen(prefix)) == 0) return true;
  return false;
}

// This executable's code range, found once.
constinit std::atomic<Address> g_selfStart{0};
constinit std::atomic<Address> g_selfEnd{0};

// Shared objects already looked up. Only libraries and the runtime are kept: neither can turn
// into our own code, which lives in the executable and is never unloaded, so an entry left by a
// library unloaded later can at worst file another library's allocation as a library's.
struct Range {
  std::atomic<Address> start{0};
  std::atomic<Address> end{0};
  std::atomic<Owner> owner{Owner::Library};
};
constexpr int kRanges = 64;
Range g_ranges[kRanges];
constinit std::atomic<int> g_rangeCount{0};
constinit std::atomic<int> g_rangeClaims{0};

void FindSelf() {
  dl_find_object self{};
  if (_dl_find_object(reinterpret_cast<void*>(&FindSelf), &self) == 0) {
    g_selfStart.store(reinterpret_cast<Address>(self.dlfo_map_start), std::memory_order_relaxed);
    g_selfEnd.store(reinterpret_cast<Address>(self.dlfo_map_end), std::memory_order_relaxed);
  }
}

Owner OwnerOf(Address pc) {
  if (g_selfEnd.load(std::memory_order_relaxed) == 0) FindSelf();
  if (pc >= g_selfStart.load(std::memory_order_relaxed) && pc < g_selfEnd.load(std::memory_order_relaxed)) return Owner::Own;
  const int known = g_rangeCount.load(std::memory_order_acquire);
  for (int i = 0; i < known; ++i)
    if (pc >= g_ranges[i].start.load(std::memory_order_relaxed) && pc < g_ranges[i].end.load(std::memory_order_relaxed))
      return g_ranges[i].owner.load(std::memory_order_relaxed);

  dl_find_object found{};
  if (_dl_find_object(reinterpret_cast<void*>(pc), &found) != 0) return Owner::Library;  // no object: JIT code, say
  const char* name = found.dlfo_link_map && found.dlfo_link_map->l_name ? found.dlfo_link_map->l_name : "";
  const Owner owner = IsRuntime(name) ? Owner::Runtime : Owner::Library;
  // Claim a slot, fill it, then publish it once every earlier claim is published too.
  const int slot = g_rangeClaims.fetch_add(1, std::memory_order_relaxed);
  if (slot < kRanges) {
    g_ranges[slot].start.store(reinterpret_cast<Address>(found.dlfo_map_start), std::memory_order_relaxed);
    g_ranges[slot].end.store(reinterpret_cast<Address>(found.dlfo_map_end), std::memory_order_relaxed);
    g_ranges[slot].owner.store(owner, std::memory_order_relaxed);
    int expected = slot;
    while (!g_rangeCount.compare_exchange_weak(expected, slot + 1, std::memory_order_release, std::memory_order_relaxed))
      expected = slot;
  }
  return owner;
}

// Whether `pc` lies in a function this executable exports. Such a function can be running on a
// library's behalf: a template both instantiate (std::vector<ClipperLib::IntPoint>::reserve, say)
// is exported from the executable and the library's calls bind to the executable's copy. Those
// frames are passed over like the runtime's. Our own code is not exported (the executable is
// not linked with -rdynamic), so the answer is cached by address and is rarely yes.
constexpr std::size_t kExportSlots = 4096;
std::atomic<Address> g_exportCache[kExportSlots];  // pc << 1 | exported; 0 = empty

bool ExportedFromSelf(Address pc) {
  std::atomic<Address>& slot = g_exportCache[(pc >> 2) % kExportSlots];
  const Address cached = slot.load(std::memory_order_relaxed);
  if (cached >> 1 == pc) return cached & 1;
  Dl_info info{};
  void* entry = nullptr;
  bool exported = false;
  if (dladdr1(reinterpret_cast<void*>(pc), &info, &entry, RTLD_DL_SYMENT) && entry &&
      info.dli_saddr) {
    const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
    const Address start = reinterpret_cast<Address>(info.dli_saddr);
    exported = ELF64_ST_TYPE(symbol->st_info) == STT_FUNC && pc >= start && pc < start + symbol->st_size;
  }
  slot.store(pc << 1 | Address(exported), std::memory_order_relaxed);
  return exported;
}

// Who a frame speaks for: our code, a library, or neither (the runtime, and exported functions
// of this executable, which are passed over).
Owner FrameOwner(Address pc) {
  const Owner owner = OwnerOf(pc);
  return owner == Owner::Own && ExportedFromSelf(pc) ? Owner::Runtime : owner;
}

// Walks out of the allocator's own frames and then out of the runtime's: the first frame beyond
// both decides. Nested allocations (the unwinder's, should it ever make one) are libraries'.
struct Walk {
  bool inRuntime = false;
  int frames = 0;
  Owner result = Owner::Library;
};

_Unwind_Reason_Code Step(_Unwind_Context* context, void* arg) {
  Walk& walk = *static_cast<Walk*>(arg);
  if (++walk.frames > 64) return _URC_END_OF_STACK;
  const Address ip = _Unwind_GetIP(context);
  if (ip == 0) return _URC_END_OF_STACK;
  const Owner owner = FrameOwner(ip - 1);  // a return address may lie just past its call's function
  if (owner == Owner::Runtime) {
    walk.inRuntime = true;
    return _URC_NO_REASON;
  }
  if (!walk.inRuntime) return _URC_NO_REASON;  // still in the allocator's own frames
  walk.result = owner;
  return _URC_NORMAL_STOP;
}

thread_local bool t_walking = false;

void Count(const void* caller) {
  Owner owner = FrameOwner(reinterpret_cast<Address>(caller) - 1);
  if (owner == Owner::Runtime) {
    if (t_walking) {
      owner = Owner::Library;
    } else {
      t_walking = true;
      Walk walk;
      _Unwind_Backtrace(&Step, &walk);
      owner = walk.result;
      t_walking = false;
    }
  }
  (owner == Owner::Own ? g_own : g_libraries).fetch_add(1, std::memory_order_relaxed);
}

// What operator new and delete allocate from: glibc's allocator directly, or, where a sanitizer
// owns malloc, the sanitizer's malloc (its hook told that the allocation is already counted).
#if SINKHOLE_SANITIZER_OWNS_MALLOC
thread_local bool t_inNew = false;
void* RawAllocate(std::size_t size, std::size_t align) {
  t_inNew = true;
  void* p = nullptr;
  if (align) {
    if (posix_memalign(&p, align < sizeof(void*) ? sizeof(void*) : align, size) != 0) p = nullptr;
  } else {
    p = std::malloc(size);
  }
  t_inNew = false;
  return p;
}
void RawFree(void* p) { std::free(p); }

void OnSanitizerMalloc(const volatile void*, std::size_t) {
  if (!t_inNew) g_libraries.fetch_add(1, std::memory_order_relaxed);
}
void OnSanitizerFree(const volatile void*) {}
[[maybe_unused]] const int g_hooksInstalled = __sanitizer_install_malloc_and_free_hooks(&OnSanitizerMalloc, &OnSanitizerFree);
#else
void* RawAllocate(std::size_t size, std::size_t align) { return align ? __libc_memalign(align, size) : __libc_malloc(size); }
void RawFree(void* p) { __libc_free(p); }
#endif

void* New(std::size_t size, std::size_t align, const void* caller) {
  Count(caller);
  if (size == 0) size = 1;
  void* p = RawAllocate(size, align);
  if (!p) throw std::bad_alloc();
  return p;
}

void* NewNothrow(std::size_t size, std::size_t align, const void* caller) noexcept {
  Count(caller);
  if (size == 0) size = 1;
  return RawAllocate(size, align);
}

std::size_t Align(std::align_val_t a) { return static_cast<std::size_t>(a); }

}  // namespace

namespace sinkhole::test {

Allocations AllocationTally() {
  return {g_own.load(std::memory_order_relaxed), g_libraries.load(std::memory_order_relaxed)};
}

std::size_t AllocationCount() { return AllocationTally().total(); }

std::size_t OwnAllocationCount() { return g_own.load(std::memory_order_relaxed); }

bool MallocCallsAreFiledByCaller() { return !SINKHOLE_SANITIZER_OWNS_MALLOC; }

}  // namespace sinkhole::test

#define CALLER __builtin_return_address(0)

// Memory comes from one allocator that free gives back; GCC cannot see that new and delete here
// are a matching pair over it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) { return New(size, 0, CALLER); }
void* operator new[](std::size_t size) { return New(size, 0, CALLER); }
void* operator new(std::size_t size, std::align_val_t a) { return New(size, Align(a), CALLER); }
void* operator new[](std::size_t size, std::align_val_t a) { return New(size, Align(a), CALLER); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return NewNothrow(size, 0, CALLER); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return NewNothrow(size, 0, CALLER); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return NewNothrow(size, Align(a), CALLER); }
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return NewNothrow(size, Align(a), CALLER); }
void operator delete(void* p) noexcept { RawFree(p); }
void operator delete[](void* p) noexcept { RawFree(p); }
void operator delete(void* p, std::size_t) noexcept { RawFree(p); }
void operator delete[](void* p, std::size_t) noexcept { RawFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { RawFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { RawFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { RawFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { RawFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { RawFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { RawFree(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { RawFree(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { RawFree(p); }
#pragma GCC diagnostic pop

#if !SINKHOLE_SANITIZER_OWNS_MALLOC
// The malloc family, counted and forwarded to glibc (which lets a program define these).
namespace {
bool PowerOfTwo(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }
}  // namespace

extern "C" {
void* malloc(std::size_t size) noexcept {
  Count(CALLER);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  Count(CALLER);
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
  if (size != 0 || !p) Count(CALLER);
  return __libc_realloc(p, size);
}
void free(void* p) noexcept { __libc_free(p); }
void* memalign(std::size_t align, std::size_t size) noexcept {
  Count(CALLER);
  return __libc_memalign(align, size);
}
void* aligned_alloc(std::size_t align, std::size_t size) noexcept {
  Count(CALLER);
  if (!PowerOfTwo(align)) {
    errno = EINVAL;
    return nullptr;
  }
  return __libc_memalign(align, size);
}
int posix_memalign(void** out, std::size_t align, std::size_t size) noexcept {
  Count(CALLER);
  if (!PowerOfTwo(align) || align % sizeof(void*) != 0) return EINVAL;
  void* p = __libc_memalign(align, size);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(std::size_t size) noexcept {
  Count(CALLER);
  return __libc_valloc(size);
}
void* pvalloc(std::size_t size) noexcept {
  Count(CALLER);
  return __libc_pvalloc(size);
}
}
#endif
