// The freestanding runtime of the DOS build: the byte functions that the
// core calls and that the compiler emits on its own, and the C++ support
// symbols that g++ references without a library.
//
// The byte copies are string instructions so that the compiler cannot turn
// them back into calls to themselves. DS = ES and the direction flag is
// clear on entry; 16-bit counts suffice in a 64 KB data segment.
#include "base/bytes.h"
#include "platform/pc.h"

extern "C" {

void* memcpy(void* dst, const void* src, __SIZE_TYPE__ n) {
  void* d = dst;
  asm volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
  return dst;
}

void* memmove(void* dst, const void* src, __SIZE_TYPE__ n) {
  uintptr_t d = reinterpret_cast<uintptr_t>(dst);
  uintptr_t s = reinterpret_cast<uintptr_t>(src);
  if (d <= s || d >= s + n) return memcpy(dst, src, n);
  // Overlap with the destination above the source: copy from the end.
  d += n - 1;
  s += n - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(n) : : "memory");
  return dst;
}

void* memset(void* dst, int value, __SIZE_TYPE__ n) {
  void* d = dst;
  asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
  return dst;
}

int memcmp(const void* a, const void* b, __SIZE_TYPE__ n) {
  const unsigned char* p = static_cast<const unsigned char*>(a);
  const unsigned char* q = static_cast<const unsigned char*>(b);
  for (__SIZE_TYPE__ i = 0; i < n; ++i) {
    if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
  }
  return 0;
}

// The first byte c in the n bytes at s, or null; one string scan. The core
// calls it as __builtin_memchr, the C library's on the host.
void* memchr(const void* s, int c, __SIZE_TYPE__ n) {
  if (n == 0) return nullptr;
  const unsigned char* p = static_cast<const unsigned char*>(s);
  bool found = false;
  asm volatile("repne scasb" : "+D"(p), "+c"(n), "=@ccz"(found) : "a"(c) : "memory");
  return found ? const_cast<unsigned char*>(p - 1) : nullptr;
}

// A call through an unfinished vtable: a fault of the program itself. There
// is nothing sound to continue with; end the program with exit code 255.
void __cxa_pure_virtual() { pc::DosExit(255); }

}  // extern "C"

// There is no heap; deleting destructors are emitted for classes with a
// virtual destructor but are never called.
void operator delete(void*) noexcept { pc::DosExit(255); }
void operator delete(void*, __SIZE_TYPE__) noexcept { pc::DosExit(255); }
