#include "backup.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>

#include "trelvane/path_text.h"

namespace trelvane::cli {
namespace {

namespace fs = std::filesystem;

// In-place conversions run one file at a time, so one pending name will do.
// Kept in the system's own form (UTF-16 on Windows), ready for removal.
using NameChar = fs::path::value_type;
std::atomic<NameChar*> pending_name{nullptr};

void SetPending(const fs::path& path) {
  const fs::path::string_type& text = path.native();
  NameChar* copy = new NameChar[text.size() + 1];
  std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(NameChar));
  delete[] pending_name.exchange(copy);
}

void ClearPending() { delete[] pending_name.exchange(nullptr); }

std::string RandomSuffix() {
  static std::mt19937_64 generator{std::random_device{}()};
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
  return text;
}

}  // namespace

bool Backup::Prepare(const fs::path& file, const std::string& suffix, std::error_code& error) {
  Discard();
  // A link is backed up by the file it names, whose bytes the conversion replaces.
  const fs::path source = fs::canonical(file, error);
  if (error) return false;
  name_ = file;
  name_ += PathFromUtf8(suffix).native();
  for (int attempt = 0; attempt < 16; ++attempt) {
    fs::path hidden = ".";
    hidden += file.filename().native();
    hidden += ".trelvane-" + RandomSuffix();
    const fs::path candidate = file.parent_path() / hidden;
    SetPending(candidate);
    fs::create_hard_link(source, candidate, error);
    if (error && error != std::errc::file_exists) {
      // No second links here (FAT, some network shares): a copy keeps the bytes too.
      error.clear();
      fs::copy_file(source, candidate, error);
      if (error && error != std::errc::file_exists) {
        std::error_code ignored;
        fs::remove(candidate, ignored);  // a copy cut short by a full disk
      }
    }
    if (!error) {
      temporary_ = candidate;
      return true;
    }
    ClearPending();
    if (error != std::errc::file_exists) return false;
  }
  return false;
}

bool Backup::Keep(std::error_code& error) {
  fs::rename(temporary_, name_, error);
  if (error) return false;
  temporary_.clear();
  ClearPending();
  return true;
}

void Backup::Discard() {
  if (temporary_.empty()) return;
  std::error_code ignored;
  fs::remove(temporary_, ignored);
  temporary_.clear();
  ClearPending();
}

void RemovePendingBackup() noexcept {
  if (const NameChar* name = pending_name.load()) {
#ifdef _WIN32
    ::_wremove(name);
#else
    std::remove(name);
#endif
  }
}

}  // namespace trelvane::cli
