/*
 * Opens, reads, writes and replaces files, once over POSIX descriptors and once over C streams
 * with std::filesystem; TRELVANE_POSIX_FILES picks the variant. An output goes through a temporary
 * file beside its target: Create makes it, the bytes are written through its handle, and Commit
 * sets bits and times and renames it over the target. Discard undoes an unfinished output and
 * cleans up when Commit fails. Meanwhile the temporary name sits in a process-wide registry, from
 * which RemovePendingTemporaryFiles deletes leftovers after an interrupt.
 */
#include "file_system.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#ifdef TRELVANE_POSIX_FILES
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#elif defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace trelvane::detail {
namespace fs = std::filesystem;

namespace {

// Temporary files of unfinished outputs, for RemovePendingTemporaryFiles.
// Blocks of atomic slots, linked and never freed: a signal handler may walk
// them at any moment, and there is a slot for every output being written,
// however many threads write at once.
// Names are kept in the platform's own characters (wide on Windows).
using NameChar = fs::path::value_type;
// Filled in completely before its pointer enters a slot and not changed afterwards, because
// readers take no lock. The descriptor is borrowed and must stay open while the record is listed.
struct PendingFile {
  int directory_fd;  // -1: `name` is the whole path
  NameChar* name;
};
constexpr int kSlotsPerBlock = 64;
// A null slot is free; a non-null one owns its record. The link to the next block changes once,
// from null, and then stays.
struct RegistryBlock {
  std::atomic<PendingFile*> slots[kSlotsPerBlock] = {};
  std::atomic<RegistryBlock*> next{nullptr};
};
RegistryBlock pending_files;

// Claims the first free slot by swapping null for the record, so two threads can't take the same
// one. The result counts across blocks: slot 6 of the second block is 64 + 6 = 70.
// UnregisterPending needs that number to free the record.
int RegisterPending(const fs::path& path, int directory_fd) {
  const fs::path::string_type& name = path.native();
  auto* copy = new PendingFile{directory_fd, new NameChar[name.size() + 1]};
  std::copy(name.c_str(), name.c_str() + name.size() + 1, copy->name);
  int index = 0;
  for (RegistryBlock* block = &pending_files;; index += kSlotsPerBlock) {
    for (int slot = 0; slot < kSlotsPerBlock; ++slot) {
      PendingFile* expected = nullptr;
      if (block->slots[slot].compare_exchange_strong(expected, copy)) return index + slot;
    }
    RegistryBlock* next = block->next.load();
    if (next == nullptr) {
      auto* fresh = new RegistryBlock;
      // A failed exchange loads the winner's block into `next`, so the search goes on in the block
      // that is really linked.
      if (block->next.compare_exchange_strong(next, fresh))
        next = fresh;
      else
        delete fresh;  // another thread added one first
    }
    block = next;
  }
}

// Finds the slot again: 70 passes one block and leaves 6. A negative index means nothing is
// listed. The slot is emptied before the record is freed, so a walk that starts later can't meet a
// dangling pointer.
void UnregisterPending(int index) {
  if (index < 0) return;
  RegistryBlock* block = &pending_files;
  for (; index >= kSlotsPerBlock; index -= kSlotsPerBlock) block = block->next.load();
  if (PendingFile* file = block->slots[index].exchange(nullptr)) {
    delete[] file->name;
    delete file;
  }
}

std::string RandomSuffix() {
  thread_local std::mt19937_64 generator{
      std::random_device{}() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
  return text;
}

std::string TemporaryName() { return ".trelvane-" + RandomSuffix() + ".tmp"; }

fs::path DirectoryOf(const fs::path& target) {
  fs::path directory = target.parent_path();
  return directory.empty() ? fs::path(".") : directory;
}

constexpr int kCreateAttempts = 64;

}  // namespace

// Takes no lock and frees no records, since the interrupted code may be inside the allocator. A
// listed file that doesn't exist yet, or was already renamed, just makes the removal fail, and
// that result is ignored.
void RemovePendingTemporaryFiles() noexcept {
  for (RegistryBlock* block = &pending_files; block != nullptr; block = block->next.load())
    for (auto& slot : block->slots)
      if (const PendingFile* file = slot.load()) {
#ifdef TRELVANE_POSIX_FILES
        ::unlinkat(file->directory_fd >= 0 ? file->directory_fd : AT_FDCWD, file->name, 0);
#elif defined(_WIN32)
        ::_wremove(file->name);
#else
        std::remove(file->name);
#endif
      }
}

// Follows links by hand, because renaming onto a link would replace the link and leave the file
// behind it untouched. A dangling link yields the missing name it points to. kMissing alone is a
// normal answer; with `error` set it is a failure, so the error must be looked at first.
OutputTarget ResolveOutput(const fs::path& name, std::error_code& error) {
  error.clear();
  fs::path current = name;
  // The kernel's own limit on links in a row.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code status_error;
    const fs::file_status status = fs::symlink_status(current, status_error);
    switch (status.type()) {
      case fs::file_type::not_found:
        return {current, OutputKind::kMissing};
      case fs::file_type::none:
        error = status_error;
        return {current, OutputKind::kMissing};
      case fs::file_type::regular:
        return {current, OutputKind::kRegular};
      case fs::file_type::directory:
        return {current, OutputKind::kDirectory};
      case fs::file_type::symlink: {
        fs::path link = fs::read_symlink(current, error);
        if (error) return {current, OutputKind::kMissing};
        // A relative link counts from the folder that holds it: dir/a pointing to b.txt gives
        // dir/b.txt.
        current = link.is_absolute() ? link : current.parent_path() / link;
        break;
      }
      default:
        return {current, OutputKind::kOther};
    }
  }
  error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return {current, OutputKind::kMissing};
}

#ifdef TRELVANE_POSIX_FILES

namespace {

std::error_code LastError() { return {errno, std::system_category()}; }

#ifdef O_PATH
// Enough to name files in the folder; like a plain create, it needs no read
// permission on the folder.
constexpr int kDirectoryAccess = O_PATH;
#else
constexpr int kDirectoryAccess = O_RDONLY;
#endif

}  // namespace

FileHandle::~FileHandle() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      start_(std::exchange(other.start_, 0)),
      owned_(std::exchange(other.owned_, false)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    if (owned_ && fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    start_ = std::exchange(other.start_, 0);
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
      // With 100 of 1000 bytes already consumed, the size becomes 900 and Rewind goes back to 100,
      // not to 0.
      handle.start_ = position;
      facts.regular = true;
      facts.size = static_cast<std::uint64_t>(info.st_size - position);
    }
  }
  return handle;
}
FileHandle FileHandle::StandardOutput() { return FileHandle(STDOUT_FILENO, false); }

bool FileHandle::is_open() const { return fd_ >= 0; }

// May return fewer bytes than asked for; 0 means the end of the input, or an empty buffer. A read
// that a signal interrupted before any data came is repeated.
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

// A single write may take part of the bytes: if 4 of 10 go out, the next round starts at the fifth
// with 6 left. After a failure some bytes may already be written.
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
  }
  return true;
}

bool FileHandle::Rewind(std::error_code& error) {
  if (::lseek(fd_, start_, SEEK_SET) == start_) return true;
  error = LastError();
  return false;
}

// The descriptor is given up before closing, so a second Close or the destructor can't close a
// number that by then belongs to another file. An unowned stream stays open, though this handle no
// longer refers to it.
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
  // Asked of the descriptor, not the path, so the facts describe the opened file even if the name
  // is replaced meanwhile.
  if (::fstat(fd, &info) != 0) {
    error = LastError();
    return {};
  }
  // Opening a folder for reading succeeds on POSIX systems and only reading it fails, so it is
  // refused here.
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

// The scratch file vanishes when its descriptor closes, even if the program crashes later, so it
// needs no registry slot. Some file systems lack O_TMPFILE; there a named file is made and
// unlinked at once, and stays usable through the descriptor.
FileHandle OpenAnonymousTemporary(std::error_code& error) {
  std::error_code ignored;
  fs::path directory = fs::temp_directory_path(ignored);
  if (directory.empty()) directory = "/tmp";
#ifdef O_TMPFILE
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return FileHandle(fd, true);
#endif
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const fs::path name = directory / (".trelvane-" + RandomSuffix() + ".tmp");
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

bool WritePermitted(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  // The superuser passes access checks even on read-only files, so the write bits decide instead:
  // a file with mode 0444 counts as not writable.
  if (::geteuid() == 0) return (info.st_mode & 0222) != 0;
#ifdef AT_EACCESS
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
#else
  return ::access(path.c_str(), W_OK) == 0;
#endif
}

bool IsTerminal(int stream) { return ::isatty(stream) == 1; }

// Leaves the target itself alone. On success the object holds the open folder, the temporary file
// and its registry slot until Commit or Discard releases them; on failure slot and folder are
// released here.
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
  // An existing target's content may be private: keep the new one private
  // until its bits are set at the end.
  const mode_t mode = target_existed_ ? 0600 : static_cast<mode_t>(new_file_mode & 07777);
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    const std::string name = TemporaryName();
    // Listed before it exists: an interrupt between the two would leave it.
    const int slot = RegisterPending(name, directory_fd_);
    const int fd =
        ::openat(directory_fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0) {
      handle_ = FileHandle(fd, true);
      temporary_ = directory / name;
      registry_slot_ = slot;
      return true;
    }
    error = LastError();
    UnregisterPending(slot);
    if (error != std::errc::file_exists) break;
  }
  ::close(std::exchange(directory_fd_, -1));
  return false;
}

// The order matters: owner, bits, times, flush, close, rename. A failure up to the rename leaves
// the old target as it was and drops the temporary file; later ones are ignored, as the new file
// is in place.
bool ReplacingFile::Commit(const ModificationTime* modified, std::error_code& error) {
  const int fd = handle_.fd_;
  bool ok = fd >= 0;
  if (ok && target_existed_) {
    if (static_cast<long long>(::geteuid()) != target_uid_ ||
        static_cast<long long>(::getegid()) != target_gid_) {
      // Best effort: only the superuser may give the file back to its owner.
      if (::fchown(fd, static_cast<uid_t>(target_uid_), static_cast<gid_t>(target_gid_)) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(target_gid_));
    }
    // Comes after fchown, which may clear the set-user-ID and set-group-ID bits.
    ok = ::fchmod(fd, static_cast<mode_t>(target_mode_)) == 0;
  }
  if (ok && modified != nullptr) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, modified->time};
    ok = ::futimens(fd, times) == 0;
  }
  // Replacing a file (above all, the input converted in place) must not
  // trade old data for a crash-truncated file, so the new bytes reach the
  // disk before the rename. A new file puts nothing old at risk.
  if (ok && target_existed_) ok = ::fsync(fd) == 0;
  if (!ok) {
    error = LastError();
    Discard();
    return false;
  }
  // Close can still report a write that failed late, for example on a network file system, so it
  // precedes the rename.
  if (!handle_.Close(error) || ::renameat(directory_fd_, temporary_.filename().c_str(), directory_fd_,
                                          target_.filename().c_str()) != 0) {
    if (!error) error = LastError();
    Discard();
    return false;
  }
  UnregisterPending(std::exchange(registry_slot_, -1));
  temporary_.clear();
  // The rename itself reaches the disk with the directory.
  if (target_existed_) {
    // Opened anew because fsync doesn't work on an O_PATH descriptor. This needs read permission
    // on the folder, so it may fail where the rename succeeded.
    const int sync_fd = ::openat(directory_fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (sync_fd >= 0) {
      (void)::fsync(sync_fd);
      ::close(sync_fd);
    }
  }
  ::close(std::exchange(directory_fd_, -1));
  return true;
}

// May be called twice or after a finished Commit, since the steps skip what is already released.
// The file is removed before its slot is given up, so an interrupt in between still finds it
// listed. The folder closes last, because the unlink and the registry record use its descriptor.
void ReplacingFile::Discard() {
  std::error_code ignored;
  handle_.Close(ignored);
  if (!temporary_.empty()) ::unlinkat(directory_fd_, temporary_.filename().c_str(), 0);
  temporary_.clear();
  UnregisterPending(std::exchange(registry_slot_, -1));
  if (directory_fd_ >= 0) ::close(std::exchange(directory_fd_, -1));
}

#else  // Portable fallback: the C library and std::filesystem.

namespace {

// C stream functions need not set errno, so callers zero it first. A failure that leaves it at 0
// becomes an I/O error, not a code that reads as success.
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
  // Text mode would turn CR LF into LF and end the input at a Ctrl-Z byte.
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
  // Bytes that arrived before an error are handed over first; the error is reported when a read
  // brings nothing.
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

// Buffered bytes go out here, so a full disk may show up only now. An unowned stream is flushed
// but left open.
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
  // Append mode, because a plain write mode would empty an existing file.
  std::FILE* file = OpenFile(path, "ab");
  if (file == nullptr) {
    error = LastError();
    return {};
  }
  return FileHandle(file, true);
}

FileHandle OpenAnonymousTemporary(std::error_code& error) {
  errno = 0;
  std::FILE* file = std::tmpfile();
  if (file == nullptr) {
    error = LastError();
    return {};
  }
  return FileHandle(file, true);
}

bool WritePermitted(const fs::path& path) {
  std::error_code error;
  const fs::perms perms = fs::status(path, error).permissions();
  return !error && (perms & fs::perms::owner_write) != fs::perms::none;
}

bool IsTerminal(int stream) {
#ifdef _WIN32
  return _isatty(stream) != 0;
#else
  (void)stream;
  return false;
#endif
}

bool ReplacingFile::Create(const fs::path& target, unsigned new_file_mode,
                           std::error_code& error) {
  Discard();
  target_ = target;
  std::error_code status_error;
  const fs::file_status status = fs::status(target, status_error);
  target_existed_ = fs::exists(status);
  target_mode_ = target_existed_ ? static_cast<unsigned>(status.permissions()) & 07777
                                 : new_file_mode & 07777;
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    fs::path name = DirectoryOf(target) / TemporaryName();
    // Listed before it exists: an interrupt between the two would leave it.
    const int slot = RegisterPending(name, -1);
    errno = 0;
    // "x": exclusive creation, never an existing file.
    std::FILE* file = OpenFile(name, "wbx");
    // Saved before the cleanup below can change errno; after a successful open the value is not
    // used.
    const std::error_code open_error = LastError();
    if (file != nullptr) {
      handle_ = FileHandle(file, true);
      temporary_ = std::move(name);
      registry_slot_ = slot;
      // Private until Commit gives it its final bits.
      std::error_code ignored;
      fs::permissions(temporary_, fs::perms::owner_read | fs::perms::owner_write, ignored);
      return true;
    }
    UnregisterPending(slot);
    std::error_code ignored;
    // If no file has this name, creation failed for another reason, such as a missing folder, and
    // a new name wouldn't help.
    if (!fs::exists(name, ignored)) {
      error = open_error;
      return false;
    }
  }
  error = std::make_error_code(std::errc::file_exists);
  return false;
}

// Closing comes first: it writes out the buffered bytes, and Windows won't rename a file that a C
// stream holds open. Bits and time are set before the rename, so the target appears with them in
// place.
bool ReplacingFile::Commit(const ModificationTime* modified, std::error_code& error) {
  if (!handle_.Close(error)) {
    Discard();
    return false;
  }
  // The target's bits, or for a new file the ones asked for (this fallback
  // knows no umask; on Windows only the read-only attribute follows them).
  fs::permissions(temporary_, static_cast<fs::perms>(target_mode_), error);
  if (!error && modified != nullptr) fs::last_write_time(temporary_, modified->time, error);
  if (!error) fs::rename(temporary_, target_, error);
  if (error) {
    Discard();
    return false;
  }
  UnregisterPending(std::exchange(registry_slot_, -1));
  temporary_.clear();
  return true;
}

// The stream is closed before the removal, because Windows can't delete a file held open this way.
void ReplacingFile::Discard() {
  std::error_code ignored;
  handle_.Close(ignored);
  if (!temporary_.empty()) fs::remove(temporary_, ignored);
  temporary_.clear();
  UnregisterPending(std::exchange(registry_slot_, -1));
}

#endif

}  // namespace trelvane::detail
