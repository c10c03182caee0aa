#include "trelvane/line_endings.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "kernels.h"

#include "trelvane/line_ending_stage.h"

namespace trelvane {
namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kMark = 0x1A;  // the DOS end-of-file mark, Ctrl+Z

// With the vector kernels, 64 bytes at a time are compared (AVX2) and
// copied into the gathered output less a CR or with one added; the rest,
// and everything with the portable kernels, is searched with memchr.
// Output is gathered into blocks of kCapacity before it reaches the sink;
// there, a run of at least kDirect unchanged bytes goes straight through.
constexpr std::size_t kCapacity = 256 * 1024;
constexpr std::size_t kDirect = 64 * 1024;

// Room the 64-byte loops need in the gathered output for one word: the
// word, a CR before each of its LFs, and the 64 bytes a fixed-size copy may
// write past its end.
constexpr std::size_t kWordRoom = 192;

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define TRELVANE_LINES_AVX2 __attribute__((target("avx2")))

// Bit k set where byte k of the 64 bytes (two halves) equals `byte`.
TRELVANE_LINES_AVX2 inline std::uint64_t Equal64(__m256i low, __m256i high, __m256i byte) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, byte)))} |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, byte)))}
             << 32;
}

// The 64 bytes of a word, and 64 more that a fixed-size copy from inside it
// may read.
struct Word {
  alignas(32) std::uint8_t bytes[128];
};

TRELVANE_LINES_AVX2 inline void Store64(std::uint8_t* out, __m256i low, __m256i high) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), low);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), high);
}

TRELVANE_LINES_AVX2 inline void Copy64(std::uint8_t* out, const std::uint8_t* from) {
  Store64(out, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)),
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32)));
}

// Copies the words of [at, end) into `out` while it has room, each less the
// CRs that an LF follows (kLf; the byte after the last word, data[end],
// exists: end < size) or with a CR put before each LF that has none (kCrLf;
// `before` is the byte before data[at]). Returns the offset it stopped at
// and the bytes written.
TRELVANE_LINES_AVX2 std::pair<std::size_t, std::size_t> EditWords(
    LineEndings mode, const std::uint8_t* data, std::size_t at, std::size_t end,
    std::uint8_t before, std::uint8_t* out, std::size_t room, std::int64_t& changed) {
  const bool lf = mode == LineEndings::kLf;
  const __m256i cr_bytes = _mm256_set1_epi8(static_cast<char>(kCr));
  const __m256i lf_bytes = _mm256_set1_epi8(static_cast<char>(kLf));
  std::uint8_t* const start = out;
  Word word;
  Store64(word.bytes + 64, _mm256_setzero_si256(), _mm256_setzero_si256());
  for (; at + 64 <= end && static_cast<std::size_t>(out - start) + kWordRoom <= room; at += 64) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + 32));
    Store64(out, low, high);
    // The bytes to drop (kLf: CRs) or to put a CR before (kCrLf: LFs).
    std::uint64_t edits = Equal64(low, high, lf ? cr_bytes : lf_bytes);
    if (edits != 0 && lf) {
      const std::uint64_t next_is_lf = data[at + 64] == kLf ? 1 : 0;
      edits &= (Equal64(low, high, lf_bytes) >> 1) | (next_is_lf << 63);
    } else if (edits != 0) {
      const std::uint64_t cr_before_first = (at > 0 ? data[at - 1] : before) == kCr ? 1 : 0;
      edits &= ~((Equal64(low, high, cr_bytes) << 1) | cr_before_first);
    }
    if (edits == 0) {
      out += 64;
      continue;
    }
    changed += std::popcount(edits);
    Store64(word.bytes, low, high);
    std::size_t from = 0;
    for (; edits != 0; edits &= edits - 1) {
      const auto cut = static_cast<std::size_t>(std::countr_zero(edits));
      Copy64(out, word.bytes + from);
      out += cut - from;
      if (lf) {
        from = cut + 1;
      } else {
        *out++ = kCr;
        from = cut;
      }
    }
    Copy64(out, word.bytes + from);
    out += 64 - from;
  }
  return {at, static_cast<std::size_t>(out - start)};
}

// The 64-byte loop runs with the vector kernels (every CPU that has them
// has AVX2); with the portable ones, memchr finds each CR or LF.
bool WideScan() { return std::string_view(detail::ActiveKernels().name) != "portable"; }
#else
std::pair<std::size_t, std::size_t> EditWords(LineEndings, const std::uint8_t*, std::size_t at,
                                              std::size_t, std::uint8_t, std::uint8_t*,
                                              std::size_t, std::int64_t&) {
  return {at, 0};
}
bool WideScan() { return false; }
#endif

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == y; });
}

}  // namespace

std::string_view LineEndingsName(LineEndings line_endings) {
  switch (line_endings) {
    case LineEndings::kLf:
      return "lf";
    case LineEndings::kCrLf:
      return "crlf";
    case LineEndings::kKeep:
      break;
  }
  return "keep";
}

std::optional<LineEndings> ParseLineEndings(std::string_view name) {
  static constexpr struct {
    std::string_view name;
    LineEndings line_endings;
  } kNames[] = {{"keep", LineEndings::kKeep}, {"lf", LineEndings::kLf},
                {"unix", LineEndings::kLf},   {"crlf", LineEndings::kCrLf},
                {"dos", LineEndings::kCrLf}};
  for (const auto& entry : kNames)
    if (EqualsIgnoringCase(name, entry.name)) return entry.line_endings;
  return std::nullopt;
}

LineEndingStage::LineEndingStage(LineEndings line_endings, ByteSink& next)
    : line_endings_(line_endings), next_(next), wide_(WideScan()) {}

LineEndingStage::~LineEndingStage() = default;

bool LineEndingStage::Write(std::span<const std::uint8_t> bytes) {
  if (!ok_ || finished_ || bytes.empty()) return ok_;
  if (line_endings_ == LineEndings::kLf)
    WriteLf(bytes.data(), bytes.size());
  else
    WriteCrLf(bytes.data(), bytes.size());
  return ok_;
}

// Finds each CR; one with an LF right after it is left out. Runs between
// the CRs left out are written whole.
void LineEndingStage::WriteLf(const std::uint8_t* data, std::size_t size) {
  if (held_ == kCr && data[0] == kLf)
    ++report_.changed;
  else if (held_ != 0)
    PutByte(held_);
  held_ = 0;
  // A last 0x1A waits: it may end the text; so does a last CR, whose LF may
  // open the next block. Every CR before `end` has its next byte here.
  std::size_t end = size;
  std::uint8_t hold = 0;
  if (data[size - 1] == kMark || data[size - 1] == kCr) {
    end = size - 1;
    hold = data[size - 1];
  }
  std::size_t i = 0;
  // The 64-byte loop reads the byte after each word, so it stops a byte
  // short of the block's end.
  while (wide_ && ok_ && i + 64 < size && i + 64 <= end) {
    Room();
    const auto [at, written] =
        EditWords(LineEndings::kLf, data, i, std::min(end, size - 1), 0, out_.get() + out_size_,
                  kCapacity + kWordRoom - out_size_, report_.changed);
    i = at;
    out_size_ += written;
  }
  std::size_t from = i;
  while (i < end) {
    const auto* cr = static_cast<const std::uint8_t*>(std::memchr(data + i, kCr, end - i));
    if (cr == nullptr) break;
    const auto at = static_cast<std::size_t>(cr - data);
    if (data[at + 1] == kLf) {
      Put(data + from, at - from);
      ++report_.changed;
      from = at + 1;
    }
    i = at + 1;
  }
  Put(data + from, end - from);
  held_ = hold;
}

// Finds each LF; one without a CR right before it (in this block or as the
// last byte written) gets one. Runs between them are written whole.
void LineEndingStage::WriteCrLf(const std::uint8_t* data, std::size_t size) {
  if (held_ != 0) PutByte(held_);
  held_ = 0;
  const std::size_t end = data[size - 1] == kMark ? size - 1 : size;
  std::size_t from = 0;
  std::size_t i = 0;
  auto add_cr = [&](std::size_t at) {
    PutWithCr(data + from, at - from);
    ++report_.changed;
    from = at;
  };
  while (wide_ && ok_ && i + 64 <= end) {
    Room();
    const auto [at, written] =
        EditWords(LineEndings::kCrLf, data, i, end, last_, out_.get() + out_size_,
                  kCapacity + kWordRoom - out_size_, report_.changed);
    i = at;
    out_size_ += written;
  }
  from = i;
  while (i < end) {
    const auto* lf = static_cast<const std::uint8_t*>(std::memchr(data + i, kLf, end - i));
    if (lf == nullptr) break;
    const auto at = static_cast<std::size_t>(lf - data);
    if ((at > 0 ? data[at - 1] : last_) != kCr) add_cr(at);
    i = at + 1;
  }
  Put(data + from, end - from);
  if (end > 0) last_ = data[end - 1];
  if (end < size) held_ = last_ = kMark;
}

bool LineEndingStage::Finish() {
  if (finished_) return ok_;
  finished_ = true;
  if (held_ == kMark)
    report_.mark_dropped = true;
  else if (held_ != 0)
    PutByte(held_);
  held_ = 0;
  Flush();
  return ok_;
}

void LineEndingStage::Put(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || !ok_) return;
  if (size >= kDirect) {
    Flush();
    if (ok_) ok_ = next_.Write({data, size});
    return;
  }
  Allocate();
  if (out_size_ + size > kCapacity) Flush();
  std::memcpy(out_.get() + out_size_, data, size);
  out_size_ += size;
}

void LineEndingStage::PutByte(std::uint8_t byte) { Put(&byte, 1); }

// A run and the CR that follows it; most runs are lines, gathered here.
void LineEndingStage::PutWithCr(const std::uint8_t* data, std::size_t size) {
  if (size >= kDirect || !ok_) {
    Put(data, size);
    PutByte(kCr);
    return;
  }
  Allocate();
  if (out_size_ + size + 1 > kCapacity) Flush();
  std::uint8_t* out = out_.get() + out_size_;
  std::memcpy(out, data, size);
  out[size] = kCr;
  out_size_ += size + 1;
}

// The gathered output has room past kCapacity for the 64-byte loops.
void LineEndingStage::Allocate() {
  if (!out_) out_ = std::make_unique_for_overwrite<std::uint8_t[]>(kCapacity + kWordRoom);
}

// Room for at least one word of the 64-byte loops.
void LineEndingStage::Room() {
  Allocate();
  if (out_size_ + kWordRoom > kCapacity) Flush();
}

void LineEndingStage::Flush() {
  if (out_size_ > 0 && ok_) ok_ = next_.Write({out_.get(), out_size_});
  out_size_ = 0;
}

}  // namespace trelvane
