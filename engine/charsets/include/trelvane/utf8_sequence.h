// The rules of a UTF-8 sequence, written once: which byte begins one, how
// long it is, and the range of the byte after the lead, which rules out
// overlong forms, surrogates and code points past U+10FFFF; the code point
// a sequence stands for; where a piece of text may be cut without cutting a
// sequence in two. The conversion loops, the UTF-8 check, careful
// detection, the JSON writer, the batch masks and the preview follow them.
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

/// The code point of the well-formed sequence of `length` bytes (1 to 4)
/// at `in`, as Utf8SequenceLength measured it.
constexpr char32_t Utf8CodePoint(const std::uint8_t* in, std::size_t length) {
  switch (length) {
    case 1:
      return in[0];
    case 2:
      return char32_t{in[0] & 0x1Fu} << 6 | (in[1] & 0x3Fu);
    case 3:
      return char32_t{in[0] & 0x0Fu} << 12 | char32_t{in[1] & 0x3Fu} << 6 | (in[2] & 0x3Fu);
    default:
      return char32_t{in[0] & 0x07u} << 18 | char32_t{in[1] & 0x3Fu} << 12 | char32_t{in[2] & 0x3Fu} << 6 |
             (in[3] & 0x3Fu);
  }
}

/// How many bytes a sequence has by its lead byte's bit pattern alone:
/// 0 for a continuation byte, 2, 3 or 4 for 110xxxxx, 1110xxxx, 11110xxx,
/// 1 for any other byte (ASCII, F8..FF). Used where only "could the next
/// bytes still finish it" counts, not whether the sequence is well-formed.
constexpr std::size_t Utf8LengthByLeadBits(std::uint8_t b) {
  if ((b & 0xC0) == 0x80) return 0;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 1;
}

/// Where in[0, n) may be cut without cutting a sequence in two: n, or the
/// start of the last sequence when its lead (one of the last three bytes)
/// announces more bytes than follow it. The bytes past the cut are those
/// that more text could still finish.
constexpr std::size_t Utf8CutBefore(const std::uint8_t* in, std::size_t n) {
  for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
    const std::size_t length = Utf8LengthByLeadBits(in[n - back]);
    if (length == 0) continue;
    return length > back ? n - back : n;
  }
  return n;
}

}  // namespace trelvane
