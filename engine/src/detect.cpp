#include "trelvane/detect.h"

#include <algorithm>

#include "kernels.h"

namespace trelvane {
namespace {

bool StartsWithBom(std::span<const std::uint8_t> head, std::uint64_t size) {
  return size >= 3 && std::equal(head.begin(), head.begin() + 3, detail::kBom);
}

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
  if (StartsWithBom(buffer, buffer.size())) return kUtf8Bom;
  histogram.fill(0);
  detail::DetectTally tally;
  tally.histogram = histogram.data();
  detail::ActiveKernels().scan_detect(buffer.data(), buffer.size(), 0, tally);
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
  for (std::size_t i = 0; size_ + i < head_.size() && i < chunk.size(); ++i)
    head_[size_ + i] = chunk[i];
  tally_.histogram = histogram_.data();  // set here so that a copied detector stays sound
  detail::ActiveKernels().scan_detect(chunk.data(), chunk.size(), last_, tally_);
  last_ = chunk.back();
  size_ += chunk.size();
}

CharsetIndex CharsetDetector::Finish() {
  tally_.histogram = histogram_.data();
  if (StartsWithBom(head_, size_)) {
    scores_.fill(0);
    return kUtf8Bom;
  }
  return Vote(tally_, scores_);
}

}  // namespace trelvane
