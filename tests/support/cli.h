// trelvane-cli as a child process, for the tests that run the built program.
#pragma once

#include <string>
#include <vector>

#include "support/processes.h"

namespace trelvane::testing {

/// A run of trelvane-cli with `arguments` after its name, to adjust
/// (environment, standard input) before Execute or Started.
Launch CliLaunch(std::vector<std::string> arguments);

/// Runs trelvane-cli to its end with `stdin_data` on standard input (see
/// RunProgram).
ProgramResult RunCli(std::vector<std::string> arguments, const std::string& stdin_data = {},
                     const ChildOptions& options = {}, bool stdin_from_file = false);

}  // namespace trelvane::testing
