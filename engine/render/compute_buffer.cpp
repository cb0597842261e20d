// Compute buffers: checked creation, uploads and read-backs.
#include "engine/render/compute_buffer.hpp"

#include "engine/core/log.hpp"

namespace engine {

// Stores the elements in one zero-filled byte vector, and its being empty is what marks a buffer
// as invalid or released. The count and stride keep their constructor values even then, so they
// say nothing about validity. Bulk copies and element access both test for this state first.
ComputeBuffer::ComputeBuffer(int count, int stride) : count_(count), stride_(stride) {
  if (count < 1 || stride < 4 || stride > 2048 || stride % 4 != 0) {
    log::Error("compute buffer of " + std::to_string(count) + " x " + std::to_string(stride) +
               " bytes not made: the count must be at least 1 and the stride a multiple of 4 in 4..2048");
    return;
  }
  bytes_.assign(static_cast<std::size_t>(count) * static_cast<std::size_t>(stride), 0);
}

void ComputeBuffer::Release() {
  // Clearing alone would keep the capacity; the next call asks for the memory to be given back.
  bytes_.clear();
  bytes_.shrink_to_fit();
}

bool ComputeBuffer::SetBytes(const void* data, std::size_t size) {
  if (!IsValid()) {
    log::Error("SetData on a released or invalid compute buffer");
    return false;
  }
  if (size > bytes_.size()) {
    log::Error("SetData of " + std::to_string(size) + " bytes into a compute buffer of " +
               std::to_string(bytes_.size()) + " bytes");
    return false;
  }
  // An empty span may carry a null pointer, which memcpy must not get even for zero bytes.
  if (size) std::memcpy(bytes_.data(), data, size);
  return true;
}

bool ComputeBuffer::GetBytes(void* out, std::size_t size) const {
  if (!IsValid()) {
    log::Error("GetData on a released or invalid compute buffer");
    return false;
  }
  if (size > bytes_.size()) {
    log::Error("GetData of " + std::to_string(size) + " bytes from a compute buffer of " +
               std::to_string(bytes_.size()) + " bytes");
    return false;
  }
  if (size) std::memcpy(out, bytes_.data(), size);
  return true;
}

bool ComputeBuffer::CheckElement(int index, std::size_t size) const {
  if (size != static_cast<std::size_t>(stride_)) {
    // Kernels may get here once per thread, so a wrong stride is logged only the first time.
    if (!reportedStride_) {
      log::Error("compute buffer of stride " + std::to_string(stride_) + " accessed as elements of " +
                 std::to_string(size) + " bytes");
      reportedStride_ = true;
    }
    return false;
  }
  // A bad index is not logged: Get then returns zero and Set does nothing.
  return IsValid() && index >= 0 && index < count_;
}

}  // namespace engine
