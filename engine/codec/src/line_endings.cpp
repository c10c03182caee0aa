#include "trelvane/line_endings.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

// The scan looks at 64 bytes at a time for the CRs and LFs that change
// (AVX2, with the vector kernels), and at the rest with memchr. Changed text is gathered into blocks of this size before it reaches the
// sink; a run of at least kDirect unchanged bytes goes straight through.
constexpr std::size_t kCapacity = 256 * 1024;
constexpr std::size_t kDirect = 64 * 1024;

// Where the CRs and the LFs are, 64 bytes to a word: bit k of word w for
// byte 64 w + k. The scan fills kGroup words at a call.
constexpr std::size_t kGroup = 64;
struct Masks {
  std::uint64_t cr[kGroup];
  std::uint64_t lf[kGroup];
};

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define TRELVANE_LINES_AVX2 __attribute__((target("avx2")))

// Bit k set where byte k of the 64 bytes (two halves) equals `byte`.
TRELVANE_LINES_AVX2 inline std::uint64_t Equal64(__m256i low, __m256i high, __m256i byte) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, byte)))} |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, byte)))}
             << 32;
}

TRELVANE_LINES_AVX2 void FindCrLf(const std::uint8_t* data, std::size_t words, Masks& masks) {
  const __m256i cr = _mm256_set1_epi8(static_cast<char>(kCr));
  const __m256i lf = _mm256_set1_epi8(static_cast<char>(kLf));
  for (std::size_t w = 0; w < words; ++w, data += 64) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 32));
    masks.cr[w] = Equal64(low, high, cr);
    masks.lf[w] = Equal64(low, high, lf);
  }
}

// The 64-byte scan runs with the vector kernels (every CPU that has them
// has AVX2); with the portable ones, memchr finds each CR or LF.
bool WideScan() { return std::string_view(detail::ActiveKernels().name) != "portable"; }
#else
void FindCrLf(const std::uint8_t*, std::size_t, Masks&) {}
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
  std::size_t from = 0;
  std::size_t i = 0;
  Masks masks;
  while (wide_ && i + 64 <= end) {
    const std::size_t words = std::min(kGroup, (end - i) / 64);
    FindCrLf(data + i, words, masks);
    for (std::size_t w = 0; w < words; ++w, i += 64) {
      const std::uint64_t next_is_lf = i + 64 < size && data[i + 64] == kLf ? 1 : 0;
      for (std::uint64_t drop = masks.cr[w] & ((masks.lf[w] >> 1) | (next_is_lf << 63)); drop != 0;
           drop &= drop - 1) {
        const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(drop));
        Put(data + from, at - from);
        ++report_.changed;
        from = at + 1;
      }
    }
  }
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
  Masks masks;
  while (wide_ && i + 64 <= end) {
    const std::size_t words = std::min(kGroup, (end - i) / 64);
    FindCrLf(data + i, words, masks);
    for (std::size_t w = 0; w < words; ++w, i += 64) {
      const std::uint64_t cr_before_first = (i > 0 ? data[i - 1] : last_) == kCr ? 1 : 0;
      for (std::uint64_t bare = masks.lf[w] & ~((masks.cr[w] << 1) | cr_before_first); bare != 0;
           bare &= bare - 1)
        add_cr(i + static_cast<std::size_t>(std::countr_zero(bare)));
    }
  }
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
  if (!out_) out_ = std::make_unique_for_overwrite<std::uint8_t[]>(kCapacity);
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
  if (!out_) out_ = std::make_unique_for_overwrite<std::uint8_t[]>(kCapacity);
  if (out_size_ + size + 1 > kCapacity) Flush();
  std::uint8_t* out = out_.get() + out_size_;
  std::memcpy(out, data, size);
  out[size] = kCr;
  out_size_ += size + 1;
}

void LineEndingStage::Flush() {
  if (out_size_ > 0 && ok_) ok_ = next_.Write({out_.get(), out_size_});
  out_size_ = 0;
}

}  // namespace trelvane
