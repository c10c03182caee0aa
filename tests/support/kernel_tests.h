// Shared pieces of the codec and detection tests: the per-kernel fixture, hex notation,
// random Lithuanian-ish text, random chunkings, byte comparison, test sinks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/hex.h"
#include "support/random.h"
#include "trelvane/convert.h"

namespace trelvane::test {

using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------
// Every test that detects or converts derives its fixture from KernelTest and
// is instantiated with TRELVANE_ON_EVERY_KERNEL, so it runs once per kernel
// that AvailableKernelNames() lists on this machine (kernels added later are
// covered without touching the tests).

class KernelTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override;
};

std::vector<std::string> KernelNames();
std::string KernelParamName(const ::testing::TestParamInfo<std::string>& info);

#define TRELVANE_ON_EVERY_KERNEL(suite)                                                         \
  INSTANTIATE_TEST_SUITE_P(Kernel, suite, ::testing::ValuesIn(::trelvane::test::KernelNames()), \
                           ::trelvane::test::KernelParamName)

// ---------------------------------------------------------------------------

/// "D0 69 61" -> {0xD0, 0x69, 0x61}; blanks are ignored.
Bytes Hex(std::string_view text);
inline std::string ToHex(std::span<const std::uint8_t> bytes) { return testing::HexText(bytes); }

/// Equal bytes, or a message naming sizes and the first difference with context.
::testing::AssertionResult SameBytes(std::span<const std::uint8_t> got, std::span<const std::uint8_t> want);

/// Seed for the random tests: TRELVANE_TEST_SEED if set, else `fallback`.
std::uint64_t Seed(std::uint64_t fallback);

/// The tests draw many numbers.
using Rng = testing::SplitMix64;

/// Random text of exactly `size` bytes, rich in what the engine treats
/// specially: NUL, plain ASCII runs, C4/C5 pairs (letters and not), E2 80 9x
/// and EF B9 / EF BC sequences (dashes and near misses), letter codes of
/// every row, byte order marks at the start and elsewhere, any byte. The end
/// may cut a sequence short.
Bytes RandomText(Rng& rng, std::size_t size);

/// A size for a random buffer: mostly short, sometimes a few thousand.
std::size_t RandomSize(Rng& rng);

/// Calls fn(chunk) for a random cutting of `data` into chunks that cover it
/// in order, with empty chunks (null and non-null) in between. Some cuttings
/// are all 1-byte chunks, some tiny, some large.
template <typename Fn>
void ForEachRandomChunk(std::span<const std::uint8_t> data, Rng& rng, Fn&& fn) {
  static constexpr std::size_t kLargest[] = {1, 5, 100, 0};  // 0: up to the whole
  std::size_t largest = kLargest[rng.Below(4)];
  if (largest == 0) largest = data.size() + 1;
  for (std::size_t at = 0; at < data.size();) {
    if (rng.Below(6) == 0)  // an empty chunk, sometimes without storage at all
      fn(rng.Below(2) ? std::span<const std::uint8_t>{} : data.subspan(at, 0));
    const std::size_t n = largest == 1 ? 1 : std::min(data.size() - at, 1 + rng.Below(largest));
    fn(data.subspan(at, n));
    at += n;
  }
  if (rng.Below(2)) fn(std::span<const std::uint8_t>{});
}

/// Storage that holds a copy of `bytes` at a random offset, surrounded by
/// bytes that would change any result if read (C4 85, E2 80 93, EF BB BF ...),
/// so that reading before the start or past the end shows up.
class Placed {
 public:
  Placed(std::span<const std::uint8_t> bytes, Rng& rng);
  std::span<const std::uint8_t> span() const { return {storage_.data() + offset_, size_}; }

 private:
  Bytes storage_;
  std::size_t offset_;
  std::size_t size_;
};

/// Accepts the first `accepted_writes` writes, refuses every later one and
/// counts the writes that arrive after the first refusal.
class RefusingSink final : public ByteSink {
 public:
  explicit RefusingSink(int accepted_writes) : left_(accepted_writes) {}
  bool Write(std::span<const std::uint8_t> bytes) override;
  const Bytes& bytes() const { return bytes_; }
  int writes_after_refusal() const { return after_refusal_; }
  bool refused() const { return refused_; }

 private:
  int left_;
  bool refused_ = false;
  int after_refusal_ = 0;
  Bytes bytes_;
};

}  // namespace trelvane::test

namespace trelvane {
inline void PrintTo(const LossReport& losses, std::ostream* os) {
  *os << "{left out " << losses.left_out << ", changed " << losses.changed << ", first at "
      << losses.first_offset << "}";
}
}  // namespace trelvane
