// --backup for conversions in place: the bytes a file has before it is
// replaced stay beside it under the backup name.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace trelvane::cli {

class Backup {
 public:
  Backup() = default;
  ~Backup() { Discard(); }
  Backup(const Backup&) = delete;
  Backup& operator=(const Backup&) = delete;

  /// Keeps what `file` (a regular file, or a link to one) holds now under a
  /// temporary name beside it: a second link to the same bytes where the
  /// file system allows one, else a copy. The conversion then replaces
  /// `file` by renaming, which leaves these bytes alone.
  bool Prepare(const std::filesystem::path& file, const std::string& suffix,
               std::error_code& error);
  /// Renames the kept bytes to the backup name, replacing an older backup.
  bool Keep(std::error_code& error);
  /// Removes the kept bytes (the file was not replaced).
  void Discard();

  const std::filesystem::path& name() const { return name_; }
  const std::filesystem::path& temporary() const { return temporary_; }

 private:
  std::filesystem::path name_;
  std::filesystem::path temporary_;
};

/// Removes the temporary of a backup still being prepared or kept; for the
/// interrupt handler.
void RemovePendingBackup() noexcept;

}  // namespace trelvane::cli
