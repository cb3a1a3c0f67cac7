// The stack protector's guard on Windows, in place of libssp's. libssp
// seeds the guard from CryptGenRandom, which loads ADVAPI32.dll at every
// start, the largest part of the program's start-up; this seeds it the way
// MSVC seeds its /GS cookie, from values KERNEL32 gives at once: the time,
// the process and thread ids, the tick count and the performance counter,
// with the stack's address, which ASLR varies. The compiler's checks are
// unchanged; only where their secret comes from differs.
//
// It relies on mingw-w64's run time being built without the stack
// protector: its start-up code runs before the guard is seeded and returns
// after, so a frame of its own that held the old guard would fail its
// check. None of its code refers to the guard (`i686-w64-mingw32-nm -A
// /usr/i686-w64-mingw32/lib/*.[ao]` names no __stack_chk symbol).

#include <cstdint>

#include <windows.h>

extern "C" {

// Read by every function the stack protector guards, so it must be a
// variable of this name; it is written once, before main. The names in
// this block are reserved ones by necessity: the code the compiler emits
// refers to them.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
std::uintptr_t __stack_chk_guard = 0x2F3A1B9CU;

// A guard that no longer matches, or a checked string function given too
// small a buffer: the stack or the heap is corrupt, so the process ends at
// once, as MSVC ends it, with nothing run that could be subverted.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
[[noreturn]] void __stack_chk_fail() {
  constexpr UINT kStackBufferOverrun = 0xC0000409U;
  TerminateProcess(GetCurrentProcess(), kStackBufferOverrun);
  __builtin_unreachable();
}
// NOLINTNEXTLINE(bugprone-reserved-identifier)
[[noreturn]] void __chk_fail() { __stack_chk_fail(); }

}  // extern "C"

namespace {

// splitmix64's finaliser: every input bit reaches every output bit.
constexpr std::uint64_t mix(std::uint64_t x) noexcept {
  x ^= x >> 30U;
  x *= 0xBF58476D1CE4E5B9U;
  x ^= x >> 27U;
  x *= 0x94D049BB133111EBU;
  return x ^ (x >> 31U);
}

// Runs before main, from the C run time's constructors, and guards no frame
// of its own: its frame would be checked against the guard it changes.
// (GCC's spelling of the attribute, which clang knows too.)
[[gnu::constructor]] __attribute__((no_stack_protector)) void seed_stack_guard() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  std::uint64_t seed = (std::uint64_t{now.dwHighDateTime} << 32U) | now.dwLowDateTime;
  seed = mix(seed ^ GetCurrentProcessId());
  seed = mix(seed ^ (std::uint64_t{GetCurrentThreadId()} << 32U));
  seed = mix(seed ^ GetTickCount64());
  seed = mix(seed ^ static_cast<std::uint64_t>(counter.QuadPart));
  seed = mix(seed ^ reinterpret_cast<std::uintptr_t>(&now));
  __stack_chk_guard = static_cast<std::uintptr_t>(seed);
}

}  // namespace
