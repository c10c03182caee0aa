// The sizes where look-ahead and byte order marks meet the end of the input
// (0 to 3 bytes) on every pair of charsets, and a 4 GiB file, which must
// stream through in bounded memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "fault_support.h"
#include "support/reference.h"

namespace trelvane::faults {
namespace {

namespace fs = std::filesystem;

// Short inputs that end inside a letter, a dash or a byte order mark, or
// are nothing but NUL bytes.
// clang-format off
const std::vector<std::string> kShortInputs = {
    std::string(),        "a",           "\xC4",         "\xEF",         std::string(1, '\0'),
    "\xC4\x85",           "\xEF\xBB",    "a\xC5",        "\xE2\x80",     std::string("\0\xE0", 2),
    "\xEF\xBB\xBF",       "\xE2\x80\x93", "\xC0\xFE" "a", "\xEF\xBC\x8D", std::string("\0\0\0", 3),
    "\xBE\xD6\xB5"};
// clang-format on

std::string Expected(const std::string& text, int from, int to) {
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  if (from < 0) from = reference::Detect(bytes).charset;
  if (from == to) return text;  // copied unchanged
  const auto converted = reference::Convert(bytes, from, to);
  return {converted.bytes.begin(), converted.bytes.end()};
}

class ShortInputs : public ::testing::TestWithParam<int> {};

// Each output charset; every input charset and autodetection, one batch run
// each, over one file per short input.
TEST_P(ShortInputs, ConvertLikeThePlainReference) {
  const int to = GetParam();
  TempDir dir;
  const fs::path in = dir / "in";
  fs::create_directories(in);
  for (std::size_t k = 0; k < kShortInputs.size(); ++k)
    WriteBytes(in / (std::to_string(k) + ".txt"), kShortInputs[k]);

  for (int from = -1; from < 8; ++from) {
    const fs::path out = dir / ("out" + std::to_string(from));
    const ProgramResult run = Execute(CliLaunch({"batch", "--from", from < 0 ? "auto" : std::to_string(from),
                                                 "--to", std::to_string(to), in.string(), out.string()}));
    ASSERT_EQ(run.exit_code, 0) << from << " -> " << to << "\n" << run.err;
    for (std::size_t k = 0; k < kShortInputs.size(); ++k) {
      const std::string name = std::to_string(k) + ".txt";
      EXPECT_EQ(ReadBytes(out / name), Expected(kShortInputs[k], from, to))
          << from << " -> " << to << ", input " << k;
    }
  }
  EXPECT_EQ(LeftoverTemporaryFiles(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Faults, ShortInputs, ::testing::Range(0, 8),
                         [](const auto& info) { return "To" + std::to_string(info.param); });

TEST(HugeInput, FourGibibyteSparseFileStreamsInBoundedMemory) {
  TempDir dir;
  const fs::path input = dir / "huge";
  const std::string head = "\xD0iauli\xF8 ";
  const std::string tail = "\xC0\xFEuolas";
  constexpr off_t kSize = off_t{4} << 30;
  {
    const int fd = open(input.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    // Past 2^32: no position may be counted in 32 bits.
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), kSize - static_cast<off_t>(tail.size())),
              static_cast<ssize_t>(tail.size()));
    close(fd);
  }
  ASSERT_EQ(fs::file_size(input), static_cast<std::uintmax_t>(kSize));

  // Detected (one pass), then converted (another); the NUL bytes between
  // are dropped, so the output is small, and each is counted in 64 bits.
  const ProgramResult run =
      Execute(CliLaunch({"convert", "--to", "utf-8", input.string(), (dir / "out").string()}));

  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err,
            "Autodetected charset: Windows-1257 / IBM Baltic RIM ; Latin-7 / ISO-8859-13\n"
            "Conversion completed.\nNumber of replaced letters: 4\n" +
                std::to_string(kSize - static_cast<off_t>(head.size() + tail.size())) +
                " characters left out or changed (first at byte 8)\n");
  EXPECT_EQ(ReadBytes(dir / "out"), "\xC5\xA0iauli\xC5\xB3 \xC4\x84\xC5\xBEuolas");
  // Far below the file's size; the sanitizer's shadow memory and quarantine
  // come on top in that build.
  const long limit_kib = UnderAddressSanitizer() ? 384 * 1024 : 64 * 1024;
  EXPECT_LT(run.max_rss_kib, limit_kib);
  RecordProperty("max_rss_kib", std::to_string(run.max_rss_kib));
}

}  // namespace
}  // namespace trelvane::faults
