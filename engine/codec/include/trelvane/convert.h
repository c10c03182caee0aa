// The five conversion paths between two different charsets. Only the 18
// letters (and, out of UTF-8, nine dashes) are translated; what becomes of
// every other byte is fixed per path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "trelvane/byte_sink.h"
#include "trelvane/charsets.h"
#include "trelvane/code_pages.h"
#include "trelvane/line_endings.h"
#include "trelvane/output_block.h"

namespace trelvane {

enum class ConversionPath {
  kNone,         // equal or invalid charsets: nothing to convert
  kDecode,       // UTF-8 (with or without BOM) to single-byte
  kRecode,       // single-byte to single-byte
  kBomStrip,     // UTF-8 BOM to UTF-8
  kBomAdd,       // UTF-8 to UTF-8 BOM
  kEncode,       // single-byte to UTF-8 (with or without BOM)
  kLineEndings,  // equal charsets, line endings changed: the bytes pass as
                 // they are through the line-ending rule alone
};

/// The path for a pair of charsets 0..7; kNone when they are equal or one of
/// them is not a charset.
ConversionPath SelectConversionPath(CharsetIndex input, CharsetIndex output);

/// How a conversion treats the characters other than the letters.
struct ConversionOptions {
  /// Off: the letter paths, byte for byte. On: whole-code-page conversion,
  /// which keeps every character through Unicode: each character of the
  /// input is written as itself where the output has a place for it, and
  /// as '?' (counted as left out) where it has none. The 18 letters come out
  /// as on the letter paths (into ASCII they lose their diacritics), and so
  /// do the nine dashes ('-') where the output has no place for them. A byte the input
  /// code page leaves undefined (ASCII 0x80..0xFF, the gaps of
  /// Windows-1257) and ill-formed UTF-8 are counted as left out: they
  /// become U+FFFD in UTF-8 output and nothing in single-byte output. NUL
  /// bytes are kept on every path. As on the letter paths, a byte order
  /// mark at the start of UTF-8 input is dropped and UTF-8 BOM output
  /// begins with exactly one.
  bool all_characters = false;
  /// The code pages meant by the single-byte charsets (772, 774 or 775 for
  /// 772/774/775 ...); one that does not belong to the charset in use is
  /// ignored for the charset's default (DefaultCodePage).
  std::optional<CodePage> input_code_page;
  std::optional<CodePage> output_code_page;
  /// The line-ending rule applied to the output (line_endings.h). kKeep
  /// adds no stage: every byte as without it.
  LineEndings line_endings = LineEndings::kKeep;
};

/// One conversion, decided once: the two charsets, the path between them
/// and the code pages they stand for. The converters take it as it is and
/// decide nothing again.
struct Conversion {
  CharsetIndex input = kAscii;
  CharsetIndex output = kAscii;
  ConversionPath path = ConversionPath::kNone;
  ConversionOptions options;
  /// CodePageFor each charset and the page the options name for it: what
  /// whole-code-page conversion reads and writes.
  std::optional<CodePage> input_page;
  std::optional<CodePage> output_page;
};

/// The conversion from `input` to `output` with `options`. Its path is as
/// above; with all_characters two single-byte charsets convert when their
/// code pages differ (775 to 772 has a path, 775 to 775 has none). Equal
/// charsets with a line-ending choice other than kKeep have the path
/// kLineEndings where they would have none.
Conversion ChooseConversion(CharsetIndex input, CharsetIndex output, const ConversionOptions& options = {});

/// ChooseConversion(input, output, options).path.
ConversionPath SelectConversionPath(CharsetIndex input, CharsetIndex output,
                                    const ConversionOptions& options);

namespace detail {
class WholeConverter;
struct RecodeTable;
struct EncodeTable;
struct DecodeTable;
}  // namespace detail

/// A sink that collects everything in memory.
class VectorSink final : public ByteSink {
 public:
  bool Write(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

/// What a conversion did to the text beyond the letters (and, out of UTF-8,
/// the dashes) that it translates. Both counts are 0 for a text of ASCII,
/// letters and dashes only. Per path:
/// - decode: every NUL byte, and every non-ASCII character other than a
///   letter or a dash, is left out (a byte that belongs to no well-formed
///   sequence counts as one character);
/// - encode: NUL bytes and high bytes written as nothing are left out; a
///   high byte that is no letter of the input charset but is written as a
///   Windows-1257 letter is changed;
/// - recode: a high byte that is no letter of the input charset passes
///   through unchanged and is changed (it means something else, or nothing,
///   in the output charset);
/// - BOM strip and BOM add: NUL bytes are left out.
/// On every path out of UTF-8, a byte order mark that opens the input is
/// no text: it is skipped and not counted (UTF-8 BOM output has one mark).
/// Modes that write a substitute ('?', U+FFFD) count it as left out.
struct LossReport {
  std::int64_t left_out = 0;       // characters of the input missing from the output
  std::int64_t changed = 0;        // kept bytes that stand for another character there
  std::int64_t first_offset = -1;  // input byte offset of the first of them; -1: none

  std::int64_t total() const { return left_out + changed; }
  bool any() const { return total() != 0; }

  /// Adds the counts of a later part of the input that starts at input
  /// offset `offset` (its own first_offset counted from that part's start).
  void Add(const LossReport& part, std::int64_t offset) {
    if (first_offset < 0 && part.first_offset >= 0) first_offset = offset + part.first_offset;
    left_out += part.left_out;
    changed += part.changed;
  }
  /// Counts `count` characters left out at input offset `offset`.
  void NoteLeftOut(std::int64_t offset, std::int64_t count = 1) {
    if (first_offset < 0 && count > 0) first_offset = offset;
    left_out += count;
  }
  /// Counts `count` bytes changed at input offset `offset`.
  void NoteChanged(std::int64_t offset, std::int64_t count = 1) {
    if (first_offset < 0 && count > 0) first_offset = offset;
    changed += count;
  }

  friend bool operator==(const LossReport&, const LossReport&) = default;
};

struct ConvertResult {
  bool ok = true;                          // false: the sink refused a write
  std::int64_t replaced_letter_count = 0;  // ReplacedLetterCount
  LossReport losses;                       // also after a refused write: what was counted
  LineEndingReport line_endings;           // what the line-ending rule changed; no loss
};

class LineEndingStage;

/// Converts input that arrives in chunks of any size, down to one byte, into
/// exactly the bytes and count that the whole buffer would give. Output
/// reaches the sink in blocks; Finish flushes the rest.
class StreamConverter {
 public:
  /// Converts along `conversion`, which ChooseConversion made and whose
  /// path is not kNone.
  StreamConverter(const Conversion& conversion, ByteSink& sink);
  /// The same for ChooseConversion(input, output, options).
  StreamConverter(CharsetIndex input, CharsetIndex output, ByteSink& sink,
                  const ConversionOptions& options = {});
  ~StreamConverter();
  StreamConverter(const StreamConverter&) = delete;
  StreamConverter& operator=(const StreamConverter&) = delete;

  /// Returns false once the sink has refused a write; later calls do nothing.
  bool Feed(std::span<const std::uint8_t> chunk);
  bool Finish();

  ConversionPath path() const { return path_; }
  bool ok() const { return ok_; }
  std::int64_t replaced_letter_count() const { return replaced_; }
  /// Counted over the input fed so far; complete after Finish.
  const LossReport& losses() const { return losses_; }
  /// Complete after Finish (a last CR or 0x1A waits until then).
  LineEndingReport line_endings() const;
  ConvertResult result() const { return {ok_, replaced_, losses_, line_endings()}; }

 private:
  void TakeHead();
  void FeedBody(const std::uint8_t* data, std::size_t size);
  void FeedBlock(const std::uint8_t* data, std::size_t size);
  void FeedDecode(const std::uint8_t* data, std::size_t size);
  void DecodePositions(const std::uint8_t* data, std::size_t positions);
  void Emit(std::span<const std::uint8_t> bytes);
  std::uint8_t* Reserve(std::size_t size);
  void Commit(std::size_t written);
  bool TakeWhole(bool ok);
  bool FinishLines();

  ConversionPath path_;
  CharsetIndex input_;
  CharsetIndex output_;
  std::unique_ptr<LineEndingStage> lines_;  // none for kKeep
  ByteSink& sink_;                          // lines_, or the caller's sink
  bool ok_ = true;
  bool started_ = false;
  bool finished_ = false;
  std::int64_t replaced_ = 0;
  LossReport losses_;
  std::int64_t offset_ = 0;  // input offset of the next byte (decode: position) counted
  // The first three bytes of a UTF-8 input: skipped when they are a byte
  // order mark, converted as text otherwise.
  std::uint8_t head_[3] = {0, 0, 0};
  std::size_t head_size_ = 0;
  bool head_open_ = false;
  unsigned cover_ = 0;  // decode: continuation bytes the last sequence may still own
  // Decode looks two bytes ahead: the last bytes of a chunk wait for the next.
  std::uint8_t pending_[2] = {0, 0};
  std::size_t pending_size_ = 0;
  // The path's table (built once for all converters).
  const detail::RecodeTable* recode_table_ = nullptr;
  const detail::EncodeTable* encode_table_ = nullptr;
  const detail::DecodeTable* decode_table_ = nullptr;
  // Kept in the converter, not on the heap: a call on a small input then
  // takes nothing from the heap, which costs a Windows process most.
  detail::OutputBlock out_;
  std::unique_ptr<detail::WholeConverter> whole_;  // with all_characters, writing into out_
};

/// Converts a whole buffer (a StreamConverter fed once).
[[nodiscard]] ConvertResult ConvertBuffer(std::span<const std::uint8_t> input, CharsetIndex input_charset,
                                          CharsetIndex output_charset, ByteSink& sink,
                                          const ConversionOptions& options = {});

}  // namespace trelvane
