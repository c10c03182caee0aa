// Blocks handed from one thread to another, for writing a conversion's
// output on a thread of its own: on a large file, the system's copy into
// the page cache then overlaps the conversion instead of adding to it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <signal.h>
#endif

namespace trelvane::detail {

// Blocks handed from one thread (the producer) to another (the consumer),
// in order, through a few buffers that each side uses in turn.
class BlockPipe {
 public:
  explicit BlockPipe(std::size_t buffers) : buffers_(buffers) {}

  // The producer's side.

  /// A free buffer of at least `size` bytes, or nullptr once the consumer
  /// has stopped. Waits while every buffer is full.
  std::uint8_t* Fill(std::size_t size) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return stopped_ || filled_ < buffers_.size(); });
    if (stopped_) return nullptr;
    Buffer& buffer = buffers_[(first_ + filled_) % buffers_.size()];
    lock.unlock();  // a free buffer is the producer's alone
    if (buffer.capacity < size) {
      buffer.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
      buffer.capacity = size;
    }
    return buffer.bytes.get();
  }

  /// Hands over the first `size` bytes (at least one) of what Fill gave.
  void Send(std::size_t size) {
    {
      const std::lock_guard lock(mutex_);
      buffers_[(first_ + filled_) % buffers_.size()].size = size;
      ++filled_;
    }
    ready_.notify_one();
  }

  /// No more blocks will come.
  void Close() {
    {
      const std::lock_guard lock(mutex_);
      closed_ = true;
    }
    ready_.notify_one();
  }

  // The consumer's side.

  /// The next block, once it is there; empty after the last one, or once
  /// either side has stopped. Valid until Done.
  std::span<const std::uint8_t> Take() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return stopped_ || closed_ || filled_ > 0; });
    if (stopped_ || filled_ == 0) return {};
    const Buffer& buffer = buffers_[first_];
    return {buffer.bytes.get(), buffer.size};
  }

  /// The block Take gave is no longer needed.
  void Done() {
    {
      const std::lock_guard lock(mutex_);
      first_ = (first_ + 1) % buffers_.size();
      --filled_;
    }
    room_.notify_one();
  }

  /// No more blocks are wanted, or will be taken: Fill and Take give none.
  void Stop() {
    {
      const std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    room_.notify_one();
    ready_.notify_one();
  }

 private:
  struct Buffer {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t capacity = 0;
    std::size_t size = 0;
  };

  std::mutex mutex_;
  std::condition_variable room_;   // a buffer was freed, or a side stopped
  std::condition_variable ready_;  // a block was sent, or the pipe closed or stopped
  std::vector<Buffer> buffers_;
  std::size_t first_ = 0;   // the oldest block sent and not yet done
  std::size_t filled_ = 0;  // blocks sent and not yet done
  bool closed_ = false;
  bool stopped_ = false;
};

// A thread working on one side of a BlockPipe. It takes no signals, so that
// an interrupt is handled on the threads that would handle it without it.
// Destroying it stops the pipe and waits for the thread.
class PipeThread {
 public:
  template <typename Work>
  PipeThread(BlockPipe& pipe, Work work) : pipe_(pipe) {
#ifndef _WIN32
    // The new thread starts with the mask of the thread that makes it.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
#endif
    try {
      thread_ = std::thread(std::move(work));
    } catch (const std::system_error&) {
      // Out of threads: the caller does the work itself.
    }
#ifndef _WIN32
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
#endif
  }
  PipeThread(const PipeThread&) = delete;
  PipeThread& operator=(const PipeThread&) = delete;
  ~PipeThread() {
    pipe_.Stop();
    Join();
  }

  /// False when no thread could be started.
  bool started() const { return thread_.joinable(); }

  /// Waits until the thread has ended.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  BlockPipe& pipe_;
  std::thread thread_;
};

}  // namespace trelvane::detail
