// The unit tests' main on Windows, in place of gtest_main.
//
// GoogleTest keeps a thread's own state (its SCOPED_TRACE stack, where its
// results go) in thread-locals of its own, and the first of them a thread
// uses starts a second thread that waits for the first one's end. On the
// main thread that is the first trace, skip or failure of the run. When
// that test is a short one that ends the process a millisecond later, the
// new thread may still be in Wine's start-up as the process ends: the
// signal that stops it comes before Wine has set up the thread, and Wine
// 8.0's handler dies by SIGSEGV. So the main thread's watcher is started
// here, and the tests run once it has attached; no thread is starting when
// the process ends.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

namespace {

// Made before any other thread exists, set by each thread that attaches.
HANDLE thread_attached = nullptr;

void NTAPI on_tls_event(PVOID /*module*/, DWORD reason, PVOID /*reserved*/) {
  if (reason == DLL_THREAD_ATTACH && thread_attached != nullptr) {
    SetEvent(thread_attached);
  }
}

}  // namespace

// The loader calls every callback of the executable's TLS directory, which
// mingw-w64 gathers from the sections between .CRT$XLA and .CRT$XLZ, as a
// thread attaches: after Wine's own start-up of the thread.
extern "C" __attribute__((section(".CRT$XLF"), used))
const PIMAGE_TLS_CALLBACK digitsum_tests_on_tls_event = on_tls_event;

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  thread_attached = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  { SCOPED_TRACE("starts GoogleTest's watcher of the main thread"); }
  // Bounded: a watcher that never attaches leaves the run as it was.
  constexpr DWORD kAttachTimeoutMs = 30000;
  if (thread_attached == nullptr ||
      WaitForSingleObject(thread_attached, kAttachTimeoutMs) != WAIT_OBJECT_0) {
    (void)std::fputs("digitsum_tests: GoogleTest's watcher thread did not attach in time\n",
                     stderr);
  }
  return RUN_ALL_TESTS();
}
