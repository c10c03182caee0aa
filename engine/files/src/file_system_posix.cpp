// The file system back end for POSIX systems: descriptors, exclusive
// creation relative to an open folder, fsync and rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "file_system.h"
#include "temporary_files.h"
#include "trelvane/backup.h"

namespace trelvane::detail {
namespace fs = std::filesystem;

namespace {

std::error_code LastError() { return {errno, std::system_category()}; }

#ifdef O_PATH
// Enough to name files in the folder; like a plain create, it needs no read
// permission on the folder.
constexpr int kDirectoryAccess = O_PATH;
#else
constexpr int kDirectoryAccess = O_RDONLY;
#endif

// How often write-back is started on a file that will be synced: large enough
// for the disk to write long runs, small enough that the final fsync finds
// little left to do.
constexpr std::int64_t kWriteBackStep = std::int64_t{8} << 20;

// The descriptor number a name like /dev/fd/N stands for, or -1.
int DescriptorNumber(std::string_view name) {
  if (name == "/dev/stdout") return STDOUT_FILENO;
  if (name == "/dev/stderr") return STDERR_FILENO;
  for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (name.substr(0, prefix.size()) != prefix) continue;
    const std::string_view digits = name.substr(prefix.size());
    int number = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty() && digits[0] != '+')
      return number;
  }
  return -1;
}

}  // namespace

void RemovePendingTemporaryFiles() noexcept {
  ForEachListedTemporaryFile([](int directory_fd, const NameChar* name) noexcept {
    ::unlinkat(directory_fd >= 0 ? directory_fd : AT_FDCWD, name, 0);
  });
}

FileHandle::~FileHandle() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      start_(std::exchange(other.start_, 0)),
      write_back_(std::exchange(other.write_back_, false)),
      written_(std::exchange(other.written_, 0)),
      flushed_(std::exchange(other.flushed_, 0)),
      owned_(std::exchange(other.owned_, false)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (owned_ && fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    start_ = std::exchange(other.start_, 0);
    write_back_ = std::exchange(other.write_back_, false);
    written_ = std::exchange(other.written_, 0);
    flushed_ = std::exchange(other.flushed_, 0);
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

FileHandle OpenStandardInput(InputFacts& facts) {
  FileHandle handle(STDIN_FILENO, false);
  // A file redirected to standard input can be read twice, from where it
  // stood; a pipe cannot.
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode)) {
    const off_t position = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
    if (position >= 0 && position <= info.st_size) {
      handle.start_ = position;
      facts.regular = true;
      facts.size = static_cast<std::uint64_t>(info.st_size - position);
    }
  }
  return handle;
}
FileHandle FileHandle::StandardOutput() { return FileHandle(STDOUT_FILENO, false); }

bool FileHandle::is_open() const { return fd_ >= 0; }

std::int64_t FileHandle::Read(std::span<std::uint8_t> buffer, std::error_code& error) {
  const std::size_t request = std::min<std::size_t>(buffer.size(), std::size_t{1} << 30);
  for (;;) {
    const ssize_t got = ::read(fd_, buffer.data(), request);
    if (got >= 0) return got;
    if (errno != EINTR) {
      error = LastError();
      return -1;
    }
  }
}

bool FileHandle::WriteAll(std::span<const std::uint8_t> bytes, std::error_code& error) {
  const std::uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t put = ::write(fd_, data, std::min<std::size_t>(left, std::size_t{1} << 30));
    if (put < 0) {
      if (errno == EINTR) continue;
      error = LastError();
      return false;
    }
    data += put;
    left -= static_cast<std::size_t>(put);
    written_ += put;
  }
#ifdef SYNC_FILE_RANGE_WRITE
  // Hands each finished step to the disk now, so that the disk writes while
  // the rest is converted and the fsync at the end finds little left to do.
  // It does not wait for earlier steps: the kernel holds back a writer whose
  // pages pile up, and waiting here made replacing a file 4-7% slower.
  // Elsewhere that fsync simply does all the work.
  if (write_back_ && written_ - flushed_ >= kWriteBackStep) {
    (void)::sync_file_range(fd_, flushed_, written_ - flushed_, SYNC_FILE_RANGE_WRITE);
    flushed_ = written_;
  }
#endif
  return true;
}

bool FileHandle::Rewind(std::error_code& error) {
  if (::lseek(fd_, start_, SEEK_SET) == start_) return true;
  error = LastError();
  return false;
}

bool FileHandle::Close(std::error_code& error) {
  const int fd = std::exchange(fd_, -1);
  if (!owned_ || fd < 0) return true;
  if (::close(fd) == 0 || errno == EINTR) return true;  // Linux closes even then
  error = LastError();
  return false;
}

FileHandle OpenForReading(const fs::path& path, InputFacts& facts, std::error_code& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = LastError();
    return {};
  }
  FileHandle handle(fd, true);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    error = LastError();
    return {};
  }
  if (S_ISDIR(info.st_mode)) {
    error = std::make_error_code(std::errc::is_a_directory);
    return {};
  }
  facts.regular = S_ISREG(info.st_mode);
  facts.size = facts.regular ? static_cast<std::uint64_t>(info.st_size) : 0;
  facts.permissions = info.st_mode & 07777;
#ifdef __APPLE__
  facts.modified.time = info.st_mtimespec;
#else
  facts.modified.time = info.st_mtim;
#endif
#ifdef POSIX_FADV_SEQUENTIAL
  if (facts.regular) ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  return handle;
}

FileHandle OpenExistingForWriting(const fs::path& path, std::error_code& error) {
  // No O_TRUNC and no O_CREAT: this is for devices and pipes that exist.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    error = LastError();
    return {};
  }
  return FileHandle(fd, true);
}

FileHandle OpenDescriptorName(const fs::path& name) {
  const int fd = DescriptorNumber(name.native());
  if (fd < 0 || ::fcntl(fd, F_GETFD) < 0) return {};
  return FileHandle(fd, false);
}

FileIdentity IdentityOf(const FileHandle& handle) {
  struct stat info {};
  if (handle.fd_ < 0 || ::fstat(handle.fd_, &info) != 0) return {};
  return {true, S_ISREG(info.st_mode), static_cast<std::uint64_t>(info.st_dev),
          static_cast<std::uint64_t>(info.st_ino)};
}

FileHandle OpenAnonymousTemporary(std::error_code& error) {
  std::error_code ignored;
  fs::path directory = fs::temp_directory_path(ignored);
  if (directory.empty()) directory = "/tmp";
#ifdef O_TMPFILE
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return FileHandle(fd, true);
#endif
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const fs::path name = directory / TemporaryName();
    const int named = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (named >= 0) {
      ::unlink(name.c_str());
      return FileHandle(named, true);
    }
    if (errno != EEXIST) break;
  }
  error = LastError();
  return {};
}

bool SyncToDisk(const fs::path& path, std::error_code& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (!synced) error = LastError();
  if (fd >= 0) ::close(fd);
  return synced;
}

bool WritePermitted(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  if (::geteuid() == 0) return (info.st_mode & 0222) != 0;
#ifdef AT_EACCESS
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
#else
  return ::access(path.c_str(), W_OK) == 0;
#endif
}

std::error_code ReadOnlyError() { return std::make_error_code(std::errc::permission_denied); }

bool ReplacingFile::Create(const fs::path& target, unsigned new_file_mode, std::error_code& error) {
  Discard();
  target_ = target;
  struct stat info {};
  target_existed_ = ::stat(target.c_str(), &info) == 0;
  if (target_existed_) {
    target_mode_ = info.st_mode & 07777;
    target_uid_ = info.st_uid;
    target_gid_ = info.st_gid;
  }
  // Names below are relative to the open folder: the temporary file's path
  // is longer than the target's and may pass PATH_MAX where the target's
  // does not, and the rename lands in the folder the file was made in.
  const fs::path directory = DirectoryOf(target);
  directory_fd_ = ::open(directory.c_str(), kDirectoryAccess | O_DIRECTORY | O_CLOEXEC);
  if (directory_fd_ < 0) {
    error = LastError();
    return false;
  }
  // A new file gets its final bits now, less the umask, and keeps them. A
  // replacement stays private to its writer until Commit gives it the
  // target's owner and bits, which may differ in owner or group: never
  // wider than the target in any class meanwhile.
  const mode_t mode = static_cast<mode_t>(target_existed_ ? target_mode_ & 0600 : new_file_mode & 0777);
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const std::string name = TemporaryName();
    int slot = -1;
    int fd = -1;
    {
      // Listed before it exists: an interrupt between the two would leave it.
      const CreatingTemporaryFile creating;
      slot = ListTemporaryFile(name, directory_fd_);
      fd = ::openat(directory_fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
      if (fd < 0) error = LastError();
    }
    if (fd >= 0) {
      handle_ = FileHandle(fd, true);
      // Only a replacement is synced before its rename (see Commit).
      handle_.write_back_ = target_existed_;
      temporary_ = directory / name;
      registry_slot_ = slot;
      return true;
    }
    UnlistTemporaryFile(slot);
    if (error != std::errc::file_exists) break;
  }
  ::close(std::exchange(directory_fd_, -1));
  return false;
}

bool ReplacingFile::Commit(const ModificationTime* modified, Backup* backup, std::error_code& error) {
  const int fd = handle_.fd_;
  bool ok = fd >= 0;
  if (ok && target_existed_) {
    if (static_cast<long long>(::geteuid()) != target_uid_ ||
        static_cast<long long>(::getegid()) != target_gid_) {
      // Best effort: only the superuser may give the file back to its owner.
      // (glibc asks for fchown's result to be used, which (void) does not
      // satisfy under _FORTIFY_SOURCE.)
      if (::fchown(fd, static_cast<uid_t>(target_uid_), static_cast<gid_t>(target_gid_)) != 0)
        std::ignore = ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(target_gid_));
    }
    ok = ::fchmod(fd, static_cast<mode_t>(target_mode_)) == 0;
  }
  if (ok && modified != nullptr) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, modified->time};
    ok = ::futimens(fd, times) == 0;
  }
  // Replacing a file (above all, the input converted in place) must not
  // trade old data for a crash-truncated file, so the new bytes reach the
  // disk before the rename. A new file puts nothing old at risk, unless a
  // backup is named for it: an older backup goes only for complete bytes.
  if (ok && (target_existed_ || backup != nullptr)) ok = ::fsync(fd) == 0;
  if (!ok) {
    error = LastError();
    Discard();
    return false;
  }
  if (!handle_.Close(error) || (backup != nullptr && !backup->Keep(error)) ||
      ::renameat(directory_fd_, temporary_.filename().c_str(), directory_fd_, target_.filename().c_str()) !=
          0) {
    if (!error) error = LastError();
    Discard();
    return false;
  }
  UnlistTemporaryFile(std::exchange(registry_slot_, -1));
  temporary_.clear();
  // The rename itself reaches the disk with the directory.
  if (target_existed_) {
    const int sync_fd = ::openat(directory_fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (sync_fd >= 0) {
      (void)::fsync(sync_fd);
      ::close(sync_fd);
    }
  }
  ::close(std::exchange(directory_fd_, -1));
  return true;
}

void ReplacingFile::Discard() {
  std::error_code ignored;
  handle_.Close(ignored);
  if (!temporary_.empty()) ::unlinkat(directory_fd_, temporary_.filename().c_str(), 0);
  temporary_.clear();
  UnlistTemporaryFile(std::exchange(registry_slot_, -1));
  if (directory_fd_ >= 0) ::close(std::exchange(directory_fd_, -1));
}

}  // namespace trelvane::detail
