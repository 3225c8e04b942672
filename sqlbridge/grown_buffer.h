// A run of plain items grown with realloc: a large block then keeps its pages
// (the system moves them) where a vector would copy them into new ones and
// fault every page in again, which dominated a first large result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace sb {

template <typename T>
class GrownBuffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  constexpr GrownBuffer() = default;
  GrownBuffer(const GrownBuffer&) = delete;
  GrownBuffer& operator=(const GrownBuffer&) = delete;
  ~GrownBuffer() { std::free(items_); }

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  const T* data() const { return items_; }
  const T& operator[](size_t index) const { return items_[index]; }

  void clear() { size_ = 0; }
  void append(const T* items, size_t count) {
    if (count > capacity_ - size_) Grow(count);
    if (count != 0) std::memcpy(items_ + size_, items, count * sizeof(T));
    size_ += count;
  }
  void push_back(T item) {  // by value: growing may move what a reference points into
    if (size_ == capacity_) Grow(1);
    items_[size_++] = item;
  }
  // Gives the storage back down to what the items need.
  void shrink_to_fit() { Resize(size_); }

 private:
  void Grow(size_t more) {
    if (more > SIZE_MAX / sizeof(T) - size_) throw std::bad_alloc();
    size_t wanted = capacity_ < 64 ? 64 : capacity_;
    while (wanted < size_ + more) wanted = wanted > SIZE_MAX / sizeof(T) / 2 ? size_ + more : wanted * 2;
    Resize(wanted);
  }
  void Resize(size_t capacity) {
    if (capacity == 0) {
      std::free(items_);
      items_ = nullptr;
    } else {
      void* moved = std::realloc(items_, capacity * sizeof(T));
      if (!moved && capacity < capacity_) return;  // the larger block still serves
      if (!moved) throw std::bad_alloc();
      items_ = static_cast<T*>(moved);
    }
    capacity_ = capacity;
  }

  T* items_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace sb
