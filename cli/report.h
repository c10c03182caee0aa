// What the command line tells a person about a conversion: the messages
// the window shows too, in English, one per line on standard error, the
// command line's own lines beside them, usage errors, and the exit codes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "trelvane/file_convert.h"

namespace trelvane::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailure = 1;  // any input or output failure
inline constexpr int kExitUsage = 2;    // unknown charset, missing argument

inline constexpr std::string_view kUnknownCharset = "Error: Unknown charset.";

/// "-" on the command line; shown as "(standard input)" or "(standard output)".
std::string DisplayName(const FileEndpoint& endpoint, bool input_side);

/// Prints the report of one ConvertFile call to `out` and returns the exit
/// code. With `quiet`, only errors are printed.
int ReportConversion(const ConvertFileResult& result, const FileEndpoint& input,
                     const FileEndpoint& output, bool quiet, std::FILE* out);

/// "1 character" or "N characters".
std::string CharacterCount(std::int64_t count);

/// The lines that say what a finished conversion lost, and that its charset
/// looks wrong: empty when neither.
std::string LossLines(const ConvertFileResult& result);

/// The lines that say what the line-ending choice changed: empty when nothing.
std::string LineEndingLines(const LineEndingReport& report);

/// The line of a conversion refused for its losses or its charset.
std::string RefusalLines(const ConvertFileResult& result);

/// Prints why an input could not be read (missing or unreadable).
void ReportInputError(FileError error, const std::error_code& reason, const FileEndpoint& input,
                      std::FILE* out);

/// Prints a usage error and a hint; returns kExitUsage.
int UsageError(std::string_view message, std::string_view hint);

}  // namespace trelvane::cli
