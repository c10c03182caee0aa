#include "temporary_files.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <thread>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace trelvane::detail {
namespace {

struct ListedFile {
  int directory_fd;
  NameChar* name;
};

// Blocks of atomic slots, linked and never freed: a signal handler may walk
// them at any moment, and there is a slot for every output being written,
// however many threads write at once.
constexpr int kSlotsPerBlock = 64;
struct Block {
  std::atomic<ListedFile*> slots[kSlotsPerBlock] = {};
  std::atomic<Block*> next{nullptr};
};
Block listed_files;

// Walks in progress. A file taken off the list is freed only when none is,
// so a walk never reads a freed name (the walk may run in a signal handler
// on another thread).
std::atomic<int> walkers{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<Block*>::is_always_lock_free);

// Threads between listing a temporary file and its creation, and whether
// the program is ending, so that no creation may start.
std::atomic<int> creating{0};
std::atomic<bool> ending{false};
static_assert(std::atomic<bool>::is_always_lock_free);

std::string RandomSuffix() {
  thread_local std::mt19937_64 generator{
      std::random_device{}() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
  return text;
}

}  // namespace

std::string TemporaryName() { return ".trelvane-" + RandomSuffix() + ".tmp"; }

int ListTemporaryFile(const std::filesystem::path& path, int directory_fd) {
  const std::filesystem::path::string_type& name = path.native();
  auto* file = new ListedFile{directory_fd, new NameChar[name.size() + 1]};
  std::copy(name.c_str(), name.c_str() + name.size() + 1, file->name);
  int index = 0;
  for (Block* block = &listed_files;; index += kSlotsPerBlock) {
    for (int slot = 0; slot < kSlotsPerBlock; ++slot) {
      ListedFile* expected = nullptr;
      if (block->slots[slot].compare_exchange_strong(expected, file)) return index + slot;
    }
    Block* next = block->next.load();
    if (next == nullptr) {
      auto* fresh = new Block;
      if (block->next.compare_exchange_strong(next, fresh))
        next = fresh;
      else
        delete fresh;  // another thread added one first
    }
    block = next;
  }
}

void UnlistTemporaryFile(int index) {
  if (index < 0) return;
  Block* block = &listed_files;
  for (; index >= kSlotsPerBlock; index -= kSlotsPerBlock) block = block->next.load();
  ListedFile* file = block->slots[index].exchange(nullptr);
  if (file == nullptr) return;
  // A walk that started before the exchange may hold `file`; one that starts
  // after it cannot see it. (Both operations are sequentially consistent.)
  while (walkers.load() != 0) std::this_thread::yield();
  delete[] file->name;
  delete file;
}

CreatingTemporaryFile::CreatingTemporaryFile() {
#ifndef _WIN32
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &blocked_before_);
#endif
  // Either StopCreatingTemporaryFiles sees this thread counted and waits for
  // it, or this thread sees `ending` (both are sequentially consistent).
  creating.fetch_add(1);
  if (!ending.load()) return;
  creating.fetch_sub(1);
#ifndef _WIN32
  pthread_sigmask(SIG_SETMASK, &blocked_before_, nullptr);
#endif
  // A file made now could outlive the program, which is ending.
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

CreatingTemporaryFile::~CreatingTemporaryFile() {
  creating.fetch_sub(1);
#ifndef _WIN32
  pthread_sigmask(SIG_SETMASK, &blocked_before_, nullptr);
#endif
}

void StopCreatingTemporaryFiles() noexcept {
  ending.store(true);
  // A creation takes one system call (a copy, for a backup without links).
  while (creating.load() != 0) std::this_thread::yield();
}

void ForEachListedTemporaryFile(RemoveListed remove) noexcept {
  walkers.fetch_add(1);
  for (Block* block = &listed_files; block != nullptr; block = block->next.load())
    for (auto& slot : block->slots)
      if (const ListedFile* file = slot.load()) remove(file->directory_fd, file->name);
  walkers.fetch_sub(1);
}

}  // namespace trelvane::detail
