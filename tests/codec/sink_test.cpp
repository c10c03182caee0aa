// The output side: a sink that refuses writes, output far larger than the
// engine's internal blocks, and the width of every size and counter.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/kernel_tests.h"
#include "support/reference.h"
#include "trelvane/convert.h"
#include "trelvane/kernels.h"

namespace trelvane {
namespace {

using test::Bytes;
using test::SameBytes;

class SinkTest : public test::KernelTest {};
TRELVANE_ON_EVERY_KERNEL(SinkTest);

bool IsPrefix(const Bytes& part, const Bytes& whole) {
  return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// A refused write ends the conversion: ok is false, nothing more reaches the
// sink, what did reach it is the start of the full output, and the count is
// no more than the full count.
TEST_P(SinkTest, RefusedWriteStopsTheConversion) {
  test::Rng rng(test::Seed(0x5EED'0501));
  const Bytes in = test::RandomText(rng, 3'000'000);
  for (CharsetIndex s = 0; s < 8; ++s)
    for (CharsetIndex t = 0; t < 8; ++t) {
      if (s == t) continue;
      SCOPED_TRACE(::testing::Message() << s << " -> " << t);
      const reference::Conversion full = reference::Convert(in, s, t);
      for (int accepted : {0, 1, 3}) {
        SCOPED_TRACE(::testing::Message() << "accepting " << accepted << " writes");
        test::RefusingSink sink(accepted);
        const ConvertResult result = ConvertBuffer(in, s, t, sink);
        ASSERT_TRUE(sink.refused()) << "the output should need more writes than that";
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(sink.writes_after_refusal(), 0);
        EXPECT_TRUE(IsPrefix(sink.bytes(), full.bytes));
        EXPECT_LT(sink.bytes().size(), full.bytes.size());
        EXPECT_GE(result.replaced_letter_count, 0);
        EXPECT_LE(result.replaced_letter_count, full.replaced_letter_count);

        // The same through the streaming API: once refused, Feed and Finish say
        // so and write nothing more.
        test::RefusingSink stream_sink(accepted);
        StreamConverter converter(s, t, stream_sink);
        bool ok = true;
        for (std::size_t at = 0; at < in.size(); at += 100'000)
          ok = converter.Feed(std::span(in).subspan(at, std::min<std::size_t>(100'000, in.size() - at)));
        EXPECT_FALSE(ok);
        EXPECT_FALSE(converter.Finish());
        EXPECT_FALSE(converter.ok());
        EXPECT_FALSE(converter.Feed(in));
        EXPECT_EQ(stream_sink.writes_after_refusal(), 0);
        EXPECT_TRUE(IsPrefix(stream_sink.bytes(), full.bytes));
      }
    }
}

TEST_P(SinkTest, RefusedFirstWriteOfAByteOrderMarkAlone) {
  for (CharsetIndex s : {0, 4, 7}) {
    test::RefusingSink sink(0);
    EXPECT_FALSE(ConvertBuffer({}, s, 6, sink).ok) << s;
    EXPECT_TRUE(sink.bytes().empty());
  }
}

// Outputs of several MB, fed whole and in 1 MB chunks.
TEST_P(SinkTest, OutputOfSeveralMegabytesGoesThroughIntact) {
  test::Rng rng(test::Seed(0x5EED'0502));
  auto letters_of_row = [&](int row, std::size_t count) {
    Bytes out;
    for (std::size_t i = 0; i < count; ++i) {
      const int c = static_cast<int>(rng() % 18);
      if (row >= 6) {
        out.push_back(reference::kTable[6][c]);
        out.push_back(reference::kTable[7][c]);
      } else {
        out.push_back(reference::kTable[row][c]);
      }
      if (rng() % 8 == 0) out.push_back(static_cast<std::uint8_t>(rng() % 3 ? ' ' : 0));
    }
    return out;
  };
  struct Case {
    CharsetIndex s, t;
    Bytes in;
  };
  const Case cases[] = {
      {1, 6, letters_of_row(1, 3'000'000)},  // encode, two bytes out per letter
      {4, 7, letters_of_row(4, 3'000'000)},     {7, 2, letters_of_row(7, 3'000'000)},  // decode
      {3, 5, letters_of_row(3, 5'000'000)},                                            // recode
      {6, 7, test::RandomText(rng, 5'000'000)}, {7, 6, test::RandomText(rng, 5'000'000)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.s << " -> " << k.t);
    const reference::Conversion want = reference::Convert(k.in, k.s, k.t);
    ASSERT_GT(want.bytes.size(), 3'000'000u);

    VectorSink sink;
    const ConvertResult result = ConvertBuffer(k.in, k.s, k.t, sink);
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(SameBytes(sink.bytes(), want.bytes));
    EXPECT_EQ(result.replaced_letter_count, want.replaced_letter_count);

    VectorSink chunked;
    StreamConverter converter(k.s, k.t, chunked);
    for (std::size_t at = 0; at < k.in.size(); at += 1 << 20)
      converter.Feed(std::span(k.in).subspan(at, std::min<std::size_t>(1 << 20, k.in.size() - at)));
    EXPECT_TRUE(converter.Finish());
    EXPECT_TRUE(SameBytes(chunked.bytes(), want.bytes));
    EXPECT_EQ(converter.replaced_letter_count(), want.replaced_letter_count);
  }
}

// Counts past 2^32: 2049 MiB of 775 letters, each counted twice on its way
// through Windows-1257 into UTF-8, fed as one chunk over and over (the
// kernels count a block at a time; the sums are the converter's).
TEST(Widths, LetterCountAndOutputSizePass32Bits) {
  static_assert(sizeof(std::size_t) == 8, "the engine is built for 64-bit targets");
  class CountingSink final : public ByteSink {
   public:
    bool Write(std::span<const std::uint8_t> bytes) override {
      size += bytes.size();
      return true;
    }
    std::uint64_t size = 0;
  };
  const Bytes chunk(std::size_t{1} << 20, reference::kTable[kCp775][9]);  // ą
  constexpr std::uint64_t kChunks = 2049;
  CountingSink sink;
  StreamConverter converter(kCp775, kUtf8, sink);
  for (std::uint64_t k = 0; k < kChunks; ++k) ASSERT_TRUE(converter.Feed(chunk));
  ASSERT_TRUE(converter.Finish());
  const std::uint64_t bytes_in = kChunks * chunk.size();
  EXPECT_EQ(converter.replaced_letter_count(), static_cast<std::int64_t>(2 * bytes_in));
  EXPECT_GT(converter.replaced_letter_count(), std::int64_t{1} << 32);
  EXPECT_EQ(sink.size, 2 * bytes_in);
  EXPECT_FALSE(converter.losses().any());
}

TEST(Kernels, RegistryAndSwitching) {
  const std::vector<std::string_view> names = AvailableKernelNames();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "portable");
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t j = i + 1; j < names.size(); ++j) EXPECT_NE(names[i], names[j]);
  for (std::string_view name : names) {
    EXPECT_TRUE(UseKernel(name)) << name;
    EXPECT_EQ(ActiveKernelName(), name);
  }
  EXPECT_FALSE(UseKernel("no-such-kernel"));
  EXPECT_FALSE(UseKernel(""));
  EXPECT_EQ(ActiveKernelName(), names.back());  // unchanged by the refusals
}

}  // namespace
}  // namespace trelvane
