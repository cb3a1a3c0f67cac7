/* The reading limit: the least any program must do to look at all of its
   standard input. It reads 256 KiB blocks into a buffer aligned to a cache
   line, as digitsum does, looks at every byte once and prints what it saw,
   with no other work. Through a pipe it first enlarges the pipe the way
   digitsum does, so both read alike. */

/* F_SETPIPE_SZ; the name is glibc's, reserved by necessity. */
#define _GNU_SOURCE /* NOLINT(bugprone-reserved-identifier) */

#include "look.h"

#include <stddef.h>
#include <stdio.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#define read_stdin(buffer, size) _read(0, (buffer), (unsigned)(size))
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#define read_stdin(buffer, size) read(0, (buffer), (size))
#endif

enum { kBlock = 256 << 10 };

int main(void) {
  static _Alignas(64) char block[kBlock];
  unsigned long long seen = 0;
  long long got;
#ifdef _WIN32
  _setmode(0, _O_BINARY);
#elif defined(F_SETPIPE_SZ)
  struct stat info;
  if (fstat(0, &info) == 0 && S_ISFIFO(info.st_mode)) {
    (void)fcntl(0, F_SETPIPE_SZ, 1 << 20);
  }
#endif
  while ((got = read_stdin(block, kBlock)) > 0) {
    seen += look(block, (size_t)got);
  }
  printf("%llu", seen);
  return got < 0;
}
