#ifndef DIGITSUM_BYTE_SCAN_SIMD_HPP
#define DIGITSUM_BYTE_SCAN_SIMD_HPP

// The searches of every vector back-end, written once over an instruction
// set `Isa` that provides:
//   Vector, Lanes (one bit per byte of a vector), kWidth, kAllLanes;
//   load(p), broadcast(c), lanes(marks);
//   equal(a, b), both(a, b), either(a, b), min(a, b) (unsigned bytes);
//   in_range(v, lo, count) marks lo <= b < lo + count, count <= 128;
//   space(v) marks white space.
// A back-end includes this inside its target region (see target_region.hpp)
// after byte_kinds.hpp and byte_scan.hpp, so all of it is compiled for that
// instruction set.

namespace digitsum::simd {

// A kind of byte: `any` tells whether any byte of four vectors may match,
// cheaply and with false alarms allowed; `exact` marks the lanes of one
// vector that do; `matches`, from byte_kinds.hpp, tests one byte.

template <class Isa>
struct Space : byte_kind::Space {
  using Vector = typename Isa::Vector;
  // White space lies at or below ' ': a step without such a byte is ruled
  // out by a few unsigned minimums.
  static bool any(Vector a, Vector b, Vector c, Vector d) noexcept {
    const Vector low = Isa::min(Isa::min(a, b), Isa::min(c, d));
    return Isa::lanes(Isa::equal(Isa::min(low, Isa::broadcast(' ')), low)) != 0;
  }
  static typename Isa::Lanes exact(Vector v) noexcept { return Isa::lanes(Isa::space(v)); }
};

template <class Isa>
struct NotSpace : byte_kind::NotSpace {
  using Vector = typename Isa::Vector;
  static bool any(Vector a, Vector b, Vector c, Vector d) noexcept {
    const Vector all =
        Isa::both(Isa::both(Isa::space(a), Isa::space(b)), Isa::both(Isa::space(c), Isa::space(d)));
    return Isa::lanes(all) != Isa::kAllLanes;
  }
  static typename Isa::Lanes exact(Vector v) noexcept {
    return Isa::lanes(Isa::space(v)) ^ Isa::kAllLanes;
  }
};

template <class Isa>
struct SpaceOrNonzeroDigit : byte_kind::SpaceOrNonzeroDigit {
  using Vector = typename Isa::Vector;
  // Inside a token of zeros: any byte other than '0' raises the alarm.
  static bool any(Vector a, Vector b, Vector c, Vector d) noexcept {
    const Vector zero = Isa::broadcast('0');
    const Vector all = Isa::both(Isa::both(Isa::equal(a, zero), Isa::equal(b, zero)),
                                 Isa::both(Isa::equal(c, zero), Isa::equal(d, zero)));
    return Isa::lanes(all) != Isa::kAllLanes;
  }
  static typename Isa::Lanes exact(Vector v) noexcept {
    return Isa::lanes(Isa::either(Isa::space(v), Isa::in_range(v, '1', 9)));
  }
};

template <class Isa>
struct NotDigit : byte_kind::NotDigit {
  using Vector = typename Isa::Vector;
  static Vector digit(Vector v) noexcept { return Isa::in_range(v, '0', 10); }
  static bool any(Vector a, Vector b, Vector c, Vector d) noexcept {
    const Vector all = Isa::both(Isa::both(digit(a), digit(b)), Isa::both(digit(c), digit(d)));
    return Isa::lanes(all) != Isa::kAllLanes;
  }
  static typename Isa::Lanes exact(Vector v) noexcept {
    return Isa::lanes(digit(v)) ^ Isa::kAllLanes;
  }
};

template <class Isa>
struct CtrlZ : byte_kind::CtrlZ {
  using Vector = typename Isa::Vector;
  static Vector marks(Vector v) noexcept { return Isa::equal(v, Isa::broadcast(kCtrlZ)); }
  static bool any(Vector a, Vector b, Vector c, Vector d) noexcept {
    return Isa::lanes(
               Isa::either(Isa::either(marks(a), marks(b)), Isa::either(marks(c), marks(d)))) != 0;
  }
  static typename Isa::Lanes exact(Vector v) noexcept { return Isa::lanes(marks(v)); }
};

// The first matching byte of the vector `v` loaded from `at`, or null.
template <class Kind, class Vector>
const char* first_in(const char* at, Vector v) noexcept {
  const auto hits = Kind::exact(v);
  return hits == 0 ? nullptr : at + __builtin_ctz(hits);
}

// Four vectors a step. A step that raises the alarm is searched exactly,
// vector by vector; a false alarm costs one such search. The last, partial
// step goes byte by byte.
template <class Isa, template <class> class Kind>
const char* find_first(const char* first, const char* last) noexcept {
  using K = Kind<Isa>;
  constexpr std::size_t kWidth = Isa::kWidth;
  while (static_cast<std::size_t>(last - first) >= 4 * kWidth) {
    const auto a = Isa::load(first);
    const auto b = Isa::load(first + kWidth);
    const auto c = Isa::load(first + 2 * kWidth);
    const auto d = Isa::load(first + 3 * kWidth);
    if (K::any(a, b, c, d)) {
      for (const char* hit :
           {first_in<K>(first, a), first_in<K>(first + kWidth, b),
            first_in<K>(first + 2 * kWidth, c), first_in<K>(first + 3 * kWidth, d)}) {
        if (hit != nullptr) {
          return hit;
        }
      }
    }
    first += 4 * kWidth;
  }
  return byte_kind::find_bytewise<K>(first, last);
}

template <class Isa>
constexpr ByteScanner scanner(std::string_view name, bool (*supported)() noexcept) noexcept {
  return {name,
          supported,
          find_first<Isa, Space>,
          find_first<Isa, NotSpace>,
          find_first<Isa, SpaceOrNonzeroDigit>,
          find_first<Isa, NotDigit>,
          find_first<Isa, CtrlZ>};
}

}  // namespace digitsum::simd

#endif  // DIGITSUM_BYTE_SCAN_SIMD_HPP
