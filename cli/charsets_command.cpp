/*
 * Lists the charsets for scripts, one tab-separated line each, in index order.
 */
#include <cstdio>
#include <string>

#include "commands.h"
#include "report.h"
#include "trelvane/charsets.h"

namespace trelvane::cli {

CLI::App* AddCharsetsCommand(CLI::App& app) {
  return app.add_subcommand("charsets", "List the charsets: index, short name, item text");
}

int RunCharsets() {
  for (CharsetIndex charset = 0; charset < kCharsetCount; ++charset)
    std::printf("%d\t%s\t%s\n", charset, std::string(CharsetShortName(charset)).c_str(),
                std::string(CharsetItemText(charset)).c_str());
  // Output is buffered, so a full disk may show only at this flush, which then decides the exit
  // code.
  return std::fflush(stdout) == 0 ? kExitDone : kExitFailure;
}

}  // namespace trelvane::cli
