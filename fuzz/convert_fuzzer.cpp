// Conversion: every kernel, whole and in random chunks, gives the plain
// reference's bytes, letter count and losses; so does a conversion with LF
// or CR LF line endings, whose bytes and line-ending count are the plain
// rule's over that output; a sink that refuses a write is reported, and what
// reached it before is a prefix of the right output.
//
// Input: input charset, output charset, chunking seed (2 bytes), sink limit
// (2 bytes, 0 = never refuses), size switch, then the text.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "support/reference.h"
#include "trelvane/convert.h"
#include "trelvane/kernels.h"

namespace {

using namespace trelvane;
using fuzz::FuzzInput;
using fuzz::Hex;
using fuzz::Rng;
using Bytes = std::vector<std::uint8_t>;

// Takes bytes until `limit` is reached, then refuses every later write.
class LimitedSink final : public ByteSink {
 public:
  explicit LimitedSink(std::size_t limit) : limit_(limit) {}
  bool Write(std::span<const std::uint8_t> bytes) override {
    FUZZ_CHECK(!refused_, "a write came after a refused one");
    if (bytes_.size() + bytes.size() > limit_) {
      refused_ = true;
      return false;
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
  }
  const Bytes& bytes() const { return bytes_; }
  bool refused() const { return refused_; }

 private:
  std::size_t limit_;
  Bytes bytes_;
  bool refused_ = false;
};

std::string Describe(CharsetIndex from, CharsetIndex to, std::string_view kernel) {
  return std::to_string(from) + " -> " + std::to_string(to) + " on " + std::string(kernel);
}

void CheckSame(const Bytes& got, std::int64_t got_count, const LossReport& got_losses,
               const reference::Conversion& want, const std::string& what) {
  FUZZ_CHECK(got == want.bytes, what + ": bytes differ\n got  " + Hex(got) + "\n want " + Hex(want.bytes));
  FUZZ_CHECK(
      got_count == want.replaced_letter_count,
      what + ": count " + std::to_string(got_count) + ", want " + std::to_string(want.replaced_letter_count));
  FUZZ_CHECK((got_losses == LossReport{want.left_out, want.changed, want.first_offset}),
             what + ": losses " + std::to_string(got_losses.left_out) + " left out, " +
                 std::to_string(got_losses.changed) + " changed, first at " +
                 std::to_string(got_losses.first_offset) + "; want " + std::to_string(want.left_out) + ", " +
                 std::to_string(want.changed) + ", " + std::to_string(want.first_offset));
}

void FeedInChunks(StreamConverter& converter, std::span<const std::uint8_t> text, Rng& rng) {
  const bool large = text.size() > 65536;
  std::size_t done = 0;
  while (done < text.size()) {
    // An empty chunk now and then: it must change nothing.
    if (rng.Below(16) == 0) converter.Feed({});
    const std::size_t length = fuzz::ChunkLength(rng, text.size() - done, large);
    converter.Feed(text.subspan(done, length));
    done += length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const CharsetIndex from = input.Byte() % kCharsetCount;
  CharsetIndex to = input.Byte() % kCharsetCount;
  if (to == from) to = (to + 1) % kCharsetCount;
  const std::uint16_t seed = input.Word();
  const std::uint16_t sink_limit = input.Word();
  const std::uint8_t size_switch = input.Byte();

  std::span<const std::uint8_t> text = input.Rest();
  Bytes grown;
  // Now and then the text repeated past the converter's 128 KiB pieces, so
  // that piece and flush boundaries fall inside letters and dashes.
  if (size_switch == 0xA5 && (seed & 0xF000) == 0x5000 && !text.empty()) {
    const std::size_t target = 131072 + 3 + (seed % 4096);
    grown.reserve(target);
    while (grown.size() < target)
      grown.insert(grown.end(), text.begin(),
                   text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), target - grown.size())));
    text = grown;
  }

  const reference::Conversion want = reference::Convert(Bytes(text.begin(), text.end()), from, to);
  const bool crlf = (seed & 0x0100) != 0;
  const reference::LineEndingsApplied want_lines = reference::ApplyLineEndings(want.bytes, crlf);

  Rng rng(seed);
  for (const std::string_view kernel : AvailableKernelNames()) {
    FUZZ_CHECK(UseKernel(kernel), std::string(kernel));
    const std::string what = Describe(from, to, kernel);

    VectorSink whole;
    const ConvertResult result = ConvertBuffer(text, from, to, whole);
    FUZZ_CHECK(result.ok, what);
    CheckSame(whole.bytes(), result.replaced_letter_count, result.losses, want, what + ", whole buffer");

    VectorSink chunked_sink;
    StreamConverter chunked(from, to, chunked_sink);
    FeedInChunks(chunked, text, rng);
    FUZZ_CHECK(chunked.Finish(), what);
    CheckSame(chunked_sink.bytes(), chunked.replaced_letter_count(), chunked.losses(), want,
              what + ", in chunks");
    // More input after Finish, or a second Finish, adds nothing.
    chunked.Feed(text);
    FUZZ_CHECK(chunked.Finish() && chunked_sink.bytes() == want.bytes, what + ", after Finish");

    // The line-ending rule behind the converter, blocks cut anywhere: a CR
    // at a block's end, its LF in the next, a 0x1A known last only at Finish.
    ConversionOptions options;
    options.line_endings = crlf ? LineEndings::kCrLf : LineEndings::kLf;
    VectorSink lines_sink;
    StreamConverter lines(from, to, lines_sink, options);
    FeedInChunks(lines, text, rng);
    FUZZ_CHECK(lines.Finish(), what);
    const std::string lines_what = what + (crlf ? ", CR LF" : ", LF");
    CheckSame(lines_sink.bytes(), lines.replaced_letter_count(), lines.losses(),
              {want_lines.bytes, want.replaced_letter_count, want.left_out, want.changed, want.first_offset},
              lines_what);
    FUZZ_CHECK((lines.line_endings() == LineEndingReport{want_lines.changed, want_lines.mark_dropped}),
               lines_what + ": " + std::to_string(lines.line_endings().changed) +
                   " line endings changed, want " + std::to_string(want_lines.changed));
  }

  // A sink that fills up: the failure is reported, nothing is written after
  // it, and what got through is the start of the right output.
  if (sink_limit != 0) {
    const std::string_view kernel = AvailableKernelNames()[seed % AvailableKernelNames().size()];
    FUZZ_CHECK(UseKernel(kernel), std::string(kernel));
    const std::string what =
        Describe(from, to, kernel) + ", sink full after " + std::to_string(sink_limit) + " bytes";
    LimitedSink sink(sink_limit);
    StreamConverter converter(from, to, sink);
    FeedInChunks(converter, text, rng);
    const bool finished = converter.Finish();
    const bool fits = want.bytes.size() <= sink_limit;
    FUZZ_CHECK(finished == fits && converter.ok() == fits,
               what + ": reported " + (finished ? "success" : "failure") + " for " +
                   std::to_string(want.bytes.size()) + " output bytes");
    FUZZ_CHECK(sink.refused() == !fits, what);
    FUZZ_CHECK(std::equal(sink.bytes().begin(), sink.bytes().end(), want.bytes.begin(),
                          want.bytes.begin() + static_cast<std::ptrdiff_t>(
                                                   std::min(sink.bytes().size(), want.bytes.size()))) &&
                   sink.bytes().size() <= want.bytes.size(),
               what + ": written bytes are not a prefix of the output");
    FUZZ_CHECK(!converter.Feed(text) || fits, what + ": Feed after a failure reported success");
  }
  return 0;
}
