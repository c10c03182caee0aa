// Names of temporary output files, and the list of scratch files (outputs
// not yet renamed into place, backups not yet named) that an interrupted
// program removes.
#pragma once

#include <filesystem>
#include <string>

#ifndef _WIN32
#include <signal.h>
#endif

namespace trelvane::detail {

/// ".trelvane-<16 random hex digits>.tmp": hidden, and never a name a user picks.
std::string TemporaryName();

/// Names are kept in the platform's own characters (wide on Windows).
using NameChar = std::filesystem::path::value_type;

/// Lists a temporary file, before it is created, so that an interrupt just
/// after the creation still finds it. `directory_fd` is the open folder the
/// name is relative to, or -1 when `name` is the whole path. Returns the slot
/// to unlist it by.
int ListTemporaryFile(const std::filesystem::path& name, int directory_fd);

/// Takes a file off the list once it is renamed or removed (-1: nothing).
void UnlistTemporaryFile(int slot);

/// Calls `remove` with every listed file. Safe in a signal handler, also while
/// other threads list and unlist files: a name is never freed while a call of
/// this function may still be reading it.
using RemoveListed = void (*)(int directory_fd, const NameChar* name) noexcept;
void ForEachListedTemporaryFile(RemoveListed remove) noexcept;

/// Held from listing a temporary file until it exists (or its creation
/// failed). The cleanup before the program ends waits for creations under
/// way, so that it finds their files, and a creation that would start after
/// it waits for the end instead. Signals are blocked on this thread
/// meanwhile, so that the cleanup never runs here, waiting for itself.
class CreatingTemporaryFile {
 public:
  CreatingTemporaryFile();
  ~CreatingTemporaryFile();
  CreatingTemporaryFile(const CreatingTemporaryFile&) = delete;
  CreatingTemporaryFile& operator=(const CreatingTemporaryFile&) = delete;

 private:
#ifndef _WIN32
  sigset_t blocked_before_;
#endif
};

/// For a handler that ends the program, before it removes the listed files:
/// waits until no thread is creating a temporary file and makes every later
/// creation wait for the end, so that no file appears after the removal.
/// Safe in a signal handler.
void StopCreatingTemporaryFiles() noexcept;

}  // namespace trelvane::detail
