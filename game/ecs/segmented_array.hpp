// An append-only array in segments that never move: a reference to an element stays valid
// while others are appended (a walk may file entities as it goes). Segment s holds
// kFirst x 2^s elements, so a small array costs one small segment and a large one is read as a
// few long runs.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace Mallow {

template <class T, std::size_t FirstBits = 5>
class SegmentedArray {
 public:
  static constexpr std::size_t kFirst = std::size_t{1} << FirstBits;

  SegmentedArray() = default;
  SegmentedArray(const SegmentedArray&) = delete;
  SegmentedArray& operator=(const SegmentedArray&) = delete;
  ~SegmentedArray() {
    clear();
    for (std::size_t s = 0; s < segments_.size(); ++s) Free(segments_[s], s);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  T& operator[](std::size_t i) { return At(i); }
  const T& operator[](std::size_t i) const { return const_cast<SegmentedArray*>(this)->At(i); }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    T* slot = &SlotFor(size_);
    ::new (static_cast<void*>(slot)) T(std::forward<Args>(args)...);
    ++size_;
    return *slot;
  }

  // Elements that fit in the segments made so far.
  std::size_t capacity() const { return kFirst * ((std::size_t{1} << segments_.size()) - 1); }
  // Makes the segments for `n` elements now, so appending up to `n` allocates nothing.
  void reserve(std::size_t n) {
    while (capacity() < n) segments_.push_back(Allocate(segments_.size()));
  }

  // Destroys every element; the segments are kept for reuse.
  void clear() {
    for (std::size_t i = size_; i-- > 0;) At(i).~T();
    size_ = 0;
  }

  // Calls f(element) for the first n elements, segment by segment. The segment table is read
  // again for each segment, so f may append (the new elements lie beyond n).
  template <class F>
  void ForFirst(std::size_t n, F&& f) {
    ForFirst(n, 0, [](const T&) {}, std::forward<F>(f));
  }
  // The same, with look(element i + ahead) called just before f(element i) while i + ahead < n
  // (never for ahead 0): a walk can start fetching what lies ahead of it while it works on the
  // current element.
  template <class L, class F>
  void ForFirst(std::size_t n, std::size_t ahead, L&& look, F&& f) {
    for (std::size_t s = 0, base = 0; base < n; base += SegmentSize(s), ++s) {
      T* segment = segments_[s];
      const std::size_t size = SegmentSize(s);
      const std::size_t count = std::min(size, n - base);
      // Elements whose look-ahead exists, and of those the ones whose look-ahead is in this
      // segment; the rest look into the next segment.
      const std::size_t looked = ahead > 0 && base + ahead < n ? std::min(count, n - base - ahead) : 0;
      const std::size_t local = std::min(looked, size > ahead ? size - ahead : 0);
      std::size_t j = 0;
      for (; j < local; ++j) {
        look(segment[j + ahead]);
        f(segment[j]);
      }
      for (; j < looked; ++j) {
        look(At(base + j + ahead));
        f(segment[j]);
      }
      for (; j < count; ++j) f(segment[j]);
    }
  }

 private:
  static constexpr std::size_t SegmentSize(std::size_t s) { return kFirst << s; }
  // Segment s starts at kFirst x (2^s - 1).
  static std::size_t SegmentOf(std::size_t i) { return std::bit_width((i >> FirstBits) + 1) - 1; }

  T& At(std::size_t i) {
    const std::size_t s = SegmentOf(i);
    return segments_[s][i - (SegmentSize(s) - kFirst)];
  }
  T& SlotFor(std::size_t i) {
    const std::size_t s = SegmentOf(i);
    if (s == segments_.size()) segments_.push_back(Allocate(s));
    return segments_[s][i - (SegmentSize(s) - kFirst)];
  }

  static T* Allocate(std::size_t s) {
    return static_cast<T*>(::operator new(sizeof(T) * SegmentSize(s), std::align_val_t{alignof(T)}));
  }
  static void Free(T* segment, std::size_t s) {
    ::operator delete(segment, sizeof(T) * SegmentSize(s), std::align_val_t{alignof(T)});
  }

  std::vector<T*> segments_;
  std::size_t size_ = 0;
};

}  // namespace Mallow
