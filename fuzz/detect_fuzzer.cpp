// Detection: every kernel, on the whole buffer and fed in random chunks,
// gives the plain reference's charset and scores; careful detection gives
// what the portable kernel gives on the whole buffer.
//
// Input: chunking seed (2 bytes), then the text.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "support/reference.h"
#include "trelvane/careful_detect.h"
#include "trelvane/detect.h"
#include "trelvane/kernels.h"

namespace {

using namespace trelvane;
using fuzz::FuzzInput;
using fuzz::Rng;

std::string ScoresText(std::span<const std::int64_t> scores) {
  std::string text;
  for (const std::int64_t score : scores) text += std::to_string(score) + " ";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  Rng rng(input.Word());
  const std::span<const std::uint8_t> text = input.Rest();
  const reference::Detection want = reference::Detect(text);
  FUZZ_CHECK(UseKernel("portable"), "portable");
  const CarefulDetection careful_want = DetectCharsetCarefully(text);
  auto same_careful = [&](const CarefulDetection& got) {
    return got.charset == careful_want.charset && got.reason == careful_want.reason &&
           got.scores == careful_want.scores;
  };

  for (const std::string_view kernel : AvailableKernelNames()) {
    FUZZ_CHECK(UseKernel(kernel), std::string(kernel));
    const std::string what = std::string(kernel) + ", " + std::to_string(text.size()) + " bytes";

    // A decision by the byte order mark leaves the caller's arrays alone.
    ByteHistogram histogram;
    histogram.fill(-7);
    CharsetScores scores;
    scores.fill(-7);
    const CharsetIndex got = DetectCharset(text, histogram, scores);
    FUZZ_CHECK(got == want.charset,
               what + ": detected " + std::to_string(got) + ", want " + std::to_string(want.charset));
    if (want.scores_set) {
      FUZZ_CHECK(std::equal(scores.begin(), scores.end(), want.scores.begin()),
                 what + ": scores " + ScoresText(scores) + ", want " + ScoresText(want.scores));
    } else {
      FUZZ_CHECK(std::all_of(scores.begin(), scores.end(), [](auto s) { return s == -7; }) &&
                     std::all_of(histogram.begin(), histogram.end(), [](auto h) { return h == -7; }),
                 what + ": a byte order mark decided, yet the counters were touched");
    }

    // Fed in pieces, after an unrelated detection and a Reset.
    CharsetDetector detector;
    detector.Feed(text.subspan(0, std::min<std::size_t>(text.size(), 5)));
    detector.Reset();
    std::size_t done = 0;
    while (done < text.size()) {
      const std::size_t length = fuzz::ChunkLength(rng, text.size() - done);
      detector.Feed(text.subspan(done, length));
      done += length;
    }
    FUZZ_CHECK(detector.size() == text.size(), what + ": size " + std::to_string(detector.size()));
    const CharsetIndex streamed = detector.Finish();
    FUZZ_CHECK(streamed == want.charset, what + ": in chunks detected " + std::to_string(streamed) +
                                             ", want " + std::to_string(want.charset));
    const CharsetScores expected_scores = want.scores_set ? CharsetScores{want.scores} : CharsetScores{};
    FUZZ_CHECK(detector.scores() == expected_scores, what + ": in chunks scores " +
                                                         ScoresText(detector.scores()) + ", want " +
                                                         ScoresText(expected_scores));

    FUZZ_CHECK(same_careful(DetectCharsetCarefully(text)),
               what + ": careful detection differs from the portable kernel's");
    CarefulDetector careful;
    careful.Feed(text.subspan(0, std::min<std::size_t>(text.size(), 5)));
    careful.Reset();
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t length = fuzz::ChunkLength(rng, text.size() - at);
      careful.Feed(text.subspan(at, length));
      at += length;
    }
    FUZZ_CHECK(same_careful(careful.Finish()),
               what + ": careful detection in chunks differs from the portable kernel's");
  }
  return 0;
}
