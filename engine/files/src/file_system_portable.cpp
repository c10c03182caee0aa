// The portable file system back end: the C library and std::filesystem, for
// systems without the POSIX calls. On Windows the temporary file can be
// deleted while open (by the console control handler), reaches the disk
// before it replaces its target in one MoveFileExW, and sharing and
// read-only failures say so.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "file_system.h"
#include "temporary_files.h"
#include "trelvane/backup.h"

namespace trelvane::detail {
namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// The Windows failures a user can act on, in words; codes are Win32 error codes.
class WindowsFileCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "windows-file"; }
  std::string message(int code) const override {
    switch (code) {
      case ERROR_SHARING_VIOLATION:
      case ERROR_LOCK_VIOLATION:
        return "the file is in use by another program";
      default:
        return "the file is read-only";
    }
  }
  std::error_condition default_error_condition(int code) const noexcept override {
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION)
      return std::errc::device_or_resource_busy;
    return std::errc::permission_denied;
  }
};

const std::error_category& WindowsFiles() {
  static const WindowsFileCategory category;
  return category;
}

std::error_code InUse() { return {ERROR_SHARING_VIOLATION, WindowsFiles()}; }

bool IsReadOnlyFile(const fs::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}
#endif

std::error_code LastError() {
#ifdef _WIN32
  // The C library says only "permission denied" for a file another program holds.
  const DWORD code = ::GetLastError();
  if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) return InUse();
#endif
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

// A new file, never an existing one. On Windows others may read it and
// delete it while it is open (an interrupt removes it from another thread).
std::FILE* OpenNewFile(const fs::path& path) {
#ifdef _WIN32
  const HANDLE handle =
      ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    errno = code == ERROR_FILE_EXISTS      ? EEXIST
            : code == ERROR_PATH_NOT_FOUND ? ENOENT
            : code == ERROR_ACCESS_DENIED  ? EACCES
                                           : EIO;
    if (code != ERROR_SHARING_VIOLATION && code != ERROR_LOCK_VIOLATION) ::SetLastError(0);
    return nullptr;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  std::FILE* file = fd < 0 ? nullptr : ::_fdopen(fd, "wb");
  if (file == nullptr) {
    if (fd >= 0)
      ::_close(fd);
    else
      ::CloseHandle(handle);
    ::DeleteFileW(path.c_str());
    errno = EIO;
  }
  return file;
#else
  return OpenFile(path, "wbx");
#endif
}

// Puts `from` in the place of `to`. On Windows the new name and the data are
// on disk when it returns; a target that another program holds open
// without letting others delete it stays, and the reason says why.
void Rename(const fs::path& from, const fs::path& to, std::error_code& error) {
#ifdef _WIN32
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return;
  const DWORD code = ::GetLastError();
  if (code == ERROR_ACCESS_DENIED && IsReadOnlyFile(to))
    error = {ERROR_ACCESS_DENIED, WindowsFiles()};
  else if (code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION)
    error = InUse();
  else
    error = std::error_code(static_cast<int>(code), std::system_category());
#else
  fs::rename(from, to, error);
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

// No names for open descriptors here.
FileHandle OpenDescriptorName(const fs::path&) { return {}; }

// On Windows, the volume and file index, which tell that standard output
// appended to the input (convert f - >> f) is the input; elsewhere unknown.
FileIdentity IdentityOf(const FileHandle& handle) {
#ifdef _WIN32
  if (handle.file_ == nullptr) return {};
  const auto os_handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(handle.file_)));
  BY_HANDLE_FILE_INFORMATION info;
  if (os_handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(os_handle, &info)) return {};
  const bool regular =
      ::GetFileType(os_handle) == FILE_TYPE_DISK && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  return {true, regular, info.dwVolumeSerialNumber,
          std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
#else
  (void)handle;
  return {};
#endif
}

FileHandle OpenAnonymousTemporary(std::error_code& error) {
  errno = 0;
#ifdef _WIN32
  // The C library's tmpfile() writes to the root of the drive, which users
  // may not write to; this one goes to the user's temporary folder.
  std::FILE* file = nullptr;
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD folder_size = ::GetTempPathW(MAX_PATH + 1, folder);
  if (folder_size > 0 && folder_size <= MAX_PATH && ::GetTempFileNameW(folder, L"trv", 0, name) != 0) {
    const HANDLE handle =
        ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      ::DeleteFileW(name);
    } else {
      const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
      file = fd < 0 ? nullptr : ::_fdopen(fd, "w+b");
      if (file == nullptr && fd >= 0) ::_close(fd);
      if (fd < 0) ::CloseHandle(handle);
    }
  }
  if (file == nullptr && errno == 0) errno = EIO;
#else
  std::FILE* file = std::tmpfile();
#endif
  if (file == nullptr) {
    error = LastError();
    return {};
  }
  return FileHandle(file, true);
}

std::error_code ReadOnlyError() {
#ifdef _WIN32
  return {ERROR_ACCESS_DENIED, WindowsFiles()};
#else
  return std::make_error_code(std::errc::permission_denied);
#endif
}

bool SyncToDisk(const fs::path& path, std::error_code& error) {
#ifdef _WIN32
  const HANDLE handle =
      ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const bool ok = handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle);
  if (!ok) error = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
  if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  return ok;
#else
  // The C library has no way to flush a file to disk.
  (void)path;
  (void)error;
  return true;
#endif
}

bool WritePermitted(const fs::path& path) {
  std::error_code error;
  const fs::perms perms = fs::status(path, error).permissions();
  return !error && (perms & fs::perms::owner_write) != fs::perms::none;
}

// This back end knows no umask and Windows no modes: a new file keeps what
// the system gives it (on Windows, its folder's permissions), and
// `new_file_mode` is not used.
bool ReplacingFile::Create(const fs::path& target, unsigned /*new_file_mode*/, std::error_code& error) {
  Discard();
  target_ = target;
  std::error_code status_error;
  const fs::file_status status = fs::status(target, status_error);
  target_existed_ = fs::exists(status);
  target_mode_ = target_existed_ ? static_cast<unsigned>(status.permissions()) & 07777 : 0;
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    fs::path name = DirectoryOf(target) / TemporaryName();
    int slot = -1;
    std::FILE* file = nullptr;
    std::error_code open_error;
    {
      // Listed before it exists: an interrupt between the two would leave it.
      const CreatingTemporaryFile creating;
      slot = ListTemporaryFile(name, -1);
      errno = 0;  // exclusive creation, never an existing file
#ifdef _WIN32
      ::SetLastError(0);
#endif
      file = OpenNewFile(name);
      open_error = LastError();
    }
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

bool ReplacingFile::Commit(const ModificationTime* modified, Backup* backup, std::error_code& error) {
#ifdef _WIN32
  // Replacing a file (above all, the input converted in place) must not
  // trade old data for a crash-truncated file, so the new bytes reach the
  // disk before the name does. A new file puts nothing old at risk, unless
  // a backup is named for it; a flush for each file of a tree into a new
  // folder would cost more than converting it.
  if (handle_.file_ != nullptr && std::fflush(handle_.file_) == 0 && (target_existed_ || backup != nullptr) &&
      !::FlushFileBuffers(reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(handle_.file_))))) {
    error = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
    Discard();
    return false;
  }
#endif
  if (!handle_.Close(error)) {
    Discard();
    return false;
  }
  // A replacement gets the target's bits (on Windows only the read-only
  // attribute follows them, and it would refuse the time, so it comes last).
  if (modified != nullptr) fs::last_write_time(temporary_, modified->time, error);
  if (!error && target_existed_) fs::permissions(temporary_, static_cast<fs::perms>(target_mode_), error);
  if (!error && backup != nullptr) (void)backup->Keep(error);
  if (!error) Rename(temporary_, target_, error);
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
