#include "whole_code_page.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>

#include "kernels.h"
#include "scalar/words.h"
#include "trelvane/byte_order_mark.h"
#include "trelvane/output_block.h"
#include "trelvane/utf8_sequence.h"

namespace trelvane {

namespace detail {
namespace {

using scalar::kHighBits;
using scalar::Load64;
using scalar::Store64;

constexpr std::uint8_t kReplacement[3] = {0xEF, 0xBF, 0xBD};  // U+FFFD

// Into a single-byte code page without them these become '-', as on the
// letter paths: hyphen, non-breaking hyphen, figure dash, en dash, em dash, horizontal
// bar, small em dash, small hyphen-minus, fullwidth hyphen-minus.
constexpr char16_t kDashes[] = {0x2010, 0x2011, 0x2012, 0x2013, 0x2014, 0x2015, 0xFE58, 0xFE63, 0xFF0D};

// Single-byte input goes through the table a span at a time, every byte of
// it where more than this many of its bytes are high.
constexpr std::size_t kDenseSpan = 64;
constexpr std::size_t kDenseHighBytes = 8;
// After the vector kernels take no block, this many bytes go through the
// plain loop before they try again.
constexpr std::size_t kBlocksBackOff = 512;

// Marks a byte that the code page leaves undefined (no character there is
// above U+FFFF).
constexpr char16_t kNoCharacter = 0xFFFF;

char16_t CodePoint(CodePage page, int byte) {
  const std::optional<char32_t> code_point = CodePointOfByte(page, static_cast<std::uint8_t>(byte));
  return static_cast<char16_t>(code_point.value_or(kNoCharacter));
}

char16_t LetterCodePoint(int column) {
  return static_cast<char16_t>(((LetterCode(kUtf8LeadRow, column) & 0x1F) << 6) |
                               (LetterCode(kUtf8TrailRow, column) & 0x3F));
}

// The letter column of a byte of the code page, or -1.
int LetterColumn(CodePage page, std::uint8_t byte) {
  return byte >= 0x80 ? LetterColumnOfByte(CharsetOfCodePage(page), byte) : -1;
}

int Utf8Encode(char32_t code_point, std::uint8_t* out) {
  if (code_point < 0x80) {
    out[0] = static_cast<std::uint8_t>(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    out[0] = static_cast<std::uint8_t>(0xC0 | (code_point >> 6));
    out[1] = static_cast<std::uint8_t>(0x80 | (code_point & 0x3F));
    return 2;
  }
  out[0] = static_cast<std::uint8_t>(0xE0 | (code_point >> 12));
  out[1] = static_cast<std::uint8_t>(0x80 | ((code_point >> 6) & 0x3F));
  out[2] = static_cast<std::uint8_t>(0x80 | (code_point & 0x3F));
  return 3;
}

// Copies the ASCII bytes from in[i] up to the first high byte, eight at a
// time, and stops there (true) or where fewer than eight bytes are left.
inline bool CopyAscii(const std::uint8_t* in, std::size_t n, std::size_t& i, std::uint8_t*& out) {
  while (i + 8 <= n) {
    const std::uint64_t word = Load64(in + i);
    const std::uint64_t high = word & kHighBits;
    Store64(out, word);
    if (high != 0) {
      const std::size_t ascii = static_cast<unsigned>(std::countr_zero(high)) >> 3;
      out += ascii;
      i += ascii;
      return true;
    }
    out += 8;
    i += 8;
  }
  return false;
}

inline void NoteLoss(WholeCounts& counts, std::size_t at) {
  if (counts.first_loss == kNoLoss) counts.first_loss = at;
  ++counts.left_out;
}

template <bool kToUtf8>
std::size_t Utf8Loop(const std::uint8_t* in, std::size_t n, bool final, std::uint8_t* out,
                     const PlaceTable* places, std::size_t* consumed, WholeCounts& counts) {
  std::uint8_t* const start = out;
  if constexpr (kToUtf8) {
    // Well-formed text is copied as it is, all at once.
    const std::size_t whole = final ? n : Utf8CutBefore(in, n);
    bool non_ascii = false;
    if (ActiveKernels().check_utf8(in, whole, &non_ascii)) {
      std::memcpy(out, in, whole);
      *consumed = whole;
      return whole;
    }
  }
  // Writes a character's place in the output, or '?' for one without.
  auto put = [&](std::uint16_t place, std::size_t at) {
    if (place & PlaceTable::kPlaced) {
      *out++ = static_cast<std::uint8_t>(place);
      counts.letters += (place & PlaceTable::kLetter) ? 1 : 0;
    } else {
      *out++ = '?';
      NoteLoss(counts, at);
    }
  };
  // The vector kernels take whole blocks of common text; a block they stop
  // at goes through the loop below before they try again.
  const auto blocks = kToUtf8 ? nullptr : ActiveKernels().whole_decode;
  std::size_t blocks_from = 0;
  std::size_t i = 0;
  while (i < n) {
    if (blocks != nullptr && i >= blocks_from && i + 64 <= n) {
      const std::size_t stop = blocks(in, i, n, out, *places, counts);
      // Text they cannot take at all (four-byte characters, say) is left to
      // this loop for longer.
      blocks_from = stop + (stop == i ? kBlocksBackOff : 64);
      i = stop;
      continue;
    }
    if (!CopyAscii(in, n, i, out)) {
      if (i == n) break;
      if (in[i] < 0x80) {
        *out++ = in[i++];
        continue;
      }
    }
    const std::uint8_t b0 = in[i];
    if constexpr (!kToUtf8) {
      // Two-byte characters, the letters among them, first.
      if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < n && IsUtf8Continuation(in[i + 1])) {
        put(places->place[((b0 & 0x1F) << 6) | (in[i + 1] & 0x3F)], i);
        i += 2;
        continue;
      }
      // Three-byte characters whose second byte may be any continuation byte.
      if (b0 >= 0xE1 && b0 <= 0xEF && b0 != 0xED && i + 2 < n && IsUtf8Continuation(in[i + 1]) &&
          IsUtf8Continuation(in[i + 2])) {
        put(places->place[((b0 & 0x0F) << 12) | ((in[i + 1] & 0x3F) << 6) | (in[i + 2] & 0x3F)], i);
        i += 3;
        continue;
      }
    }
    // The length of the sequence b0 starts and the range of its second byte.
    const Utf8Lead lead = kUtf8Leads[b0];
    const std::size_t length = lead.length;
    const std::uint8_t low = lead.low;
    const std::uint8_t high = lead.high;
    std::size_t valid = length == 0 ? 0 : 1;  // bytes of a well-formed beginning
    while (valid > 0 && valid < length) {
      if (i + valid >= n) {
        if (!final) {  // the rest comes with the next chunk
          *consumed = i;
          return static_cast<std::size_t>(out - start);
        }
        break;
      }
      const std::uint8_t b = in[i + valid];
      if (valid == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) break;
      ++valid;
    }
    if (valid < length || length == 0) {
      // One ill-formed part: the well-formed beginning, or the one byte.
      NoteLoss(counts, i);
      if constexpr (kToUtf8) {
        std::memcpy(out, kReplacement, 3);
        out += 3;
      }
      i += std::max<std::size_t>(valid, 1);
      continue;
    }
    if constexpr (kToUtf8) {
      std::memcpy(out, in + i, length);
      out += length;
    } else {
      std::uint16_t place = 0;
      if (length == 2) {
        place = places->place[((b0 & 0x1F) << 6) | (in[i + 1] & 0x3F)];
      } else if (length == 3) {
        place = places->place[((b0 & 0x0F) << 12) | ((in[i + 1] & 0x3F) << 6) | (in[i + 2] & 0x3F)];
      }
      put(place, i);
    }
    i += length;
  }
  *consumed = i;
  return static_cast<std::size_t>(out - start);
}

// The table `make` builds, built at the first call for `k` and kept. Each
// `make` (a lambda of its own) has a store of its own.
template <typename Table, std::size_t kCount, typename Make>
const Table& BuiltOnce(std::size_t k, Make make) {
  static std::array<std::once_flag, kCount> built;
  static std::array<std::unique_ptr<const Table>, kCount> tables;
  std::call_once(built.at(k), [&] { tables[k] = make(); });
  return *tables[k];
}

WholeByteTable MakeWholeEncodeTable(CodePage input, int letter_weight) {
  WholeByteTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    WholeByteEntry& entry = table[byte];
    const auto b = static_cast<std::uint8_t>(byte);
    const char16_t code_point = CodePoint(input, byte);
    if (const int column = LetterColumn(input, b); column >= 0) {
      // The letter path's own UTF-8 bytes.
      entry = {{LetterCode(kUtf8LeadRow, column), LetterCode(kUtf8TrailRow, column)},
               2,
               static_cast<std::uint8_t>(letter_weight),
               0};
    } else if (code_point == kNoCharacter) {
      entry = {{kReplacement[0], kReplacement[1], kReplacement[2]}, 3, 0, 1};
    } else {
      entry.length = static_cast<std::uint8_t>(Utf8Encode(code_point, entry.bytes));
    }
  }
  return table;
}

std::unique_ptr<PlaceTable> MakePlaceTable(CodePage output) {
  auto table = std::make_unique<PlaceTable>();
  table->place.fill(0);
  // A dash the code page has no place for becomes '-'; one it has (the en
  // and em dash of Windows-1257) stays itself, so nothing is lost.
  for (const char16_t dash : kDashes) table->place[dash] = PlaceTable::kPlaced | '-';
  // Downwards, so that the lowest byte wins where two share a character.
  for (int byte = 255; byte >= 0x80; --byte) {
    const char16_t code_point = CodePoint(output, byte);
    if (code_point != kNoCharacter && code_point >= 0x80)
      table->place[code_point] = static_cast<std::uint16_t>(PlaceTable::kPlaced | byte);
  }
  const CharsetIndex row = CharsetOfCodePage(output);
  for (int column = 0; column < kLetterCount; ++column)
    table->place[LetterCodePoint(column)] =
        PlaceTable::kPlaced | PlaceTable::kLetter | LetterCode(row, column);
  for (int k = 0; k < 0x100; ++k) {
    const std::uint16_t place = table->place[0x80 + k];
    table->latin[k] = (place & PlaceTable::kPlaced) ? static_cast<std::uint8_t>(place) : 0;
    table->latin_letter[k] = (place & PlaceTable::kLetter) ? 1 : 0;
  }
  table->letter_bits.fill(0);
  for (int k = 0; k < 0x80; ++k)
    if (table->latin_letter[0x80 + k]) table->letter_bits[k >> 3] |= static_cast<std::uint8_t>(1 << (k & 7));
  return table;
}

WholeByteTable MakeWholeRecodeTable(CodePage input, CodePage output) {
  const PlaceTable& places = PlaceTableOf(output);
  WholeByteTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    WholeByteEntry& entry = table[byte];
    const char16_t code_point = CodePoint(input, byte);
    if (code_point == kNoCharacter) {
      entry = {{0}, 0, 0, 1};
    } else if (code_point < 0x80) {
      entry = {{static_cast<std::uint8_t>(code_point)}, 1, 0, 0};
    } else if (const std::uint16_t place = places.place[code_point]; place & PlaceTable::kPlaced) {
      const bool letter = (place & PlaceTable::kLetter) != 0;
      entry = {{static_cast<std::uint8_t>(place)}, 1, static_cast<std::uint8_t>(letter), 0};
    } else {
      entry = {{'?'}, 1, 0, 1};
    }
  }
  return table;
}

}  // namespace

const PlaceTable& PlaceTableOf(CodePage output) {
  return BuiltOnce<PlaceTable, kCodePageCount>(static_cast<std::size_t>(output),
                                               [&] { return MakePlaceTable(output); });
}

const WholeByteTable& WholeEncodeTableOf(CodePage input, int letter_weight) {
  return BuiltOnce<WholeByteTable, 2 * kCodePageCount>(
      2 * static_cast<std::size_t>(input) + (letter_weight == 1 ? 0 : 1),
      [&] { return std::make_unique<const WholeByteTable>(MakeWholeEncodeTable(input, letter_weight)); });
}

const WholeByteTable& WholeRecodeTableOf(CodePage input, CodePage output) {
  return BuiltOnce<WholeByteTable, kCodePageCount * kCodePageCount>(
      kCodePageCount * static_cast<std::size_t>(input) + static_cast<std::size_t>(output),
      [&] { return std::make_unique<const WholeByteTable>(MakeWholeRecodeTable(input, output)); });
}

WholeHighColumns HighColumnsOf(const WholeByteEntry* table) {
  WholeHighColumns columns;
  for (int h = 0; h < 128; ++h) {
    const WholeByteEntry& entry = table[0x80 + h];
    columns.first[h] = entry.bytes[0];
    columns.second[h] = entry.length > 1 ? entry.bytes[1] : 0;
    columns.third[h] = entry.length > 2 ? entry.bytes[2] : 0;
    columns.flags[h] = static_cast<std::uint8_t>((entry.letters != 0 ? 1 : 0) | (entry.lost != 0 ? 2 : 0));
    columns.letter_weight = std::max<int>(columns.letter_weight, entry.letters);
  }
  return columns;
}

namespace {

// Whether the vector kernels can take a table: every byte writes one to
// three bytes, ASCII stays as it is, and every letter counts alike.
bool FitsBlocks(const WholeByteTable& table) {
  std::uint8_t weight = 0;
  for (int byte = 0; byte < 256; ++byte) {
    const WholeByteEntry& entry = table[byte];
    if (weight == 0) weight = entry.letters;
    if (entry.length == 0 || (entry.letters != 0 && entry.letters != weight)) return false;
    if (byte < 0x80 && (entry.length != 1 || entry.bytes[0] != byte || entry.letters != 0 || entry.lost != 0))
      return false;
  }
  return true;
}

}  // namespace

std::size_t WholeBytes(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const WholeByteTable& table,
                       WholeCounts& counts) {
  std::uint8_t* const start = out;
  std::size_t i = 0;
  if (const auto blocks = ActiveKernels().whole_bytes; blocks != nullptr && n >= 64 && FitsBlocks(table))
    out += blocks(in, n, out, table.data(), counts, &i);
  // Each entry read as one word: output bytes, then length, letters, lost.
  auto entry_word = [&table](std::uint8_t byte) {
    std::uint64_t word;
    std::memcpy(&word, &table[byte], sizeof word);
    return word;
  };
  // Writes one byte's output; returns its letters and losses, in bits 0-7 and 8-15.
  auto one = [&](std::uint8_t byte) {
    const std::uint64_t entry = entry_word(byte);
    std::memcpy(out, &entry, 4);
    out += (entry >> 32) & 0xFF;
    return entry >> 40;
  };
  auto note = [&](std::uint64_t tally, std::size_t from, std::size_t to) {
    counts.letters += static_cast<std::int64_t>(tally & 0xFF);
    const std::int64_t lost = static_cast<std::int64_t>((tally >> 8) & 0xFF);
    if (lost == 0) return;
    if (counts.first_loss == kNoLoss)
      for (std::size_t k = from; k < to; ++k)
        if (table[in[k]].lost) {
          counts.first_loss = k;
          break;
        }
    counts.left_out += lost;
  };
  // Where high bytes are many, every byte goes through the table without a
  // branch; where they are few, the ASCII around each moves in one store.
  while (i + kDenseSpan <= n) {
    // The high bits of the span summed per byte lane, then across the lanes.
    std::uint64_t lanes = 0;
    for (std::size_t k = 0; k < kDenseSpan; k += 8) lanes += (Load64(in + i + k) & kHighBits) >> 7;
    const std::size_t highs = (lanes * scalar::kLowBits) >> 56;
    const std::size_t end = i + kDenseSpan;
    if (highs > kDenseHighBytes) {
      for (; i < end; i += 8) {
        std::uint64_t tally = 0;
        for (std::size_t k = 0; k < 8; ++k) tally += one(in[i + k]);
        note(tally, i, i + 8);
      }
      continue;
    }
    while (i + 8 <= end) {  // the few bytes left begin the next span
      const std::uint64_t word = Load64(in + i);
      const std::uint64_t high = word & kHighBits;
      Store64(out, word);
      if (high == 0) {
        out += 8;
        i += 8;
        continue;
      }
      // The ASCII bytes up to the first high one are stored already.
      const std::size_t ascii = static_cast<unsigned>(std::countr_zero(high)) >> 3;
      out += ascii;
      note(one(in[i + ascii]), i + ascii, i + ascii + 1);
      i += ascii + 1;
    }
  }
  for (; i < n; ++i) note(one(in[i]), i, i + 1);
  return static_cast<std::size_t>(out - start);
}

std::size_t WholeUtf8(const std::uint8_t* in, std::size_t n, bool final, std::uint8_t* out,
                      const PlaceTable* places, std::size_t* consumed, WholeCounts& counts) {
  if (places == nullptr) return Utf8Loop<true>(in, n, final, out, places, consumed, counts);
  return Utf8Loop<false>(in, n, final, out, places, consumed, counts);
}

WholeConverter::WholeConverter(const Conversion& conversion, OutputBlock& out)
    : path_(conversion.path), utf8_input_(IsUtf8(conversion.input)), out_(out) {
  const CharsetIndex input = conversion.input;
  const CharsetIndex output = conversion.output;
  const std::optional<CodePage>& in_page = conversion.input_page;
  const std::optional<CodePage>& out_page = conversion.output_page;
  switch (path_) {
    case ConversionPath::kRecode:
      bytes_ = &WholeRecodeTableOf(*in_page, *out_page);
      break;
    case ConversionPath::kEncode:
      // Counted as the letter path counts: twice unless the input is Windows-1257.
      bytes_ = &WholeEncodeTableOf(*in_page, input == kWindows1257 ? 1 : 2);
      break;
    case ConversionPath::kDecode:
      places_ = &PlaceTableOf(*out_page);
      break;
    case ConversionPath::kBomStrip:
    case ConversionPath::kBomAdd:
      break;
    case ConversionPath::kNone:
    case ConversionPath::kLineEndings:  // never given: no conversion of its own
      ok_ = false;
      return;
  }
  if (output == kUtf8Bom) {
    std::memcpy(Reserve(sizeof kByteOrderMark), kByteOrderMark, sizeof kByteOrderMark);
    Commit(sizeof kByteOrderMark);
  }
}

WholeConverter::~WholeConverter() = default;

bool WholeConverter::Feed(std::span<const std::uint8_t> chunk) {
  if (!ok_ || finished_ || chunk.empty()) return ok_;
  if (utf8_input_)
    FeedUtf8(chunk.data(), chunk.size());
  else
    FeedBytes(chunk.data(), chunk.size());
  return ok_;
}

bool WholeConverter::Finish() {
  if (finished_) return ok_;
  finished_ = true;
  if (!ok_) return false;
  if (pending_size_ > 0 || (utf8_input_ && !bom_checked_)) {
    DecodeUtf8(pending_, pending_size_, /*final=*/true);
    pending_size_ = 0;
  }
  if (!out_.Finish()) ok_ = false;
  return ok_;
}

void WholeConverter::FeedBytes(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at < size && ok_; at += kWholePiece) {
    const std::size_t piece = std::min(kWholePiece, size - at);
    WholeCounts counts;
    const std::size_t written = WholeBytes(data + at, piece, Reserve(3 * piece), *bytes_, counts);
    Note(counts, offset_);
    offset_ += piece;
    Commit(written);
  }
}

void WholeConverter::FeedUtf8(const std::uint8_t* data, std::size_t size) {
  if (pending_size_ > 0) {
    // The waiting bytes and enough of this chunk to finish their sequence.
    std::uint8_t window[6];
    const std::size_t taken = std::min<std::size_t>(size, 3);
    std::memcpy(window, pending_, pending_size_);
    std::memcpy(window + pending_size_, data, taken);
    const std::size_t available = pending_size_ + taken;
    const std::size_t used = DecodeUtf8(window, available, /*final=*/false);
    if (used < pending_size_) {  // still cut short: the chunk was all in the window
      pending_size_ = available - used;
      std::memmove(pending_, window + used, pending_size_);
      return;
    }
    data += used - pending_size_;
    size -= used - pending_size_;
    pending_size_ = 0;
  }
  std::size_t at = 0;
  while (at < size && ok_) {
    const std::size_t piece = std::min(kWholePiece, size - at);
    const bool last = at + piece == size;
    const std::size_t used = DecodeUtf8(data + at, piece, /*final=*/false);
    at += used;
    if (last && used < piece) break;
  }
  pending_size_ = size - at;
  std::memcpy(pending_, data + at, pending_size_);
}

// Decodes [data, data + size) from input offset offset_; returns the bytes
// used. A byte order mark at the very start of the input is a signature, not
// text: it is dropped (a UTF-8 BOM output gets its own).
std::size_t WholeConverter::DecodeUtf8(const std::uint8_t* data, std::size_t size, bool final) {
  std::size_t skipped = 0;
  if (!bom_checked_) {
    const bool bom_prefix = std::memcmp(data, kByteOrderMark, std::min<std::size_t>(size, 3)) == 0;
    if (size < 3 && bom_prefix && !final) return 0;  // wait for the third byte
    bom_checked_ = true;
    if (size >= 3 && bom_prefix) skipped = 3;
  }
  WholeCounts counts;
  std::size_t consumed = 0;
  std::uint8_t* out = Reserve(3 * (size - skipped));
  const std::size_t written =
      WholeUtf8(data + skipped, size - skipped, final, out, places_, &consumed, counts);
  Note(counts, offset_ + skipped);
  offset_ += skipped + consumed;
  Commit(written);
  return skipped + consumed;
}

void WholeConverter::Note(const WholeCounts& counts, std::uint64_t offset) {
  letters_ += counts.letters;
  if (counts.left_out == 0) return;
  LossReport part;
  part.left_out = counts.left_out;
  part.first_offset = static_cast<std::int64_t>(counts.first_loss);
  losses_.Add(part, static_cast<std::int64_t>(offset));
}

std::uint8_t* WholeConverter::Reserve(std::size_t size) { return out_.Reserve(size + kWholeSlack); }

void WholeConverter::Commit(std::size_t written) {
  if (!out_.Commit(written)) ok_ = false;
}

}  // namespace detail
}  // namespace trelvane
