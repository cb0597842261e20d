// A structured buffer for compute kernels: `count` elements of `stride` bytes.
//
// Uploads and read-backs copy whole elements of a trivially copyable type. Element access from a
// kernel has GPU semantics: a read outside the buffer gives zero, a write outside is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class ComputeBuffer {
 public:
  // `count` >= 1 and `stride` a multiple of 4 in 4..2048; otherwise the buffer is invalid and an
  // error is logged.
  ComputeBuffer(int count, int stride);

  int count() const { return count_; }
  int stride() const { return stride_; }
  bool IsValid() const { return !bytes_.empty(); }
  void Release();

  // Copies `data` to the start of the buffer. False, with an error logged, when the buffer is
  // released or `data` holds more bytes than the buffer.
  template <class T>
  bool SetData(std::span<const T> data) {
    static_assert(std::is_trivially_copyable_v<T>, "buffer elements are copied as bytes");
    return SetBytes(data.data(), data.size_bytes());
  }
  template <class T>
  bool SetData(const std::vector<T>& data) {
    return SetData(std::span<const T>(data));
  }

  // Fills `out` from the start of the buffer, as far as the buffer reaches; false with an error
  // when `out` is larger than the buffer or the buffer is released.
  template <class T>
  bool GetData(std::span<T> out) const {
    static_assert(std::is_trivially_copyable_v<T>, "buffer elements are copied as bytes");
    return GetBytes(out.data(), out.size_bytes());
  }
  template <class T>
  bool GetData(std::vector<T>& out) const {
    return GetData(std::span<T>(out));
  }

  // Element `index` as a T whose size is the stride (else zero, with an error logged once).
  template <class T>
  T Get(int index) const {
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    if (CheckElement(index, sizeof(T))) std::memcpy(&value, Element(index), sizeof(T));
    return value;
  }
  template <class T>
  void Set(int index, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (CheckElement(index, sizeof(T))) std::memcpy(Element(index), &value, sizeof(T));
  }

 private:
  bool SetBytes(const void* data, std::size_t size);
  bool GetBytes(void* out, std::size_t size) const;
  // Whether `index` lies in the buffer and an element of `size` bytes fits the stride.
  bool CheckElement(int index, std::size_t size) const;
  std::uint8_t* Element(int index) { return bytes_.data() + static_cast<std::size_t>(index) * stride_; }
  const std::uint8_t* Element(int index) const {
    return bytes_.data() + static_cast<std::size_t>(index) * stride_;
  }

  int count_;
  int stride_;
  std::vector<std::uint8_t> bytes_;
  mutable bool reportedStride_ = false;
};

}  // namespace engine
