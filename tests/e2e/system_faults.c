/* Faults of the system, preloaded into the program for the end-to-end
 * tests (LD_PRELOAD), each set by an environment variable:
 *   FAULTS_READ_FAIL_AT=N  a read or pread of a file that would reach
 *                          offset N stops short before it, and one at N
 *                          fails with EIO, as at an unreadable sector;
 *   FAULTS_TRANSIENT=1     every other read or pread fails first, with
 *                          EINTR and EAGAIN in turn, as a retry must
 *                          absorb;
 *   FAULTS_THREADS=N       only the first N pthread_create calls succeed;
 *                          the others fail with EAGAIN.
 * Built without _FILE_OFFSET_BITS, so that both pread and pread64 can be
 * given here, whichever the program calls. A read's offset is the file's,
 * where it has one. */

/* RTLD_NEXT and off64_t; the name is glibc's, reserved by necessity. */
#define _GNU_SOURCE /* NOLINT(bugprone-reserved-identifier) */
/* This file defines read and pread itself, which the fortified headers'
   inline wrappers of them would clash with. */
#undef _FORTIFY_SOURCE /* NOLINT(bugprone-reserved-identifier) */
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

typedef ssize_t (*read_function)(int, void*, size_t);
typedef ssize_t (*pread64_function)(int, void*, size_t, off64_t);
typedef int (*create_function)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

static atomic_ulong calls;
static atomic_ulong threads;
static read_function real_read;
static pread64_function real_pread;
static create_function real_create;

__attribute__((constructor)) static void find_the_real_functions(void) {
  real_read = (read_function)dlsym(RTLD_NEXT, "read");
  real_pread = (pread64_function)dlsym(RTLD_NEXT, "pread64");
  real_create = (create_function)dlsym(RTLD_NEXT, "pthread_create");
}

static long long setting(const char* name) {
  const char* const text = getenv(name);
  return text == NULL ? -1 : strtoll(text, NULL, 10);
}

/* Whether the read of `size` bytes at `offset` fails now; if not, `size`
   is cut where it would reach the failing offset. */
static int fails(off64_t offset, size_t* size) {
  if (setting("FAULTS_TRANSIENT") == 1) {
    const unsigned long call = atomic_fetch_add(&calls, 1);
    if (call % 2 == 0) {
      errno = call % 4 == 0 ? EINTR : EAGAIN;
      return 1;
    }
  }
  const long long fail_at = setting("FAULTS_READ_FAIL_AT");
  if (fail_at >= 0 && offset >= 0) {
    if (offset == fail_at) {
      errno = EIO;
      return 1;
    }
    if (offset < fail_at && (unsigned long long)(fail_at - offset) < *size) {
      *size = (size_t)(fail_at - offset);
    }
  }
  return 0;
}

static ssize_t faulty_pread(int fd, void* buffer, size_t size, off64_t offset) {
  return fails(offset, &size) ? -1 : real_pread(fd, buffer, size, offset);
}

/* The C library's declaration names the parameters otherwise, with names
   reserved to it. */
/* NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name) */
ssize_t read(int fd, void* buffer, size_t size) {
  const off64_t offset = lseek64(fd, 0, SEEK_CUR);
  return fails(offset, &size) ? -1 : real_read(fd, buffer, size);
}

/* The C library's declarations name the parameters otherwise, with names
   reserved to it. */
/* NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name) */
ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  return faulty_pread(fd, buffer, size, offset);
}

/* NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name) */
ssize_t pread64(int fd, void* buffer, size_t size, off64_t offset) {
  return faulty_pread(fd, buffer, size, offset);
}

/* The C library's declaration names the parameters otherwise, with names
   reserved to it. */
/* NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name) */
int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*run)(void*),
                   void* argument) {
  const long long allowed = setting("FAULTS_THREADS");
  if (allowed >= 0 && atomic_fetch_add(&threads, 1) >= (unsigned long long)allowed) {
    return EAGAIN;
  }
  return real_create(thread, attributes, run, argument);
}
