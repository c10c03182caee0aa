#include "support/processes.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "support/files.h"

extern char** environ;

namespace trelvane::testing {
namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

// In the child: limits and identity first, before anything else happens.
void PrepareChild(const ChildOptions& options) {
  if (options.file_size_limit) {
    const rlimit limit{*options.file_size_limit, *options.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(120);
  }
  if (options.unprivileged && geteuid() == 0) {
    if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
        setresuid(kNobody, kNobody, kNobody) != 0)
      _exit(121);
  }
}

// A copy of `program` that every user can reach and run. The build tree may
// lie below a folder closed to others (a checkout in mktemp -d), where an
// unprivileged child could not start the program itself.
std::string CopyEveryoneCanRun(const std::string& program) {
  static std::mutex mutex;
  static TempDir directory;
  static std::map<std::string, std::string> copies;
  const std::lock_guard lock(mutex);
  auto [it, added] = copies.try_emplace(program);
  if (added) {
    // Under its own name: a program may name itself after it.
    const fs::path copy =
        directory.MakeDirectory(std::to_string(copies.size())) / fs::path(program).filename();
    fs::copy_file(program, copy);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    it->second = copy.string();
  }
  return it->second;
}

pid_t Fork() {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  return pid;
}

int ExitCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int WaitStatus(pid_t pid, rusage* usage = nullptr) {
  int status = 0;
  while (wait4(pid, &status, 0, usage) < 0)
    if (errno != EINTR) throw std::runtime_error("wait4 failed");
  return status;
}

int WaitFor(pid_t pid, rusage* usage = nullptr) { return ExitCode(WaitStatus(pid, usage)); }

void WriteAll(int fd, const std::string& bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t put = write(fd, data, left);
    if (put <= 0) break;
    data += put;
    left -= static_cast<std::size_t>(put);
  }
}

std::string NameOf(const std::string& assignment) { return assignment.substr(0, assignment.find('=')); }

}  // namespace

bool RunningAsRoot() { return geteuid() == 0; }

int RunInChild(const std::function<int()>& body, const ChildOptions& options) {
  const pid_t pid = Fork();
  if (pid == 0) {
    if (options.file_size_limit) std::signal(SIGXFSZ, SIG_IGN);
    PrepareChild(options);
    int code = 122;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  return WaitFor(pid);
}

std::optional<std::string> RunUnprivileged(const std::function<std::string()>& body) {
  if (!RunningAsRoot()) return body();
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return std::nullopt;
  const pid_t pid = Fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    PrepareChild(Unprivileged());
    WriteAll(pipe_fds[1], body());
    _exit(0);
  }
  close(pipe_fds[1]);
  std::string result;
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    result.append(buffer, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  if (WaitFor(pid) != 0) return std::nullopt;
  return result;
}

struct Started::Scratch {
  TempDir directory;
  fs::path in = directory / "stdin";
  fs::path out = directory / "stdout";
  fs::path err = directory / "stderr";
  std::thread writer;  // feeds the standard input pipe
};

Started::Started(const Launch& launch) : scratch_(std::make_unique<Scratch>()) {
  // Built before the fork: the child only calls what is safe after it.
  std::vector<std::string> environment = launch.environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string assignment(*entry);
    bool overridden = false;
    for (const std::string& added : launch.environment)
      overridden = overridden || NameOf(added) == NameOf(assignment);
    if (!overridden) environment.push_back(assignment);
  }
  std::vector<std::string> arguments = launch.arguments;
  if (launch.unprivileged && geteuid() == 0 && !arguments.empty())
    arguments[0] = CopyEveryoneCanRun(arguments[0]);
  std::vector<char*> argv, envp;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  int feed[2] = {-1, -1};
  const bool own_input = !launch.standard_input_path.empty();
  if (launch.standard_input_from_file && !own_input)
    WriteBytes(scratch_->in, launch.standard_input);
  else if (!own_input && pipe(feed) != 0)
    throw std::runtime_error("pipe failed");

  pid_ = Fork();
  if (pid_ == 0) {
    const int in = own_input                         ? open(launch.standard_input_path.c_str(), O_RDONLY)
                   : launch.standard_input_from_file ? open(scratch_->in.c_str(), O_RDONLY)
                                                     : feed[0];
    const int out = launch.standard_output.empty()
                        ? open(scratch_->out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666)
                        : open(launch.standard_output.c_str(), O_WRONLY);
    const int err = open(scratch_->err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0 || err < 0) _exit(123);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (feed[1] >= 0) close(feed[1]);
    if (!launch.working_directory.empty() && chdir(launch.working_directory.c_str()) != 0) _exit(125);
    PrepareChild(launch);
    std::signal(SIGXFSZ, SIG_DFL);  // the program has to cope with a size limit itself
    execve(argv[0], argv.data(), envp.data());
    _exit(124);
  }
  if (feed[0] >= 0) {
    close(feed[0]);
    scratch_->writer = std::thread([fd = feed[1], data = launch.standard_input] {
      std::signal(SIGPIPE, SIG_IGN);  // the program may stop reading early
      WriteAll(fd, data);
      close(fd);
    });
  }
}

Started::~Started() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    Wait();
  }
}

void Started::Signal(int signal_number) const { kill(pid_, signal_number); }

ProgramResult Started::Wait() {
  ProgramResult result;
  rusage usage{};
  const int status = WaitStatus(std::exchange(pid_, -1), &usage);
  result.exit_code = ExitCode(status);
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.max_rss_kib = usage.ru_maxrss;
  if (scratch_->writer.joinable()) scratch_->writer.join();
  // A child stopped by a signal before it opened them has written nothing.
  if (fs::exists(scratch_->out)) result.out = ReadBytes(scratch_->out);
  if (fs::exists(scratch_->err)) result.err = ReadBytes(scratch_->err);
  return result;
}

}  // namespace trelvane::testing
