// The portable file system back end: the C library and std::filesystem, for
// systems without the POSIX calls (Windows).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "file_system.h"
#include "temporary_files.h"
#include "trelvane/backup.h"

namespace trelvane::detail {
namespace fs = std::filesystem;

namespace {

std::error_code LastError() {
  return errno != 0 ? std::error_code(errno, std::generic_category())
                    : std::make_error_code(std::errc::io_error);
}

// Windows names are wide; the narrow fopen would lose letters like Ą.
std::FILE* OpenFile(const fs::path& path, const char* mode) {
#ifdef _WIN32
  const std::wstring wide_mode(mode, mode + std::strlen(mode));
  return ::_wfopen(path.c_str(), wide_mode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

}  // namespace

void RemovePendingTemporaryFiles() noexcept {
  // Every name here is a whole path.
  ForEachListedTemporaryFile([](int, const NameChar* name) noexcept {
#ifdef _WIN32
    ::_wremove(name);
#else
    std::remove(name);
#endif
  });
}

FileHandle::~FileHandle() {
  if (owned_ && file_ != nullptr) std::fclose(file_);
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), owned_(std::exchange(other.owned_, false)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (owned_ && file_ != nullptr) std::fclose(file_);
    file_ = std::exchange(other.file_, nullptr);
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

FileHandle OpenStandardInput(InputFacts& facts) {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  facts.regular = false;  // read once, kept for a second pass
  return FileHandle(stdin, false);
}

FileHandle FileHandle::StandardOutput() {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  return FileHandle(stdout, false);
}

bool FileHandle::is_open() const { return file_ != nullptr; }

std::int64_t FileHandle::Read(std::span<std::uint8_t> buffer, std::error_code& error) {
  errno = 0;
  const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file_);
  if (got == 0 && std::ferror(file_)) {
    error = LastError();
    return -1;
  }
  return static_cast<std::int64_t>(got);
}

bool FileHandle::WriteAll(std::span<const std::uint8_t> bytes, std::error_code& error) {
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size()) return true;
  error = LastError();
  return false;
}

bool FileHandle::Rewind(std::error_code& error) {
  errno = 0;
  if (std::fseek(file_, 0, SEEK_SET) == 0) return true;
  error = LastError();
  return false;
}

bool FileHandle::Close(std::error_code& error) {
  std::FILE* file = std::exchange(file_, nullptr);
  if (file == nullptr) return true;
  errno = 0;
  const bool ok = owned_ ? std::fclose(file) == 0 : std::fflush(file) == 0;
  if (!ok) error = LastError();
  return ok;
}

FileHandle OpenForReading(const fs::path& path, InputFacts& facts, std::error_code& error) {
  const fs::file_status status = fs::status(path, error);
  if (error) return {};
  if (fs::is_directory(status)) {
    error = std::make_error_code(std::errc::is_a_directory);
    return {};
  }
  errno = 0;
  std::FILE* file = OpenFile(path, "rb");
  if (file == nullptr) {
    error = LastError();
    return {};
  }
  facts.regular = fs::is_regular_file(status);
  facts.size = facts.regular ? fs::file_size(path, error) : 0;
  facts.permissions = static_cast<unsigned>(status.permissions()) & 07777;
  facts.modified.time = fs::last_write_time(path, error);
  if (error) {
    std::fclose(file);
    return {};
  }
  return FileHandle(file, true);
}

FileHandle OpenExistingForWriting(const fs::path& path, std::error_code& error) {
  errno = 0;
  std::FILE* file = OpenFile(path, "ab");
  if (file == nullptr) {
    error = LastError();
    return {};
  }
  return FileHandle(file, true);
}

// No names for open descriptors here, and no file identities to compare.
FileHandle OpenDescriptorName(const fs::path&) { return {}; }

FileIdentity IdentityOf(const FileHandle&) { return {}; }

FileHandle OpenAnonymousTemporary(std::error_code& error) {
  errno = 0;
  std::FILE* file = std::tmpfile();
  if (file == nullptr) {
    error = LastError();
    return {};
  }
  return FileHandle(file, true);
}

// The C library has no way to flush a file to disk.
bool SyncToDisk(const fs::path&, std::error_code&) { return true; }

bool WritePermitted(const fs::path& path) {
  std::error_code error;
  const fs::perms perms = fs::status(path, error).permissions();
  return !error && (perms & fs::perms::owner_write) != fs::perms::none;
}

// This back end knows no umask and Windows no modes: a new file keeps what
// the system gives it (on Windows, its folder's permissions), and
// `new_file_mode` is not used.
bool ReplacingFile::Create(const fs::path& target, unsigned /*new_file_mode*/,
                           std::error_code& error) {
  Discard();
  target_ = target;
  std::error_code status_error;
  const fs::file_status status = fs::status(target, status_error);
  target_existed_ = fs::exists(status);
  target_mode_ = target_existed_ ? static_cast<unsigned>(status.permissions()) & 07777 : 0;
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    fs::path name = DirectoryOf(target) / TemporaryName();
    // Listed before it exists: an interrupt between the two would leave it.
    const int slot = ListTemporaryFile(name, -1);
    errno = 0;
    // "x": exclusive creation, never an existing file.
    std::FILE* file = OpenFile(name, "wbx");
    const std::error_code open_error = LastError();
    if (file != nullptr) {
      handle_ = FileHandle(file, true);
      temporary_ = std::move(name);
      registry_slot_ = slot;
      // A replacement stays private until Commit gives it the target's bits.
      if (target_existed_) {
        std::error_code ignored;
        fs::permissions(temporary_, fs::perms::owner_read | fs::perms::owner_write, ignored);
      }
      return true;
    }
    UnlistTemporaryFile(slot);
    std::error_code ignored;
    if (!fs::exists(name, ignored)) {
      error = open_error;
      return false;
    }
  }
  error = std::make_error_code(std::errc::file_exists);
  return false;
}

bool ReplacingFile::Commit(const ModificationTime* modified, Backup* backup,
                           std::error_code& error) {
  if (!handle_.Close(error)) {
    Discard();
    return false;
  }
  // A replacement gets the target's bits (on Windows only the read-only
  // attribute follows them).
  if (target_existed_) fs::permissions(temporary_, static_cast<fs::perms>(target_mode_), error);
  if (!error && modified != nullptr) fs::last_write_time(temporary_, modified->time, error);
  if (!error && backup != nullptr) (void)backup->Keep(error);
  if (!error) fs::rename(temporary_, target_, error);
  if (error) {
    Discard();
    return false;
  }
  UnlistTemporaryFile(std::exchange(registry_slot_, -1));
  temporary_.clear();
  return true;
}

void ReplacingFile::Discard() {
  std::error_code ignored;
  handle_.Close(ignored);
  if (!temporary_.empty()) fs::remove(temporary_, ignored);
  temporary_.clear();
  UnlistTemporaryFile(std::exchange(registry_slot_, -1));
}

}  // namespace trelvane::detail
