// An append-only array in fixed segments: an element never moves once made, so a reference
// to it stays valid while others are appended (a walk may file entities as it goes).
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace Mallow {

template <class T, std::size_t SegmentBits = 7>
class SegmentedArray {
 public:
  static constexpr std::size_t kSegmentSize = std::size_t{1} << SegmentBits;
  static constexpr std::size_t kMask = kSegmentSize - 1;

  SegmentedArray() = default;
  SegmentedArray(const SegmentedArray&) = delete;
  SegmentedArray& operator=(const SegmentedArray&) = delete;
  ~SegmentedArray() {
    clear();
    for (T* s : segments_) Free(s);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  T& operator[](std::size_t i) { return segments_[i >> SegmentBits][i & kMask]; }
  const T& operator[](std::size_t i) const { return segments_[i >> SegmentBits][i & kMask]; }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    const std::size_t s = size_ >> SegmentBits;
    if (s == segments_.size()) segments_.push_back(Allocate());
    T* slot = segments_[s] + (size_ & kMask);
    ::new (static_cast<void*>(slot)) T(std::forward<Args>(args)...);
    ++size_;
    return *slot;
  }

  // Destroys every element; the segments are kept for reuse.
  void clear() {
    for (std::size_t i = size_; i-- > 0;) (*this)[i].~T();
    size_ = 0;
  }

  // Calls f(element) for the first n elements, segment by segment. The segment table is read
  // again for each segment, so f may append (the new elements lie beyond n).
  template <class F>
  void ForFirst(std::size_t n, F&& f) {
    for (std::size_t base = 0, s = 0; base < n; base += kSegmentSize, ++s) {
      T* segment = segments_[s];
      const std::size_t count = std::min(kSegmentSize, n - base);
      for (std::size_t j = 0; j < count; ++j) f(segment[j]);
    }
  }

 private:
  static T* Allocate() {
    return static_cast<T*>(::operator new(sizeof(T) * kSegmentSize, std::align_val_t{alignof(T)}));
  }
  static void Free(T* s) { ::operator delete(s, std::align_val_t{alignof(T)}); }

  std::vector<T*> segments_;
  std::size_t size_ = 0;
};

}  // namespace Mallow
