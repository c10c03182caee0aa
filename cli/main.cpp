// trelvane-cli: the engine's file conversion and detection for scripts and
// terminals. Each subcommand lives in its own file.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "commands.h"
#include "report.h"
#include "trelvane/file_convert.h"
#include "trelvane/kernels.h"

namespace {

extern "C" void RemoveTemporaryFilesAndDie(int signal_number) {
  trelvane::RemoveTemporaryFilesBeforeExit();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

#ifdef _WIN32
// Ctrl+C, Ctrl+Break, closing the console window, logging off: the
// temporary files go, then Windows ends the process as it would have.
BOOL WINAPI RemoveTemporaryFilesOnConsoleEvent(DWORD) {
  trelvane::RemoveTemporaryFilesBeforeExit();
  return FALSE;
}

// Reports are UTF-8. A console shows them in its output code page, so it is
// set to UTF-8 while the program runs and given back at the end, since the
// console outlives the program.
UINT console_code_page = 0;

void RestoreConsoleCodePage() { ::SetConsoleOutputCP(console_code_page); }

void ShowUtf8OnConsole() {
  console_code_page = ::GetConsoleOutputCP();
  if (console_code_page == 0 || console_code_page == CP_UTF8) return;  // no console
  if (::SetConsoleOutputCP(CP_UTF8)) std::atexit(RestoreConsoleCodePage);
}
#endif

void InstallSignalHandlers() {
#ifdef _WIN32
  ::SetConsoleCtrlHandler(RemoveTemporaryFilesOnConsoleEvent, TRUE);
#endif
  // An interrupted conversion leaves no half-written temporary file behind.
  std::signal(SIGINT, RemoveTemporaryFilesAndDie);
  std::signal(SIGTERM, RemoveTemporaryFilesAndDie);
#ifdef SIGHUP
  std::signal(SIGHUP, RemoveTemporaryFilesAndDie);
#endif
#ifdef SIGXFSZ
  // Past a file-size limit a write should fail and be reported, not kill us.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

std::string JoinedKernelNames() {
  std::string names;
  for (const std::string_view name : trelvane::AvailableKernelNames())
    names += (names.empty() ? "" : ", ") + std::string(name);
  return names;
}

std::string VersionText() {
  return std::string("trelvane-cli ") + TRELVANE_VERSION +
         "\nengine kernel: " + std::string(trelvane::ActiveKernelName()) +
         " (this CPU runs: " + JoinedKernelNames() + ")";
}

// The engine quietly takes the best kernel when the one asked for is unknown
// or beyond this CPU; the user who asked is told.
void WarnAboutUnknownKernel() {
  const char* forced = std::getenv("TRELVANE_KERNEL");
  if (forced == nullptr || *forced == '\0') return;
  for (const std::string_view name : trelvane::AvailableKernelNames())
    if (name == forced) return;
  std::fprintf(stderr,
               "trelvane-cli: warning: TRELVANE_KERNEL=\"%s\" is no kernel this CPU runs (%s); "
               "using %s\n",
               forced, JoinedKernelNames().c_str(), std::string(trelvane::ActiveKernelName()).c_str());
}

std::string HintFor(const CLI::App& app) {
  std::string command = "trelvane-cli";
  for (const CLI::App* sub : app.get_subcommands()) command += " " + sub->get_name();
  return "Run \"" + command + " --help\" for the usage.";
}

int Main(int argc, char** argv) {
  using namespace trelvane::cli;
  InstallSignalHandlers();
  WarnAboutUnknownKernel();

  CLI::App app{"Converts Lithuanian text files between the legacy 8-bit charsets and UTF-8.", "trelvane-cli"};
  app.formatter(std::make_shared<HelpFormatter>());  // subcommands take it over
  // On Windows CLI11 would read "/name" as an option; here it is a file name
  // (the root of the current drive), and options start with "-" everywhere.
  app.allow_windows_style_options(false);  // subcommands take it over too
  app.set_version_flag("--version", VersionText, "Print the version and the engine kernel in use");
  app.require_subcommand(1);
  app.footer(
      "Reports go to standard error; exit code 0 when done, 1 after an input or\n"
      "output failure, 2 after a usage error.\n"
      "\nExamples:\n"
      "  trelvane-cli convert --from 1257 --to utf-8 letter.txt letter-utf8.txt\n"
      "  trelvane-cli convert --to utf-8 --in-place old.txt   (detect, convert in place)\n"
      "  trelvane-cli detect --scores *.txt\n"
      "  trelvane-cli batch --to utf-8 --recursive letters letters_out\n"
      "  trelvane-cli charsets\n");

  ConvertOptions convert_options;
  CLI::App* convert = AddConvertCommand(app, convert_options);
  DetectOptions detect_options;
  CLI::App* detect = AddDetectCommand(app, detect_options);
  CLI::App* charsets = AddCharsetsCommand(app);
  BatchOptions batch_options;
  CLI::App* batch = AddBatchCommand(app, batch_options);

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help, --version
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // CLI11 calls a word that names no subcommand just "required".
    if (app.get_subcommands().empty() && !app.remaining().empty() &&
        app.remaining().front().rfind('-', 0) != 0)
      return UsageError("unknown command \"" + app.remaining().front() + "\"", HintFor(app));
    return UsageError(e.what(), HintFor(app));
  }

  if (convert->parsed()) return RunConvert(convert_options);
  if (detect->parsed()) return RunDetect(detect_options);
  if (charsets->parsed()) return RunCharsets();
  if (batch->parsed()) return RunBatch(batch_options);
  return kExitUsage;
}

}  // namespace

#ifdef _WIN32
// Arguments come as UTF-16, which holds any file name; the program works in
// UTF-8 (the narrow arguments would be in the ANSI code page, which has no
// room for most letters).
int wmain(int argc, wchar_t** wide_argv) {
  ShowUtf8OnConsole();
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide_argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string argument(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide_argv[i], -1, argument.data(), size, nullptr, nullptr);
    arguments.push_back(std::move(argument));
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return Main(argc, argv.data());
}
#else
int main(int argc, char** argv) { return Main(argc, argv); }
#endif
