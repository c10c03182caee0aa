#include "terminal.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace trelvane::cli {

bool IsTerminal(StandardStream stream) {
#ifdef _WIN32
  return ::_isatty(static_cast<int>(stream)) != 0;
#else
  return ::isatty(static_cast<int>(stream)) == 1;
#endif
}

std::string TerminalLines(std::string_view text) {
  std::string lines(text);
  for (std::size_t at = lines.find("\r\n"); at != std::string::npos; at = lines.find("\r\n", at))
    lines.erase(at, 1);
  if (lines.empty() || lines.back() != '\n') lines += '\n';
  return lines;
}

std::string TerminalLines(const Message& message) { return TerminalLines(EnglishMessage(message)); }

ProgressLine::ProgressLine(bool enabled)
    : enabled_(enabled), start_(std::chrono::steady_clock::now()), last_(start_) {}

bool ProgressLine::Due(bool last) {
  using namespace std::chrono_literals;
  const auto now = std::chrono::steady_clock::now();
  if (!enabled_ || now - start_ < 1s || (shown_ && now - last_ < 200ms && !last)) return false;
  last_ = now;
  shown_ = true;
  return true;
}

void ProgressLine::Draw(std::string_view text) {
  std::fputs("\r\033[K", stderr);
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void ProgressLine::Update(std::uint64_t done, std::uint64_t total) {
  if (!Due(false)) return;
  constexpr double kMiB = 1024.0 * 1024.0;
  char text[80];
  if (total > 0)
    std::snprintf(text, sizeof text, "%3d%%  %.0f of %.0f MiB", static_cast<int>(100.0 * done / total),
                  done / kMiB, total / kMiB);
  else
    std::snprintf(text, sizeof text, "%.0f MiB", done / kMiB);
  Draw(text);
}

void ProgressLine::Show(std::string_view text, bool last) {
  if (Due(last)) Draw(text);
}

void ProgressLine::Clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace trelvane::cli
