// Writing a conversion's output: standard output, a descriptor or an
// existing device or pipe written in place, or a regular file replaced only
// once it is complete.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <system_error>

#include "file_system.h"
#include "trelvane/backup.h"
#include "trelvane/convert.h"
#include "trelvane/file_convert.h"

namespace trelvane::detail {

// Where the bytes go.
class OutputWriter {
 public:
  // Outputs written in place are opened first, before the input is read, so
  // that one which is the input file itself can be refused in time.
  void OpenInPlace(const FileEndpoint& output);

  FileIdentity in_place_identity() const { return direct_.is_open() ? IdentityOf(direct_) : FileIdentity{}; }

  // Opens the output: in place, or a new file beside it that replaces it on
  // Commit (in a directory made first when `create_directory` is set).
  bool Open(const FileEndpoint& output, bool create_directory, unsigned new_file_mode,
            std::error_code& error);

  FileHandle& handle() { return replace_ ? replacing_.handle() : direct_; }
  /// Written in place: what was written cannot be taken back.
  bool in_place() const { return in_place_; }
  /// Opened as a new file that replaces the target only on Commit.
  bool replacing() const { return replace_; }
  /// Writes into a regular file (where each write costs the most: the bytes
  /// are copied into the page cache).
  bool to_regular_file() const { return replace_ || IdentityOf(direct_).regular; }
  /// Drops the new file written so far; Open can start another.
  void Discard() {
    replacing_.Discard();
    replace_ = false;
  }

  bool Commit(const ModificationTime* modified, Backup* backup, std::error_code& error) {
    if (replace_) return replacing_.Commit(modified, backup, error);
    return direct_.Close(error);
  }

 private:
  FileHandle direct_;
  ReplacingFile replacing_;
  bool replace_ = false;
  bool in_place_ = false;
  std::error_code in_place_error_;
};

// A converter's output into an open file. With `background`, the writing
// is done on a thread of its own, a few blocks behind the conversion (or
// by Write itself when no thread could be started).
class HandleSink final : public ByteSink {
 public:
  HandleSink(FileHandle& handle, bool background);
  ~HandleSink() override;
  bool Write(std::span<const std::uint8_t> bytes) override;
  /// Waits until everything is written; false when a write failed.
  bool Finish();
  /// Why a write failed; waits for the writing thread first.
  const std::error_code& error() {
    Finish();
    return error_;
  }

 private:
  struct Behind;  // the writing thread and the blocks on their way to it

  FileHandle& handle_;
  std::error_code error_;  // set by the writing thread, read once it has ended
  std::unique_ptr<Behind> behind_;
};

}  // namespace trelvane::detail
