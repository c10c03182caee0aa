#include "json_report.h"

#include <cstdint>
#include <cstdio>

#include "report.h"
#include "trelvane/conversion_report.h"
#include "trelvane/utf8_sequence.h"

namespace trelvane::cli {

// File names are bytes; JSON is UTF-8, so a byte that is no part of valid
// UTF-8 becomes U+FFFD.
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
      const std::size_t length = Utf8SequenceLength(bytes + i, text.size() - i);
      if (length == 0) {
        out += "\\ufffd";
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  out += '"';
}

namespace {

void JsonField(std::string& line, std::string_view name, std::string_view text) {
  line += ",\"";
  line += name;
  line += "\":";
  AppendJsonString(line, text);
}

void JsonField(std::string& line, std::string_view name, std::int64_t number) {
  line += ",\"";
  line += name;
  line += "\":" + std::to_string(number);
}

std::string_view Status(const ConvertFileResult& result) {
  switch (result.error) {
    case FileError::kNone:
      return result.path == ConversionPath::kNone ? "copied" : "converted";
    case FileError::kRefused:
      return "refused";
    case FileError::kInputMissing:
    case FileError::kInputUnreadable:
    case FileError::kInvalidCharset:
      return "input failed";
    default:
      return "output failed";
  }
}

}  // namespace

std::string JsonReport(const ConvertFileResult& result, const FileEndpoint& input, const FileEndpoint& output,
                       bool line_endings) {
  std::string line = "{\"input\":";
  AppendJsonString(line, DisplayName(input, true));
  JsonField(line, "output", DisplayName(output, false));
  JsonField(line, "status", Status(result));
  const bool read = result.error != FileError::kInputMissing && result.error != FileError::kInputUnreadable &&
                    result.error != FileError::kInvalidCharset;
  if (read) {
    JsonField(line, "charset", SourceShortName(result.source()));
    line += std::string(",\"detected\":") + (result.detected ? "true" : "false");
    JsonField(line, "output_charset", CharsetShortName(result.output_charset));
    JsonField(line, "replaced_letters", ReportedLetters(result));
    JsonField(line, "left_out", result.losses.left_out);
    JsonField(line, "changed", result.losses.changed);
    if (result.losses.first_offset >= 0)
      JsonField(line, "first_offset", result.losses.first_offset);
    else
      line += ",\"first_offset\":null";
    if (result.likely_charset != kAutodetect)
      JsonField(line, "likely_charset", CharsetShortName(result.likely_charset));
    else
      line += ",\"likely_charset\":null";
    if (line_endings) {
      JsonField(line, "line_endings_changed", result.line_endings.changed);
      line += std::string(",\"end_of_file_mark_removed\":") +
              (result.line_endings.mark_dropped ? "true" : "false");
    }
  }
  if (result.system_error) JsonField(line, "reason", result.system_error.message());
  return line + "}\n";
}

}  // namespace trelvane::cli
