#include "trelvane/line_endings.h"

#include <algorithm>
#include <cstring>

#include "trelvane/line_ending_stage.h"

namespace trelvane {
namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kMark = 0x1A;  // the DOS end-of-file mark, Ctrl+Z

// Changed text is gathered into blocks of this size before it reaches the
// sink; a run of at least kDirect unchanged bytes goes straight through.
constexpr std::size_t kCapacity = 256 * 1024;
constexpr std::size_t kDirect = 64 * 1024;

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
  } kNames[] = {{"keep", LineEndings::kKeep}, {"lf", LineEndings::kLf},
                {"unix", LineEndings::kLf},   {"crlf", LineEndings::kCrLf},
                {"dos", LineEndings::kCrLf}};
  for (const auto& entry : kNames)
    if (EqualsIgnoringCase(name, entry.name)) return entry.line_endings;
  return std::nullopt;
}

LineEndingStage::LineEndingStage(LineEndings line_endings, ByteSink& next)
    : line_endings_(line_endings), next_(next) {}

LineEndingStage::~LineEndingStage() = default;

bool LineEndingStage::Write(std::span<const std::uint8_t> bytes) {
  if (!ok_ || finished_ || bytes.empty()) return ok_;
  if (line_endings_ == LineEndings::kLf)
    WriteLf(bytes.data(), bytes.size());
  else
    WriteCrLf(bytes.data(), bytes.size());
  return ok_;
}

// Finds each CR; one with an LF right after it is left out. Runs between
// the CRs left out are written whole.
void LineEndingStage::WriteLf(const std::uint8_t* data, std::size_t size) {
  if (held_ == kCr && data[0] == kLf)
    ++report_.changed;
  else if (held_ != 0)
    PutByte(held_);
  held_ = 0;
  // A last 0x1A waits: it may end the text.
  const std::size_t end = data[size - 1] == kMark ? size - 1 : size;
  std::size_t from = 0;
  for (std::size_t i = 0; i < end;) {
    const auto* cr = static_cast<const std::uint8_t*>(std::memchr(data + i, kCr, end - i));
    if (cr == nullptr) break;
    const auto at = static_cast<std::size_t>(cr - data);
    if (at + 1 == size) {  // its LF, if any, is in the next block
      Put(data + from, at - from);
      held_ = kCr;
      return;
    }
    if (data[at + 1] == kLf) {
      Put(data + from, at - from);
      ++report_.changed;
      from = at + 1;
    }
    i = at + 1;
  }
  Put(data + from, end - from);
  if (end < size) held_ = kMark;
}

// Finds each LF; one without a CR right before it (in this block or as the
// last byte written) gets one. Runs between them are written whole.
void LineEndingStage::WriteCrLf(const std::uint8_t* data, std::size_t size) {
  if (held_ != 0) PutByte(held_);
  held_ = 0;
  const std::size_t end = data[size - 1] == kMark ? size - 1 : size;
  std::size_t from = 0;
  for (std::size_t i = 0; i < end;) {
    const auto* lf = static_cast<const std::uint8_t*>(std::memchr(data + i, kLf, end - i));
    if (lf == nullptr) break;
    const auto at = static_cast<std::size_t>(lf - data);
    if ((at > 0 ? data[at - 1] : last_) != kCr) {
      Put(data + from, at - from);
      PutByte(kCr);
      ++report_.changed;
      from = at;
    }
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
  Flush();
  return ok_;
}

void LineEndingStage::Put(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || !ok_) return;
  if (size >= kDirect) {
    Flush();
    if (ok_) ok_ = next_.Write({data, size});
    return;
  }
  if (!out_) out_ = std::make_unique_for_overwrite<std::uint8_t[]>(kCapacity);
  if (out_size_ + size > kCapacity) Flush();
  std::memcpy(out_.get() + out_size_, data, size);
  out_size_ += size;
}

void LineEndingStage::PutByte(std::uint8_t byte) { Put(&byte, 1); }

void LineEndingStage::Flush() {
  if (out_size_ > 0 && ok_) ok_ = next_.Write({out_.get(), out_size_});
  out_size_ = 0;
}

}  // namespace trelvane
