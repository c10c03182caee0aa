#include "trelvane/detect.h"

#include <algorithm>

#include "trelvane/byte_order_mark.h"

namespace trelvane {
namespace {

// Single-byte scores from the histogram, the pair count for UTF-8, and the
// vote: strictly greater wins, so ties go to the lower index and all-zero to ASCII.
CharsetIndex Vote(const detail::DetectTally& tally, CharsetScores& scores) {
  scores.fill(0);
  for (int row = kCp775; row <= kIso8859_4; ++row) {
    scores[row] = tally.letters[row];
    for (int column = 0; column < kLetterCount; ++column)
      scores[row] += tally.histogram[LetterCode(row, column)];  // codes in a row are distinct
  }
  scores[kUtf8] = tally.utf8_pairs;

  CharsetIndex result = kAscii;
  std::int64_t best = 0;
  for (CharsetIndex charset = 0; charset < kCharsetCount; ++charset)
    if (scores[charset] > best) {
      best = scores[charset];
      result = charset;
    }
  return result;
}

}  // namespace

CharsetIndex DetectCharset(std::span<const std::uint8_t> buffer, ByteHistogram& histogram,
                           CharsetScores& scores) {
  if (StartsWithByteOrderMark(buffer)) return kUtf8Bom;
  histogram.fill(0);
  detail::DetectTally tally;
  tally.histogram = histogram.data();
  detail::ScanDetect(buffer, 0, tally);
  return Vote(tally, scores);
}

void CharsetDetector::Reset() {
  histogram_.fill(0);
  scores_.fill(0);
  tally_ = {};
  size_ = 0;
  head_ = {};
  last_ = 0;
}

void CharsetDetector::Feed(std::span<const std::uint8_t> chunk) {
  if (chunk.empty()) return;
  for (std::size_t i = 0; size_ + i < head_.size() && i < chunk.size(); ++i) head_[size_ + i] = chunk[i];
  tally_.histogram = histogram_.data();  // set here so that a copied detector stays sound
  detail::ScanDetect(chunk, last_, tally_);
  last_ = chunk.back();
  size_ += chunk.size();
}

CharsetIndex CharsetDetector::Finish() {
  tally_.histogram = histogram_.data();
  const auto head_size = static_cast<std::size_t>(std::min<std::uint64_t>(size_, head_.size()));
  if (StartsWithByteOrderMark(std::span(head_.data(), head_size))) {
    scores_.fill(0);
    return kUtf8Bom;
  }
  return Vote(tally_, scores_);
}

}  // namespace trelvane
