// Reading a conversion's input: in blocks, as often as the conversion
// needs it (a regular file is read again from its start; a stream's bytes
// are kept by the first reading), with the progress of every reading.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

#include "file_system.h"
#include "trelvane/file_convert.h"

namespace trelvane::detail {

// Large enough that system calls cost little next to the conversion, small
// enough that a block read is still in the core's cache when the converter
// reads it (1 MiB blocks made the whole process 5-7% slower).
constexpr std::size_t kBlockSize = std::size_t{256} << 10;

// A pipe can only be read once; for a detection its bytes are held for the
// second pass, in memory up to this size and past it in a scratch file.
constexpr std::size_t kStreamMemoryLimit = std::size_t{4} << 20;

// Bytes read so far, told to the caller's callback after every block.
class Progress {
 public:
  Progress(const ProgressCallback& callback, std::uint64_t total) : callback_(callback), total_(total) {}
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
      handle_ = OpenStandardInput(facts_);
      return FileError::kNone;
    }
    handle_ = OpenForReading(input.path, facts_, error);
    if (handle_.is_open()) return FileError::kNone;
    // A directory, or a path through a file, names no input file: missing.
    if (error == std::errc::no_such_file_or_directory || error == std::errc::is_a_directory ||
        error == std::errc::not_a_directory)
      return FileError::kInputMissing;
    return FileError::kInputUnreadable;
  }

  const InputFacts& facts() const { return facts_; }
  FileIdentity identity() const { return IdentityOf(handle_); }
  bool regular() const { return facts_.regular; }

  // Hands every block of the input to `consume` (which returns false to
  // stop). With `again`, the input can be read once more afterwards: a
  // regular file is rewound, a stream is kept by its first reading.
  template <typename Consume>
  bool ForEachBlock(Consume&& consume, Progress& progress, std::error_code& error, bool again = false,
                    std::size_t block_size = kBlockSize) {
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

  /// Back to the start of a regular file.
  bool Rewind(std::error_code& error) { return regular() && handle_.Rewind(error); }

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
      const std::int64_t got = handle_.Read(std::span<std::uint8_t>(kept_).subspan(old_size), error);
      if (got < 0) return false;
      kept_.resize(old_size + static_cast<std::size_t>(got));
      if (got == 0) {
        from_kept_ = true;
        return true;
      }
      if (!consume(std::span<const std::uint8_t>(kept_.data() + old_size, static_cast<std::size_t>(got)))) {
        stopped_ = true;
        return false;
      }
    }
    // Too much to hold: everything goes through a scratch file instead.
    FileHandle spill = OpenAnonymousTemporary(error);
    if (!spill.is_open() || !spill.WriteAll(kept_, error)) return false;
    std::vector<std::uint8_t>().swap(kept_);
    const bool read = ReadAll(
        [&](std::span<const std::uint8_t> block) { return consume(block) && spill.WriteAll(block, error); },
        error);
    if (!read || !spill.Rewind(error)) return false;
    handle_ = std::move(spill);
    return true;
  }

  FileHandle handle_;
  InputFacts facts_;
  std::unique_ptr<std::uint8_t[]> block_;
  std::size_t block_size_ = 0;
  std::size_t block_request_ = kBlockSize;
  std::vector<std::uint8_t> kept_;
  bool from_kept_ = false;
  bool kept_once_ = false;
  bool stopped_ = false;
};

}  // namespace trelvane::detail
