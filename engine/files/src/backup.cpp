#include "trelvane/backup.h"

#include <utility>

#include "file_system.h"
#include "temporary_files.h"

namespace trelvane {

namespace fs = std::filesystem;

bool Backup::Prepare(const fs::path& file, fs::path name, std::error_code& error) {
  Discard();
  kept_ = false;
  keep_failed_ = false;
  // A link is backed up by the file it names, whose bytes the conversion replaces.
  const fs::path source = fs::canonical(file, error);
  if (error) return false;
  name_ = std::move(name);
  for (int attempt = 0; attempt < detail::kCreateAttempts; ++attempt) {
    // Beside the backup name, so that naming it is a rename in one folder.
    fs::path hidden = ".";
    hidden += file.filename();
    hidden += detail::TemporaryName();
    hidden = detail::DirectoryOf(name_) / hidden;
    int slot = -1;
    bool copied = false;
    {
      // Listed before it exists: an interrupt between the two would leave it.
      const detail::CreatingTemporaryFile creating;
      slot = detail::ListTemporaryFile(hidden, -1);
      fs::create_hard_link(source, hidden, error);
      if (error && error != std::errc::file_exists) {
        // No second links here (FAT, some network shares, another file system
        // behind a link): a copy keeps the bytes too, once it is on disk.
        error.clear();
        fs::copy_file(source, hidden, error);
        copied = true;
      }
    }
    if (copied) {
      if (!error) detail::SyncToDisk(hidden, error);
      if (error && error != std::errc::file_exists) {
        std::error_code ignored;
        fs::remove(hidden, ignored);  // a copy cut short by a full disk
      }
    }
    if (!error) {
      hidden_ = std::move(hidden);
      slot_ = slot;
      return true;
    }
    detail::UnlistTemporaryFile(slot);
    if (error != std::errc::file_exists) return false;
  }
  return false;
}

bool Backup::Keep(std::error_code& error) {
  if (hidden_.empty()) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
  } else {
    fs::rename(hidden_, name_, error);
  }
  if (error) {
    keep_failed_ = true;
    return false;
  }
  hidden_.clear();
  detail::UnlistTemporaryFile(std::exchange(slot_, -1));
  kept_ = true;
  return true;
}

void Backup::Discard() {
  if (!hidden_.empty()) {
    std::error_code ignored;
    fs::remove(hidden_, ignored);
    hidden_.clear();
  }
  detail::UnlistTemporaryFile(std::exchange(slot_, -1));
}

}  // namespace trelvane
