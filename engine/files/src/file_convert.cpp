#include "trelvane/file_convert.h"

#include <optional>
#include <string>

#include "file_reading.h"
#include "file_system.h"
#include "file_writing.h"
#include "temporary_files.h"
#include "trelvane/byte_order_mark.h"
#include "trelvane/utf8_check.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;
using detail::HandleSink;
using detail::InputSource;
using detail::kBlockSize;
using detail::OutputWriter;
using detail::Progress;

// Careful detection of UTF-8 input for a likely charset starts at the first
// block that is not well-formed (see Converting): it reads blocks of this size.
constexpr std::size_t kCarefulBlockSize = std::size_t{1} << 20;

// A new output's bits, less the umask: the input file's, as cp gives them,
// so that private files stay private; what standard input gives is no file's.
unsigned NewFileMode(const FileEndpoint& input, const detail::InputFacts& facts) {
  return input.standard_stream ? 0666 : facts.permissions & 0777;
}

bool SameFile(const FileEndpoint& input, const FileEndpoint& output) {
  if (input.standard_stream || output.standard_stream) return false;
  std::error_code ignored;
  return fs::equivalent(input.path, output.path, ignored);
}

bool HasNul(const FileEndpoint& endpoint) {
  const auto& name = endpoint.path.native();
  return name.find(std::filesystem::path::value_type{}) != std::filesystem::path::string_type::npos;
}

void Fail(ConvertFileResult& result, FileError error, std::error_code system_error) {
  result.error = error;
  result.system_error = system_error;
}

// regular_files_only: what stands at either name is looked at, never opened.
// A missing input and a folder as the input are left to opening it.
bool RefusedAsNoRegularFile(const FileEndpoint& input, const FileEndpoint& output,
                            ConvertFileResult& result) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!input.standard_stream) {
    const fs::file_status status = fs::status(input.path, error);
    if (!error && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status)) {
      Fail(result, FileError::kInputUnreadable, {});
      return true;
    }
  }
  if (!output.standard_stream) {
    const fs::file_status status = fs::status(output.path, error);
    if (!error && fs::exists(status) && !fs::is_regular_file(status)) {
      Fail(result, FileError::kOutputNotRegularFile,
           std::make_error_code(fs::is_directory(status) ? std::errc::is_a_directory
                                                         : std::errc::not_supported));
      return true;
    }
  }
  return false;
}

void CopyUnchanged(InputSource& source, const FileEndpoint& input, const FileEndpoint& output,
                   OutputWriter& writer, Backup* backup, Progress& progress, ConvertFileResult& result) {
  if (SameFile(input, output)) {  // left as it is, and that is no failure
    result.left_alone = true;
    return;
  }
  std::error_code error;
  const bool named = !input.standard_stream;
  if (!writer.Open(output, /*create_directory=*/true, NewFileMode(input, source.facts()), error))
    return Fail(result, FileError::kCopyFailed, error);

  std::error_code write_error;
  const bool copied = source.ForEachBlock(
      [&](std::span<const std::uint8_t> block) { return writer.handle().WriteAll(block, write_error); },
      progress, error);
  if (!copied) {
    if (source.stopped_by_consumer()) return Fail(result, FileError::kCopyFailed, write_error);
    return Fail(result, FileError::kInputUnreadable, error);
  }
  const detail::ModificationTime modified = source.facts().modified;
  source.Close();
  if (!writer.Commit(named ? &modified : nullptr, backup, error)) Fail(result, FileError::kCopyFailed, error);
}

// The charset the input more likely is, when the one used is plainly not
// it: a single-byte charset for well-formed UTF-8 with characters beyond
// ASCII, or UTF-8 for input that is not well-formed UTF-8 and has more
// letters in a single-byte charset than UTF-8 letters. kAutodetect: none.
CharsetIndex LikelyCharset(CharsetIndex used, const Utf8Check& utf8, bool starts_with_bom,
                           const CharsetScores& scores) {
  if (IsSingleByte(used)) {
    if (!utf8.valid() || !utf8.non_ascii()) return kAutodetect;
    return starts_with_bom ? kUtf8Bom : kUtf8;
  }
  if (utf8.valid()) return kAutodetect;
  CharsetIndex likely = kAutodetect;
  std::int64_t best = scores[kUtf8];
  for (CharsetIndex charset = kCp775; charset <= kIso8859_4; ++charset)
    if (scores[charset] > best) {
      likely = charset;
      best = scores[charset];
    }
  return likely;
}

// A conversion along `conversion` into `sink` that also looks at the input
// for a sign of another charset than the one used.
class Converting {
 public:
  Converting(const ConvertFileResult& result, const Conversion& conversion, ByteSink& sink,
             const InputSource& source)
      : converter_(conversion, sink),
        // A detection by the vote has scored the input already.
        score_((!result.detected || result.careful) && IsUtf8(conversion.input)),
        // The scores matter only for input that is not well-formed UTF-8: a
        // regular file, which can be read again, is scored only when it
        // turns out so, and well-formed UTF-8 pays nothing for them.
        score_later_(score_ && source.regular()) {}

  bool Feed(std::span<const std::uint8_t> block) {
    for (std::size_t k = 0; head_size_ < sizeof head_ && k < block.size(); ++k)
      head_[head_size_++] = block[k];
    utf8_.Feed(block);
    if (score_) {
      if (!score_later_) detector_.Feed(block);
      // Careful detection starts at the first block read that is not
      // well-formed UTF-8, so that UTF-8 input pays nothing for it; a file
      // read in one block (up to kCarefulBlockSize) is detected whole.
      if (!careful_ && utf8_.ill_formed()) careful_.emplace();
      if (careful_) careful_->Feed(block);
    }
    return converter_.Feed(block);
  }
  bool Finish() {
    finished_ = converter_.Finish();
    return finished_;
  }
  std::size_t block_size() const { return score_ ? kCarefulBlockSize : kBlockSize; }

  /// Into `result`. After a whole pass, `source` is read once more when the
  /// scores were left for later and are needed, and is left at its start.
  void Report(ConvertFileResult& result, InputSource& source) {
    result.replaced_letter_count = converter_.replaced_letter_count();
    result.losses = converter_.losses();
    result.line_endings = converter_.line_endings();
    if (score_later_ && finished_ && !utf8_.valid()) ScoreAgain(source);
    if (score_) detector_.Finish();
    const bool bom = StartsWithByteOrderMark(std::span(head_, head_size_));
    result.likely_charset =
        LikelyCharset(result.input_charset, utf8_, bom, score_ ? detector_.scores() : result.scores);
    // The vote decides that UTF-8 input is plainly another charset; careful
    // detection, which reads letter pairs, names which one.
    if (IsSingleByte(result.likely_charset) && careful_) {
      const CarefulDetection careful = careful_->Finish();
      if (careful.reason == CarefulReason::kLetterPairs) result.likely_charset = careful.charset;
    }
  }

 private:
  // A second reading that only scores. A failure leaves the scores of what
  // was read, which only name a likely charset.
  void ScoreAgain(InputSource& source) {
    const ProgressCallback unreported;
    Progress progress(unreported, 0);
    std::error_code ignored;
    if (!source.Rewind(ignored)) return;
    source.ForEachBlock(
        [&](std::span<const std::uint8_t> block) {
          detector_.Feed(block);
          return true;
        },
        progress, ignored, /*again=*/true);
  }

  StreamConverter converter_;
  Utf8Check utf8_;
  bool score_;
  bool score_later_;
  bool finished_ = false;  // the whole input went through
  CharsetDetector detector_;
  std::optional<CarefulDetector> careful_;
  std::uint8_t head_[3] = {};
  std::size_t head_size_ = 0;
};

// A large input's output into a regular file is written on a thread of its
// own. Below this size the thread costs more than it saves, and so does
// handing the bytes over for a device or a pipe.
constexpr std::uint64_t kWriteBehindInputSize = std::uint64_t{4} << 20;

bool WriteBehind(const InputSource& source, const OutputWriter& writer) {
  return source.regular() && source.facts().size >= kWriteBehindInputSize && writer.to_regular_file();
}

class DiscardingSink final : public ByteSink {
 public:
  bool Write(std::span<const std::uint8_t>) override { return true; }
};

// The detection a conversion asks for, the vote or careful detection, fed
// and finished alike.
class InputDetection {
 public:
  explicit InputDetection(bool careful) {
    if (careful) careful_.emplace();
  }

  void Feed(std::span<const std::uint8_t> block) {
    if (careful_)
      careful_->Feed(block);
    else
      vote_.Feed(block);
  }

  /// The charset found and the scores it was found by, into `result`.
  void Finish(ConvertFileResult& result) {
    result.detected = true;
    result.careful = careful_.has_value();
    if (careful_) {
      const CarefulDetection careful = careful_->Finish();
      result.input_charset = careful.charset;
      result.scores = careful.scores;
    } else {
      result.input_charset = vote_.Finish();
      result.scores = vote_.scores();
    }
  }

 private:
  CharsetDetector vote_;
  std::optional<CarefulDetector> careful_;  // set for careful detection
};

// Feeds the whole input to `detector`; the input is read again afterwards.
bool Detect(InputSource& source, InputDetection& detector, Progress& progress, ConvertFileResult& result) {
  std::error_code error;
  const bool read = source.ForEachBlock(
      [&](std::span<const std::uint8_t> block) {
        detector.Feed(block);
        return true;
      },
      progress, error, /*again=*/true);
  if (!read) {
    Fail(result, FileError::kInputUnreadable, error);
    return false;
  }
  detector.Finish(result);
  return true;
}

enum class Speculation {
  kFailed,     // the input could not be read: result says so
  kDetected,   // only the detection holds; the input is to be read again
  kCounted,    // detected and counted; the input is to be read again
  kConverted,  // detected and written (or failed writing): result is final
};

// Detection and the conversion in one reading: the conversion starts with
// the charset that the first block alone gives and holds only when the
// whole input gives the same one. When it does not, what was written is
// dropped and the pass has served as the detection. The detection is the
// whole input's either way. `write`: into the output, which must be one
// that is replaced on completion; otherwise only counted. When the
// conversion holds, `chosen` is the one it went along.
Speculation DetectWhileConverting(InputSource& source, const FileEndpoint& input, const FileEndpoint& output,
                                  OutputWriter& writer, const ConvertFileOptions& options, bool careful,
                                  bool write, Progress& progress, ConvertFileResult& result,
                                  std::optional<Conversion>& chosen) {
  InputDetection detector(careful);
  ConvertFileResult guessed = result;
  Conversion guess;
  DiscardingSink nothing;
  std::optional<HandleSink> written;
  std::optional<Converting> converting;
  bool first = true;
  bool refused = false;  // the output refused a write: only detection goes on
  std::error_code error;
  const bool read = source.ForEachBlock(
      [&](std::span<const std::uint8_t> block) {
        detector.Feed(block);
        if (first) {
          first = false;
          InputDetection head(careful);
          head.Feed(block);
          head.Finish(guessed);
          guess = ChooseConversion(guessed.input_charset, guessed.output_charset, options.conversion);
          if (guess.path == ConversionPath::kNone) return true;  // a copy is left to the plain way
          if (write) {
            std::error_code open_error;
            if (!writer.Open(output, /*create_directory=*/false, NewFileMode(input, source.facts()),
                             open_error) ||
                !writer.replacing())
              return true;  // its failure is reported by the plain way
            written.emplace(writer.handle(), WriteBehind(source, writer));
          }
          converting.emplace(guessed, guess, written ? static_cast<ByteSink&>(*written) : nothing, source);
        }
        if (converting && !refused && !converting->Feed(block)) refused = true;
        return true;
      },
      progress, error, /*again=*/true);
  if (!read) {
    Fail(result, FileError::kInputUnreadable, error);
    return Speculation::kFailed;
  }
  detector.Finish(result);
  if (!converting || result.input_charset != guessed.input_charset) {
    converting.reset();
    written.reset();
    if (writer.replacing()) writer.Discard();
    return Speculation::kDetected;
  }
  chosen = guess;
  result.path = guess.path;
  const bool finished = !refused && converting->Finish() && (!written || written->Finish());
  converting->Report(result, source);
  if (!write) return Speculation::kCounted;
  if (!finished) {
    Fail(result, FileError::kOutputNotWritable, written->error());
    return Speculation::kConverted;
  }
  source.Close();
  if (!writer.Commit(nullptr, options.backup, error)) Fail(result, FileError::kOutputNotWritable, error);
  return Speculation::kConverted;
}

// Counts what the conversion would lose, writing nothing; `again`: the
// input is read once more afterwards.
bool CountFirst(InputSource& source, const Conversion& conversion, Progress& progress, bool again,
                ConvertFileResult& result) {
  std::error_code error;
  DiscardingSink nothing;
  Converting counting(result, conversion, nothing, source);
  const bool read =
      source.ForEachBlock([&](std::span<const std::uint8_t> block) { return counting.Feed(block); }, progress,
                          error, again, counting.block_size());
  if (!read) {
    Fail(result, FileError::kInputUnreadable, error);
    return false;
  }
  counting.Finish();
  counting.Report(result, source);
  return true;
}

void Convert(InputSource& source, const FileEndpoint& input, const FileEndpoint& output, OutputWriter& writer,
             const Conversion& conversion, Backup* backup, Progress& progress, ConvertFileResult& result) {
  std::error_code error;
  if (!writer.Open(output, /*create_directory=*/false, NewFileMode(input, source.facts()), error))
    return Fail(result, FileError::kOutputNotWritable, error);

  HandleSink sink(writer.handle(), WriteBehind(source, writer));
  Converting converting(result, conversion, sink, source);
  const bool read =
      source.ForEachBlock([&](std::span<const std::uint8_t> block) { return converting.Feed(block); },
                          progress, error, /*again=*/false, converting.block_size());
  const bool written = read && converting.Finish() && sink.Finish();
  converting.Report(result, source);
  if (!read && !source.stopped_by_consumer()) return Fail(result, FileError::kInputUnreadable, error);
  if (!written) return Fail(result, FileError::kOutputNotWritable, sink.error());
  source.Close();
  if (!writer.Commit(nullptr, backup, error)) Fail(result, FileError::kOutputNotWritable, error);
}

class FileCoreCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "trelvane"; }
  std::string message(int) const override { return "input file is output file"; }
};

}  // namespace

std::error_code OutputIsInputError() {
  static const FileCoreCategory category;
  return {1, category};
}

ConvertFileResult ConvertFile(const FileEndpoint& input, const FileEndpoint& output,
                              SourceCharset input_charset, CharsetIndex output_charset,
                              const ConvertFileOptions& options) {
  ConvertFileResult result;
  result.input_charset = input_charset.charset();
  result.careful = input_charset.careful();
  result.output_charset = output_charset;
  if (!input_charset.valid() || !IsCharset(output_charset)) {
    Fail(result, FileError::kInvalidCharset, std::make_error_code(std::errc::invalid_argument));
    return result;
  }
  // A NUL would cut the name short on its way to the system, so that another
  // file's name would be used; no file has such a name.
  if (HasNul(input)) {
    Fail(result, FileError::kInputMissing, std::make_error_code(std::errc::no_such_file_or_directory));
    return result;
  }
  if (HasNul(output)) {
    Fail(result, FileError::kOutputNotWritable, std::make_error_code(std::errc::no_such_file_or_directory));
    return result;
  }
  if (options.regular_files_only && RefusedAsNoRegularFile(input, output, result)) return result;

  std::error_code error;
  InputSource source;
  if (const FileError opened = source.Open(input, error); opened != FileError::kNone) {
    Fail(result, opened, error);
    return result;
  }
  OutputWriter writer;
  if (!options.dry_run) writer.OpenInPlace(output);
  // Written in place, it would be read while it grows (convert f - >> f).
  if (detail::SameRegularFile(writer.in_place_identity(), source.identity())) {
    Fail(result, FileError::kOutputNotWritable, OutputIsInputError());
    return result;
  }

  const bool detect = input_charset.detected();
  const bool careful = input_charset.careful();
  const bool count_first = options.dry_run || options.refuse_losses;
  const int passes = (detect ? 1 : 0) + (count_first ? 1 : 0) + (options.dry_run ? 0 : 1);
  const std::uint64_t total = source.regular() ? source.facts().size * passes : 0;
  // Detection goes with the next pass when that pass can be taken back: a
  // count, or an output replaced only once complete.
  const bool speculate = detect && (count_first || !writer.in_place());
  Progress progress(options.progress, speculate ? total / passes * (passes - 1) : total);
  bool counted = false;
  std::optional<Conversion> chosen;  // by the detection's pass, when its conversion held
  if (speculate) {
    const bool write = !count_first;
    const Speculation speculation = DetectWhileConverting(source, input, output, writer, options, careful,
                                                          write, progress, result, chosen);
    if (speculation == Speculation::kFailed || speculation == Speculation::kConverted) return result;
    counted = speculation == Speculation::kCounted;
    if (!counted) progress.SetTotal(total);
  } else if (detect) {
    InputDetection detector(careful);
    if (!Detect(source, detector, progress, result)) return result;
  }

  // The input charset is known: the conversion is decided here, once, and
  // every pass below goes along it.
  const Conversion conversion =
      chosen ? *chosen : ChooseConversion(result.input_charset, output_charset, options.conversion);
  result.path = conversion.path;
  if (result.path == ConversionPath::kNone) {
    if (!options.dry_run) CopyUnchanged(source, input, output, writer, options.backup, progress, result);
    return result;
  }
  if (count_first) {
    if (!counted && !CountFirst(source, conversion, progress, /*again=*/!options.dry_run, result))
      return result;
    if (options.dry_run) return result;
    // Refused before anything is written.
    if (result.lossy()) {
      Fail(result, FileError::kRefused, {});
      return result;
    }
  }
  Convert(source, input, output, writer, conversion, options.backup, progress, result);
  return result;
}

DetectFileResult DetectFile(const FileEndpoint& input, const ProgressCallback& progress_callback,
                            bool careful) {
  DetectFileResult result;
  InputSource source;
  if (const FileError opened = source.Open(input, result.system_error); opened != FileError::kNone) {
    result.error = opened;
    return result;
  }
  Progress progress(progress_callback, source.regular() ? source.facts().size : 0);
  // Careful detection is shown beside the vote, so both read the same blocks.
  CharsetDetector vote;
  std::optional<CarefulDetector> careful_detector;
  if (careful) careful_detector.emplace();
  const bool read = source.ForEachBlock(
      [&](std::span<const std::uint8_t> block) {
        vote.Feed(block);
        if (careful_detector) careful_detector->Feed(block);
        return true;
      },
      progress, result.system_error);
  if (!read) {
    result.error = FileError::kInputUnreadable;
    return result;
  }
  result.charset = vote.Finish();
  result.scores = vote.scores();
  if (careful_detector) result.careful = careful_detector->Finish();
  return result;
}

void RemovePendingTemporaryFiles() noexcept { detail::RemovePendingTemporaryFiles(); }

void RemoveTemporaryFilesBeforeExit() noexcept {
  detail::StopCreatingTemporaryFiles();
  detail::RemovePendingTemporaryFiles();
}

}  // namespace trelvane
