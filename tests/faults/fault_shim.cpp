// LD_PRELOAD library for the fault tests.
//
// The first time the program opens a file below TRELVANE_FAULT_WATCH for
// reading, TRELVANE_FAULT_ACTION is done to TRELVANE_FAULT_VICTIM first. So a
// file found by the walk changes or vanishes before its conversion, at a
// moment the test chooses:
//
//   unlink          the victim is deleted
//   directory       the victim becomes an empty directory
//   truncate        the victim becomes empty
//   rename:SOURCE   SOURCE is renamed over the victim (new content, new inode)
//   remove-tree     the victim, a directory, is removed with all it holds
//
// With TRELVANE_FAULT_SIGNAL_AT=N:SIGNAL, the program gets SIGNAL (a number)
// just before its Nth call that names, renames or removes a file or flushes
// one to disk: link, rename, unlink, remove, fsync and their variants. Going
// N = 1, 2, ... stops the program at every step of a file's replacement.
//
// With TRELVANE_FAULT_HOLD_READS=PREFIX, a read from a file opened below
// PREFIX (by descriptor or stream) waits for the end of the program: every conversion stays under way,
// its output open, until the test stops the program.
#include <dlfcn.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Descriptors whose reads are held (TRELVANE_FAULT_HOLD_READS).
constexpr int kMostHeld = 4096;
std::atomic<bool> held[kMostHeld] = {};

void MaybeHold(const char* path, int flags, int fd) {
  if (fd < 0 || fd >= kMostHeld || (flags & O_ACCMODE) != O_RDONLY || path == nullptr) return;
  const char* prefix = std::getenv("TRELVANE_FAULT_HOLD_READS");
  held[fd] = prefix != nullptr && std::strncmp(path, prefix, std::strlen(prefix)) == 0;
}

std::atomic<bool> done{false};

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void Act() {
  const char* action = std::getenv("TRELVANE_FAULT_ACTION");
  const char* victim = std::getenv("TRELVANE_FAULT_VICTIM");
  if (action == nullptr || victim == nullptr) return;
  int failed = 0;
  if (std::strcmp(action, "unlink") == 0) {
    failed = unlink(victim);
  } else if (std::strcmp(action, "directory") == 0) {
    failed = unlink(victim) != 0 || mkdir(victim, 0777) != 0;
  } else if (std::strcmp(action, "truncate") == 0) {
    failed = truncate(victim, 0);
  } else if (std::strncmp(action, "rename:", 7) == 0) {
    failed = rename(action + 7, victim);
  } else if (std::strcmp(action, "remove-tree") == 0) {
    failed = nftw(victim, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  } else {
    failed = 1;
  }
  // A fault that was not injected would let the test pass for nothing.
  if (failed != 0) {
    std::fprintf(stderr, "change_on_open_shim: %s on %s failed\n", action, victim);
    _exit(99);
  }
}

void MaybeAct(const char* path, int flags) {
  if ((flags & O_ACCMODE) != O_RDONLY || (flags & O_DIRECTORY) != 0 || path == nullptr) return;
  const char* watch = std::getenv("TRELVANE_FAULT_WATCH");
  if (watch == nullptr || std::strncmp(path, watch, std::strlen(watch)) != 0) return;
  if (!done.exchange(true)) Act();
}

std::atomic<long> steps{0};

void CountStep() {
  const char* setting = std::getenv("TRELVANE_FAULT_SIGNAL_AT");
  if (setting == nullptr) return;
  char* rest = nullptr;
  const long at = std::strtol(setting, &rest, 10);
  const int signal_number = *rest == ':' ? std::atoi(rest + 1) : 0;
  if (steps.fetch_add(1) + 1 == at && signal_number > 0) raise(signal_number);
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

mode_t ModeArgument(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  MaybeAct(path, flags);
  static const auto real = Next<int (*)(const char*, int, ...)>("open");
  const int fd = real(path, flags, mode);
  MaybeHold(path, flags, fd);
  return fd;
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  MaybeAct(path, flags);
  static const auto real = Next<int (*)(const char*, int, ...)>("open64");
  const int fd = real(path, flags, mode);
  MaybeHold(path, flags, fd);
  return fd;
}

int openat(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  MaybeAct(path, flags);
  static const auto real = Next<int (*)(int, const char*, int, ...)>("openat");
  const int fd = real(directory, path, flags, mode);
  MaybeHold(path, flags, fd);
  return fd;
}

ssize_t read(int fd, void* buffer, size_t size) {
  if (fd >= 0 && fd < kMostHeld && held[fd])
    for (;;) pause();
  static const auto real = Next<ssize_t (*)(int, void*, size_t)>("read");
  return real(fd, buffer, size);
}

int close(int fd) {
  if (fd >= 0 && fd < kMostHeld) held[fd] = false;
  static const auto real = Next<int (*)(int)>("close");
  return real(fd);
}

// The same for streams, which the portable file system uses.
std::FILE* fopen(const char* path, const char* mode) {
  static const auto real = Next<std::FILE* (*)(const char*, const char*)>("fopen");
  std::FILE* file = real(path, mode);
  if (file != nullptr && mode[0] == 'r' && std::strchr(mode, '+') == nullptr)
    MaybeHold(path, O_RDONLY, fileno(file));
  return file;
}

std::FILE* fopen64(const char* path, const char* mode) {
  static const auto real = Next<std::FILE* (*)(const char*, const char*)>("fopen64");
  std::FILE* file = real(path, mode);
  if (file != nullptr && mode[0] == 'r' && std::strchr(mode, '+') == nullptr)
    MaybeHold(path, O_RDONLY, fileno(file));
  return file;
}

size_t fread(void* buffer, size_t size, size_t count, std::FILE* file) {
  const int fd = fileno(file);
  if (fd >= 0 && fd < kMostHeld && held[fd])
    for (;;) pause();
  static const auto real = Next<size_t (*)(void*, size_t, size_t, std::FILE*)>("fread");
  return real(buffer, size, count, file);
}

int fclose(std::FILE* file) {
  const int fd = fileno(file);
  if (fd >= 0 && fd < kMostHeld) held[fd] = false;
  static const auto real = Next<int (*)(std::FILE*)>("fclose");
  return real(file);
}

// The steps counted for TRELVANE_FAULT_SIGNAL_AT.
#define TRELVANE_COUNTED(result, name, parameters, arguments)   \
  result name parameters {                                      \
    CountStep();                                                \
    static const auto real = Next<result(*) parameters>(#name); \
    return real arguments;                                      \
  }

TRELVANE_COUNTED(int, link, (const char* from, const char* to), (from, to))
TRELVANE_COUNTED(int, linkat, (int from_dir, const char* from, int to_dir, const char* to, int flags),
                 (from_dir, from, to_dir, to, flags))
TRELVANE_COUNTED(int, rename, (const char* from, const char* to), (from, to))
TRELVANE_COUNTED(int, renameat, (int from_dir, const char* from, int to_dir, const char* to),
                 (from_dir, from, to_dir, to))
TRELVANE_COUNTED(int, renameat2, (int from_dir, const char* from, int to_dir, const char* to, unsigned flags),
                 (from_dir, from, to_dir, to, flags))
TRELVANE_COUNTED(int, unlink, (const char* path), (path))
TRELVANE_COUNTED(int, unlinkat, (int dir, const char* path, int flags), (dir, path, flags))
TRELVANE_COUNTED(int, remove, (const char* path), (path))
TRELVANE_COUNTED(int, fsync, (int fd), (fd))
TRELVANE_COUNTED(int, fdatasync, (int fd), (fd))

}  // extern "C"
