// A hint to the memory system: start bringing an object's first cache line in for a write, so
// that a walk reaching the object a few dozen steps later finds it there instead of waiting for
// it. A hint never faults and changes nothing the program can observe; a null object is skipped.
#pragma once

namespace engine {

template <class T>
inline void PrefetchForWrite(const T* object) {
  if (object != nullptr) __builtin_prefetch(object, 1);
}

}  // namespace engine
