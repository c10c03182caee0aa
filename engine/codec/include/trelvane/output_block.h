// The converters' output block: it grows with need, so that small inputs
// stay cheap, and reaches the sink in whole 4 KiB pages, at least
// kWriteSize bytes at a time. A file then grows by large writes at
// page-aligned offsets, which the kernel takes at the speed of a plain
// copy; a write that starts or ends inside a page costs it a third more.
// What is left of a page waits for the next write, or for Finish.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "trelvane/byte_sink.h"

namespace trelvane::detail {

class OutputBlock {
 public:
  OutputBlock(const OutputBlock&) = delete;
  OutputBlock& operator=(const OutputBlock&) = delete;
  // A block from the heap is left to the next converter on this thread.
  ~OutputBlock() {
    if (!block_) return;
    Spare& spare = ThreadSpare();
    if (capacity_ > spare.capacity) {
      spare.block = std::move(block_);
      spare.capacity = capacity_;
    }
  }

  static constexpr std::size_t kPage = 4096;
  static constexpr std::size_t kWriteSize = 256 * 1024;

  /// `largest` is the most room one Reserve asks for.
  OutputBlock(ByteSink& sink, std::size_t largest) : sink_(sink), limit_(kWriteSize + kPage + largest) {}

  /// Room for `size` more bytes (at least what will be written, with any
  /// slack a kernel writes past its output). Returns where they go.
  std::uint8_t* Reserve(std::size_t size) {
    if (used_ + size > limit_) Write(/*all=*/false);
    const std::size_t total = used_ + size;
    if (total > capacity_) {
      std::size_t grown_capacity = std::min(limit_, std::max(total, 2 * capacity_));
      std::unique_ptr<std::uint8_t[]> grown;
      if (Spare& spare = ThreadSpare(); spare.capacity >= grown_capacity) {
        grown = std::move(spare.block);
        grown_capacity = std::exchange(spare.capacity, 0);
      } else {
        grown = std::make_unique_for_overwrite<std::uint8_t[]>(grown_capacity);
      }
      if (used_ > 0) std::memcpy(grown.get(), data_, used_);
      block_ = std::move(grown);
      data_ = block_.get();
      capacity_ = grown_capacity;
    }
    return data_ + used_;
  }

  /// Takes the `size` bytes written where Reserve pointed. False once the
  /// sink has refused a write.
  bool Commit(std::size_t size) {
    used_ += size;
    if (used_ >= kWriteSize) Write(/*all=*/false);
    return ok_;
  }

  /// Writes everything that waits.
  bool Finish() {
    Write(/*all=*/true);
    return ok_;
  }

  bool ok() const { return ok_; }

 private:
  // A block that a finished converter left on this thread. A Windows heap
  // (Wine's, measured) maps a block of this size afresh for every
  // allocation, and the first touch of its pages cost 70-80 us, more than
  // converting 4 MiB.
  struct Spare {
    std::unique_ptr<std::uint8_t[]> block;
    std::size_t capacity = 0;
  };
  static Spare& ThreadSpare() {
    thread_local Spare spare;
    return spare;
  }

  // The whole pages, or everything; the rest moves to the front. After a
  // refused write the block is only emptied.
  void Write(bool all) {
    const std::size_t size = all ? used_ : used_ - used_ % kPage;
    if (size == 0) return;
    if (ok_) ok_ = sink_.WriteEditable({data_, size});
    used_ -= size;
    if (used_ > 0) std::memmove(data_, data_ + size, used_);
  }

  // Small outputs stay in the block's own room: a call on a small input
  // then takes nothing from the heap or from the thread's spare, which
  // under Wine cost a quarter of a call on 6 KB.
  static constexpr std::size_t kOwnRoom = 16 * 1024;

  ByteSink& sink_;
  std::size_t limit_;
  std::unique_ptr<std::uint8_t[]> block_;  // once the own room is too small
  std::uint8_t own_[kOwnRoom];
  std::uint8_t* data_ = own_;
  std::size_t capacity_ = kOwnRoom;
  std::size_t used_ = 0;
  bool ok_ = true;
};

}  // namespace trelvane::detail
