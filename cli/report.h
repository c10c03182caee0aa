// What the command line tells a person about a conversion: the messages
// the window shows too, in English, one per line on standard error, the
// command line's own lines beside them, usage errors, and the exit codes.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "trelvane/conversion_report.h"
#include "trelvane/file_convert.h"

namespace trelvane::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailure = 1;  // any input or output failure
inline constexpr int kExitUsage = 2;    // unknown charset, missing argument

/// "-" on the command line; shown as "(standard input)" or "(standard output)".
std::string DisplayName(const FileEndpoint& endpoint, bool input_side);

/// A message in English as terminal lines: the text's own line breaks become
/// "\n" and it ends with one; the values (a file name may hold anything) go
/// in as they are.
std::string MessageLines(const Message& message);

/// The lines of a conversion's report in English on `out`, each line of a
/// message after `name_prefix` when it follows the file's name. With
/// `quiet`, only warnings and errors.
void PrintReport(const ConversionReport& report, bool quiet, std::string_view name_prefix, std::FILE* out);

/// Prints the report of one ConvertFile call to `out` and returns the exit
/// code. With `quiet`, only errors and what was lost are printed.
int PrintConversion(const ConvertFileResult& result, const FileEndpoint& input, const FileEndpoint& output,
                    bool quiet, std::FILE* out);

/// Prints why an input could not be read (missing or unreadable).
void ReportInputError(FileError error, const std::error_code& reason, const FileEndpoint& input,
                      std::FILE* out);

/// Prints a usage error and a hint; returns kExitUsage.
int UsageError(std::string_view message, std::string_view hint);

}  // namespace trelvane::cli
