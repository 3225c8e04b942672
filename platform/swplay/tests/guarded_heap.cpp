// The program's operator new and delete: every block of 64 KiB or more ends
// at an inaccessible page, so a write past its end (from code the sanitizers
// do not see, such as the codec libraries) stops the program at once.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>

namespace {

// Requests of this size or more go to Guarded; smaller ones go to malloc or aligned_alloc and get
// no guard page.
constexpr size_t kGuardedFrom = 64 * 1024;
constexpr size_t kMaxBlocks = 4096;

// One live guarded block: the pointer handed out, the start of its mapping and the mapped length
// including the guard page, so Release can unmap it all. A slot whose user is null is free.
struct Block {
  void* user = nullptr;
  void* mapping = nullptr;
  size_t length = 0;
};

// Function-local statics are built on first use, so they exist even when operator new runs during
// another file's static initialisation.
std::mutex& BlocksMutex() {
  static std::mutex mutex;
  return mutex;
}

Block* Blocks() {
  static Block blocks[kMaxBlocks];
  return blocks;
}

void* Guarded(size_t size, size_t alignment) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  // The alignment-1 extra leaves room to round the block start down. With a 4096-byte page, size
  // 65536 and alignment 16: (65536 + 15 + 4095) / 4096 * 4096 = 69632, and 73728 bytes are mapped.
  const size_t body = (size + alignment - 1 + page - 1) / page * page;
  void* mapping = mmap(nullptr, body + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return nullptr;
  char* guard = static_cast<char*>(mapping) + body;
  // The page right after the body becomes inaccessible, so the first access past the body faults.
  mprotect(guard, page, PROT_NONE);
  // As close to the guard as the alignment lets the block end.
  void* user = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(guard) - size) & ~(uintptr_t(alignment) - 1));
  // Example: guard minus 65536, masked to 16, ends exactly at the guard. A size that is not a
  // multiple of the alignment leaves up to alignment-1 bytes before it.
  std::lock_guard<std::mutex> lock(BlocksMutex());
  for (size_t i = 0; i < kMaxBlocks; ++i) {
    if (!Blocks()[i].user) {
      Blocks()[i] = {user, mapping, body + page};
      return user;
    }
  }
  // No free slot: the mapping is given back and null returned, which AllocateOrThrow turns into
  // bad_alloc.
  munmap(mapping, body + page);
  return nullptr;
}

void* Allocate(size_t size, size_t alignment) {
  if (size >= kGuardedFrom) return Guarded(size, alignment);
  // A zero-byte request still gets a distinct, non-null pointer.
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size ? size : 1);
  // aligned_alloc wants a size that is a multiple of the alignment: size 100 at alignment 64 asks
  // for 128.
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* AllocateOrThrow(size_t size, size_t alignment) {
  if (void* p = Allocate(size, alignment)) return p;
  throw std::bad_alloc();
}

// The table lookup tells a guarded block from a heap one, so every delete form can ignore the size
// and alignment it is given.
void Release(void* p) {
  if (!p) return;
  {
    std::lock_guard<std::mutex> lock(BlocksMutex());
    for (size_t i = 0; i < kMaxBlocks; ++i) {
      if (Blocks()[i].user == p) {
        munmap(Blocks()[i].mapping, Blocks()[i].length);
        Blocks()[i] = {};
        return;
      }
    }
  }
  // Reached only for pointers not in the table; the lock is already released.
  std::free(p);
}

constexpr size_t kDefault = alignof(std::max_align_t);

}  // namespace

void* operator new(size_t size) { return AllocateOrThrow(size, kDefault); }
void* operator new[](size_t size) { return AllocateOrThrow(size, kDefault); }
void* operator new(size_t size, std::align_val_t a) { return AllocateOrThrow(size, size_t(a)); }
void* operator new[](size_t size, std::align_val_t a) { return AllocateOrThrow(size, size_t(a)); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kDefault); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kDefault); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
