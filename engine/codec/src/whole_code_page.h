// Conversion that keeps every character: each byte or UTF-8 sequence is read
// as its Unicode character and written as that character in the output, or
// as '?' where the output code page has no place for it. The 18 letters and,
// into a single-byte code page, the nine dashes come out as on the letter
// paths (into ASCII the letters lose their diacritics).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "trelvane/code_pages.h"
#include "trelvane/convert.h"
#include "trelvane/output_block.h"

namespace trelvane::detail {

inline constexpr std::size_t kNoLoss = ~std::size_t{0};

/// What a block loop counted; `first_loss` is relative to the block's start.
struct WholeCounts {
  std::int64_t letters = 0;
  std::int64_t left_out = 0;
  std::size_t first_loss = kNoLoss;
};

/// Single-byte input, one entry per byte. `bytes` holds the output (up to
/// three UTF-8 bytes, or one byte) in memory order; `length` may be 0.
struct WholeByteEntry {
  std::uint8_t bytes[4];
  std::uint8_t length;
  std::uint8_t letters;     // how often it counts as a replaced letter
  std::uint8_t lost;        // 1: a character with no place, or a byte that is none
  std::uint8_t unused = 0;  // eight bytes: the loop reads an entry as one word
};
static_assert(sizeof(WholeByteEntry) == 8);
using WholeByteTable = std::array<WholeByteEntry, 256>;

/// The entries of the bytes 0x80..0xFF as the vector kernels look them up:
/// each one's first, second and third output byte (0: none), a flag (1 a
/// letter, 2 lost), and what a letter adds to the count.
struct WholeHighColumns {
  alignas(64) std::uint8_t first[128];
  alignas(64) std::uint8_t second[128];
  alignas(64) std::uint8_t third[128];
  alignas(64) std::uint8_t flags[128];
  int letter_weight = 0;
};
WholeHighColumns HighColumnsOf(const WholeByteEntry* table);

// The tables below are built at their first use and kept for every later
// converter: each costs more to build than converting a small file does.

/// Single-byte to UTF-8; `letter_weight` is what each letter adds to the
/// replaced-letter count (2 where the letter path counts it in two passes).
const WholeByteTable& WholeEncodeTableOf(CodePage input, int letter_weight);
/// Single-byte to single-byte.
const WholeByteTable& WholeRecodeTableOf(CodePage input, CodePage output);

/// Where each code point of the Basic Multilingual Plane goes in a
/// single-byte output: kPlaced | byte, with kLetter for the 18 letters; 0
/// for no place (code points below 0x80 are never looked up).
struct PlaceTable {
  static constexpr std::uint16_t kPlaced = 0x100;
  static constexpr std::uint16_t kLetter = 0x200;
  std::array<std::uint16_t, 0x10000> place;
  // The same for U+0080..U+017F, where the letters are, as the vector loops
  // look it up: the byte (0: no place), and 1 for a letter.
  std::array<std::uint8_t, 0x100> latin;
  std::array<std::uint8_t, 0x100> latin_letter;
  // The letters of U+0100..U+017F as bits: bit b of byte j is U+0100 + 8j + b.
  std::array<std::uint8_t, 16> letter_bits;
};
const PlaceTable& PlaceTableOf(CodePage output);

/// The block loops' character looked up alone: writes at `at` the byte that
/// the well-formed two- or three-byte character at `p` becomes, or '?' where
/// the code page has none (and returns false), and counts a letter.
inline bool PlaceCharacter(const std::uint8_t* p, const PlaceTable& places, std::uint8_t* at,
                           std::int64_t& letters) {
  const unsigned code_point = p[0] >= 0xE0 ? (p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F)
                                           : (p[0] & 0x1F) << 6 | (p[1] & 0x3F);
  const std::uint16_t place = places.place[code_point];
  if (!(place & PlaceTable::kPlaced)) {
    *at = '?';
    return false;
  }
  *at = static_cast<std::uint8_t>(place);
  letters += (place & PlaceTable::kLetter) ? 1 : 0;
  return true;
}

/// Block loops. Outputs need room for 3n bytes plus 16.
std::size_t WholeBytes(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const WholeByteTable& table,
                       WholeCounts& counts);

/// UTF-8 input from position 0 of [in, in + n). Stops before a sequence
/// that runs past the end unless `final`; *consumed tells where. Invalid
/// input (one count per maximal ill-formed part) is left out of single-byte
/// output and becomes U+FFFD in UTF-8 output (places == nullptr).
std::size_t WholeUtf8(const std::uint8_t* in, std::size_t n, bool final, std::uint8_t* out,
                      const PlaceTable* places, std::size_t* consumed, WholeCounts& counts);

// Input goes through the block loops a piece at a time; a piece's output
// takes up to three bytes a byte, and a kernel writes up to kWholeSlack
// bytes past it.
inline constexpr std::size_t kWholePiece = 128 * 1024;
inline constexpr std::size_t kWholeSlack = 16;
/// The most room a WholeConverter asks of its output block at once.
inline constexpr std::size_t kWholeLargestOutput = 3 * kWholePiece + kWholeSlack;

/// Feeds whole-code-page conversion block by block into an output block.
class WholeConverter {
 public:
  /// Along `conversion`, whose path is neither kNone nor kLineEndings, into
  /// `out`, made for kWholeLargestOutput.
  WholeConverter(const Conversion& conversion, OutputBlock& out);
  ~WholeConverter();

  bool Feed(std::span<const std::uint8_t> chunk);
  bool Finish();

  bool ok() const { return ok_; }
  std::int64_t replaced_letter_count() const { return letters_; }
  const LossReport& losses() const { return losses_; }

 private:
  void FeedBytes(const std::uint8_t* data, std::size_t size);
  void FeedUtf8(const std::uint8_t* data, std::size_t size);
  std::size_t DecodeUtf8(const std::uint8_t* data, std::size_t size, bool final);
  void Note(const WholeCounts& counts, std::uint64_t offset);
  std::uint8_t* Reserve(std::size_t size);
  void Commit(std::size_t written);

  ConversionPath path_;
  bool ok_ = true;
  bool finished_ = false;
  bool utf8_input_ = false;
  bool bom_checked_ = false;  // a UTF-8 input's leading byte order mark
  std::int64_t letters_ = 0;
  LossReport losses_;
  std::uint64_t offset_ = 0;               // input bytes consumed so far
  const WholeByteTable* bytes_ = nullptr;  // single-byte input
  const PlaceTable* places_ = nullptr;     // single-byte output from UTF-8
  // A UTF-8 sequence cut by the end of a chunk waits for the next one.
  std::uint8_t pending_[3] = {};
  std::size_t pending_size_ = 0;
  OutputBlock& out_;
};

}  // namespace trelvane::detail
