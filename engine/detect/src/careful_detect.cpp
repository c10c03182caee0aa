#include "trelvane/careful_detect.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "lithuanian_model.h"
#include "trelvane/byte_order_mark.h"
#include "trelvane/detect_tally.h"
#include "trelvane/utf8_check.h"

namespace trelvane {
namespace {

constexpr std::uint8_t kLineBreak = '\n';  // what the first byte follows

// Input bytes whose pair keys are gathered at a time: the keys stay in the
// first-level cache until they are counted.
constexpr std::size_t kSlice = 16 * 1024;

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
  // The keys of one slice of a chunk, gathered before they are counted.
  std::unique_ptr<std::uint16_t[]> keys =
      std::make_unique_for_overwrite<std::uint16_t[]>(kSlice + detail::kHighPairSlack);

  std::uint64_t size = 0;
  std::uint8_t head[3] = {};
  std::uint8_t last = kLineBreak;  // the byte before the next chunk
  Utf8Check utf8;

  void Count(std::span<const std::uint8_t> chunk) {
    std::uint64_t* const table = pairs.get();
    std::uint16_t* const gathered = keys.get();
    for (std::size_t at = 0; at < chunk.size(); at += kSlice) {
      const auto slice = chunk.subspan(at, std::min(kSlice, chunk.size() - at));
      const std::size_t count = detail::HighPairs(slice, at > 0 ? chunk[at - 1] : last, gathered);
      // Four keys a step, so that the loop's own upkeep is a small part.
      std::size_t k = 0;
      for (; k + 4 <= count; k += 4)
        for (std::size_t j = k; j < k + 4; ++j) Add(table, gathered[j]);
      for (; k < count; ++k) Add(table, gathered[k]);
    }
  }

  void Add(std::uint64_t* table, std::uint16_t key) {
    if (table[key]++ == 0) [[unlikely]]
      Touch(key);
  }
  // Apart from the loop, which then keeps its registers.
  [[gnu::noinline]] void Touch(std::uint16_t key) { touched.push_back(key); }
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
  s.utf8 = Utf8Check();
}

void CarefulDetector::Feed(std::span<const std::uint8_t> chunk) {
  if (chunk.empty()) return;
  State& s = *state_;
  for (std::size_t i = 0; s.size + i < 3 && i < chunk.size(); ++i) s.head[s.size + i] = chunk[i];
  s.Count(chunk);
  s.utf8.Feed(chunk);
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
  if (!s.utf8.ill_formed() && s.utf8.non_ascii()) {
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
      result.scores[charset] +=
          count *
          detail::kModelPairScore[detail::ByteSymbol(charset, previous)][detail::ByteSymbol(charset, byte)];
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
