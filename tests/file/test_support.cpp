/*
 * Gives tests scratch directories, whole-file helpers and forked children whose identity and file
 * size limit can be restricted. RunInChild and RunProgram both fork, let PrepareChild restrict the
 * child, and turn its end into one number through WaitFor. The parent throws when a setup step
 * fails, while a child can only report through its exit code, with 120 to 124 marking setup steps
 * or a body that threw. RunProgram sends output to scratch files, so a talkative program never
 * blocks on a full pipe.
 */
#include "test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace trelvane::testing {
namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + " failed");
}

// In the child: limits and identity first, before anything else happens.
void PrepareChild(const ChildOptions& options) {
  if (options.file_size_limit) {
    // An ignored signal stays ignored across execv, which is why RunProgram restores the default
    // afterwards.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{*options.file_size_limit, *options.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(120);
  }
  if (options.unprivileged && geteuid() == 0) {
    // The user ID goes last: once it is given up, the process may no longer change its groups.
    if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0)
      _exit(121);
  }
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Death by SIGKILL, signal 9, gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

TempDir::TempDir() {
  // mkdtemp writes the final name over the X characters, so the pattern must be a modifiable
  // string.
  std::string pattern = (fs::temp_directory_path() / "trelvane-test-XXXXXX").string();
  Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  path_ = pattern;
  // mkdtemp makes the folder for its owner only; this opens it to the unprivileged child.
  fs::permissions(path_, fs::perms::all);
}

TempDir::~TempDir() {
  // The error_code overloads keep cleanup failures from throwing out of the destructor.
  std::error_code ignored;
  // Tests take write permission away from folders; give it back first.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored))
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(static_cast<bool>(file), "writing a test file");
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  Check(static_cast<bool>(file), "opening a test file");
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> DirectoryEntries(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

unsigned PermissionBits(const fs::path& path) {
  struct stat info {};
  Check(stat(path.c_str(), &info) == 0, "stat");
  // Drops the file type but keeps the set-ID and sticky bits with the nine permission bits.
  return info.st_mode & 07777;
}

bool RunningAsRoot() { return geteuid() == 0; }

int RunInChild(const std::function<int()>& body, const ChildOptions& options) {
  const pid_t pid = fork();
  Check(pid >= 0, "fork");
  if (pid == 0) {
    PrepareChild(options);
    int code = 122;
    try {
      code = body();
    } catch (...) {
    }
    // _exit skips the exit handlers and stdio buffers copied from the parent. Only the low 8 bits
    // of the code arrive.
    _exit(code);
  }
  return WaitFor(pid);
}

ProgramResult RunProgram(const std::vector<std::string>& arguments, const std::string& stdin_data,
                         const ChildOptions& options, bool stdin_from_file) {
  TempDir scratch;
  const fs::path out_path = scratch / "stdout";
  const fs::path err_path = scratch / "stderr";
  const fs::path in_path = scratch / "stdin";
  if (stdin_from_file) WriteBytes(in_path, stdin_data);

  int feed[2] = {-1, -1};
  if (!stdin_from_file) Check(pipe(feed) == 0, "pipe");

  const pid_t pid = fork();
  Check(pid >= 0, "fork");
  if (pid == 0) {
    const int in = stdin_from_file ? open(in_path.c_str(), O_RDONLY) : feed[0];
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0 || err < 0) _exit(123);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // With its own copy of the writing end open, the program would never see the end of its input.
    if (!stdin_from_file) close(feed[1]);
    PrepareChild(options);
    std::signal(SIGXFSZ, SIG_DFL);  // the program has to cope with the limit itself
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Returns only on failure, and does not search PATH.
    execv(argv[0], argv.data());
    _exit(124);
  }

  std::thread writer;
  if (!stdin_from_file) {
    // Once the child's reading end is gone too, a blocked write fails instead of waiting forever,
    // so the join below ends.
    close(feed[0]);
    writer = std::thread([&] {
      std::signal(SIGPIPE, SIG_IGN);  // the program may stop reading early
      const char* data = stdin_data.data();
      std::size_t left = stdin_data.size();
      while (left > 0) {
        const ssize_t put = write(feed[1], data, left);
        if (put <= 0) break;
        data += put;
        left -= static_cast<std::size_t>(put);
      }
      close(feed[1]);
    });
  }
  ProgramResult result;
  result.exit_code = WaitFor(pid);
  if (writer.joinable()) writer.join();
  result.out = ReadBytes(out_path);
  result.err = ReadBytes(err_path);
  return result;
}

}  // namespace trelvane::testing
