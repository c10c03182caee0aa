// What one conversion reports, as messages: the result of ConvertFile
// turned into the lines each front end shows, in the order it shows them.
// The decisions live here (a copy or a conversion, which letters count,
// what a loss or a refusal says, which failures are errors); a front end
// only puts the lines into words and places them.
#pragma once

#include <cstdint>
#include <vector>

#include "trelvane/file_convert.h"
#include "trelvane/messages.h"

namespace trelvane {

/// Where the report is shown; each place words a result its own way.
enum class ReportStyle {
  kWindow,       // the window's single file: errors in message boxes, the rest in the results box
  kWindowBatch,  // a file of the window's batch run: only its failure, for a message box
  kTerminal,     // trelvane-cli convert: a block of lines on standard error
  kInPlace,      // trelvane-cli convert --in-place: each line after the file's name
  kBatch,        // trelvane-cli batch: a file's trouble; refusals and losses after its name
};

enum class ReportWeight {
  kInformation,  // what happened; left out when only errors are asked for
  kWarning,      // characters lost or a charset that looks wrong: always said
  kError,        // the conversion failed or was refused
};

struct ReportLine {
  Message message;
  ReportWeight weight = ReportWeight::kInformation;
  bool after_name = false;  // shown after the input file's name and ": "
};

/// The names a report shows, as its front end writes them.
struct ReportNames {
  MessageArgument input;
  MessageArgument output;
};

struct ConversionReport {
  std::vector<ReportLine> lines;
  /// The output is this conversion's result (converted, not copied, and
  /// written), so that it may be handed to its associated application.
  bool output_is_result = false;
};

/// The number of letters to report for a result's replacements. Decoding
/// from a single-byte charset other than Windows-1257 into UTF-8 counts each
/// letter twice (once per byte written), so that count is halved, rounding
/// down; every other pair reports the count as it is.
std::int64_t ReportedLetters(const ConvertFileResult& result);

/// "The input looks like UTF-8, not Windows-1257." for a charset `used`
/// that is plainly not the input's `likely` one.
Message LikelyCharsetMessage(CharsetIndex used, CharsetIndex likely);

/// The report of `result` for `style`. `backup_failed`: the old bytes of a
/// file converted in place could not take the backup's name.
ConversionReport ReportConversion(const ConvertFileResult& result, ReportStyle style,
                                  const ReportNames& names, bool backup_failed = false);

}  // namespace trelvane
