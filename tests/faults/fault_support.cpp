#include "fault_support.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include "test_support.h"

extern char** environ;

namespace trelvane::faults {
namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

std::string NameOf(const std::string& assignment) {
  return assignment.substr(0, assignment.find('='));
}

}  // namespace

struct Started::Scratch {
  testing::TempDir directory;
  fs::path out = directory / "stdout";
  fs::path err = directory / "stderr";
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
  std::vector<char*> argv, envp;
  for (const std::string& a : launch.arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = launch.standard_output.empty()
                        ? open(scratch_->out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666)
                        : open(launch.standard_output.c_str(), O_WRONLY);
    const int err = open(scratch_->err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0 || err < 0) _exit(123);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (!launch.working_directory.empty() && chdir(launch.working_directory.c_str()) != 0) _exit(125);
    if (launch.file_size_limit) {
      const rlimit limit{*launch.file_size_limit, *launch.file_size_limit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(120);
    }
    if (launch.unprivileged && geteuid() == 0) {
      if (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
          setresuid(kNobody, kNobody, kNobody) != 0)
        _exit(121);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(124);
  }
}

Started::~Started() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    Wait();
  }
}

void Started::Signal(int signal_number) const { kill(pid_, signal_number); }

Outcome Started::Wait() {
  Outcome outcome;
  int status = 0;
  rusage usage{};
  while (wait4(pid_, &status, 0, &usage) < 0)
    if (errno != EINTR) throw std::runtime_error("wait4 failed");
  pid_ = -1;
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.exit_code = 128 + WTERMSIG(status);
  outcome.max_rss_kib = usage.ru_maxrss;
  if (fs::exists(scratch_->out)) outcome.out = testing::ReadBytes(scratch_->out);
  outcome.err = testing::ReadBytes(scratch_->err);
  return outcome;
}

Outcome Execute(const Launch& launch) { return Started(launch).Wait(); }

Launch Cli(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), TRELVANE_CLI_PATH);
  Launch launch;
  launch.arguments = std::move(arguments);
  return launch;
}

std::vector<std::string> WithFaultShim(std::vector<std::string> settings) {
  settings.insert(settings.begin(), "LD_PRELOAD=" TRELVANE_FAULT_SHIM_PATH);
  return settings;
}

Snapshot TakeSnapshot(const fs::path& root) {
  Snapshot snapshot;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file() && !it->is_symlink())
      snapshot[fs::relative(it->path(), root).string()] = testing::ReadBytes(it->path());
  return snapshot;
}

std::vector<std::string> LeftoverTemporaryFiles(const fs::path& root) {
  std::vector<std::string> found;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(".trelvane-") && name.ends_with(".tmp")) found.push_back(it->path().string());
  }
  return found;
}

void OpenToAll(const fs::path& directory) { fs::permissions(directory, fs::perms::all); }

int CountLinesStartingWith(const std::string& text, const std::string& start) {
  int count = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (text.compare(at, start.size(), start) == 0) ++count;
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return count;
}

}  // namespace trelvane::faults
