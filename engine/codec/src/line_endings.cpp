#include "trelvane/line_endings.h"

#include <algorithm>
#include <cstring>

#include "kernels.h"
#include "trelvane/output_block.h"

#include "trelvane/line_ending_stage.h"

namespace trelvane {
namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kMark = 0x1A;  // the DOS end-of-file mark, Ctrl+Z

// The line-ending kernels take up to kChunk bytes of input per turn; the
// rest, and everything with the portable kernels, is searched with memchr.
constexpr std::size_t kChunk = 64 * 1024;

// The most room one Reserve asks for: kChunk bytes of input that may each
// gain a CR, and the kernels' slack.
constexpr std::size_t kLargestOutput = 2 * kChunk + detail::kLineSlack;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == y; });
}

}  // namespace

std::string_view LineEndingsName(LineEndings line_endings) {
  switch (line_endings) {
    case LineEndings::kLf:
      return "lf";
    case LineEndings::kCrLf:
      return "crlf";
    case LineEndings::kKeep:
      break;
  }
  return "keep";
}

std::optional<LineEndings> ParseLineEndings(std::string_view name) {
  static constexpr struct {
    std::string_view name;
    LineEndings line_endings;
  } kNames[] = {{"keep", LineEndings::kKeep},
                {"lf", LineEndings::kLf},
                {"unix", LineEndings::kLf},
                {"crlf", LineEndings::kCrLf},
                {"dos", LineEndings::kCrLf}};
  for (const auto& entry : kNames)
    if (EqualsIgnoringCase(name, entry.name)) return entry.line_endings;
  return std::nullopt;
}

LineEndingStage::LineEndingStage(LineEndings line_endings, ByteSink& next)
    : line_endings_(line_endings),
      next_(next),
      kernels_(detail::ActiveKernels()),
      out_(std::make_unique<detail::OutputBlock>(next, kLargestOutput)) {}

LineEndingStage::~LineEndingStage() = default;

bool LineEndingStage::Write(std::span<const std::uint8_t> bytes) {
  if (!ok_ || finished_ || bytes.empty()) return ok_;
  if (line_endings_ == LineEndings::kCrLf) {
    WriteCrLf(bytes.data(), bytes.size());
    return ok_;
  }
  // Copied into the output block a chunk at a time and edited there.
  for (std::size_t at = 0; at < bytes.size() && ok_; at += kChunk) {
    const std::size_t part = std::min(kChunk, bytes.size() - at);
    ReleaseHeld(bytes[at]);
    std::uint8_t* out = out_->Reserve(part);
    std::memcpy(out, bytes.data() + at, part);
    ok_ = out_->Commit(DropCrs(out, part));
  }
  return ok_;
}

bool LineEndingStage::WriteEditable(std::span<std::uint8_t> bytes) {
  if (line_endings_ == LineEndings::kCrLf) return Write(bytes);
  if (!ok_ || finished_ || bytes.empty()) return ok_;
  ReleaseHeld(bytes[0]);
  const std::size_t size = DropCrs(bytes.data(), bytes.size());
  // What waits in the output block goes first.
  if (!out_->Finish()) ok_ = false;
  if (ok_ && size > 0) ok_ = next_.Write(bytes.first(size));
  return ok_;
}

// A CR held back from the end of the last block is dropped when `next`, the
// byte after it, is an LF; otherwise it (or a held 0x1A) is written now.
void LineEndingStage::ReleaseHeld(std::uint8_t next) {
  if (held_ == kCr && next == kLf)
    ++report_.changed;
  else if (held_ != 0)
    PutByte(held_);
  held_ = 0;
}

// Drops, in place, each CR of [data, data + size) that an LF follows, and
// returns the size left. A last 0x1A is held back, since it may end the
// text, and so is a last CR, whose LF may open the next block; every other
// CR has its next byte here.
std::size_t LineEndingStage::DropCrs(std::uint8_t* data, std::size_t size) {
  std::size_t end = size;
  if (data[size - 1] == kMark || data[size - 1] == kCr) {
    end = size - 1;
    held_ = data[size - 1];
  }
  std::uint8_t* out = data;
  std::size_t i = 0;
  // The kernel reads the byte after its last block.
  if (kernels_.drop_cr != nullptr && end > 0)
    i = kernels_.drop_cr(data, 0, std::min(end, size - 1), out, report_.changed);
  while (i < end) {
    const auto* cr = static_cast<const std::uint8_t*>(std::memchr(data + i, kCr, end - i));
    const std::size_t at = cr == nullptr ? end : static_cast<std::size_t>(cr - data);
    const bool drop = cr != nullptr && data[at + 1] == kLf;
    const std::size_t run = at - i + (cr != nullptr && !drop ? 1 : 0);
    std::memmove(out, data + i, run);
    out += run;
    if (drop) ++report_.changed;
    i = at + 1;
  }
  return static_cast<std::size_t>(out - data);
}

// Finds each LF; one without a CR right before it (in this block or as the
// last byte written) gets one. Runs between them are written whole.
void LineEndingStage::WriteCrLf(const std::uint8_t* data, std::size_t size) {
  if (held_ != 0) PutByte(held_);
  held_ = 0;
  const std::size_t end = data[size - 1] == kMark ? size - 1 : size;
  std::size_t from = 0;
  std::size_t i = 0;
  auto add_cr = [&](std::size_t at) {
    PutWithCr(data + from, at - from);
    ++report_.changed;
    from = at;
  };
  if (kernels_.add_cr != nullptr) {
    while (ok_ && i < end) {
      std::uint8_t* const start = out_->Reserve(kLargestOutput);
      std::uint8_t* out = start;
      const std::size_t at = kernels_.add_cr(data, i, std::min(end, i + kChunk), last_, out, report_.changed);
      ok_ = out_->Commit(static_cast<std::size_t>(out - start));
      if (at == i) break;  // too little left for a block
      i = at;
    }
  }
  from = i;
  while (i < end) {
    const auto* lf = static_cast<const std::uint8_t*>(std::memchr(data + i, kLf, end - i));
    if (lf == nullptr) break;
    const auto at = static_cast<std::size_t>(lf - data);
    if ((at > 0 ? data[at - 1] : last_) != kCr) add_cr(at);
    i = at + 1;
  }
  Put(data + from, end - from);
  if (end > 0) last_ = data[end - 1];
  if (end < size) held_ = last_ = kMark;
}

bool LineEndingStage::Finish() {
  if (finished_) return ok_;
  finished_ = true;
  if (held_ == kMark)
    report_.mark_dropped = true;
  else if (held_ != 0)
    PutByte(held_);
  held_ = 0;
  if (!out_->Finish()) ok_ = false;
  return ok_;
}

// Runs of any length are copied into the output block a chunk at a time.
void LineEndingStage::Put(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at < size && ok_; at += kChunk) {
    const std::size_t part = std::min(kChunk, size - at);
    std::memcpy(out_->Reserve(part), data + at, part);
    ok_ = out_->Commit(part);
  }
}

void LineEndingStage::PutByte(std::uint8_t byte) { Put(&byte, 1); }

// A run and the CR that follows it; most runs are lines.
void LineEndingStage::PutWithCr(const std::uint8_t* data, std::size_t size) {
  if (size >= kChunk || !ok_) {
    Put(data, size);
    PutByte(kCr);
    return;
  }
  std::uint8_t* out = out_->Reserve(size + 1);
  std::memcpy(out, data, size);
  out[size] = kCr;
  ok_ = out_->Commit(size + 1);
}

}  // namespace trelvane
