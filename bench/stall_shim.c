/* A stalled read, preloaded (LD_PRELOAD) into a program the benchmark
   times: the first read, pread or pread64 call whose byte range covers the
   offset STALL_AT sleeps STALL_MS milliseconds (300 when unset) before it
   reads, as a read held up by a slow disk would, or never returns where
   STALL_MS is "forever", as a read from a dead disk would not. Only one
   call in the process sleeps, whichever thread makes it. read() is looked
   at on standard input only, its offset being the file's position before
   the call; without STALL_AT the calls pass straight through. */

/* RTLD_NEXT and pread64; the name is glibc's, reserved by necessity. */
#define _GNU_SOURCE /* NOLINT(bugprone-reserved-identifier) */
/* pread and pread64 are two symbols here, each defined with its own
   offset type, even where the build makes off_t 64 bits wide. */
#undef _FILE_OFFSET_BITS

#include <dlfcn.h>
#include <errno.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

typedef ssize_t (*read_fn)(int, void*, size_t);
typedef ssize_t (*pread_fn)(int, void*, size_t, off_t);
typedef ssize_t (*pread64_fn)(int, void*, size_t, off64_t);

static read_fn next_read;
static pread_fn next_pread;
static pread64_fn next_pread64;
static long long stall_at = -1;
/* Negative: for ever. */
static long long stall_ms = 300;
/* Set by the call that sleeps, so that no other call does. */
static atomic_flag stalled = ATOMIC_FLAG_INIT;

/* The C library's calls, looked up before main; a call made earlier, by
   another library's constructor, looks them up itself. */
static void look_up(void) {
  next_read = (read_fn)dlsym(RTLD_NEXT, "read");
  next_pread = (pread_fn)dlsym(RTLD_NEXT, "pread");
  next_pread64 = (pread64_fn)dlsym(RTLD_NEXT, "pread64");
}

__attribute__((constructor)) static void read_settings(void) {
  look_up();
  const char* at = getenv("STALL_AT");
  const char* ms = getenv("STALL_MS");
  if (at != NULL && *at != '\0') {
    stall_at = strtoll(at, NULL, 0);
  }
  if (ms != NULL && strcmp(ms, "forever") == 0) {
    stall_ms = -1;
  } else if (ms != NULL && *ms != '\0') {
    stall_ms = strtoll(ms, NULL, 0);
  }
}

static void stall_if_covered(long long offset, size_t count) {
  if (stall_at < offset || (unsigned long long)(stall_at - offset) >= count) {
    return;
  }
  if (atomic_flag_test_and_set(&stalled)) {
    return;
  }
  if (stall_ms < 0) {
    for (;;) {
      pause();
    }
  }
  int saved = errno;
  struct timespec left = {(time_t)(stall_ms / 1000), (long)(stall_ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
  errno = saved;
}

/* The C library's declarations name the parameters otherwise, with names
   reserved to it. */
/* NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name) */
ssize_t read(int fd, void* buffer, size_t count) {
  if (next_read == NULL) {
    look_up();
  }
  if (fd == 0 && stall_at >= 0) {
    int saved = errno;
    off_t position = lseek(fd, 0, SEEK_CUR);
    errno = saved;
    if (position >= 0) {
      stall_if_covered(position, count);
    }
  }
  return next_read(fd, buffer, count);
}

/* NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name) */
ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  if (next_pread == NULL) {
    look_up();
  }
  if (stall_at >= 0) {
    stall_if_covered(offset, count);
  }
  return next_pread(fd, buffer, count, offset);
}

/* NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name) */
ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
  if (next_pread64 == NULL) {
    look_up();
  }
  if (stall_at >= 0) {
    stall_if_covered(offset, count);
  }
  return next_pread64(fd, buffer, count, offset);
}
