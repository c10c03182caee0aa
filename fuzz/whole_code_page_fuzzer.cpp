// Whole-code-page conversion: every kernel gives the plain loop's bytes and
// counts; any chunking gives the whole buffer's bytes,
// letter count and losses; UTF-8 output is always well-formed; a text made
// of the bytes a code page defines comes back byte for byte through UTF-8,
// with nothing counted as lost either way.
//
// Input: input charset, output charset, the two code pages, chunking seed
// (2 bytes), then the text.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "trelvane/code_pages.h"
#include "trelvane/convert.h"
#include "trelvane/kernels.h"
#include "trelvane/utf8_check.h"

namespace {

using namespace trelvane;
using fuzz::FuzzInput;
using fuzz::Hex;
using fuzz::Rng;
using Bytes = std::vector<std::uint8_t>;

struct Converted {
  Bytes bytes;
  ConvertResult result;
};

Converted Whole(std::span<const std::uint8_t> text, CharsetIndex from, CharsetIndex to,
                const ConversionOptions& options) {
  VectorSink sink;
  const ConvertResult result = ConvertBuffer(text, from, to, sink, options);
  return {std::move(sink.bytes()), result};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const CharsetIndex from = input.Byte() % kCharsetCount;
  const CharsetIndex to = input.Byte() % kCharsetCount;
  ConversionOptions options;
  options.all_characters = true;
  options.input_code_page = static_cast<CodePage>(input.Byte() % kCodePageCount);
  options.output_code_page = static_cast<CodePage>(input.Byte() % kCodePageCount);
  Rng rng(input.Word());
  const std::span<const std::uint8_t> text = input.Rest();
  const std::string what = std::to_string(from) + " -> " + std::to_string(to) + " of " + Hex(text);

  if (SelectConversionPath(from, to, options) != ConversionPath::kNone) {
    // The plain loop is the reference; every kernel gives its bytes and counts.
    FUZZ_CHECK(UseKernel("portable"), "portable");
    const Converted whole = Whole(text, from, to, options);
    FUZZ_CHECK(whole.result.ok, what);
    for (const std::string_view kernel : AvailableKernelNames()) {
      FUZZ_CHECK(UseKernel(kernel), std::string(kernel));
      const Converted fast = Whole(text, from, to, options);
      FUZZ_CHECK(fast.bytes == whole.bytes, what + " on " + std::string(kernel) + "\n got  " +
                                                Hex(fast.bytes) + "\n want " + Hex(whole.bytes));
      FUZZ_CHECK(fast.result.replaced_letter_count == whole.result.replaced_letter_count &&
                     fast.result.losses == whole.result.losses,
                 what + " on " + std::string(kernel) + ": counts");
    }

    // In chunks, on a kernel the seed picks.
    const std::vector<std::string_view> kernels = AvailableKernelNames();
    FUZZ_CHECK(UseKernel(kernels[rng.Below(kernels.size())]), "kernel");
    VectorSink sink;
    StreamConverter chunked(from, to, sink, options);
    for (std::size_t done = 0; done < text.size();) {
      if (rng.Below(16) == 0) chunked.Feed({});
      const std::size_t length = fuzz::ChunkLength(rng, text.size() - done);
      chunked.Feed(text.subspan(done, length));
      done += length;
    }
    FUZZ_CHECK(chunked.Finish(), what);
    FUZZ_CHECK(sink.bytes() == whole.bytes,
               what + ": in chunks\n got  " + Hex(sink.bytes()) + "\n want " + Hex(whole.bytes));
    FUZZ_CHECK(chunked.replaced_letter_count() == whole.result.replaced_letter_count, what + ": count");
    FUZZ_CHECK(chunked.losses() == whole.result.losses, what + ": losses");

    if (IsUtf8(to)) {
      Utf8Check check;
      check.Feed(whole.bytes);
      FUZZ_CHECK(check.valid(), what + ": not well-formed UTF-8: " + Hex(whole.bytes));
    }
  }

  // The round trip, on the bytes the input code page defines.
  if (IsSingleByte(from)) {
    const CodePage page = *CodePageFor(from, options.input_code_page);
    Bytes defined;
    for (const std::uint8_t byte : text)
      if (CodePointOfByte(page, byte)) defined.push_back(byte);
    const CharsetIndex middle = (to == kUtf8Bom) ? kUtf8Bom : kUtf8;
    ConversionOptions back = options;
    back.output_code_page = page;
    const Converted there = Whole(defined, from, middle, options);
    const Converted again = Whole(there.bytes, middle, from, back);
    FUZZ_CHECK(again.bytes == defined, "round trip of " + Hex(defined) + " through " +
                                           std::to_string(middle) + " gives " + Hex(again.bytes));
    FUZZ_CHECK(!there.result.losses.any() && !again.result.losses.any(),
               "round trip of " + Hex(defined) + " counts a loss");
  }
  return 0;
}
