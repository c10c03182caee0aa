// The subcommands of trelvane-cli. Each adds itself to the parser with the
// options it fills, and runs once parsing has succeeded.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "trelvane/settings_model.h"

namespace trelvane::cli {

/// CLI11's help with the option names as GNU tools write them ("-h, --help"),
/// which is also what help2man reads into the manual page.
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    std::string names = CLI::Formatter::make_option_name(option, positional);
    if (positional) return names;
    for (std::size_t at = names.find(','); at != std::string::npos; at = names.find(',', at + 2))
      names.insert(at + 1, " ");
    return names;
  }
};

struct ConvertOptions {
  std::string from = "auto";
  std::string to;
  std::string input;
  std::vector<std::string> output;  // OUTPUT; with --in-place, further files
  bool in_place = false;
  std::optional<std::string> backup_suffix;
  bool quiet = false;
  bool all_characters = false;
  bool careful = false;
  bool strict = false;
  bool json = false;
  std::string line_endings = "keep";
};
CLI::App* AddConvertCommand(CLI::App& app, ConvertOptions& options);
int RunConvert(const ConvertOptions& options);

struct DetectOptions {
  std::vector<std::string> files;
  bool scores = false;
  bool json = false;
  bool careful = false;
};
CLI::App* AddDetectCommand(CLI::App& app, DetectOptions& options);
int RunDetect(const DetectOptions& options);

CLI::App* AddCharsetsCommand(CLI::App& app);
int RunCharsets();

struct BatchOptions {
  std::string from = "auto";
  std::string to;
  std::string extensions = kDefaultFileExtensions;
  bool recursive = false;
  bool dry_run = false;
  unsigned jobs = 1;
  bool all_characters = false;
  bool careful = false;
  bool strict = false;
  std::string line_endings = "keep";
  std::string input;
  std::string output;
};
CLI::App* AddBatchCommand(CLI::App& app, BatchOptions& options);
int RunBatch(const BatchOptions& options);

}  // namespace trelvane::cli
