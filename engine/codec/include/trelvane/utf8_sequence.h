// The rules of a UTF-8 sequence, written once: which byte begins one, how
// long it is, and the range of the byte after the lead, which rules out
// overlong forms, surrogates and code points past U+10FFFF. The conversion
// loops, the UTF-8 check, careful detection and the JSON writer follow them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace trelvane {

/// The sequence a byte begins: its length (1 for ASCII; 0 for a byte that
/// begins none: a continuation byte, C0, C1, F5..FF) and the range of the
/// byte after it.
struct Utf8Lead {
  std::uint8_t length;
  std::uint8_t low;
  std::uint8_t high;
};

constexpr Utf8Lead Utf8LeadOf(std::uint8_t b) {
  if (b < 0x80) return {1, 0x80, 0xBF};
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b >= 0xE0 && b <= 0xEF)
    return {3, std::uint8_t(b == 0xE0 ? 0xA0 : 0x80), std::uint8_t(b == 0xED ? 0x9F : 0xBF)};
  if (b >= 0xF0 && b <= 0xF4)
    return {4, std::uint8_t(b == 0xF0 ? 0x90 : 0x80), std::uint8_t(b == 0xF4 ? 0x8F : 0xBF)};
  return {0, 0x80, 0xBF};
}

/// Utf8LeadOf every byte value, for the loops.
inline constexpr std::array<Utf8Lead, 256> kUtf8Leads = [] {
  std::array<Utf8Lead, 256> leads{};
  for (int b = 0; b < 256; ++b) leads[b] = Utf8LeadOf(static_cast<std::uint8_t>(b));
  return leads;
}();

constexpr bool IsUtf8Continuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

/// The length of the well-formed sequence at the start of in[0, n), or 0
/// when none begins there or it runs past n. n must be at least 1.
constexpr std::size_t Utf8SequenceLength(const std::uint8_t* in, std::size_t n) {
  const Utf8Lead lead = kUtf8Leads[in[0]];
  if (lead.length == 0 || lead.length > n) return 0;
  if (lead.length == 1) return 1;
  if (in[1] < lead.low || in[1] > lead.high) return 0;
  if (lead.length > 2 && !IsUtf8Continuation(in[2])) return 0;
  if (lead.length > 3 && !IsUtf8Continuation(in[3])) return 0;
  return lead.length;
}

}  // namespace trelvane
