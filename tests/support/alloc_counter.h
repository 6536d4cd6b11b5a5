#pragma once
// Counts every heap allocation of the test program, so a test can check that steady
// frames allocate nothing. Include it in exactly one source file of a test program:
// it replaces the global allocator (every form, so that memory checkers see matching
// pairs) and, outside the sanitizer builds (whose runtime owns malloc), the C
// library's malloc family too: what the libraries underneath (Bullet, the GL driver,
// SDL) take from the heap counts as well. A drawn test can also ask which of them the
// GL driver's code made and which the other system libraries (gSplitDriver below).
#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <string>
#include <cstddef>
#include <cstdlib>
#include <new>

inline std::atomic<long> gAllocs{0};
// This thread's own: the game loop's, without what a helper thread (the settings
// writer, the sound device) does at the same time.
inline thread_local long tAllocs = 0;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define STOMPEDE_COUNTS_MALLOC 0
#else
#define STOMPEDE_COUNTS_MALLOC 1
#endif

// With gSplitDriver on, each allocation's caller is looked up (dladdr): those made by
// code of the GL driver's libraries (Mesa, LLVM, the GL dispatch) count in
// tDriverAllocs, those of the other shared libraries (SDL, the C and C++ libraries'
// own code, which the driver's compiler calls too) in tLibraryAllocs; the rest, made
// by the program's own code (its containers included), is the game's own, and
// tLastOwnCaller names its last caller.
inline std::atomic<bool> gSplitDriver{false};
inline thread_local long tDriverAllocs = 0, tLibraryAllocs = 0;
inline thread_local void* tLastOwnCaller = nullptr;

enum class AllocSide { Own, Driver, Library };
inline AllocSide SideOf(void* caller) {
  static thread_local bool looking = false;  // the look-up itself must not count
  if (looking) return AllocSide::Own;
  looking = true;
  Dl_info info{}, self{};
  AllocSide side = AllocSide::Own;
  static const int anchor = 0;
  dladdr(&anchor, &self);
  if (dladdr(caller, &info) && info.dli_fname && info.dli_fbase != self.dli_fbase) {
    const char* f = info.dli_fname;
    side = AllocSide::Library;
    for (const char* lib : {"libGL", "libEGL", "_dri.so", "gallium", "LLVM", "glapi", "libdrm", "libgbm"})
      if (std::strstr(f, lib)) side = AllocSide::Driver;
  }
  looking = false;
  return side;
}

__attribute__((noinline)) inline void CountAllocation(void* caller) {
  gAllocs.fetch_add(1, std::memory_order_relaxed);
  ++tAllocs;
  if (!gSplitDriver.load(std::memory_order_relaxed)) return;
  switch (SideOf(caller)) {
    case AllocSide::Driver: ++tDriverAllocs; break;
    case AllocSide::Library: ++tLibraryAllocs; break;
    case AllocSide::Own: tLastOwnCaller = caller; break;
  }
}

// Where an allocation's caller is: library and function, for a test's message.
inline std::string CallerName(void* caller) {
  Dl_info info{};
  if (!caller || !dladdr(caller, &info)) return "?";
  return std::string(info.dli_fname ? info.dli_fname : "?") + " " + (info.dli_sname ? info.dli_sname : "?") + "+" +
         std::to_string(static_cast<char*>(caller) - static_cast<char*>(info.dli_fbase));
}

#define STOMPEDE_CALLER __builtin_extract_return_addr(__builtin_return_address(0))

#if STOMPEDE_COUNTS_MALLOC
// glibc's own entry points, under the names it exports for allocators like this one.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
void* __libc_memalign(std::size_t, std::size_t);

__attribute__((noinline)) void* malloc(std::size_t n) {
  CountAllocation(STOMPEDE_CALLER);
  return __libc_malloc(n);
}
__attribute__((noinline)) void* calloc(std::size_t count, std::size_t size) {
  CountAllocation(STOMPEDE_CALLER);
  return __libc_calloc(count, size);
}
__attribute__((noinline)) void* realloc(void* p, std::size_t n) {
  CountAllocation(STOMPEDE_CALLER);
  return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
__attribute__((noinline)) void* memalign(std::size_t align, std::size_t n) {
  CountAllocation(STOMPEDE_CALLER);
  return __libc_memalign(align, n);
}
__attribute__((noinline)) void* aligned_alloc(std::size_t align, std::size_t n) {
  CountAllocation(STOMPEDE_CALLER);
  return __libc_memalign(align, n);
}
__attribute__((noinline)) int posix_memalign(void** out, std::size_t align, std::size_t n) {
  if (align < sizeof(void*) || (align & (align - 1))) return 22;  // EINVAL
  CountAllocation(STOMPEDE_CALLER);
  void* p = __libc_memalign(align, n);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}
inline void* CountedNew(std::size_t n, void* caller) {
  CountAllocation(caller);
  return __libc_malloc(n ? n : 1);
}
#else
inline void* CountedNew(std::size_t n, void* caller) {
  CountAllocation(caller);
  return std::malloc(n ? n : 1);
}
#endif

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
__attribute__((noinline)) void* operator new(std::size_t n) {
  if (void* p = CountedNew(n, STOMPEDE_CALLER)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t n) {
  if (void* p = CountedNew(n, STOMPEDE_CALLER)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return CountedNew(n, STOMPEDE_CALLER);
}
__attribute__((noinline)) void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return CountedNew(n, STOMPEDE_CALLER);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
