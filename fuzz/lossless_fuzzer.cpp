// Loss report: a conversion loses no character exactly when it counts none.
// Input and output are read back as text, each in its own charset, and
// compared after the rules that the conversion applies on purpose (letters
// lose their diacritics in ASCII, dashes become '-' out of UTF-8, a byte
// order mark comes and goes with the charset); on every kernel.
//
// Input: input charset, output charset, then the text.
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
using Bytes = std::vector<std::uint8_t>;
using Text = std::vector<char32_t>;

// What a byte that is no character of its charset reads as: one value per
// charset and byte, so that a byte read in another charset never compares equal.
constexpr char32_t kForeign = 0x200000;

bool SingleByte(CharsetIndex c) { return c >= 0 && c <= 5; }

// ASCII, and the 18 letters of the charset's row; any other high byte is
// foreign to the comparison (its meaning in one code page or the other is
// not the engine's business in the default mode).
Text ReadSingleByte(std::span<const std::uint8_t> bytes, CharsetIndex charset) {
  Text text;
  for (std::uint8_t b : bytes) {
    const int column = b >= 0x80 ? reference::ColumnOfByte(charset, b) : -1;
    text.push_back(b < 0x80      ? char32_t{b}
                   : column >= 0 ? reference::kCodePoints[column]
                                 : kForeign + static_cast<char32_t>(charset * 256 + b));
  }
  return text;
}

// Strict UTF-8: shortest forms, no surrogates, at most U+10FFFF; every byte
// of an ill-formed sequence reads as a foreign value of its own.
Text ReadUtf8(std::span<const std::uint8_t> bytes) {
  Text text;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::uint8_t b = bytes[i];
    const int length = b < 0x80                 ? 1
                       : b >= 0xC2 && b <= 0xDF ? 2
                       : b >= 0xE0 && b <= 0xEF ? 3
                       : b >= 0xF0 && b <= 0xF4 ? 4
                                                : 0;
    char32_t code = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    bool good = length > 0 && i + static_cast<std::size_t>(length) <= bytes.size();
    for (int k = 1; good && k < length; ++k) {
      good = (bytes[i + k] & 0xC0) == 0x80;
      code = code << 6 | (bytes[i + k] & 0x3F);
    }
    static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    good = good && code >= kSmallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (!good) {
      text.push_back(kForeign + 8 * 256 + b);
      ++i;
      continue;
    }
    text.push_back(code);
    i += static_cast<std::size_t>(length);
  }
  return text;
}

Text Read(std::span<const std::uint8_t> bytes, CharsetIndex charset) {
  return SingleByte(charset) ? ReadSingleByte(bytes, charset) : ReadUtf8(bytes);
}

bool IsDash(char32_t c) { return (c >= 0x2010 && c <= 0x2015) || c == 0xFE58 || c == 0xFE63 || c == 0xFF0D; }

// The input as the conversion means to write it.
Text Expected(Text text, CharsetIndex from, CharsetIndex to) {
  // A byte order mark that opens UTF-8 input is no text (UTF-8 BOM output
  // has its own, taken off before the comparison).
  if (!text.empty() && text.front() == 0xFEFF && !SingleByte(from)) text.erase(text.begin());
  for (char32_t& c : text) {
    if (!SingleByte(from) && SingleByte(to) && IsDash(c)) c = U'-';
    if (to == kAscii)
      for (int column = 0; column < reference::kColumns; ++column)
        if (c == reference::kCodePoints[column]) c = reference::kTable[0][column];
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const CharsetIndex from = input.Byte() % kCharsetCount;
  CharsetIndex to = input.Byte() % kCharsetCount;
  if (to == from) to = (to + 1) % kCharsetCount;
  const std::span<const std::uint8_t> text = input.Rest();
  const std::string pair = std::to_string(from) + " -> " + std::to_string(to);

  for (const std::string_view kernel : AvailableKernelNames()) {
    FUZZ_CHECK(UseKernel(kernel), std::string(kernel));
    VectorSink sink;
    const ConvertResult result = ConvertBuffer(text, from, to, sink);
    FUZZ_CHECK(result.ok, pair);
    std::span<const std::uint8_t> output = sink.bytes();
    if (to == kUtf8Bom) output = output.subspan(3);  // the byte order mark written first

    const bool same = Read(output, to) == Expected(Read(text, from), from, to);
    const LossReport& losses = result.losses;
    const std::string what =
        pair + " on " + std::string(kernel) + ": counted " + std::to_string(losses.left_out) + " left out, " +
        std::to_string(losses.changed) + " changed\n in  " + Hex(text) + "\n out " + Hex(sink.bytes());
    FUZZ_CHECK(same == !losses.any(), what + (same ? ", yet nothing was lost" : ", yet text was lost"));
    FUZZ_CHECK((losses.first_offset >= 0) == losses.any() &&
                   losses.first_offset < static_cast<std::int64_t>(text.size() + 0),
               what + ", first at " + std::to_string(losses.first_offset));
  }
  return 0;
}
