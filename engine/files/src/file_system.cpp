/*
 * Finds the file an output name leads to by walking its symbolic links one at a time, and the
 * folder that file sits in. Failures come back as kMissing with `error` set, so test `error`
 * before the kind.
 */
#include "file_system.h"

namespace trelvane::detail {
namespace fs = std::filesystem;

fs::path DirectoryOf(const fs::path& target) {
  fs::path directory = target.parent_path();
  // A bare "out.txt" has an empty parent, which means the current folder.
  return directory.empty() ? fs::path(".") : directory;
}

OutputTarget ResolveOutput(const fs::path& name, std::error_code& error) {
  error.clear();
  std::error_code followed_error;
  // Asked first, because link text like "pipe:[7]" names no real file and the walk below would
  // report it missing.
  switch (fs::status(name, followed_error).type()) {
    case fs::file_type::none:
    case fs::file_type::not_found:
    case fs::file_type::regular:
    case fs::file_type::directory:
      break;
    default:
      return {name, OutputKind::kOther};
  }
  fs::path current = name;
  // The kernel's own limit on links in a row.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code status_error;
    const fs::file_status status = fs::symlink_status(current, status_error);
    switch (status.type()) {
      case fs::file_type::not_found:
        return {current, OutputKind::kMissing};
      case fs::file_type::none:
        error = status_error;
        return {current, OutputKind::kMissing};
      case fs::file_type::regular:
        return {current, OutputKind::kRegular};
      case fs::file_type::directory:
        return {current, OutputKind::kDirectory};
      case fs::file_type::symlink: {
        fs::path link = fs::read_symlink(current, error);
        if (error) return {current, OutputKind::kMissing};
        // A relative link counts from its own folder: /a/b -> c gives /a/c.
        current = link.is_absolute() ? link : current.parent_path() / link;
        break;
      }
      default:
        return {current, OutputKind::kOther};
    }
  }
  // 39 links still resolve; a 40th, or a cycle, ends here.
  error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return {current, OutputKind::kMissing};
}

}  // namespace trelvane::detail
