#ifndef DIGITSUM_SCAN_SIMD_HPP
#define DIGITSUM_SCAN_SIMD_HPP

// The searches of every vector back-end, written once over an instruction
// set. A back-end for an instruction set beyond the build's baseline
// includes this inside its target region (see target_region.hpp), so all of
// it is compiled for that instruction set (NEON needs none on 64-bit ARM,
// where every processor has it). Before the region, the back-end includes
// what this file uses, scan/simd_prelude.hpp, and its intrinsics.

namespace digitsum::simd {

// What a back-end provides: vectors of kWidth bytes, and for each a mask of
// Lanes with kLaneBits bits per byte (1 where the instruction set has a
// byte movemask; more where it must narrow a vector to get one). A "marks"
// vector holds 0xFF in each byte that matches and 0 elsewhere.
template <class I>
concept Isa = requires(typename I::Vector a, typename I::Vector b, const char* p, unsigned char c) {
  requires std::unsigned_integral<typename I::Lanes>;
  requires I::kWidth* I::kLaneBits <= std::numeric_limits<typename I::Lanes>::digits;
  { I::load(p) }
  noexcept->std::same_as<typename I::Vector>;  // unaligned
  { I::broadcast(c) }
  noexcept->std::same_as<typename I::Vector>;
  { I::lanes(a) }
  noexcept->std::same_as<typename I::Lanes>;  // of a marks vector
  { I::equal(a, b) }
  noexcept->std::same_as<typename I::Vector>;
  { I::both(a, b) }
  noexcept->std::same_as<typename I::Vector>;  // and
  { I::either(a, b) }
  noexcept->std::same_as<typename I::Vector>;  // or
  { I::min(a, b) }
  noexcept->std::same_as<typename I::Vector>;  // of unsigned bytes
  { I::add(a, b) }
  noexcept->std::same_as<typename I::Vector>;  // wrapping, per byte
  { I::less(a, b) }
  noexcept->std::same_as<typename I::Vector>;  // of signed bytes
};

// The lanes of a vector whose every byte is marked.
template <Isa I>
inline constexpr
    typename I::Lanes kAllLanes = static_cast<typename I::Lanes>(~typename I::Lanes{0}) >>
                                  (std::numeric_limits<typename I::Lanes>::digits -
                                   I::kWidth * I::kLaneBits);

// Marks the bytes b with lo <= b <= hi, for hi - lo < 128. Adding 0x80 - lo
// turns lo .. hi into 0x80 .. 0x80 + (hi - lo), the lowest signed bytes, and
// every other byte into a larger one, so one signed comparison decides.
template <Isa I>
typename I::Vector in_range(typename I::Vector v, unsigned char lo, unsigned char hi) noexcept {
  const auto shifted = I::add(v, I::broadcast(static_cast<unsigned char>(0x80U - lo)));
  return I::less(shifted, I::broadcast(static_cast<unsigned char>(0x80U + (hi - lo) + 1U)));
}

// Marks white space: a back-end's own test where it has a faster one.
template <Isa I>
typename I::Vector space(typename I::Vector v) noexcept {
  if constexpr (requires { I::space(v); }) {
    return I::space(v);
  } else {
    return I::either(I::equal(v, I::broadcast(' ')), in_range<I>(v, '\t', '\r'));
  }
}

// Whether every byte, or any byte, of four vectors is marked by `marks`.
template <Isa I, class Marks>
bool all_marked(typename I::Vector a, typename I::Vector b, typename I::Vector c,
                typename I::Vector d, Marks marks) noexcept {
  const auto all = I::both(I::both(marks(a), marks(b)), I::both(marks(c), marks(d)));
  return I::lanes(all) == kAllLanes<I>;
}
template <Isa I, class Marks>
bool any_marked(typename I::Vector a, typename I::Vector b, typename I::Vector c,
                typename I::Vector d, Marks marks) noexcept {
  return I::lanes(I::either(I::either(marks(a), marks(b)), I::either(marks(c), marks(d)))) != 0;
}

// A kind of byte: `any` tells whether any byte of four vectors may match,
// cheaply and with false alarms allowed; `exact` gives the lanes of one
// vector that do; `matches`, from kinds.hpp, tests one byte.

template <Isa I>
struct Space : byte_kind::Space {
  using Vector = typename I::Vector;
  // White space lies at or below ' ': a step without such a byte is ruled
  // out by a few unsigned minimums.
  static bool any(Vector a, Vector b, Vector c, Vector d) noexcept {
    const Vector low = I::min(I::min(a, b), I::min(c, d));
    return I::lanes(I::equal(I::min(low, I::broadcast(' ')), low)) != 0;
  }
  static typename I::Lanes exact(Vector v) noexcept { return I::lanes(space<I>(v)); }
};

template <Isa I>
struct NotSpace : byte_kind::NotSpace {
  using Vector = typename I::Vector;
  static bool any(Vector a, Vector b, Vector c, Vector d) noexcept {
    return !all_marked<I>(a, b, c, d, space<I>);
  }
  static typename I::Lanes exact(Vector v) noexcept { return I::lanes(space<I>(v)) ^ kAllLanes<I>; }
};

template <Isa I>
struct SpaceOrNonzeroDigit : byte_kind::SpaceOrNonzeroDigit {
  using Vector = typename I::Vector;
  static Vector zero(Vector v) noexcept { return I::equal(v, I::broadcast('0')); }
  // Inside a token of zeros: any byte other than '0' raises the alarm.
  static bool any(Vector a, Vector b, Vector c, Vector d) noexcept {
    return !all_marked<I>(a, b, c, d, zero);
  }
  static typename I::Lanes exact(Vector v) noexcept {
    return I::lanes(I::either(space<I>(v), in_range<I>(v, '1', '9')));
  }
};

template <Isa I>
struct NotDigit : byte_kind::NotDigit {
  using Vector = typename I::Vector;
  static Vector digit(Vector v) noexcept { return in_range<I>(v, '0', '9'); }
  static bool any(Vector a, Vector b, Vector c, Vector d) noexcept {
    return !all_marked<I>(a, b, c, d, digit);
  }
  static typename I::Lanes exact(Vector v) noexcept { return I::lanes(digit(v)) ^ kAllLanes<I>; }
};

template <Isa I>
struct CtrlZ : byte_kind::CtrlZ {
  using Vector = typename I::Vector;
  static Vector ctrl_z(Vector v) noexcept { return I::equal(v, I::broadcast(kCtrlZ)); }
  static bool any(Vector a, Vector b, Vector c, Vector d) noexcept {
    return any_marked<I>(a, b, c, d, ctrl_z);
  }
  static typename I::Lanes exact(Vector v) noexcept { return I::lanes(ctrl_z(v)); }
};

// The first matching byte of the vector `v` loaded from `at`, or null.
template <Isa I, class Kind>
const char* first_in(const char* at, typename I::Vector v) noexcept {
  const auto hits = Kind::exact(v);
  return hits == 0 ? nullptr : at + static_cast<std::size_t>(std::countr_zero(hits)) / I::kLaneBits;
}

// Four vectors a step. A step that raises the alarm is searched exactly,
// vector by vector; a false alarm costs one such search. What is left after
// the last step goes a vector at a time, and its last few bytes in one
// vector that ends at `last`: the bytes it shares with the vector before
// were searched and hold no match. A range shorter than a vector goes byte
// by byte, since such a load would start before it.
template <Isa I, template <class> class Kind>
const char* find_first(const char* first, const char* last) noexcept {
  using K = Kind<I>;
  constexpr std::size_t kWidth = I::kWidth;
  if (static_cast<std::size_t>(last - first) < kWidth) {
    return byte_kind::find_bytewise<K>(first, last);
  }
  while (static_cast<std::size_t>(last - first) >= 4 * kWidth) {
    const auto a = I::load(first);
    const auto b = I::load(first + kWidth);
    const auto c = I::load(first + 2 * kWidth);
    const auto d = I::load(first + 3 * kWidth);
    if (K::any(a, b, c, d)) {
      for (const char* hit :
           {first_in<I, K>(first, a), first_in<I, K>(first + kWidth, b),
            first_in<I, K>(first + 2 * kWidth, c), first_in<I, K>(first + 3 * kWidth, d)}) {
        // The first of four hits, or none: a loop says it as plainly as
        // std::find_if, which every back-end would have to include first.
        // cppcheck-suppress useStlAlgorithm
        if (hit != nullptr) {
          return hit;
        }
      }
    }
    first += 4 * kWidth;
  }
  while (static_cast<std::size_t>(last - first) >= kWidth) {
    if (const char* hit = first_in<I, K>(first, I::load(first)); hit != nullptr) {
      return hit;
    }
    first += kWidth;
  }
  if (first == last) {
    return last;
  }
  const char* hit = first_in<I, K>(last - kWidth, I::load(last - kWidth));
  return hit == nullptr ? last : hit;
}

template <Isa I>
constexpr ByteScanner scanner(std::string_view name, bool (*supported)() noexcept) noexcept {
  return {name,
          supported,
          find_first<I, Space>,
          find_first<I, NotSpace>,
          find_first<I, SpaceOrNonzeroDigit>,
          find_first<I, NotDigit>,
          find_first<I, CtrlZ>};
}

}  // namespace digitsum::simd

#endif  // DIGITSUM_SCAN_SIMD_HPP
