/*
 * Supplies the kernel tests with their fixture, hex parsing, byte comparison, random input and
 * test sinks. SetUp switches to the kernel named by the test parameter before the test body runs.
 * Random text is built token by token from one generator, so the same seed and the same order of
 * draws give the same bytes; adding or moving a draw changes what a known seed produces.
 */
#include "support/kernel_tests.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "support/reference.h"
#include "trelvane/kernels.h"

namespace trelvane::test {

void KernelTest::SetUp() {
  ASSERT_TRUE(UseKernel(GetParam())) << "kernel " << GetParam();
  // Confirms that the kernel now active is the requested one, so a test cannot pass on another
  // kernel under this name.
  ASSERT_EQ(ActiveKernelName(), GetParam());
}

std::vector<std::string> KernelNames() {
  std::vector<std::string> names;
  for (std::string_view name : AvailableKernelNames()) names.emplace_back(name);
  return names;
}

// GoogleTest accepts letters, digits and underscores in parameter names, so "a-b" becomes "a_b".
// Kernel names that differ just in such characters would collide.
std::string KernelParamName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

Bytes Hex(std::string_view text) {
  Bytes bytes;
  // The first digit of a pair while it waits for the second; -1 when none is waiting. Blanks leave
  // it alone, so "D 0" reads as D0.
  int high = -1;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (c == ' ')
      continue;
    else
      throw std::invalid_argument("Hex: bad character");
    if (high < 0) {
      high = v;
    } else {
      // For "D0": 13 * 16 + 0 = 208.
      bytes.push_back(static_cast<std::uint8_t>(high * 16 + v));
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("Hex: odd digit count");
  return bytes;
}

::testing::AssertionResult SameBytes(std::span<const std::uint8_t> got, std::span<const std::uint8_t> want) {
  const std::size_t common = std::min(got.size(), want.size());
  // Compares the common length alone. If one span is a prefix of the other, first equals common
  // and the size test below tells them apart.
  const std::size_t first = static_cast<std::size_t>(
      std::mismatch(got.begin(), got.begin() + common, want.begin()).first - got.begin());
  if (first == common && got.size() == want.size()) return ::testing::AssertionSuccess();
  // Shows up to 24 bytes, starting 8 before the difference: with first = 20 the excerpt starts at
  // 12.
  const std::size_t from = first > 8 ? first - 8 : 0;
  auto around = [&](std::span<const std::uint8_t> b) {
    return ToHex(
        b.subspan(std::min(from, b.size()), std::min<std::size_t>(24, b.size() - std::min(from, b.size()))));
  };
  return ::testing::AssertionFailure()
         << "got " << got.size() << " bytes, want " << want.size() << "; first difference at " << first
         << "\n  got  from " << from << ": " << around(got) << "\n  want from " << from << ": "
         << around(want);
}

std::uint64_t Seed(std::uint64_t fallback) {
  // Base 0 accepts decimal, 0x for hex and a leading 0 for octal. Text that is no number gives
  // seed 0.
  if (const char* text = std::getenv("TRELVANE_TEST_SEED")) return std::strtoull(text, nullptr, 0);
  return fallback;
}

namespace {

std::size_t Below(Rng& rng, std::size_t n) { return rng.Below(n); }
std::uint8_t AnyByte(Rng& rng) { return static_cast<std::uint8_t>(rng()); }

// Appends one piece of text, its kind drawn from 16 equally likely numbers; kinds with several
// case labels come up more often.
void AppendToken(Rng& rng, Bytes& out) {
  using reference::kTable;
  // Drawn before the switch, so it uses up a number even for kinds that have no use for a column.
  const int column = static_cast<int>(Below(rng, 18));
  auto push = [&](std::initializer_list<int> bytes) {
    for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
  };
  switch (Below(rng, 16)) {
    case 0:  // NUL bytes
      out.insert(out.end(), 1 + Below(rng, 3), 0x00);
      break;
    case 1:
    case 2: {  // a plain ASCII run, sometimes long enough for wide loops
      // One run in four may reach 200 bytes; the others stop at 24.
      const std::size_t n = 1 + Below(rng, Below(rng, 4) == 0 ? 200 : 24);
      for (std::size_t i = 0; i < n; ++i)
        out.push_back(
            static_cast<std::uint8_t>(Below(rng, 8) == 0 ? 1 + Below(rng, 0x7F) : 0x20 + Below(rng, 0x5F)));
      break;
    }
    case 3:
    case 4:  // a UTF-8 letter
      // Rows 6 and 7 hold the lead and trail byte of the same letter in the same column.
      push({kTable[6][column], kTable[7][column]});
      break;
    case 5:  // C4/C5 and something that may or may not be a trail
      // A braced list is evaluated left to right, so these draws keep a fixed order on any
      // compiler.
      push({0xC4 + static_cast<int>(Below(rng, 2)), Below(rng, 2) ? kTable[7][column] : AnyByte(rng)});
      break;
    case 6:  // E2 80 9x: the six dashes and their neighbours
      // The last byte runs from 8C to 97.
      push({0xE2, 0x80, 0x8C + static_cast<int>(Below(rng, 12))});
      break;
    case 7:  // E2 with something else
      push({0xE2, Below(rng, 2) ? 0x80 : AnyByte(rng), AnyByte(rng)});
      break;
    case 8: {  // EF B9 98 / EF B9 A3 / EF BC 8D and near misses
      static constexpr int kSecond[] = {0xB9, 0xB9, 0xBC, 0xBB, 0xB9, 0xBC};
      static constexpr int kThird[] = {0x98, 0xA3, 0x8D, 0xBF, 0x99, 0x8E};
      // One index picks both bytes, so second and third belong together; one time in four the
      // third is replaced by a random byte.
      const std::size_t k = Below(rng, 6);
      push({0xEF, kSecond[k], Below(rng, 4) ? kThird[k] : AnyByte(rng)});
      break;
    }
    case 9:  // a byte order mark in the middle
      push({0xEF, 0xBB, 0xBF});
      break;
    case 10:
    case 11:
    case 12:  // a letter code of any row, UTF-8 halves alone included
      out.push_back(kTable[Below(rng, 8)][column]);
      break;
    case 13:  // a run of letter codes of one single-byte row
    {
      const std::size_t row = 1 + Below(rng, 5);
      for (std::size_t n = 1 + Below(rng, 12); n > 0; --n) out.push_back(kTable[row][Below(rng, 18)]);
      break;
    }
    default:  // any byte
      out.push_back(AnyByte(rng));
      break;
  }
}

}  // namespace

Bytes RandomText(Rng& rng, std::size_t size) {
  Bytes out;
  // The loop below can overshoot by less than its longest token, 200 bytes, so this reserve spares
  // any regrowth.
  out.reserve(size + 256);
  switch (Below(rng, 8)) {  // how the buffer begins
    case 0:
    case 1:
      out = {0xEF, 0xBB, 0xBF};
      break;
    case 2:
      out = {0xEF, 0xBB};
      break;
    default:
      break;
  }
  while (out.size() < size) AppendToken(rng, out);
  // Cuts the overshoot, perhaps inside a sequence; a size of 2 can leave just EF BB of a byte
  // order mark.
  out.resize(size);
  return out;
}

// A quarter of the sizes are 0 to 11, half are 0 to 299 and a quarter are 300 to 4299.
std::size_t RandomSize(Rng& rng) {
  switch (Below(rng, 4)) {
    case 0:
      return Below(rng, 12);
    case 1:
    case 2:
      return Below(rng, 300);
    default:
      return 300 + Below(rng, 4000);
  }
}

// The offset is 8 to 71, so there are at least 8 filler bytes before the copy, and its alignment
// varies between draws.
Placed::Placed(std::span<const std::uint8_t> bytes, Rng& rng)
    : offset_(8 + Below(rng, 64)), size_(bytes.size()) {
  static constexpr std::uint8_t kPoison[] = {0xC4, 0x85, 0xE2, 0x80, 0x93, 0xEF, 0xBB, 0xBF,
                                             0xC5, 0xBE, 0xEF, 0xBC, 0x8D, 0xE0, 0xD0, 0x00};
  // Leaves 64 filler bytes after the copy. The filler goes in first and the copy then overwrites
  // the middle.
  storage_.resize(offset_ + size_ + 64);
  for (std::size_t i = 0; i < storage_.size(); ++i) storage_[i] = kPoison[i % sizeof kPoison];
  std::copy(bytes.begin(), bytes.end(), storage_.begin() + static_cast<std::ptrdiff_t>(offset_));
}

bool RefusingSink::Write(std::span<const std::uint8_t> bytes) {
  if (refused_) {
    ++after_refusal_;
    return false;
  }
  // The write that finds no allowance left is the refusal itself and is not counted. With two
  // accepted writes, the third sets refused_ and the fourth makes after_refusal_ 1. Refused bytes
  // are not stored.
  if (left_ <= 0) {
    refused_ = true;
    return false;
  }
  --left_;
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return true;
}

}  // namespace trelvane::test
