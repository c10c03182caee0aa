// The engine's only contact with the operating system's file API. Two back
// ends implement it, and CMake builds one of them: POSIX systems get
// descriptors, exclusive creation, fsync and rename (file_system_posix.cpp,
// which defines TRELVANE_POSIX_FILES for the files library); anything else
// falls back to the C library and std::filesystem (file_system_portable.cpp).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

#ifdef TRELVANE_POSIX_FILES
#include <ctime>
#else
#include <cstdio>
#endif

namespace trelvane {
class Backup;
}

namespace trelvane::detail {

/// A modification time as precise as the platform keeps it.
struct ModificationTime {
#ifdef TRELVANE_POSIX_FILES
  std::timespec time{};
#else
  std::filesystem::file_time_type time{};
#endif
};

/// What opening an input told about it.
struct InputFacts {
  bool regular = false;  // size known, can be read twice
  std::uint64_t size = 0;
  unsigned permissions = 0;  // the 07777 bits
  ModificationTime modified;
};

/// Which file an open handle stands for, where the platform tells (device
/// and inode on POSIX).
struct FileIdentity {
  bool known = false;
  bool regular = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

/// Whether both are known to be one and the same regular file.
inline bool SameRegularFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.regular && b.regular && a.device == b.device && a.inode == b.inode;
}

/// An open file; closed when destroyed. The standard streams are borrowed
/// and never closed.
class FileHandle {
 public:
  FileHandle() = default;
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  static FileHandle StandardOutput();

  bool is_open() const;

  /// Bytes read, 0 at the end, or -1 with `error` set.
  std::int64_t Read(std::span<std::uint8_t> buffer, std::error_code& error);
  [[nodiscard]] bool WriteAll(std::span<const std::uint8_t> bytes, std::error_code& error);
  /// Back to where reading started (standard input may start mid-file).
  bool Rewind(std::error_code& error);
  /// Closing can report a write that failed late (full disk on NFS).
  bool Close(std::error_code& error);

 private:
  friend FileHandle OpenForReading(const std::filesystem::path&, InputFacts&, std::error_code&);
  friend FileHandle OpenStandardInput(InputFacts&);
  friend FileHandle OpenExistingForWriting(const std::filesystem::path&, std::error_code&);
  friend FileHandle OpenAnonymousTemporary(std::error_code&);
  friend FileHandle OpenDescriptorName(const std::filesystem::path&);
  friend FileIdentity IdentityOf(const FileHandle&);
  friend class ReplacingFile;

#ifdef TRELVANE_POSIX_FILES
  FileHandle(int fd, bool owned) : fd_(fd), owned_(owned) {}
  int fd_ = -1;
  std::int64_t start_ = 0;
  // Write-back started while writing, so that a final fsync has less to wait for.
  bool write_back_ = false;
  std::int64_t written_ = 0;
  std::int64_t flushed_ = 0;
#else
  FileHandle(std::FILE* file, bool owned) : file_(file), owned_(owned) {}
  std::FILE* file_ = nullptr;
#endif
  bool owned_ = false;
};

/// Opens an existing file for reading. A directory is refused with
/// errc::is_a_directory.
FileHandle OpenForReading(const std::filesystem::path& path, InputFacts& facts, std::error_code& error);

/// Standard input; when it is a regular file, `facts` tell so and its size
/// counts from the current position.
FileHandle OpenStandardInput(InputFacts& facts);

/// Opens an existing file that is no regular file (a device, a pipe) for
/// writing in place: such a file cannot be replaced by renaming.
FileHandle OpenExistingForWriting(const std::filesystem::path& path, std::error_code& error);

/// An output name that stands for a descriptor this process holds open
/// (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N): that descriptor,
/// borrowed, so a pipe, a terminal or a file opened for appending is written
/// just as the shell set it up. Not open for any other name.
FileHandle OpenDescriptorName(const std::filesystem::path& name);

FileIdentity IdentityOf(const FileHandle& handle);

/// A nameless scratch file in the temporary directory; it disappears when closed.
FileHandle OpenAnonymousTemporary(std::error_code& error);

enum class OutputKind { kMissing, kRegular, kDirectory, kOther };

/// The file an output name finally stands for: symbolic links are followed
/// (also a dangling one, which names the file to create). A name that the
/// kernel resolves to a pipe or device where no link shows the way
/// (/proc/PID/fd/N reads "pipe:[N]") is kOther, kept as given.
struct OutputTarget {
  std::filesystem::path path;
  OutputKind kind = OutputKind::kMissing;
};
OutputTarget ResolveOutput(const std::filesystem::path& name, std::error_code& error);

/// Whether the permission bits let this process write the existing file. The
/// superuser, whom the kernel never refuses, is held to the bits too: a file
/// without any write bit counts as read-only for everybody.
bool WritePermitted(const std::filesystem::path& path);

/// Why a file that WritePermitted refuses cannot be replaced: permission
/// denied on POSIX, "the file is read-only" on Windows.
std::error_code ReadOnlyError();

/// Writes a complete new file beside `target` and puts it in the target's
/// place only on Commit, so the old target stays intact whatever fails.
/// Destroying it uncommitted removes the temporary file.
class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile() { Discard(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  /// A new file is created with `new_file_mode` less the umask (where the
  /// back end has modes) and keeps those bits; an existing target passes on
  /// its own permission bits and owner. The temporary file never has wider
  /// bits than the file it becomes.
  [[nodiscard]] bool Create(const std::filesystem::path& target, unsigned new_file_mode,
                            std::error_code& error);
  FileHandle& handle() { return handle_; }
  /// Flushes to disk and renames over the target; `modified`, if given,
  /// becomes the new file's modification time. A `backup`, if given, takes
  /// its name once the new bytes are on disk, right before the rename; when
  /// it cannot, nothing is renamed.
  [[nodiscard]] bool Commit(const ModificationTime* modified, Backup* backup, std::error_code& error);
  void Discard();

 private:
  FileHandle handle_;
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  bool target_existed_ = false;
  unsigned target_mode_ = 0;
#ifdef TRELVANE_POSIX_FILES
  long long target_uid_ = -1;
  long long target_gid_ = -1;
  int directory_fd_ = -1;  // the target's folder; the temporary file is named relative to it
#endif
  int registry_slot_ = -1;
};

/// Unlinks every temporary file of an unfinished ReplacingFile and the
/// hidden name of every Backup not yet kept; safe to call from a signal
/// handler.
void RemovePendingTemporaryFiles() noexcept;

/// Flushes a file's bytes to disk, where the back end can.
bool SyncToDisk(const std::filesystem::path& path, std::error_code& error);

// Shared by the two back ends (file_system.cpp).

/// The folder a temporary file for `target` is made in: the target's own.
std::filesystem::path DirectoryOf(const std::filesystem::path& target);

/// Fresh random names to try before giving up on exclusive creation.
inline constexpr int kCreateAttempts = 64;

}  // namespace trelvane::detail
