// Backups of files converted in place: the bytes a file holds before it is
// replaced stay beside it under a backup name.
#pragma once

#include <filesystem>
#include <system_error>

namespace trelvane {

/// The old bytes of a file that a conversion replaces. Prepare gives them a
/// hidden second name beside the backup name (a hard link, or a synced copy
/// where the file system has no links), on the list of files an interrupt
/// removes. Handed to ConvertFile (ConvertFileOptions::backup), they take the
/// backup name once the new bytes are complete and on disk, right before the
/// new bytes take the file's name. So an interrupt at any moment leaves the
/// old bytes under the file's name or the backup name, and an older backup is
/// replaced only by a backup of a file that is replaced at once.
class Backup {
 public:
  Backup() = default;
  ~Backup() { Discard(); }
  Backup(const Backup&) = delete;
  Backup& operator=(const Backup&) = delete;

  /// Keeps what `file` (a regular file, or a link to one: the bytes of the
  /// file it names) holds now, for the backup `name`.
  [[nodiscard]] bool Prepare(const std::filesystem::path& file, std::filesystem::path name,
                             std::error_code& error);
  /// Renames the kept bytes to the backup name, replacing an older backup.
  /// A failure is remembered (keep_failed) for the caller's report.
  [[nodiscard]] bool Keep(std::error_code& error);
  /// Removes the kept bytes that did not take the backup name (the file was
  /// not replaced).
  void Discard();

  const std::filesystem::path& name() const { return name_; }
  bool kept() const { return kept_; }
  /// Keep was called and failed; the file was then left as it was.
  bool keep_failed() const { return keep_failed_; }

 private:
  std::filesystem::path name_;
  std::filesystem::path hidden_;
  int slot_ = -1;  // on the interrupt list while hidden_ exists
  bool kept_ = false;
  bool keep_failed_ = false;
};

}  // namespace trelvane
