#include "trelvane/careful_detect.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define TRELVANE_CAREFUL_SSE2 1
#endif

#include "lithuanian_model.h"
#include "trelvane/byte_order_mark.h"
#include "trelvane/utf8_sequence.h"

namespace trelvane {
namespace {

constexpr std::uint8_t kLineBreak = '\n';  // what the first byte follows

// What a byte that is one of the 18 letters in a charset adds to its score,
// on the scale of the pair model: 10 bits. The letters are frequent in
// Lithuanian text and the signs and box-drawing pieces other readings give
// are rare; the pair model, learnt from interface texts full of arrows and
// signs, underrates that. Chosen on held-out files (bench/careful-accuracy.py).
constexpr std::int64_t kLetterWeight = 80;

}  // namespace

struct CarefulDetector::State {
  // How often each pair (previous byte << 8 | byte) with a high byte occurs;
  // `touched` lists the pairs seen, so that scoring and resetting cost what
  // the input has, not the table's size. calloc: the system hands out zero
  // pages as they are first touched, so a small file costs few of them.
  struct Free {
    void operator()(std::uint64_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint64_t[], Free> pairs{
      static_cast<std::uint64_t*>(std::calloc(65536, sizeof(std::uint64_t)))};
  std::vector<std::uint16_t> touched;

  std::uint64_t size = 0;
  std::uint8_t head[3] = {};
  std::uint8_t last = kLineBreak;  // the byte before the next chunk

  // UTF-8 check, visiting only the high bytes: a continuation must come
  // right after the byte before it (no ASCII in between) and within range.
  bool utf8_valid = true;
  std::uint8_t need = 0;  // continuation bytes still due
  std::uint8_t low = 0x80, high = 0xBF;
  std::uint64_t last_high = 0;  // position of the latest high byte
  std::uint64_t characters = 0;  // complete characters beyond ASCII

  void Count(std::uint8_t previous, std::uint8_t byte) {
    const std::uint16_t key = static_cast<std::uint16_t>(previous << 8 | byte);
    if (pairs[key]++ == 0) touched.push_back(key);
  }

  void CheckUtf8(std::uint8_t byte, std::uint64_t position) {
    if (need > 0) {
      if (position != last_high + 1 || byte < low || byte > high) {
        utf8_valid = false;
        return;
      }
      low = 0x80;
      high = 0xBF;
      if (--need == 0) ++characters;
    } else {
      // Only high bytes come here: a length of 1 cannot occur.
      const Utf8Lead lead = kUtf8Leads[byte];
      if (lead.length == 0) {
        utf8_valid = false;
        return;
      }
      need = static_cast<std::uint8_t>(lead.length - 1);
      low = lead.low;
      high = lead.high;
    }
    last_high = position;
  }

  // The high byte at in[i] of a chunk of n bytes that begins at `offset`.
  void Visit(const std::uint8_t* in, std::size_t i, std::size_t n, std::uint64_t offset) {
    const std::uint8_t byte = in[i];
    Count(i > 0 ? in[i - 1] : last, byte);
    // A following high byte counts this pair itself; the pair with the
    // first byte of the next chunk is counted when that chunk comes.
    if (i + 1 < n && in[i + 1] < 0x80) Count(byte, in[i + 1]);
    if (utf8_valid) CheckUtf8(byte, offset + i);
  }

  void Scan(const std::uint8_t* in, std::size_t n) {
    const std::uint64_t offset = size;
    if (last >= 0x80 && in[0] < 0x80) Count(last, in[0]);
    std::size_t i = 0;
#ifdef TRELVANE_CAREFUL_SSE2
    for (; i + 64 <= n; i += 64) {
      std::uint64_t mask = 0;
      for (int part = 0; part < 4; ++part) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 16 * part));
        mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(v)))
                << (16 * part);
      }
      while (mask != 0) {
        Visit(in, i + static_cast<std::size_t>(std::countr_zero(mask)), n, offset);
        mask &= mask - 1;
      }
    }
#else
    for (; i + 8 <= n; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, in + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) continue;
      for (std::size_t j = i; j < i + 8; ++j)
        if (in[j] >= 0x80) Visit(in, j, n, offset);
    }
#endif
    for (; i < n; ++i)
      if (in[i] >= 0x80) Visit(in, i, n, offset);
  }
};

CarefulDetector::CarefulDetector() : state_(std::make_unique<State>()) {
  if (!state_->pairs) throw std::bad_alloc();
  state_->touched.reserve(1024);
}
CarefulDetector::~CarefulDetector() = default;
CarefulDetector::CarefulDetector(CarefulDetector&&) noexcept = default;
CarefulDetector& CarefulDetector::operator=(CarefulDetector&&) noexcept = default;

void CarefulDetector::Reset() {
  State& s = *state_;
  for (std::uint16_t key : s.touched) s.pairs[key] = 0;
  s.touched.clear();
  s.size = 0;
  std::fill(std::begin(s.head), std::end(s.head), 0);
  s.last = kLineBreak;
  s.utf8_valid = true;
  s.need = 0;
  s.low = 0x80;
  s.high = 0xBF;
  s.last_high = 0;
  s.characters = 0;
}

void CarefulDetector::Feed(std::span<const std::uint8_t> chunk) {
  if (chunk.empty()) return;
  State& s = *state_;
  for (std::size_t i = 0; s.size + i < 3 && i < chunk.size(); ++i) s.head[s.size + i] = chunk[i];
  s.Scan(chunk.data(), chunk.size());
  s.last = chunk.back();
  s.size += chunk.size();
}

CarefulDetection CarefulDetector::Finish() const {
  const State& s = *state_;
  CarefulDetection result;
  const auto head_size = static_cast<std::size_t>(std::min<std::uint64_t>(s.size, sizeof s.head));
  if (StartsWithByteOrderMark(std::span(s.head, head_size))) {
    result.charset = kUtf8Bom;
    result.reason = CarefulReason::kByteOrderMark;
    return result;
  }
  if (s.touched.empty()) {
    result.charset = kAscii;
    result.reason = CarefulReason::kNoHighByte;
    return result;
  }
  // A character cut off by the end of the input still counts as UTF-8
  // when whole ones came before it; one cut off by ASCII does not.
  const bool cut_at_end = s.need > 0 && s.last_high + 1 == s.size;
  if (s.utf8_valid && (s.need == 0 || cut_at_end) && s.characters > 0) {
    result.charset = kUtf8;
    result.reason = CarefulReason::kUtf8;
    return result;
  }

  bool any_letter = false;
  for (std::uint16_t key : s.touched) {
    const auto previous = static_cast<std::uint8_t>(key >> 8);
    const auto byte = static_cast<std::uint8_t>(key & 0xFF);
    const auto count = static_cast<std::int64_t>(s.pairs[key]);
    for (CharsetIndex charset = kCp775; charset <= kIso8859_4; ++charset) {
      result.scores[charset] += count * detail::kModelPairScore[detail::ByteSymbol(charset, previous)]
                                                               [detail::ByteSymbol(charset, byte)];
      if (byte >= 0x80 && detail::kByteColumn[charset][byte] >= 0) {
        any_letter = true;
        result.scores[charset] += count * kLetterWeight;
      }
    }
  }
  if (!any_letter) {
    result.charset = kAscii;
    result.reason = CarefulReason::kNoLetter;
    return result;
  }
  result.reason = CarefulReason::kLetterPairs;
  result.charset = kCp775;
  for (CharsetIndex charset = kCp775 + 1; charset <= kIso8859_4; ++charset)
    if (result.scores[charset] > result.scores[result.charset]) result.charset = charset;
  return result;
}

CarefulDetection DetectCharsetCarefully(std::span<const std::uint8_t> buffer) {
  CarefulDetector detector;
  detector.Feed(buffer);
  return detector.Finish();
}

}  // namespace trelvane
