// The plain decode of UTF-8 to a single-byte charset, the count of the
// continuation bytes a written character covers (also by whole blocks, for
// the vector kernels), and where the first character it loses lies.
#pragma once

#include <array>
#include <bit>

#include "kernels.h"
#include "scalar/words.h"
#include "trelvane/utf8_sequence.h"

namespace trelvane::detail::scalar {

// The cover after a byte, by the byte and the cover before it (index
// byte << 2 | cover): bits 0..1 the new cover, bit 6 (kWritingLead) on the
// leads that may write a letter or a dash, bit 7 (kOwned) set when the byte
// is a continuation byte the cover owns.
inline constexpr unsigned kWritingLead = 0x40;
inline constexpr unsigned kOwned = 0x80;
constexpr std::array<std::uint8_t, 256 * 4> MakeCoverSteps() {
  std::array<std::uint8_t, 256 * 4> steps{};
  for (unsigned b = 0x80; b < 0x100; ++b) {
    for (unsigned cover = 0; cover < 4; ++cover) {
      const unsigned owned = b < 0xC0 && cover > 0;
      const unsigned writing = b == kUtf8Lead0 || b == kUtf8Lead1 || b == 0xE2 || b == 0xEF;
      steps[b << 2 | cover] = static_cast<std::uint8_t>(CoverAfter(cover, static_cast<std::uint8_t>(b)) |
                                                        (writing ? kWritingLead : 0) | (owned ? kOwned : 0));
    }
  }
  return steps;
}
inline constexpr std::array<std::uint8_t, 256 * 4> kCoverSteps = MakeCoverSteps();

// kCover: counts covered continuation bytes, keeps counts.cover and sets
// counts.clean (the vector kernels do that themselves, for whole blocks).
template <bool kCover = true>
inline std::size_t Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const DecodeTable& table,
                          DecodeCounts& counts) {
  std::uint8_t* const start = out;
  std::int64_t counted = 0;
  std::int64_t covered = 0;
  unsigned cover = counts.cover;
  std::size_t clean = n;  // the first byte left out, or n
  std::size_t i = 0;
  while (i < n) {
    // Over the plain ASCII bytes (0x01..0x7F) before the next NUL or high
    // byte, eight at a time.
    if (i + 8 <= n) {
      const std::uint64_t word = Load64(in + i);
      Store64(out, word);
      const std::uint64_t special = SpecialBytes(word);
      if (special == 0) {
        out += 8;
        i += 8;
        cover = 0;
        continue;
      }
      const std::size_t plain = static_cast<unsigned>(std::countr_zero(special)) >> 3;
      out += plain;
      i += plain;
      cover = plain == 0 ? cover : 0;
    } else if (in[i] != 0 && in[i] < 0x80) {
      *out++ = in[i++];
      cover = 0;
      continue;
    }
    // A NUL or a high byte. No branch between leads and continuation bytes:
    // in mixed input they follow each other unpredictably.
    const std::uint8_t b0 = in[i];
    const unsigned step = kCoverSteps[b0 << 2 | (kCover ? cover : 0)];
    cover = step & 3;
    if constexpr (kCover) {
      covered += step >> 7;
      const bool left_out = (step & (kWritingLead | kOwned)) == 0;
      clean = left_out && clean == n ? i : clean;
    }
    ++i;
    if ((step & kWritingLead) == 0) continue;
    std::uint8_t written = 0;
    if (b0 == kUtf8Lead0 || b0 == kUtf8Lead1) {
      const std::uint8_t b1 = in[i];
      const std::uint8_t code = table.letter[b0 - kUtf8Lead0][b1];
      if (code != 0) {
        *out++ = code;
        ++counted;
        written = 1;
        // The trail byte is the lead's own: take it too, unless it is the
        // look-ahead byte of the next call.
        if (i < n) {
          ++i;
          cover = 0;
          covered += kCover;
        }
      }
    } else if (b0 == 0xE2) {
      // U+2010..U+2015: hyphen, non-breaking hyphen, figure dash, en dash, em dash, bar
      const std::uint8_t b2 = in[i + 1];
      if (in[i] == 0x80 && b2 >= 0x90 && b2 <= 0x95) *out++ = written = '-';
    } else {
      // U+FE58 small em dash, U+FE63 small hyphen-minus, U+FF0D fullwidth hyphen-minus
      const std::uint8_t b1 = in[i];
      const std::uint8_t b2 = in[i + 1];
      if ((b1 == 0xB9 && (b2 == 0x98 || b2 == 0xA3)) || (b1 == 0xBC && b2 == 0x8D)) *out++ = written = '-';
    }
    if (kCover && written == 0 && clean == n) clean = i - 1;
  }
  counts.letters += counted;
  if constexpr (kCover) {
    counts.covered += covered;
    counts.cover = cover;
    counts.clean = clean;
  }
  return static_cast<std::size_t>(out - start);
}

// The vector kernels count covered continuation bytes a block at a time:
// the first continuation byte after any lead (0xC0 up),
// the second after a lead of 0xE0 up, the third after one of 0xF0 up. The
// last two are found at their leads, from the bytes that follow them, and
// moved to the place of the byte they cover; what a block's last leads
// cover in the next block is carried over.
template <typename Mask>
class CoveredCounter {
 public:
  /// The carry that stands for `cover`, the continuation bytes a sequence
  /// before in[0] still owns (reads in[0] and in[1]).
  CoveredCounter(const std::uint8_t* in, unsigned cover) {
    const bool cont0 = (in[0] & 0xC0) == 0x80;
    const bool cont1 = (in[1] & 0xC0) == 0x80;
    carry_ = Mask{cover >= 1} | Mask{cover >= 2 && cont0} << 1 | Mask{cover >= 3 && cont0 && cont1} << 2;
  }

  /// A block without high bytes: nothing to carry.
  void Clear() { carry_ = 0; }

  /// The common case, without looking at continuation bytes: a block whose
  /// every byte is either written (kept) or a trail byte of a letter or dash
  /// written (letters, dashes: their leads) or of a sequence carried in.
  /// Such a block loses nothing, covers all it does not write, and carries
  /// only what its last letters and dashes own. Returns false, changing
  /// nothing, for any other block. The carry must be one that lands on
  /// continuation bytes only: after a block that lost nothing, or Clear().
  bool CountLossless(Mask kept, Mask letters, Mask dashes) {
    constexpr int kBits = sizeof(Mask) * 8;
    const Mask leads = letters | dashes;
    const Mask accounted = static_cast<Mask>(kept | leads << 1 | dashes << 2 | carry_);
    if (accounted != static_cast<Mask>(~Mask{0})) return false;
    carry_ = static_cast<Mask>(leads >> (kBits - 1) | dashes >> (kBits - 2));
    return true;
  }

  /// cont: the block's continuation bytes; lead: its leads; owns2: its
  /// leads of 0xE0 up followed by two continuation bytes; owns3: those of
  /// 0xF0 up. Returns the covered continuation bytes of the block.
  int Count(Mask cont, Mask lead, Mask owns2, Mask owns3) {
    constexpr int kBits = sizeof(Mask) * 8;
    if constexpr (kBits <= 32) {
      // One wider word holds what the block covers and what it carries.
      const std::uint64_t owners = lead | std::uint64_t{owns2} << 1 | std::uint64_t{owns3} << 2;
      const std::uint64_t covering = owners << 1 | carry_;
      carry_ = static_cast<Mask>(owners >> (kBits - 1));
      return std::popcount(static_cast<Mask>(cont & covering));
    } else {
      const Mask covered = cont & ((lead << 1) | (owns2 << 2) | (owns3 << 3) | carry_);
      carry_ = (lead >> (kBits - 1)) | (owns2 >> (kBits - 2)) | (owns3 >> (kBits - 3));
      return std::popcount(covered);
    }
  }

 private:
  Mask carry_;  // bit k: byte k of the next block is covered if it is a continuation byte
};

/// CoverAfter the byte before in[i], `cover` being the one before in[0].
inline unsigned CoverAt(const std::uint8_t* in, std::size_t i, unsigned cover) {
  if (i >= 3) return CoverAfter(in[i - 3], in[i - 2], in[i - 1]);
  for (std::size_t k = 0; k < i; ++k) cover = CoverAfter(cover, in[k]);
  return cover;
}

/// Ends a vector decode whose whole blocks took in[0, i): adds what they
/// counted (`letters`, `covered`; `clean`: where the first of them that lost
/// a character begins, n for none) and decodes the rest here. Returns the
/// bytes the rest wrote.
inline std::size_t DecodeAfterBlocks(const std::uint8_t* in, std::size_t i, std::size_t n, std::uint8_t* out,
                                     const DecodeTable& table, DecodeCounts& counts, std::int64_t letters,
                                     std::int64_t covered, std::size_t clean) {
  counts.letters += letters;
  counts.covered += covered;
  counts.cover = CoverAt(in, i, counts.cover);
  const std::size_t written = Decode(in + i, n - i, out, table, counts);
  counts.clean = clean < i ? clean : i + counts.clean;
  return written;
}

// Where the first character that a decode loses lies (the counts come from
// the kernels; this runs only for the first block that loses one): a NUL, a
// lead that is written as nothing, a continuation byte that is not covered.
inline std::size_t FirstDecodeLoss(const std::uint8_t* in, std::size_t n, const DecodeTable& table,
                                   unsigned cover) {
  std::size_t i = 0;
  for (; i < n; ++i) {
    if (i + 8 <= n) {
      // Over the plain ASCII bytes (0x01..0x7F) before the first NUL or high byte.
      const std::uint64_t word = Load64(in + i);
      const std::uint64_t special = SpecialBytes(word);
      const std::size_t plain = special == 0 ? 8 : static_cast<unsigned>(std::countr_zero(special)) >> 3;
      if (plain > 0) {
        cover = 0;
        i += plain - 1;
        continue;
      }
    }
    const std::uint8_t b0 = in[i];
    if (b0 == 0) break;
    if (b0 < 0x80) {
      cover = 0;
      continue;
    }
    if (b0 < 0xC0) {
      if (cover == 0) break;
      --cover;
      continue;
    }
    cover = CoverAfter(cover, b0);
    const std::uint8_t b1 = in[i + 1];
    const std::uint8_t b2 = in[i + 2];
    const bool letter = (b0 == kUtf8Lead0 || b0 == kUtf8Lead1) && table.letter[b0 - kUtf8Lead0][b1] != 0;
    const bool dash =
        (b0 == 0xE2 && b1 == 0x80 && b2 >= 0x90 && b2 <= 0x95) ||
        (b0 == 0xEF && ((b1 == 0xB9 && (b2 == 0x98 || b2 == 0xA3)) || (b1 == 0xBC && b2 == 0x8D)));
    if (!letter && !dash) break;
  }
  return i;
}

}  // namespace trelvane::detail::scalar
