// The line-ending rule (line_endings.h) as a stage between a converter and
// its sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "trelvane/convert.h"
#include "trelvane/line_endings.h"

namespace trelvane {

namespace detail {
class OutputBlock;
struct Kernels;
}  // namespace detail

/// Applies kLf or kCrLf to text that arrives in blocks cut anywhere (a CR at
/// the end of one block and its LF at the start of the next) and writes the
/// result to `next` in large blocks: what it copies, in whole pages; what
/// it edits in place (kLf), as it comes. A last CR (kLf) or 0x1A waits for
/// the next block, or for Finish, which decides that the 0x1A ends the text.
class LineEndingStage final : public ByteSink {
 public:
  /// Requires line_endings != kKeep.
  LineEndingStage(LineEndings line_endings, ByteSink& next);
  ~LineEndingStage() override;
  LineEndingStage(const LineEndingStage&) = delete;
  LineEndingStage& operator=(const LineEndingStage&) = delete;

  /// False once `next` has refused a write; later calls do nothing.
  bool Write(std::span<const std::uint8_t> bytes) override;
  /// kLf edits the bytes in place and passes them on without a copy.
  bool WriteEditable(std::span<std::uint8_t> bytes) override;
  /// The end of the text: writes what waits (a final 0x1A is dropped).
  bool Finish();

  bool ok() const { return ok_; }
  const LineEndingReport& report() const { return report_; }

 private:
  void ReleaseHeld(std::uint8_t next);
  std::size_t DropCrs(std::uint8_t* data, std::size_t size);
  void WriteCrLf(const std::uint8_t* data, std::size_t size);
  void Put(const std::uint8_t* data, std::size_t size);
  void PutByte(std::uint8_t byte);
  void PutWithCr(const std::uint8_t* data, std::size_t size);

  LineEndings line_endings_;
  ByteSink& next_;
  const detail::Kernels& kernels_;
  bool ok_ = true;
  bool finished_ = false;
  LineEndingReport report_;
  std::uint8_t held_ = 0;                     // a last CR or 0x1A not written yet; 0: none
  std::uint8_t last_ = 0;                     // kCrLf: the last byte written (or held)
  std::unique_ptr<detail::OutputBlock> out_;  // gathers the output for `next`
};

}  // namespace trelvane
