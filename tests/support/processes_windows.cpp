// Programs run for the tests on Windows: CreateProcessW with standard
// output and error in files and standard input through a pipe or from a
// file. Forked functions, other users and file size limits are POSIX only;
// the tests that need them are skipped on Windows.
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "support/files.h"
#include "support/processes.h"
#include "trelvane/path_text.h"

namespace trelvane::testing {
namespace fs = std::filesystem;

namespace {

std::wstring Wide(const std::string& text) { return PathFromUtf8(text).native(); }

// The quoting that CommandLineToArgvW and the C runtime undo: backslashes
// count only before a quote.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!line.empty()) line += L' ';
  // An empty argument has to be written as a pair of quotes, or the program would see one argument
  // fewer.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Before a quote the run doubles, plus one backslash to escape the quote: a\"b is written
    // a\\\"b, while a\b keeps its single backslash.
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

// The search starts at 1 because Windows keeps entries such as =C:=C:\work, whose name =C: itself
// begins with the sign.
std::wstring NameOf(const std::wstring& assignment) { return assignment.substr(0, assignment.find(L'=', 1)); }

// The test's own environment with the launch's assignments in place of the
// same names, as the block CreateProcessW takes.
std::wstring EnvironmentBlock(const std::vector<std::string>& added) {
  std::vector<std::wstring> assignments;
  for (const std::string& assignment : added) assignments.push_back(Wide(assignment));
  wchar_t* own = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = own; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    const std::wstring assignment(entry);
    bool overridden = false;
    // Only the first added.size() entries are the launch's; inherited ones are appended to the
    // same vector behind them. Names compare without case, so PATH replaces Path.
    for (std::size_t i = 0; i < added.size(); ++i)
      overridden = overridden || _wcsicmp(NameOf(assignments[i]).c_str(), NameOf(assignment).c_str()) == 0;
    if (!overridden) assignments.push_back(assignment);
  }
  ::FreeEnvironmentStringsW(own);
  std::wstring block;
  for (const std::wstring& assignment : assignments) block += assignment + L'\0';
  return block + L'\0';
}

HANDLE OpenInheritable(const fs::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE handle =
      ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("opening " + Utf8Name(path) + " failed");
  return handle;
}

}  // namespace

bool RunningAsRoot() { return false; }

// No other user to run as here; the callers skip their test.
std::optional<std::string> RunUnprivileged(const std::function<std::string()>&) { return std::nullopt; }

struct Started::Scratch {
  TempDir directory;
  fs::path in = directory / "stdin";
  fs::path out = directory / "stdout";
  fs::path err = directory / "stderr";
  std::thread writer;  // feeds the standard input pipe
  HANDLE process = nullptr;
};

Started::Started(const Launch& launch) : scratch_(std::make_unique<Scratch>()) {
  std::wstring command_line;
  for (const std::string& argument : launch.arguments) AppendQuoted(command_line, Wide(argument));
  std::wstring environment = EnvironmentBlock(launch.environment);

  HANDLE in = nullptr;
  HANDLE feed = nullptr;
  if (!launch.standard_input_path.empty()) {
    in = OpenInheritable(launch.standard_input_path, GENERIC_READ, OPEN_EXISTING);
  } else if (launch.standard_input_from_file) {
    WriteBytes(scratch_->in, launch.standard_input);
    in = OpenInheritable(scratch_->in, GENERIC_READ, OPEN_EXISTING);
  } else {
    // Both ends start out inheritable; the write end then loses the mark, or the program would
    // hold it too and never see the end of its input.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!::CreatePipe(&in, &feed, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
    ::SetHandleInformation(feed, HANDLE_FLAG_INHERIT, 0);
  }
  const HANDLE out = launch.standard_output.empty()
                         ? OpenInheritable(scratch_->out, GENERIC_WRITE, CREATE_ALWAYS)
                         : OpenInheritable(launch.standard_output, GENERIC_WRITE, OPEN_EXISTING);
  const HANDLE err = OpenInheritable(scratch_->err, GENERIC_WRITE, CREATE_ALWAYS);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  const fs::path& directory = launch.working_directory;
  // The program is named apart from the command line, so no search path is used. The command line
  // is passed through data() because CreateProcessW may write to it.
  const BOOL started = ::CreateProcessW(
      launch.arguments.empty() ? nullptr : Wide(launch.arguments[0]).c_str(), command_line.data(), nullptr,
      nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, environment.data(),
      directory.empty() ? nullptr : directory.c_str(), &startup, &process);
  // Saved first, since CloseHandle may change the last error. The test's copies are closed either
  // way: were the read end kept, the writer's pipe would not break when the program ends.
  const DWORD error = started ? 0 : ::GetLastError();
  ::CloseHandle(in);
  ::CloseHandle(out);
  ::CloseHandle(err);
  if (!started) {
    // No destructor runs for a constructor that throws, so the write end is closed here.
    if (feed != nullptr) ::CloseHandle(feed);
    throw std::runtime_error("CreateProcessW failed, error " + std::to_string(error));
  }
  ::CloseHandle(process.hThread);
  scratch_->process = process.hProcess;
  if (feed != nullptr) {
    scratch_->writer = std::thread([feed, data = launch.standard_input] {
      const char* at = data.data();
      // Written in pieces of at most 1 << 20 bytes, so the cast to DWORD cannot cut the size; 3
      // MiB takes at least three writes.
      std::size_t left = data.size();
      DWORD put = 0;
      // The program may stop reading early; the write then fails.
      while (left > 0 &&
             ::WriteFile(feed, at, static_cast<DWORD>(std::min<std::size_t>(left, 1 << 20)), &put, nullptr) &&
             put > 0) {
        at += put;
        left -= put;
      }
      ::CloseHandle(feed);
    });
  }
}

Started::~Started() {
  // Not waited for yet: ended with 137, the code SIGKILL gives on POSIX, then Wait closes the
  // handle and joins the writer.
  if (scratch_->process != nullptr) {
    ::TerminateProcess(scratch_->process, 137);
    Wait();
  }
}

// No signal is delivered: any number ends the program, 15 with exit code 143, and
// ProgramResult::signal stays 0.
void Started::Signal(int signal_number) const { ::TerminateProcess(scratch_->process, 128 + signal_number); }

ProgramResult Started::Wait() {
  ProgramResult result;
  const HANDLE process = std::exchange(scratch_->process, nullptr);
  ::WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process, &code);
  // A crash code such as 0xC0000005 turns into a negative number here.
  result.exit_code = static_cast<int>(code);
  PROCESS_MEMORY_COUNTERS memory{};
  // The open handle still answers for a process that has ended, so the peak is asked for before it
  // is closed.
  if (::K32GetProcessMemoryInfo(process, &memory, sizeof memory))
    result.max_rss_kib = static_cast<long>(memory.PeakWorkingSetSize / 1024);
  ::CloseHandle(process);
  // With the program gone its read end is closed, so a blocked WriteFile fails and the join
  // returns.
  if (scratch_->writer.joinable()) scratch_->writer.join();
  if (fs::exists(scratch_->out)) result.out = ReadBytes(scratch_->out);
  // No check here: the constructor creates this file itself, while stdout is missing when the
  // launch redirects it.
  result.err = ReadBytes(scratch_->err);
  return result;
}

}  // namespace trelvane::testing
