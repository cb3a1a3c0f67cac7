/* Looking at every byte of a block once, with no other work: what the
   reading limits do with what they read. */

#ifndef DIGITSUM_BENCH_LOOK_H
#define DIGITSUM_BENCH_LOOK_H

#include <stddef.h>
#include <string.h>

/* 64-bit glibc's memchr is the fastest byte search there is (it counts NUL
   bytes, which text input does not hold, so it passes over every byte in one
   call); elsewhere an OR over 8-byte words, which the compiler vectorises. */
static unsigned long long look(const char* block, size_t size) {
#if defined(__x86_64__) && defined(__GLIBC__)
  unsigned long long nuls = 0;
  const char* p = block;
  const char* end = block + size;
  while ((p = memchr(p, '\0', (size_t)(end - p))) != NULL) {
    ++nuls;
    ++p;
  }
  return nuls;
#else
  unsigned long long bits = 0;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    unsigned long long word;
    memcpy(&word, block + i, sizeof word);
    bits |= word;
  }
  for (; i < size; ++i) {
    bits |= (unsigned char)block[i];
  }
  return bits & 1U;
#endif
}

#endif /* DIGITSUM_BENCH_LOOK_H */
