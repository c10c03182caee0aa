/*
 * Builds the command line of trelvane-cli, program path first, and runs it through Execute.
 */
#include "support/cli.h"

#include <utility>

namespace trelvane::testing {

Launch CliLaunch(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), TRELVANE_CLI_PATH);
  Launch launch;
  launch.arguments = std::move(arguments);
  return launch;
}

ProgramResult RunCli(std::vector<std::string> arguments, const std::string& stdin_data,
                     const ChildOptions& options, bool stdin_from_file) {
  Launch launch = CliLaunch(std::move(arguments));
  // Assigns just the ChildOptions base of the launch; standard input is set afterwards so that
  // this copy cannot undo it.
  static_cast<ChildOptions&>(launch) = options;
  launch.standard_input = stdin_data;
  launch.standard_input_from_file = stdin_from_file;
  return Execute(launch);
}

}  // namespace trelvane::testing
