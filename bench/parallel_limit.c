/* The parallel reading limit: the least several threads must do to look at
   all of a regular file on standard input, from its offset. Each of N
   threads (the first argument, 1 by default) takes 8 MiB chunks in turn,
   reads each with pread into a 256 KiB buffer of its own, aligned to a
   cache line, and looks at every byte once, as the reading limit does; it
   prints what they saw. */

/* Offsets past 2 GiB on 32-bit systems too. */
#define _FILE_OFFSET_BITS 64 /* NOLINT(bugprone-reserved-identifier) */
/* pthread and pread; the name is glibc's, reserved by necessity. */
#define _GNU_SOURCE /* NOLINT(bugprone-reserved-identifier) */

#include "look.h"

#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kBlock = 256 << 10, kMaxThreads = 64 };
static const long long kChunk = 8LL << 20;

struct shared {
  long long start;
  long long end;
  atomic_llong next;
  atomic_int failed;
};

struct worker {
  struct shared* shared;
  unsigned long long seen;
  pthread_t thread;
};

static void* work(void* argument) {
  struct worker* const worker = argument;
  struct shared* const shared = worker->shared;
  char* const block = aligned_alloc(64, kBlock);
  if (block == NULL) {
    atomic_store(&shared->failed, 1);
    return NULL;
  }
  for (;;) {
    const long long from = shared->start + atomic_fetch_add(&shared->next, 1) * kChunk;
    if (from >= shared->end) {
      break;
    }
    const long long to = from + kChunk < shared->end ? from + kChunk : shared->end;
    for (long long at = from; at < to;) {
      const size_t want = to - at < kBlock ? (size_t)(to - at) : (size_t)kBlock;
      const ssize_t got = pread(0, block, want, (off_t)at);
      if (got <= 0) {
        atomic_store(&shared->failed, 1);
        break;
      }
      worker->seen += look(block, (size_t)got);
      at += got;
    }
  }
  free(block);
  return NULL;
}

int main(int argc, char** argv) {
  const long threads = argc > 1 ? strtol(argv[1], NULL, 10) : 1;
  struct stat info;
  if (threads < 1 || threads > kMaxThreads || fstat(0, &info) != 0 || !S_ISREG(info.st_mode)) {
    (void)fputs("parallel_limit: give 1 to 64 threads, and a regular file on standard input\n",
                stderr);
    return 2;
  }
  static struct worker workers[kMaxThreads];
  static struct shared shared;
  shared.start = lseek(0, 0, SEEK_CUR);
  shared.end = info.st_size;
  for (long i = 0; i < threads; ++i) {
    workers[i].shared = &shared;
  }
  long started = 1;
  while (started < threads &&
         pthread_create(&workers[started].thread, NULL, work, &workers[started]) == 0) {
    ++started;
  }
  work(&workers[0]);
  unsigned long long seen = workers[0].seen;
  for (long i = 1; i < started; ++i) {
    pthread_join(workers[i].thread, NULL);
    seen += workers[i].seen;
  }
  printf("%llu", seen);
  return atomic_load(&shared.failed) || started < threads;
}
