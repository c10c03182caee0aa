// Throughput of detection and of every conversion path, once per kernel set
// the CPU runs, on 64 MiB inputs; memcpy is the ceiling and glibc iconv the
// rival. After the usual output a summary table gives MB/s, the share of the
// memcpy figure measured in the same run, and the targets.

#include <benchmark/benchmark.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "trelvane/byte_order_mark.h"
#include "trelvane/careful_detect.h"
#include "trelvane/charsets.h"
#include "trelvane/convert.h"
#include "trelvane/detect.h"
#include "trelvane/kernels.h"

namespace trelvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kDefaultInputMiB = 64;
// What a reader of a large file might hand over at a time.
constexpr std::size_t kChunkSize = std::size_t{64} << 10;
constexpr std::size_t kBlockSize = std::size_t{128} << 10;

// "memcpy/<size>MiB": the line every other one is set against.
std::string& BaselineName() {
  static std::string name;
  return name;
}

// Counts and forgets: the figures are the engine's, not those of a copy
// into a growing vector.
class CountingSink final : public ByteSink {
 public:
  bool Write(std::span<const std::uint8_t> bytes) override {
    count_ += bytes.size();
    return true;
  }
  std::uint64_t count() const { return count_; }

 private:
  std::uint64_t count_ = 0;
};

std::string Tag(CharsetIndex charset) {
  switch (charset) {
    case kAscii:
      return "ascii";
    case kCp775:
      return "775";
    case kCp770:
      return "770";
    case kKbl:
      return "kbl";
    case kWindows1257:
      return "1257";
    case kIso8859_4:
      return "8859-4";
    case kUtf8Bom:
      return "utf8bom";
    case kUtf8:
      return "utf8";
    default:
      return "?";
  }
}

// prose: the sample repeated. dense: a letter in every 4 bytes. ascii: the
// sample without diacritics (the same bytes whatever the declared charset).
// random: uniform bytes. sample: one copy of the sample, for the cost of a
// call on a small file.
enum class Text { kProse, kDense, kAscii, kRandom, kSample };

std::string TextName(Text text) {
  switch (text) {
    case Text::kProse:
      return "prose";
    case Text::kDense:
      return "dense";
    case Text::kAscii:
      return "ascii";
    case Text::kRandom:
      return "random";
    case Text::kSample:
      return "sample";
  }
  return "?";
}

Bytes Convert(const Bytes& input, CharsetIndex from, CharsetIndex to) {
  VectorSink sink;
  static_cast<void>(ConvertBuffer(input, from, to, sink));  // a VectorSink takes every write
  return std::move(sink.bytes());
}

// Whole copies of `unit`, then a cut one, `size` bytes in all. UTF-8 is cut
// before a character and padded with line feeds.
Bytes Repeat(const Bytes& unit, std::size_t size, bool utf8) {
  Bytes out;
  out.reserve(size);
  while (out.size() + unit.size() <= size) out.insert(out.end(), unit.begin(), unit.end());
  std::size_t rest = size - out.size();
  if (utf8)
    while (rest > 0 && (unit[rest] & 0xC0) == 0x80) --rest;
  out.insert(out.end(), unit.begin(), unit.begin() + static_cast<std::ptrdiff_t>(rest));
  out.resize(size, '\n');
  return out;
}

// Units of four bytes, each holding one letter at a random place among
// lower-case ASCII letters and spaces. The UTF-8 letter takes two of the four.
Bytes MakeDense(CharsetIndex charset, std::size_t size) {
  static constexpr char kFiller[] = "abdegijklmnoprstuvyz ";
  std::mt19937 random(775);
  Bytes out;
  out.reserve(size + 4);
  const bool utf8 = IsUtf8(charset);
  while (out.size() < size) {
    const int column = static_cast<int>(random() % kLetterCount);
    const int width = utf8 ? 2 : 1;
    const int place = static_cast<int>(random() % static_cast<unsigned>(5 - width));
    for (int k = 0; k < 4 - width + 1; ++k) {
      if (k == place) {
        if (utf8) {
          out.push_back(LetterCode(kUtf8LeadRow, column));
          out.push_back(LetterCode(kUtf8TrailRow, column));
        } else {
          out.push_back(LetterCode(charset, column));
        }
      } else {
        out.push_back(static_cast<std::uint8_t>(kFiller[random() % (sizeof kFiller - 1)]));
      }
    }
  }
  // A cut letter at the end would only be dropped; keep whole units.
  out.resize(size - size % 4);
  out.resize(size, ' ');
  return out;
}

Bytes MakeRandom(std::size_t size) {
  std::mt19937_64 random(1257);
  Bytes out(size);
  for (std::size_t i = 0; i + 8 <= size; i += 8) {
    const std::uint64_t word = random();
    std::memcpy(out.data() + i, &word, 8);
  }
  return out;
}

Bytes WithBom(Bytes body) {
  body.insert(body.begin(), std::begin(kByteOrderMark), std::end(kByteOrderMark));
  body.resize(body.size() - 3);
  return body;
}

// Every input is built once, before the first measurement, and kept.
class Corpus {
 public:
  Corpus(Bytes sample, std::size_t size) : sample_(std::move(sample)), size_(size) {}

  const Bytes& Get(CharsetIndex charset, Text text) {
    if (text == Text::kAscii || text == Text::kRandom) charset = kAscii;
    const auto key = std::make_pair(charset, text);
    auto found = inputs_.find(key);
    if (found == inputs_.end()) found = inputs_.emplace(key, Build(charset, text)).first;
    return found->second;
  }

 private:
  Bytes Build(CharsetIndex charset, Text text) {
    switch (text) {
      case Text::kSample:
        return charset == kUtf8 ? sample_ : Convert(sample_, kUtf8, charset);
      case Text::kProse:
        if (charset == kUtf8) return Repeat(sample_, size_, true);
        if (charset == kUtf8Bom) return WithBom(Get(kUtf8, Text::kProse));
        return Repeat(Get(charset, Text::kSample), size_, false);
      case Text::kDense:
        if (charset == kUtf8 || charset == kWindows1257) return MakeDense(charset, size_);
        if (charset == kUtf8Bom) return WithBom(Get(kUtf8, Text::kDense));
        return Convert(Get(kWindows1257, Text::kDense), kWindows1257, charset);
      case Text::kAscii:
        return Repeat(Get(kAscii, Text::kSample), size_, false);
      case Text::kRandom:
        return MakeRandom(size_);
    }
    return {};
  }

  Bytes sample_;
  std::size_t size_;
  std::map<std::pair<CharsetIndex, Text>, Bytes> inputs_;
};

void SetBytes(benchmark::State& state, std::size_t size) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

bool Select(benchmark::State& state, const std::string& kernel) {
  if (UseKernel(kernel)) return true;
  state.SkipWithError("kernel not supported on this CPU");
  return false;
}

void RunMemcpy(benchmark::State& state, const Bytes& input) {
  Bytes target(input.size(), 1);  // touched once, so no page faults are timed
  for (auto _ : state) {
    std::memcpy(target.data(), input.data(), input.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, input.size());
}

// The engine writes into a small buffer that stays in cache, so this is the
// ceiling closer to its own pattern: read everything, write a reused block.
void RunMemcpyBlocks(benchmark::State& state, const Bytes& input) {
  Bytes block(kBlockSize);
  for (auto _ : state) {
    for (std::size_t offset = 0; offset < input.size(); offset += kBlockSize) {
      const std::size_t size = std::min(kBlockSize, input.size() - offset);
      std::memcpy(block.data(), input.data() + offset, size);
      benchmark::DoNotOptimize(block.data());
      benchmark::ClobberMemory();
    }
  }
  SetBytes(state, input.size());
}

void RunDetect(benchmark::State& state, const Bytes& input, const std::string& kernel) {
  if (!Select(state, kernel)) return;
  ByteHistogram histogram;
  CharsetScores scores;
  CharsetIndex found = kAutodetect;
  for (auto _ : state) {
    found = DetectCharset(input, histogram, scores);
    benchmark::DoNotOptimize(found);
  }
  SetBytes(state, input.size());
  state.SetLabel("found " + Tag(found));
}

void RunDetectChunks(benchmark::State& state, const Bytes& input, const std::string& kernel) {
  if (!Select(state, kernel)) return;
  CharsetDetector detector;
  CharsetIndex found = kAutodetect;
  for (auto _ : state) {
    detector.Reset();
    for (std::size_t offset = 0; offset < input.size(); offset += kChunkSize)
      detector.Feed({input.data() + offset, std::min(kChunkSize, input.size() - offset)});
    found = detector.Finish();
    benchmark::DoNotOptimize(found);
  }
  SetBytes(state, input.size());
  state.SetLabel("found " + Tag(found));
}

void RunCareful(benchmark::State& state, const Bytes& input, std::size_t chunk_size,
                const std::string& kernel) {
  if (!Select(state, kernel)) return;
  CarefulDetector detector;
  CharsetIndex found = kAutodetect;
  for (auto _ : state) {
    detector.Reset();
    for (std::size_t offset = 0; offset < input.size(); offset += chunk_size)
      detector.Feed({input.data() + offset, std::min(chunk_size, input.size() - offset)});
    found = detector.Finish().charset;
    benchmark::DoNotOptimize(found);
  }
  SetBytes(state, input.size());
  state.SetLabel("found " + Tag(found));
}

void RunConvert(benchmark::State& state, const Bytes& input, CharsetIndex from, CharsetIndex to,
                const std::string& kernel) {
  if (!Select(state, kernel)) return;
  CountingSink sink;
  for (auto _ : state) {
    const ConvertResult result = ConvertBuffer(input, from, to, sink);
    benchmark::DoNotOptimize(result);
  }
  SetBytes(state, input.size());
  const double out_per_in =
      static_cast<double>(sink.count()) / static_cast<double>(input.size() * state.iterations());
  state.SetLabel("out/in " + std::to_string(out_per_in).substr(0, 4));
}

void RunConvertChunks(benchmark::State& state, const Bytes& input, CharsetIndex from, CharsetIndex to,
                      const std::string& kernel) {
  if (!Select(state, kernel)) return;
  CountingSink sink;
  for (auto _ : state) {
    StreamConverter converter(from, to, sink);
    for (std::size_t offset = 0; offset < input.size(); offset += kChunkSize)
      converter.Feed({input.data() + offset, std::min(kChunkSize, input.size() - offset)});
    converter.Finish();
    benchmark::DoNotOptimize(converter.replaced_letter_count());
  }
  SetBytes(state, input.size());
}

// Whole-code-page conversion (every character through Unicode), on each
// kernel: the vector kernels take whole blocks, the plain loop the rest.
void RunWhole(benchmark::State& state, const Bytes& input, CharsetIndex from, CharsetIndex to,
              const std::string& kernel) {
  if (!Select(state, kernel)) return;
  ConversionOptions options;
  options.all_characters = true;
  CountingSink sink;
  for (auto _ : state) {
    const ConvertResult result = ConvertBuffer(input, from, to, sink, options);
    benchmark::DoNotOptimize(result);
  }
  SetBytes(state, input.size());
  const double out_per_in =
      static_cast<double>(sink.count()) / static_cast<double>(input.size() * state.iterations());
  state.SetLabel("out/in " + std::to_string(out_per_in).substr(0, 4));
}

// The line-ending choice on top of a conversion, on the kernel a conversion
// chooses by default: keep beside lf and crlf shows what the stage costs.
void RunLineEndings(benchmark::State& state, const Bytes& input, CharsetIndex from, CharsetIndex to,
                    LineEndings line_endings) {
  if (!Select(state, std::string(AvailableKernelNames().front()))) return;
  ConversionOptions options;
  options.line_endings = line_endings;
  CountingSink sink;
  std::int64_t changed = 0;
  for (auto _ : state) {
    const ConvertResult result = ConvertBuffer(input, from, to, sink, options);
    changed = result.line_endings.changed;
    benchmark::DoNotOptimize(result);
  }
  SetBytes(state, input.size());
  state.SetLabel(std::to_string(changed) + " line endings changed");
}

// The text with each LF written as CR LF, cut to its size: a DOS file.
Bytes WithCrLf(const Bytes& text) {
  Bytes out;
  out.reserve(text.size() + text.size() / 16);
  for (std::uint8_t byte : text) {
    if (byte == '\n') out.push_back('\r');
    out.push_back(byte);
  }
  out.resize(text.size());
  return out;
}

std::string IconvName(CharsetIndex charset) {
  switch (charset) {
    case kCp775:
      return "CP775";
    case kWindows1257:
      return "CP1257";
    case kIso8859_4:
      return "ISO-8859-4";
    case kUtf8:
      return "UTF-8";
    default:
      return "";
  }
}

// Converts all of `input` through a reused output block. A byte iconv
// refuses is stepped over and counted, so that every run covers all bytes.
std::size_t IconvAll(iconv_t cd, const Bytes& input, Bytes& block) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* in = reinterpret_cast<char*>(const_cast<std::uint8_t*>(input.data()));
  std::size_t in_left = input.size();
  std::size_t skipped = 0;
  while (in_left > 0) {
    char* out = reinterpret_cast<char*>(block.data());
    std::size_t out_left = block.size();
    if (iconv(cd, &in, &in_left, &out, &out_left) != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    ++in;
    --in_left;
    ++skipped;
  }
  return skipped;
}

struct IconvSetup {
  std::string to_code;
  std::size_t skipped = 0;
};

// Plain names first; //TRANSLIT only when the plain target refuses a character.
std::optional<IconvSetup> ChooseIconvTarget(const std::string& from, const std::string& to,
                                            const Bytes& input) {
  Bytes block(kBlockSize);
  std::optional<IconvSetup> best;
  for (const std::string& to_code : {to, to + "//TRANSLIT"}) {
    const iconv_t cd = iconv_open(to_code.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) continue;
    const std::size_t skipped = IconvAll(cd, input, block);
    iconv_close(cd);
    if (!best || skipped < best->skipped) best = IconvSetup{to_code, skipped};
    if (skipped == 0) break;
  }
  return best;
}

void RunIconv(benchmark::State& state, const Bytes& input, const std::string& from, const IconvSetup& setup) {
  const iconv_t cd = iconv_open(setup.to_code.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    state.SkipWithError("iconv_open failed");
    return;
  }
  Bytes block(kBlockSize);
  std::size_t skipped = 0;
  for (auto _ : state) {
    skipped = IconvAll(cd, input, block);
    benchmark::DoNotOptimize(skipped);
  }
  iconv_close(cd);
  SetBytes(state, input.size());
  std::string label = from + " to " + setup.to_code;
  if (skipped > 0) label += ", " + std::to_string(skipped) + " bytes skipped";
  state.SetLabel(label);
}

template <typename Body>
void Add(const std::string& name, Body body) {
  benchmark::RegisterBenchmark(name.c_str(), std::move(body))->Unit(benchmark::kMillisecond);
}

std::string PathName(CharsetIndex from, CharsetIndex to) {
  switch (SelectConversionPath(from, to)) {
    case ConversionPath::kRecode:
      return "recode";
    case ConversionPath::kEncode:
      return "encode";
    case ConversionPath::kDecode:
      return "decode";
    case ConversionPath::kBomStrip:
      return "bomstrip";
    case ConversionPath::kBomAdd:
      return "bomadd";
    case ConversionPath::kLineEndings:
      return "lines";
    case ConversionPath::kNone:
      break;
  }
  return "none";
}

struct Case {
  CharsetIndex from;
  CharsetIndex to;
  Text text;
};

std::vector<Case> ConversionCases() {
  std::vector<Case> cases;
  auto add = [&](CharsetIndex from, CharsetIndex to, std::initializer_list<Text> texts) {
    for (Text text : texts) cases.push_back({from, to, text});
  };
  const auto all = {Text::kProse, Text::kDense, Text::kAscii, Text::kRandom};
  add(kWindows1257, kCp775, all);
  add(kCp775, kWindows1257, {Text::kProse, Text::kDense});
  add(kCp770, kKbl, {Text::kProse});
  add(kKbl, kCp770, {Text::kProse});
  add(kIso8859_4, kWindows1257, {Text::kProse});
  add(kWindows1257, kAscii, {Text::kProse});
  for (CharsetIndex from = kAscii; from <= kIso8859_4; ++from) {
    add(from, kUtf8, {Text::kProse});
    add(from, kUtf8Bom, {Text::kProse});
  }
  add(kWindows1257, kUtf8, {Text::kDense, Text::kAscii, Text::kRandom});
  add(kCp775, kUtf8, {Text::kDense});
  for (CharsetIndex to = kAscii; to <= kIso8859_4; ++to) add(kUtf8, to, {Text::kProse});
  add(kUtf8Bom, kWindows1257, {Text::kProse});
  add(kUtf8Bom, kCp775, {Text::kProse});
  add(kUtf8, kWindows1257, {Text::kDense, Text::kAscii, Text::kRandom});
  add(kUtf8, kCp775, {Text::kDense});
  add(kUtf8Bom, kUtf8, {Text::kProse, Text::kAscii, Text::kRandom});
  add(kUtf8, kUtf8Bom, {Text::kProse, Text::kAscii, Text::kRandom});
  // One small file per main path: what a call costs beyond its bytes.
  add(kWindows1257, kCp775, {Text::kSample});
  add(kWindows1257, kUtf8, {Text::kSample});
  add(kUtf8, kWindows1257, {Text::kSample});
  return cases;
}

void RegisterAll(Corpus& corpus) {
  const Bytes& prose = corpus.Get(kUtf8, Text::kProse);
  Add(BaselineName(), [&prose](benchmark::State& s) { RunMemcpy(s, prose); });
  Add("memcpy/128KiB-blocks", [&prose](benchmark::State& s) { RunMemcpyBlocks(s, prose); });

  const std::vector<std::pair<CharsetIndex, Text>> detect_inputs = {
      {kCp775, Text::kProse},       {kCp770, Text::kProse},       {kKbl, Text::kProse},
      {kWindows1257, Text::kProse}, {kIso8859_4, Text::kProse},   {kUtf8, Text::kProse},
      {kWindows1257, Text::kDense}, {kUtf8, Text::kDense},        {kAscii, Text::kAscii},
      {kAscii, Text::kRandom},      {kWindows1257, Text::kSample}};

  for (std::string_view kernel_name : AvailableKernelNames()) {
    const std::string kernel(kernel_name);
    for (const auto& [charset, text] : detect_inputs) {
      const Bytes& input = corpus.Get(charset, text);
      const std::string what =
          (text == Text::kRandom ? std::string("any") : Tag(charset)) + "/" + TextName(text);
      Add("detect/" + what + "/" + kernel,
          [&input, kernel](benchmark::State& s) { RunDetect(s, input, kernel); });
    }
    for (CharsetIndex charset : {kWindows1257, kUtf8}) {
      const Bytes& input = corpus.Get(charset, Text::kProse);
      Add("detect-chunks/" + Tag(charset) + "/prose/" + kernel,
          [&input, kernel](benchmark::State& s) { RunDetectChunks(s, input, kernel); });
    }
    for (const auto& [charset, text] : detect_inputs) {
      const Bytes& input = corpus.Get(charset, text);
      const std::string what =
          (text == Text::kRandom ? std::string("any") : Tag(charset)) + "/" + TextName(text);
      Add("careful/" + what + "/" + kernel,
          [&input, kernel](benchmark::State& s) { RunCareful(s, input, input.size() + 1, kernel); });
    }
    for (CharsetIndex charset : {kWindows1257, kUtf8}) {
      const Bytes& input = corpus.Get(charset, Text::kProse);
      Add("careful-chunks/" + Tag(charset) + "/prose/" + kernel,
          [&input, kernel](benchmark::State& s) { RunCareful(s, input, kChunkSize, kernel); });
    }

    for (const Case& c : ConversionCases()) {
      const Bytes& input = corpus.Get(c.from, c.text);
      Add(PathName(c.from, c.to) + "/" + Tag(c.from) + "->" + Tag(c.to) + "/" + TextName(c.text) + "/" +
              kernel,
          [&input, c, kernel](benchmark::State& s) { RunConvert(s, input, c.from, c.to, kernel); });
    }
    for (const auto& pair : {std::pair{kWindows1257, kUtf8}, std::pair{kUtf8, kWindows1257}}) {
      const CharsetIndex from = pair.first;
      const CharsetIndex to = pair.second;
      const Bytes& input = corpus.Get(from, Text::kProse);
      Add(PathName(from, to) + "-chunks/" + Tag(from) + "->" + Tag(to) + "/prose/" + kernel,
          [&input, from, to, kernel](benchmark::State& s) { RunConvertChunks(s, input, from, to, kernel); });
    }
  }

  const std::vector<Case> whole_cases = {
      {kWindows1257, kUtf8, Text::kProse},  {kWindows1257, kUtf8, Text::kDense},
      {kCp775, kUtf8, Text::kProse},        {kUtf8, kWindows1257, Text::kProse},
      {kUtf8, kWindows1257, Text::kDense},  {kUtf8, kCp775, Text::kProse},
      {kWindows1257, kCp775, Text::kProse}, {kUtf8, kUtf8Bom, Text::kProse}};
  for (const Case& c : whole_cases) {
    const Bytes& input = corpus.Get(c.from, c.text);
    for (std::string_view kernel_name : AvailableKernelNames()) {
      const std::string kernel(kernel_name);
      Add("whole-" + PathName(c.from, c.to) + "/" + Tag(c.from) + "->" + Tag(c.to) + "/" + TextName(c.text) +
              "/" + kernel,
          [&input, c, kernel](benchmark::State& s) { RunWhole(s, input, c.from, c.to, kernel); });
    }
  }

  // Line endings: a DOS file in 775 to UTF-8, the Unix prose in UTF-8 to
  // 775, and the DOS file into itself (the stage alone).
  static const Bytes dos_775 = WithCrLf(corpus.Get(kCp775, Text::kProse));
  const Bytes& unix_utf8 = corpus.Get(kUtf8, Text::kProse);
  const struct {
    const Bytes* input;
    CharsetIndex from, to;
    const char* text;
  } line_cases[] = {{&dos_775, kCp775, kUtf8, "dos"},
                    {&unix_utf8, kUtf8, kCp775, "prose"},
                    {&dos_775, kCp775, kCp775, "dos"}};
  for (const auto& c : line_cases)
    for (LineEndings line_endings : {LineEndings::kKeep, LineEndings::kLf, LineEndings::kCrLf}) {
      if (c.from == c.to && line_endings == LineEndings::kKeep) continue;  // a copy, no conversion
      const Bytes& input = *c.input;
      Add("lines-" + std::string(LineEndingsName(line_endings)) + "/" + Tag(c.from) + "->" + Tag(c.to) + "/" +
              c.text + "/default",
          [&input, c, line_endings](benchmark::State& s) {
            RunLineEndings(s, input, c.from, c.to, line_endings);
          });
    }

  const std::vector<Case> iconv_cases = {
      {kWindows1257, kUtf8, Text::kProse},  {kCp775, kUtf8, Text::kProse},
      {kIso8859_4, kUtf8, Text::kProse},    {kUtf8, kWindows1257, Text::kProse},
      {kWindows1257, kCp775, Text::kProse}, {kUtf8, kUtf8, Text::kProse},
      {kWindows1257, kUtf8, Text::kDense},  {kUtf8, kWindows1257, Text::kDense},
      {kUtf8, kCp775, Text::kProse}};
  for (const Case& c : iconv_cases) {
    const Bytes& input = corpus.Get(c.from, c.text);
    const std::string from = IconvName(c.from);
    const std::optional<IconvSetup> setup = ChooseIconvTarget(from, IconvName(c.to), input);
    if (!setup) {
      std::fprintf(stderr, "iconv cannot convert %s to %s; left out\n", from.c_str(),
                   IconvName(c.to).c_str());
      continue;
    }
    Add("iconv/" + Tag(c.from) + "->" + Tag(c.to) + "/" + TextName(c.text),
        [&input, from, setup = *setup](benchmark::State& s) { RunIconv(s, input, from, setup); });
  }
}

// Figures of one run, for the summary.
struct Figure {
  std::string name;
  double bytes_per_second = 0;
};

// The console output plus a share of memcpy on every line, and a record of
// the rates for the summary.
class SummaryReporter final : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a saved log stays plain text.
  SummaryReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown = runs;
    for (Run& run : shown) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const auto rate = run.counters.find("bytes_per_second");
      if (rate == run.counters.end()) continue;
      const std::string name = run.benchmark_name();
      const double bytes_per_second = rate->second.value;
      if (name == BaselineName()) baseline_ = std::max(baseline_, bytes_per_second);
      if (baseline_ > 0) run.counters["memcpy%"] = benchmark::Counter(100.0 * bytes_per_second / baseline_);
      Record(name, bytes_per_second);
    }
    ConsoleReporter::ReportRuns(shown);
  }

  void PrintSummary() const;

 private:
  // Repetitions keep the best figure.
  void Record(const std::string& name, double bytes_per_second) {
    for (Figure& figure : figures_)
      if (figure.name == name) {
        figure.bytes_per_second = std::max(figure.bytes_per_second, bytes_per_second);
        return;
      }
    figures_.push_back({name, bytes_per_second});
  }

  const Figure* Find(const std::string& name) const {
    for (const Figure& figure : figures_)
      if (figure.name == name) return &figure;
    return nullptr;
  }

  double baseline_ = 0;
  std::vector<Figure> figures_;
};

std::vector<std::string> SplitName(const std::string& name) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t slash; (slash = name.find('/', start)) != std::string::npos; start = slash + 1)
    parts.push_back(name.substr(start, slash - start));
  parts.push_back(name.substr(start));
  return parts;
}

// MB/s (10^6 bytes of input per second) that a path must reach.
double TargetOf(const std::string& path) {
  if (path == "whole-encode" || path == "whole-decode") return 1000;
  const std::string kind = path.substr(0, path.find('-'));
  if (kind == "detect" || kind == "recode") return 2500;
  if (kind == "encode" || kind == "decode" || kind == "careful") return 1000;
  return 0;
}

// The iconv run on the same bytes: BOM forms compare with plain UTF-8, the
// BOM paths with iconv's UTF-8 to UTF-8.
std::string IconvPartner(const std::vector<std::string>& parts) {
  std::string conversion = parts[1];
  if (parts[0].rfind("bom", 0) == 0 || parts[0].rfind("whole-bom", 0) == 0) conversion = "utf8->utf8";
  for (std::size_t at; (at = conversion.find("utf8bom")) != std::string::npos;)
    conversion.replace(at, 7, "utf8");
  return "iconv/" + conversion + "/" + parts[2];
}

void SummaryReporter::PrintSummary() const {
  constexpr double kMega = 1e6;
  constexpr double kIconvFactor = 5;
  constexpr double kWholeIconvFactor = 3;
  std::printf("\nSummary: MB/s = 10^6 input bytes per second; memcpy = %s in this run.\n",
              BaselineName().c_str());
  std::printf(
      "Targets: detect, recode >= 2500 MB/s; encode, decode, whole-encode, "
      "whole-decode, careful >= 1000 MB/s; >= %gx iconv on the same bytes (whole-*: %gx).\n\n",
      kIconvFactor, kWholeIconvFactor);
  std::printf("| benchmark | MB/s | x memcpy | target MB/s | x iconv | meets |\n");
  std::printf("|---|---:|---:|---:|---:|---|\n");
  for (const Figure& figure : figures_) {
    const std::vector<std::string> parts = SplitName(figure.name);
    const double mb_per_second = figure.bytes_per_second / kMega;
    std::string share = "-";
    if (baseline_ > 0) share = std::to_string(figure.bytes_per_second / baseline_).substr(0, 4);
    double target = 0;
    std::string versus = "-";
    std::string meets = "";
    const bool engine = parts.size() == 4;
    if (engine && parts[2] != "sample") {
      target = TargetOf(parts[0]);
      bool ok = target == 0 || mb_per_second >= target;
      if (const Figure* rival = Find(IconvPartner(parts))) {
        const double factor = figure.bytes_per_second / rival->bytes_per_second;
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", factor);
        versus = text;
        // Whole-code-page conversion does what iconv does; the letter paths do less.
        ok = ok && factor >= (parts[0].rfind("whole", 0) == 0 ? kWholeIconvFactor : kIconvFactor);
      }
      if (target > 0 || versus != "-") meets = ok ? "yes" : "NO";
    }
    char target_text[16] = "-";
    if (target > 0) std::snprintf(target_text, sizeof target_text, "%.0f", target);
    std::printf("| %s | %.0f | %s | %s | %s | %s |\n", figure.name.c_str(), mb_per_second, share.c_str(),
                target_text, versus.c_str(), meets.c_str());
  }
}

std::optional<Bytes> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace
}  // namespace trelvane

int main(int argc, char** argv) {
  // A short minimum time keeps the whole run to a few minutes; a later
  // --benchmark_min_time on the command line overrides it.
  std::vector<char*> args(argv, argv + argc);
  std::string min_time = "--benchmark_min_time=0.2";
  args.insert(args.begin() + 1, min_time.data());
  std::string sample_path = TRELVANE_BENCH_SAMPLE;
  std::size_t input_mib = trelvane::kDefaultInputMiB;
  for (auto it = args.begin() + 1; it != args.end();) {
    const std::string_view arg = *it;
    if (arg.rfind("--sample=", 0) == 0) {
      sample_path = std::string(arg.substr(9));
    } else if (arg.rfind("--input_mib=", 0) == 0) {
      input_mib = std::strtoull(std::string(arg.substr(12)).c_str(), nullptr, 10);
      if (input_mib == 0) {
        std::fprintf(stderr, "--input_mib needs a size of at least 1\n");
        return 1;
      }
    } else {
      ++it;
      continue;
    }
    it = args.erase(it);
  }
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  std::optional<trelvane::Bytes> sample = trelvane::ReadFile(sample_path);
  if (!sample || sample->empty()) {
    std::fprintf(stderr, "cannot read the sample text %s (--sample=FILE)\n", sample_path.c_str());
    return 1;
  }
  std::fprintf(stderr, "building the inputs from %s ...\n", sample_path.c_str());
  trelvane::BaselineName() = "memcpy/" + std::to_string(input_mib) + "MiB";
  trelvane::Corpus corpus(std::move(*sample), input_mib << 20);
  trelvane::RegisterAll(corpus);

  trelvane::SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSummary();
  benchmark::Shutdown();
  return 0;
}
