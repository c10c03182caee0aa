#include "trelvane/convert.h"

#include <algorithm>
#include <cstring>

#include "kernels.h"
#include "scalar/decode.h"
#include "scalar/encode.h"
#include "scalar/recode.h"
#include "trelvane/byte_order_mark.h"
#include "trelvane/line_ending_stage.h"
#include "whole_code_page.h"

namespace trelvane {
namespace {

// Input is converted in pieces of this size; output reaches the sink in
// blocks of one to two pieces.
constexpr std::size_t kPiece = 128 * 1024;
// The most output one piece makes (two bytes per input byte), and the slack
// a kernel writes past its output.
constexpr std::size_t kLargestOutput = 2 * kPiece + detail::kKernelSlack;

// Every character through Unicode: the whole-code-page converter's work.
bool WholeCodePage(const Conversion& conversion) {
  return conversion.options.all_characters && conversion.path != ConversionPath::kNone &&
         conversion.path != ConversionPath::kLineEndings;
}

// Counts what a part of the input that starts at `offset` lost; `first`
// finds where, relative to that part, only while no earlier part lost one.
template <typename FindFirst>
void CountLosses(LossReport& losses, std::int64_t offset, std::int64_t left_out, std::int64_t changed,
                 FindFirst&& first) {
  if (left_out == 0 && changed == 0) return;
  if (losses.first_offset < 0) losses.first_offset = offset + static_cast<std::int64_t>(first());
  losses.left_out += left_out;
  losses.changed += changed;
}

}  // namespace

ConversionPath SelectConversionPath(CharsetIndex input, CharsetIndex output) {
  if (!IsCharset(input) || !IsCharset(output) || input == output) return ConversionPath::kNone;
  if (IsUtf8(input) && IsSingleByte(output)) return ConversionPath::kDecode;
  if (IsSingleByte(input) && IsSingleByte(output)) return ConversionPath::kRecode;
  if (input == kUtf8Bom && output == kUtf8) return ConversionPath::kBomStrip;
  if (input == kUtf8 && output == kUtf8Bom) return ConversionPath::kBomAdd;
  return ConversionPath::kEncode;
}

Conversion ChooseConversion(CharsetIndex input, CharsetIndex output, const ConversionOptions& options) {
  Conversion conversion{input,
                        output,
                        SelectConversionPath(input, output),
                        options,
                        CodePageFor(input, options.input_code_page),
                        CodePageFor(output, options.output_code_page)};
  if (conversion.path == ConversionPath::kNone && input == output && IsCharset(input)) {
    if (options.all_characters && IsSingleByte(input) && conversion.input_page != conversion.output_page)
      conversion.path = ConversionPath::kRecode;
    else if (options.line_endings != LineEndings::kKeep)
      conversion.path = ConversionPath::kLineEndings;
  }
  return conversion;
}

ConversionPath SelectConversionPath(CharsetIndex input, CharsetIndex output,
                                    const ConversionOptions& options) {
  return ChooseConversion(input, output, options).path;
}

StreamConverter::StreamConverter(CharsetIndex input, CharsetIndex output, ByteSink& sink,
                                 const ConversionOptions& options)
    : StreamConverter(ChooseConversion(input, output, options), sink) {}

StreamConverter::StreamConverter(const Conversion& conversion, ByteSink& sink)
    : path_(conversion.path),
      input_(conversion.input),
      output_(conversion.output),
      lines_(conversion.options.line_endings == LineEndings::kKeep
                 ? nullptr
                 : std::make_unique<LineEndingStage>(conversion.options.line_endings, sink)),
      sink_(lines_ ? *lines_ : sink),
      out_(sink_, WholeCodePage(conversion) ? detail::kWholeLargestOutput : kLargestOutput) {
  if (WholeCodePage(conversion)) {
    whole_ = std::make_unique<detail::WholeConverter>(conversion, out_);
    return;
  }
  switch (path_) {
    case ConversionPath::kNone:
      ok_ = false;
      break;
    case ConversionPath::kRecode:
      recode_table_ = &detail::RecodeTableOf(input_, output_);
      break;
    case ConversionPath::kEncode:
      encode_table_ = &detail::EncodeTableOf(input_);
      if (output_ == kUtf8Bom) Emit(kByteOrderMark);
      break;
    case ConversionPath::kDecode:
      decode_table_ = &detail::DecodeTableOf(output_);
      head_open_ = true;
      break;
    case ConversionPath::kBomStrip:
      head_open_ = true;
      break;
    case ConversionPath::kBomAdd:
      Emit(kByteOrderMark);
      head_open_ = true;
      break;
    case ConversionPath::kLineEndings:
      break;
  }
}

StreamConverter::~StreamConverter() = default;

bool StreamConverter::Feed(std::span<const std::uint8_t> chunk) {
  if (!ok_ || finished_) return ok_;
  if (whole_) return TakeWhole(whole_->Feed(chunk));
  const std::uint8_t* data = chunk.data();
  std::size_t size = chunk.size();
  if (head_open_ && head_size_ == 0 && size >= sizeof head_) {
    // The whole head in this chunk: looked at in place, not held.
    head_open_ = false;
    if (StartsWithByteOrderMark({data, size})) {
      data += sizeof kByteOrderMark;
      size -= sizeof kByteOrderMark;
      offset_ = sizeof kByteOrderMark;
    }
  } else if (head_open_) {
    const std::size_t taken = std::min(size, sizeof head_ - head_size_);
    if (taken > 0) std::memcpy(head_ + head_size_, data, taken);
    head_size_ += taken;
    data += taken;
    size -= taken;
    if (head_size_ < sizeof head_) return ok_;
    TakeHead();
  }
  FeedBody(data, size);
  return ok_;
}

// A byte order mark that opens UTF-8 input is a signature, not text: it is
// skipped (a UTF-8 BOM output has its own). Any other first bytes are
// converted as the text they are, whichever UTF-8 the input is declared.
void StreamConverter::TakeHead() {
  head_open_ = false;
  if (StartsWithByteOrderMark(std::span(head_, head_size_))) {
    offset_ = sizeof kByteOrderMark;
    return;
  }
  FeedBody(head_, head_size_);
}

void StreamConverter::FeedBody(const std::uint8_t* data, std::size_t size) {
  if (path_ == ConversionPath::kDecode) {
    FeedDecode(data, size);
    return;
  }
  if (path_ == ConversionPath::kLineEndings) {  // straight to the stage, no copy
    if (size > 0 && ok_) ok_ = sink_.Write({data, size});
    offset_ += static_cast<std::int64_t>(size);
    return;
  }
  while (size > 0 && ok_) {
    const std::size_t piece = std::min(size, kPiece);
    FeedBlock(data, piece);
    data += piece;
    size -= piece;
  }
}

void StreamConverter::FeedBlock(const std::uint8_t* data, std::size_t size) {
  const detail::Kernels& kernels = detail::ActiveKernels();
  std::uint8_t* out = Reserve(2 * size);
  const auto n = static_cast<std::int64_t>(size);
  std::size_t written = 0;
  switch (path_) {
    case ConversionPath::kRecode: {
      std::int64_t high = 0;
      const std::int64_t letters = kernels.recode(data, size, out, *recode_table_, &high);
      replaced_ += letters;
      written = size;
      CountLosses(losses_, offset_, 0, high - letters,
                  [&] { return detail::scalar::FirstRecodeChange(data, size, *recode_table_); });
      break;
    }
    case ConversionPath::kEncode: {
      detail::EncodeCounts counts;
      written = kernels.encode(data, size, out, *encode_table_, counts);
      replaced_ += counts.letters;
      // Letters of the input are counted twice on the way through Windows-1257.
      const bool first_pass = input_ != kWindows1257;
      const std::int64_t changed = first_pass ? 2 * counts.pairs - counts.letters : 0;
      const std::int64_t left_out = n - static_cast<std::int64_t>(written) + counts.pairs;
      CountLosses(losses_, offset_, left_out, changed,
                  [&] { return detail::scalar::FirstEncodeLoss(data, size, *encode_table_, first_pass); });
      break;
    }
    case ConversionPath::kBomStrip:
    case ConversionPath::kBomAdd: {
      written = kernels.drop_nul(data, size, out);
      CountLosses(losses_, offset_, n - static_cast<std::int64_t>(written), 0,
                  [&] { return static_cast<const std::uint8_t*>(std::memchr(data, 0, size)) - data; });
      break;
    }
    case ConversionPath::kDecode:
    case ConversionPath::kLineEndings:
    case ConversionPath::kNone:
      break;
  }
  offset_ += n;
  Commit(written);
}

// Decoding looks two bytes ahead, so the last two bytes of every chunk wait
// in pending_ until the next chunk (or Finish) supplies what follows them.
void StreamConverter::FeedDecode(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  if (pending_size_ > 0) {
    std::uint8_t window[4 + detail::kKernelSlack] = {};
    const std::size_t taken = std::min<std::size_t>(size, 2);
    std::memcpy(window, pending_, pending_size_);
    std::memcpy(window + pending_size_, data, taken);
    const std::size_t available = pending_size_ + taken;
    const std::size_t ready = available >= 2 ? std::min(pending_size_, available - 2) : 0;
    DecodePositions(window, ready);
    if (taken < 2) {  // the whole chunk went into the window
      pending_size_ = available - ready;
      std::memcpy(pending_, window + ready, pending_size_);
      return;
    }
    pending_size_ = 0;
  }
  if (size < 2) {
    std::memcpy(pending_, data, size);
    pending_size_ = size;
    return;
  }
  const std::size_t positions = size - 2;
  for (std::size_t done = 0; done < positions && ok_; done += kPiece)
    DecodePositions(data + done, std::min(kPiece, positions - done));
  pending_[0] = data[size - 2];
  pending_[1] = data[size - 1];
  pending_size_ = 2;
}

void StreamConverter::DecodePositions(const std::uint8_t* data, std::size_t positions) {
  if (positions == 0 || !ok_) return;
  std::uint8_t* out = Reserve(positions);
  detail::DecodeCounts counts;
  counts.cover = cover_;
  const auto written = detail::ActiveKernels().decode(data, positions, out, *decode_table_, counts);
  replaced_ += counts.letters;
  // Every position that is neither written nor a covered continuation byte
  // is a character left out.
  const auto n = static_cast<std::int64_t>(positions);
  CountLosses(losses_, offset_, n - static_cast<std::int64_t>(written) - counts.covered, 0, [&] {
    // From the first block in which the kernel saw a loss.
    const std::size_t from = counts.clean;
    return from + detail::scalar::FirstDecodeLoss(data + from, positions - from, *decode_table_,
                                                  detail::scalar::CoverAt(data, from, cover_));
  });
  cover_ = counts.cover;
  offset_ += n;
  Commit(written);
}

bool StreamConverter::Finish() {
  if (finished_) return ok_;
  finished_ = true;
  if (!ok_) return false;
  if (whole_) {
    TakeWhole(whole_->Finish());
    return FinishLines();
  }
  if (head_open_) TakeHead();
  if (pending_size_ > 0) {
    // Past the end reads as 0.
    std::uint8_t window[4 + detail::kKernelSlack] = {};
    std::memcpy(window, pending_, pending_size_);
    DecodePositions(window, pending_size_);
    pending_size_ = 0;
  }
  if (!out_.Finish()) ok_ = false;
  return FinishLines();
}

// A last CR or 0x1A waits in the line-ending stage until the end is known.
bool StreamConverter::FinishLines() {
  if (lines_ && ok_) ok_ = lines_->Finish();
  return ok_;
}

LineEndingReport StreamConverter::line_endings() const {
  return lines_ ? lines_->report() : LineEndingReport{};
}

void StreamConverter::Emit(std::span<const std::uint8_t> bytes) {
  std::memcpy(Reserve(bytes.size()), bytes.data(), bytes.size());
  Commit(bytes.size());
}

std::uint8_t* StreamConverter::Reserve(std::size_t size) { return out_.Reserve(size + detail::kKernelSlack); }

void StreamConverter::Commit(std::size_t written) {
  if (!out_.Commit(written)) ok_ = false;
}

// The whole-code-page converter's counts become this converter's.
bool StreamConverter::TakeWhole(bool ok) {
  ok_ = ok;
  replaced_ = whole_->replaced_letter_count();
  losses_ = whole_->losses();
  return ok_;
}

ConvertResult ConvertBuffer(std::span<const std::uint8_t> input, CharsetIndex input_charset,
                            CharsetIndex output_charset, ByteSink& sink, const ConversionOptions& options) {
  StreamConverter converter(input_charset, output_charset, sink, options);
  converter.Feed(input);
  converter.Finish();
  return converter.result();
}

}  // namespace trelvane
