#include "trelvane/file_convert.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "file_system.h"
#include "trelvane/byte_order_mark.h"
#include "trelvane/utf8_check.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;

// Large enough that system calls cost little next to the conversion, small
// enough that a block read is still in the core's cache when the converter
// reads it (1 MiB blocks made the whole process 5-7% slower).
constexpr std::size_t kBlockSize = std::size_t{256} << 10;

// Careful detection of UTF-8 input for a likely charset starts at the first
// block that is not well-formed (see Converting): it reads blocks of this size.
constexpr std::size_t kCarefulBlockSize = std::size_t{1} << 20;

// A pipe can only be read once; for a detection its bytes are held for the
// second pass, in memory up to this size and past it in a scratch file.
constexpr std::size_t kStreamMemoryLimit = std::size_t{4} << 20;

// A new output's bits, less the umask: the input file's, as cp gives them,
// so that private files stay private; what standard input gives is no file's.
unsigned NewFileMode(const FileEndpoint& input, const detail::InputFacts& facts) {
  return input.standard_stream ? 0666 : facts.permissions & 0777;
}

class Progress {
 public:
  Progress(const ProgressCallback& callback, std::uint64_t total)
      : callback_(callback), total_(total) {}
  void SetTotal(std::uint64_t total) { total_ = total; }
  void Add(std::size_t bytes) {
    done_ += bytes;
    if (callback_) callback_(total_ == 0 ? done_ : std::min(done_, total_), total_);
  }

 private:
  const ProgressCallback& callback_;
  std::uint64_t done_ = 0;
  std::uint64_t total_;
};

// The input, read as often as needed: a regular file is read again from the
// start; a stream's bytes are kept by the first pass for the next one.
class InputSource {
 public:
  FileError Open(const FileEndpoint& input, std::error_code& error) {
    if (input.standard_stream) {
      handle_ = detail::OpenStandardInput(facts_);
      return FileError::kNone;
    }
    handle_ = detail::OpenForReading(input.path, facts_, error);
    if (handle_.is_open()) return FileError::kNone;
    // A directory, or a path through a file, names no input file: missing.
    if (error == std::errc::no_such_file_or_directory || error == std::errc::is_a_directory ||
        error == std::errc::not_a_directory)
      return FileError::kInputMissing;
    return FileError::kInputUnreadable;
  }

  const detail::InputFacts& facts() const { return facts_; }
  detail::FileIdentity identity() const { return detail::IdentityOf(handle_); }
  bool regular() const { return facts_.regular; }

  // Hands every block of the input to `consume` (which returns false to
  // stop). With `again`, the input can be read once more afterwards: a
  // regular file is rewound, a stream is kept by its first reading.
  template <typename Consume>
  bool ForEachBlock(Consume&& consume, Progress& progress, std::error_code& error,
                    bool again = false, std::size_t block_size = kBlockSize) {
    block_request_ = block_size;
    if (from_kept_) {
      progress.Add(kept_.size());
      if (kept_.empty() || consume(std::span<const std::uint8_t>(kept_))) return true;
      stopped_ = true;
      return false;
    }
    auto counted = [&](std::span<const std::uint8_t> block) {
      progress.Add(block.size());
      return consume(block);
    };
    if (again && !regular() && !kept_once_) {
      kept_once_ = true;
      return KeepStream(counted, error);
    }
    return ReadAll(counted, error) && (!again || handle_.Rewind(error));
  }

  bool stopped_by_consumer() const { return stopped_; }

  // Done with the input: Windows cannot rename over a file that is open, as
  // the input is when it is converted in place.
  void Close() {
    handle_ = {};
    std::vector<std::uint8_t>().swap(kept_);
  }

 private:
  template <typename Consume>
  bool ReadAll(Consume&& consume, std::error_code& error) {
    // No larger than a small file needs, and not cleared first: pages
    // touched for nothing cost a fault each.
    const std::size_t size =
        regular() ? static_cast<std::size_t>(std::clamp<std::uint64_t>(facts_.size, 4096, block_request_))
                  : block_request_;
    if (block_size_ < size) {
      block_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
      block_size_ = size;
    }
    for (;;) {
      const std::int64_t got = handle_.Read({block_.get(), size}, error);
      if (got < 0) return false;
      if (got == 0) return true;
      if (!consume(std::span<const std::uint8_t>(block_.get(), static_cast<std::size_t>(got)))) {
        stopped_ = true;
        return false;
      }
    }
  }

  // Reads a stream for the first time, keeping its bytes for the next
  // reading: in memory up to a limit, past it in a scratch file.
  template <typename Consume>
  bool KeepStream(Consume&& consume, std::error_code& error) {
    kept_.clear();
    kept_.reserve(kStreamMemoryLimit);
    while (kept_.size() < kStreamMemoryLimit) {
      const std::size_t old_size = kept_.size();
      kept_.resize(std::min(kStreamMemoryLimit, old_size + block_request_));
      const std::int64_t got =
          handle_.Read(std::span<std::uint8_t>(kept_).subspan(old_size), error);
      if (got < 0) return false;
      kept_.resize(old_size + static_cast<std::size_t>(got));
      if (got == 0) {
        from_kept_ = true;
        return true;
      }
      if (!consume(std::span<const std::uint8_t>(kept_.data() + old_size,
                                                 static_cast<std::size_t>(got)))) {
        stopped_ = true;
        return false;
      }
    }
    // Too much to hold: everything goes through a scratch file instead.
    detail::FileHandle spill = detail::OpenAnonymousTemporary(error);
    if (!spill.is_open() || !spill.WriteAll(kept_, error)) return false;
    std::vector<std::uint8_t>().swap(kept_);
    const bool read = ReadAll(
        [&](std::span<const std::uint8_t> block) {
          return consume(block) && spill.WriteAll(block, error);
        },
        error);
    if (!read || !spill.Rewind(error)) return false;
    handle_ = std::move(spill);
    return true;
  }

  detail::FileHandle handle_;
  detail::InputFacts facts_;
  std::unique_ptr<std::uint8_t[]> block_;
  std::size_t block_size_ = 0;
  std::size_t block_request_ = kBlockSize;
  std::vector<std::uint8_t> kept_;
  bool from_kept_ = false;
  bool kept_once_ = false;
  bool stopped_ = false;
};

// Where the bytes go: standard output, a descriptor or an existing device or
// pipe written in place, or a regular file replaced only once it is complete.
class OutputWriter {
 public:
  // Outputs written in place are opened first, before the input is read, so
  // that one which is the input file itself can be refused in time.
  void OpenInPlace(const FileEndpoint& output) {
    if (output.standard_stream) {
      direct_ = detail::FileHandle::StandardOutput();
      in_place_ = true;
      return;
    }
    if (output.path.empty()) return;
    direct_ = detail::OpenDescriptorName(output.path);
    if (direct_.is_open()) {
      in_place_ = true;
      return;
    }
    std::error_code error;
    const detail::OutputTarget target = detail::ResolveOutput(output.path, error);
    if (!error && target.kind == detail::OutputKind::kOther) {
      // Renaming over /dev/null or a pipe would replace it with a file.
      direct_ = detail::OpenExistingForWriting(target.path, in_place_error_);
      in_place_ = true;
    }
  }

  detail::FileIdentity in_place_identity() const {
    return direct_.is_open() ? detail::IdentityOf(direct_) : detail::FileIdentity{};
  }

  bool Open(const FileEndpoint& output, bool create_directory, unsigned new_file_mode,
            std::error_code& error) {
    if (in_place_) {
      error = in_place_error_;
      return direct_.is_open();
    }
    if (output.path.empty()) {
      error = std::make_error_code(std::errc::no_such_file_or_directory);
      return false;
    }
    const detail::OutputTarget target = detail::ResolveOutput(output.path, error);
    if (error) return false;
    switch (target.kind) {
      case detail::OutputKind::kDirectory:
        error = std::make_error_code(std::errc::is_a_directory);
        return false;
      case detail::OutputKind::kOther:
        // It appeared after OpenInPlace looked; written in place all the same.
        direct_ = detail::OpenExistingForWriting(target.path, error);
        return direct_.is_open();
      case detail::OutputKind::kRegular:
        if (!detail::WritePermitted(target.path)) {
          error = detail::ReadOnlyError();
          return false;
        }
        break;
      case detail::OutputKind::kMissing:
        if (create_directory && target.path.has_parent_path()) {
          fs::create_directories(target.path.parent_path(), error);
          if (error) return false;
        }
        break;
    }
    replace_ = true;
    return replacing_.Create(target.path, new_file_mode, error);
  }

  detail::FileHandle& handle() { return replace_ ? replacing_.handle() : direct_; }
  /// Written in place: what was written cannot be taken back.
  bool in_place() const { return in_place_; }
  /// Opened as a new file that replaces the target only on Commit.
  bool replacing() const { return replace_; }
  /// Drops the new file written so far; Open can start another.
  void Discard() {
    replacing_.Discard();
    replace_ = false;
  }

  bool Commit(const detail::ModificationTime* modified, Backup* backup, std::error_code& error) {
    if (replace_) return replacing_.Commit(modified, backup, error);
    return direct_.Close(error);
  }

 private:
  detail::FileHandle direct_;
  detail::ReplacingFile replacing_;
  bool replace_ = false;
  bool in_place_ = false;
  std::error_code in_place_error_;
};

class HandleSink final : public ByteSink {
 public:
  explicit HandleSink(detail::FileHandle& handle) : handle_(handle) {}
  bool Write(std::span<const std::uint8_t> bytes) override {
    return handle_.WriteAll(bytes, error_);
  }
  const std::error_code& error() const { return error_; }

 private:
  detail::FileHandle& handle_;
  std::error_code error_;
};

bool SameFile(const FileEndpoint& input, const FileEndpoint& output) {
  if (input.standard_stream || output.standard_stream) return false;
  std::error_code ignored;
  return fs::equivalent(input.path, output.path, ignored);
}

void Fail(ConvertFileResult& result, FileError error, std::error_code system_error) {
  result.error = error;
  result.system_error = system_error;
}

void CopyUnchanged(InputSource& source, const FileEndpoint& input, const FileEndpoint& output,
                   OutputWriter& writer, Backup* backup, Progress& progress,
                   ConvertFileResult& result) {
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
      [&](std::span<const std::uint8_t> block) {
        return writer.handle().WriteAll(block, write_error);
      },
      progress, error);
  if (!copied) {
    if (source.stopped_by_consumer()) return Fail(result, FileError::kCopyFailed, write_error);
    return Fail(result, FileError::kInputUnreadable, error);
  }
  const detail::ModificationTime modified = source.facts().modified;
  source.Close();
  if (!writer.Commit(named ? &modified : nullptr, backup, error))
    Fail(result, FileError::kCopyFailed, error);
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

// A conversion into `sink` that also looks at the input for a sign of
// another charset than the one used.
class Converting {
 public:
  Converting(const ConvertFileResult& result, const ConversionOptions& conversion, ByteSink& sink)
      : converter_(result.input_charset, result.output_charset, sink, conversion),
        // A detection by the vote has scored the input already.
        score_((!result.detected || result.careful) && IsUtf8(result.input_charset)) {}

  bool Feed(std::span<const std::uint8_t> block) {
    for (std::size_t k = 0; head_size_ < sizeof head_ && k < block.size(); ++k)
      head_[head_size_++] = block[k];
    utf8_.Feed(block);
    if (score_) {
      detector_.Feed(block);
      // Careful detection starts at the first block read that is not
      // well-formed UTF-8, so that UTF-8 input pays nothing for it; a file
      // read in one block (up to kCarefulBlockSize) is detected whole.
      if (!careful_ && utf8_.ill_formed()) careful_.emplace();
      if (careful_) careful_->Feed(block);
    }
    return converter_.Feed(block);
  }
  bool Finish() { return converter_.Finish(); }
  std::size_t block_size() const { return score_ ? kCarefulBlockSize : kBlockSize; }

  void Report(ConvertFileResult& result) {
    result.replaced_letter_count = converter_.replaced_letter_count();
    result.losses = converter_.losses();
    result.line_endings = converter_.line_endings();
    if (score_) detector_.Finish();
    const bool bom = StartsWithByteOrderMark(std::span(head_, head_size_));
    result.likely_charset = LikelyCharset(result.input_charset, utf8_, bom,
                                          score_ ? detector_.scores() : result.scores);
    // The vote decides that UTF-8 input is plainly another charset; careful
    // detection, which reads letter pairs, names which one.
    if (IsSingleByte(result.likely_charset) && careful_) {
      const CarefulDetection careful = careful_->Finish();
      if (careful.reason == CarefulReason::kLetterPairs) result.likely_charset = careful.charset;
    }
  }

 private:
  StreamConverter converter_;
  Utf8Check utf8_;
  bool score_;
  CharsetDetector detector_;
  std::optional<CarefulDetector> careful_;
  std::uint8_t head_[3] = {};
  std::size_t head_size_ = 0;
};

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
// that is replaced on completion; otherwise only counted.
Speculation DetectWhileConverting(InputSource& source, const FileEndpoint& input,
                                  const FileEndpoint& output, OutputWriter& writer,
                                  const ConvertFileOptions& options, bool careful, bool write,
                                  Progress& progress, ConvertFileResult& result) {
  InputDetection detector(careful);
  ConvertFileResult guessed = result;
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
          if (SelectConversionPath(guessed.input_charset, guessed.output_charset,
                                   options.conversion) == ConversionPath::kNone)
            return true;  // a copy is left to the plain way
          if (write) {
            std::error_code open_error;
            if (!writer.Open(output, /*create_directory=*/false,
                             NewFileMode(input, source.facts()), open_error) ||
                !writer.replacing())
              return true;  // its failure is reported by the plain way
            written.emplace(writer.handle());
          }
          converting.emplace(guessed, options.conversion,
                             written ? static_cast<ByteSink&>(*written) : nothing);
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
  result.path = SelectConversionPath(result.input_charset, result.output_charset,
                                     options.conversion);
  const bool finished = !refused && converting->Finish();
  converting->Report(result);
  if (!write) return Speculation::kCounted;
  if (!finished) {
    Fail(result, FileError::kOutputNotWritable, written->error());
    return Speculation::kConverted;
  }
  source.Close();
  if (!writer.Commit(nullptr, options.backup, error))
    Fail(result, FileError::kOutputNotWritable, error);
  return Speculation::kConverted;
}

// Counts what the conversion would lose, writing nothing; `again`: the
// input is read once more afterwards.
bool CountFirst(InputSource& source, const ConversionOptions& conversion, Progress& progress,
                bool again, ConvertFileResult& result) {
  std::error_code error;
  DiscardingSink nothing;
  Converting counting(result, conversion, nothing);
  const bool read = source.ForEachBlock(
      [&](std::span<const std::uint8_t> block) { return counting.Feed(block); }, progress, error,
      again, counting.block_size());
  if (!read) {
    Fail(result, FileError::kInputUnreadable, error);
    return false;
  }
  counting.Finish();
  counting.Report(result);
  return true;
}

void Convert(InputSource& source, const FileEndpoint& input, const FileEndpoint& output,
             OutputWriter& writer, const ConvertFileOptions& options, Progress& progress,
             ConvertFileResult& result) {
  std::error_code error;
  if (!writer.Open(output, /*create_directory=*/false, NewFileMode(input, source.facts()), error))
    return Fail(result, FileError::kOutputNotWritable, error);

  HandleSink sink(writer.handle());
  Converting converting(result, options.conversion, sink);
  const bool read = source.ForEachBlock(
      [&](std::span<const std::uint8_t> block) { return converting.Feed(block); }, progress,
      error, /*again=*/false, converting.block_size());
  const bool written = read && converting.Finish();
  converting.Report(result);
  if (!read && !source.stopped_by_consumer())
    return Fail(result, FileError::kInputUnreadable, error);
  if (!written) return Fail(result, FileError::kOutputNotWritable, sink.error());
  source.Close();
  if (!writer.Commit(nullptr, options.backup, error))
    Fail(result, FileError::kOutputNotWritable, error);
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
                              CharsetIndex input_charset, CharsetIndex output_charset,
                              const ConvertFileOptions& options) {
  ConvertFileResult result;
  result.input_charset = input_charset;
  result.output_charset = output_charset;
  if ((!IsAutodetect(input_charset) && !IsCharset(input_charset)) || !IsCharset(output_charset)) {
    Fail(result, FileError::kInvalidCharset, std::make_error_code(std::errc::invalid_argument));
    return result;
  }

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

  const bool detect = IsAutodetect(input_charset);
  const bool careful = input_charset == kCarefulAutodetect;
  const bool count_first = options.dry_run || options.refuse_losses;
  const int passes = (detect ? 1 : 0) + (count_first ? 1 : 0) + (options.dry_run ? 0 : 1);
  const std::uint64_t total = source.regular() ? source.facts().size * passes : 0;
  // Detection goes with the next pass when that pass can be taken back: a
  // count, or an output replaced only once complete.
  const bool speculate = detect && (count_first || !writer.in_place());
  Progress progress(options.progress, speculate ? total / passes * (passes - 1) : total);
  bool counted = false;
  if (speculate) {
    const bool write = !count_first;
    const Speculation speculation = DetectWhileConverting(source, input, output, writer, options, careful,
                                                          write, progress, result);
    if (speculation == Speculation::kFailed || speculation == Speculation::kConverted)
      return result;
    counted = speculation == Speculation::kCounted;
    if (!counted) progress.SetTotal(total);
  } else if (detect) {
    InputDetection detector(careful);
    if (!Detect(source, detector, progress, result)) return result;
  }

  result.path = SelectConversionPath(result.input_charset, output_charset, options.conversion);
  if (result.path == ConversionPath::kNone) {
    if (!options.dry_run)
      CopyUnchanged(source, input, output, writer, options.backup, progress, result);
    return result;
  }
  if (count_first) {
    if (!counted &&
        !CountFirst(source, options.conversion, progress, /*again=*/!options.dry_run, result))
      return result;
    if (options.dry_run) return result;
    // Refused before anything is written.
    if (result.lossy()) {
      Fail(result, FileError::kRefused, {});
      return result;
    }
  }
  Convert(source, input, output, writer, options, progress, result);
  return result;
}

DetectFileResult DetectFile(const FileEndpoint& input, const ProgressCallback& progress_callback,
                            bool careful) {
  DetectFileResult result;
  InputSource source;
  if (const FileError opened = source.Open(input, result.system_error);
      opened != FileError::kNone) {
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

}  // namespace trelvane
