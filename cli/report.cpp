#include "report.h"

#include <cstdio>
#include <vector>

#include "terminal.h"
#include "trelvane/messages.h"
#include "trelvane/path_text.h"

namespace trelvane::cli {
namespace {

// fwrite must not be given the null pointer that an empty view may hold.
void Write(std::FILE* out, std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), out);
}

void Line(std::FILE* out, std::string_view head, std::string_view tail) {
  Write(out, head);
  Write(out, tail);
  std::fputc('\n', out);
}

}  // namespace

std::string MessageLines(const Message& message) {
  std::vector<std::string> values;
  values.reserve(message.arguments.size());
  for (const MessageArgument& argument : message.arguments) values.push_back(EnglishArgument(argument));
  return FillArguments(TerminalLines(EnglishText(message.id)), values);
}

std::string DisplayName(const FileEndpoint& endpoint, bool input_side) {
  if (endpoint.standard_stream) return input_side ? "(standard input)" : "(standard output)";
  return Utf8Name(endpoint.path);
}

void PrintReport(const ConversionReport& report, bool quiet, std::string_view name_prefix, std::FILE* out) {
  for (const ReportLine& line : report.lines) {
    if (quiet && line.weight == ReportWeight::kInformation) continue;
    if (line.after_name) Write(out, name_prefix);
    Write(out, MessageLines(line.message));
  }
}

void ReportInputError(FileError error, const std::error_code& reason, const FileEndpoint& input,
                      std::FILE* out) {
  ConvertFileResult result;
  result.error = error == FileError::kInputMissing ? error : FileError::kInputUnreadable;
  result.system_error = reason;
  PrintReport(ReportConversion(result, ReportStyle::kTerminal, {DisplayName(input, true), {}}), false, {},
              out);
}

int PrintConversion(const ConvertFileResult& result, const FileEndpoint& input, const FileEndpoint& output,
                    bool quiet, std::FILE* out) {
  PrintReport(ReportConversion(result, ReportStyle::kTerminal,
                               {DisplayName(input, true), DisplayName(output, false)}),
              quiet, {}, out);
  return result.ok() ? kExitDone : kExitFailure;
}

int UsageError(std::string_view message, std::string_view hint) {
  Line(stderr, "trelvane-cli: ", message);
  Line(stderr, hint, {});
  return kExitUsage;
}

}  // namespace trelvane::cli
