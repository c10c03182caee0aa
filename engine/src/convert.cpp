#include "trelvane/convert.h"

#include <algorithm>
#include <cstring>

#include "kernels.h"
#include "output_buffer.h"
#include "whole_code_page.h"

namespace trelvane {
namespace {

constexpr std::uint8_t kBom[3] = {0xEF, 0xBB, 0xBF};

// Input is converted in pieces of this size; output reaches the sink in
// blocks of one to two pieces.
constexpr std::size_t kPiece = 128 * 1024;
constexpr std::size_t kOutCapacity = 3 * kPiece + detail::kKernelSlack + sizeof kBom;

}  // namespace

ConversionPath SelectConversionPath(CharsetIndex input, CharsetIndex output) {
  if (!IsCharset(input) || !IsCharset(output) || input == output) return ConversionPath::kNone;
  if (IsUtf8(input) && IsSingleByte(output)) return ConversionPath::kDecode;
  if (IsSingleByte(input) && IsSingleByte(output)) return ConversionPath::kRecode;
  if (input == kUtf8Bom && output == kUtf8) return ConversionPath::kBomStrip;
  if (input == kUtf8 && output == kUtf8Bom) return ConversionPath::kBomAdd;
  return ConversionPath::kEncode;
}

ConversionPath SelectConversionPath(CharsetIndex input, CharsetIndex output,
                                    const ConversionOptions& options) {
  if (options.all_characters && input == output && IsSingleByte(input) &&
      CodePageFor(input, options.input_code_page) != CodePageFor(output, options.output_code_page))
    return ConversionPath::kRecode;
  return SelectConversionPath(input, output);
}

struct StreamConverter::Tables {
  detail::RecodeTable recode;
  detail::EncodeTable encode;
  detail::DecodeTable decode;
};

StreamConverter::StreamConverter(CharsetIndex input, CharsetIndex output, ByteSink& sink,
                                 const ConversionOptions& options)
    : path_(SelectConversionPath(input, output, options)),
      input_(input),
      output_(output),
      sink_(sink),
      tables_(std::make_unique<Tables>()) {
  if (options.all_characters && path_ != ConversionPath::kNone) {
    whole_ = std::make_unique<detail::WholeConverter>(path_, input, output, options, sink);
    return;
  }
  switch (path_) {
    case ConversionPath::kNone:
      ok_ = false;
      break;
    case ConversionPath::kRecode:
      tables_->recode = detail::MakeRecodeTable(input, output);
      break;
    case ConversionPath::kEncode:
      tables_->encode = detail::MakeEncodeTable(input);
      if (output == kUtf8Bom) Emit(kBom);
      break;
    case ConversionPath::kDecode:
      tables_->decode = detail::MakeDecodeTable(output);
      // The first three bytes of a file declared UTF-8 BOM are skipped blindly.
      skip_ = input == kUtf8Bom ? 3 : 0;
      break;
    case ConversionPath::kBomStrip:
      skip_ = 3;
      break;
    case ConversionPath::kBomAdd:
      Emit(kBom);
      break;
  }
}

StreamConverter::~StreamConverter() = default;

bool StreamConverter::Feed(std::span<const std::uint8_t> chunk) {
  if (!ok_ || finished_) return ok_;
  if (whole_) return TakeWhole(whole_->Feed(chunk));
  const std::uint8_t* data = chunk.data();
  std::size_t size = chunk.size();
  const std::size_t skipped = static_cast<std::size_t>(std::min<std::uint64_t>(skip_, size));
  data += skipped;
  size -= skipped;
  skip_ -= skipped;

  if (path_ == ConversionPath::kDecode) {
    FeedDecode(data, size);
    return ok_;
  }
  while (size > 0 && ok_) {
    const std::size_t piece = std::min(size, kPiece);
    FeedBlock(data, piece);
    data += piece;
    size -= piece;
  }
  return ok_;
}

void StreamConverter::FeedBlock(const std::uint8_t* data, std::size_t size) {
  const detail::Kernels& kernels = detail::ActiveKernels();
  std::uint8_t* out = Reserve(2 * size);
  switch (path_) {
    case ConversionPath::kRecode:
      replaced_ += kernels.recode(data, size, out, tables_->recode);
      out_size_ += size;
      break;
    case ConversionPath::kEncode:
      out_size_ += kernels.encode(data, size, out, tables_->encode, &replaced_);
      break;
    case ConversionPath::kBomStrip:
    case ConversionPath::kBomAdd:
      out_size_ += kernels.drop_nul(data, size, out);
      break;
    case ConversionPath::kDecode:
    case ConversionPath::kNone:
      break;
  }
  if (out_size_ >= kPiece) Flush();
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
  out_size_ += detail::ActiveKernels().decode(data, positions, out, tables_->decode, &replaced_);
  if (out_size_ >= kPiece) Flush();
}

bool StreamConverter::Finish() {
  if (finished_) return ok_;
  finished_ = true;
  if (!ok_) return false;
  if (whole_) return TakeWhole(whole_->Finish());
  if (pending_size_ > 0) {
    // Past the end reads as 0.
    std::uint8_t window[4 + detail::kKernelSlack] = {};
    std::memcpy(window, pending_, pending_size_);
    DecodePositions(window, pending_size_);
    pending_size_ = 0;
  }
  Flush();
  return ok_;
}

void StreamConverter::Emit(std::span<const std::uint8_t> bytes) {
  std::uint8_t* out = Reserve(bytes.size());
  std::memcpy(out, bytes.data(), bytes.size());
  out_size_ += bytes.size();
}

std::uint8_t* StreamConverter::Reserve(std::size_t size) {
  return detail::ReserveOutput(out_, out_capacity_, out_size_, size + detail::kKernelSlack,
                               kOutCapacity, [this] { Flush(); });
}

void StreamConverter::Flush() {
  if (out_size_ > 0 && ok_) ok_ = sink_.Write({out_.get(), out_size_});
  out_size_ = 0;
}

// The whole-code-page converter's counts become this converter's.
bool StreamConverter::TakeWhole(bool ok) {
  ok_ = ok;
  replaced_ = whole_->replaced_letter_count();
  losses_ = whole_->losses();
  return ok_;
}

ConvertResult ConvertBuffer(std::span<const std::uint8_t> input, CharsetIndex input_charset,
                            CharsetIndex output_charset, ByteSink& sink,
                            const ConversionOptions& options) {
  StreamConverter converter(input_charset, output_charset, sink, options);
  converter.Feed(input);
  converter.Finish();
  return converter.result();
}

}  // namespace trelvane
