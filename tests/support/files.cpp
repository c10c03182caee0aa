#include "support/files.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "trelvane/path_text.h"

namespace trelvane::testing {
namespace fs = std::filesystem;

namespace {

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + " failed");
}

}  // namespace

TempDir::TempDir() {
#ifdef _WIN32
  // No mkdtemp: a random name, created only if it is new.
  std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const fs::path candidate = fs::temp_directory_path() / ("trelvane-test-" + std::to_string(random()));
    if (fs::create_directory(candidate)) path_ = candidate;
  }
  Check(!path_.empty(), "creating a scratch folder");
#else
  std::string pattern = (fs::temp_directory_path() / "trelvane-test-XXXXXX").string();
  Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  path_ = pattern;
  fs::permissions(path_, fs::perms::all);
#endif
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests take permissions away (on Windows: make files read-only); give
  // them back first. A folder is opened again before the walk enters it.
  for (auto it =
           fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored))
#ifdef _WIN32
    fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
#else
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
#endif
  fs::remove_all(path_, ignored);
}

fs::path TempDir::Write(const fs::path& relative, std::string_view content) const {
  const fs::path path = path_ / relative;
  fs::create_directories(path.parent_path());
  WriteBytes(path, content);
  return path;
}

fs::path TempDir::MakeDirectory(const fs::path& relative) const {
  const fs::path path = path_ / relative;
  fs::create_directories(path);
  return path;
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(static_cast<bool>(file), "writing " + Utf8Name(path));
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  Check(static_cast<bool>(file), "opening " + Utf8Name(path));
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> DirectoryEntries(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(Utf8Name(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

bool CanMakeSymbolicLinks() {
  static const bool can = [] {
    const TempDir dir;
    std::error_code error;
    fs::create_directory_symlink(dir.path(), dir / "link", error);
    return !error;
  }();
  return can;
}

unsigned PermissionBits(const fs::path& path) {
#ifdef _WIN32
  return static_cast<unsigned>(fs::status(path).permissions()) & 07777;
#else
  struct stat info {};
  Check(stat(path.c_str(), &info) == 0, "stat");
  return info.st_mode & 07777;
#endif
}

#ifdef _WIN32
// Windows files have no mode bits for a mask to take away.
ScopedUmask::ScopedUmask(unsigned mask) : old_(mask) {}
ScopedUmask::~ScopedUmask() = default;
#else
ScopedUmask::ScopedUmask(unsigned mask) : old_(::umask(static_cast<mode_t>(mask))) {}
ScopedUmask::~ScopedUmask() { ::umask(static_cast<mode_t>(old_)); }
#endif

}  // namespace trelvane::testing
