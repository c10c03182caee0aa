#include "trelvane/batch_paths.h"

#include <cmath>
#include <utility>
#include <vector>

#include "trelvane/translatable.h"

namespace trelvane {

namespace fs = std::filesystem;

namespace {

fs::path WithoutTrailingSeparator(fs::path path) {
  if (!path.has_filename() && path.has_relative_path()) {
    return path.parent_path();
  }
  return path;
}

// Makes `directory` with the permission bits of `like` less the umask, as
// cp -r does; without `like` (or when it cannot be read), the default bits.
// A directory already there is no failure: another thread may have made it.
void MakeDirectoryLike(const fs::path& directory, const fs::path& like, std::error_code& error) {
  std::error_code like_error;
  if (!like.empty() && fs::is_directory(like, like_error))
    fs::create_directory(directory, like, error);
  else
    fs::create_directory(directory, error);
}

}  // namespace

fs::path NormaliseRunDirectory(const fs::path& text, std::error_code& error) {
  error.clear();
  fs::path resolved = fs::canonical(text, error);
  if (error) return {};
  return WithoutTrailingSeparator(std::move(resolved));
}

fs::path ResolveInputDirectory(const fs::path& text) {
  std::error_code error;
  if (!fs::is_directory(text, error)) return {};
  return NormaliseRunDirectory(text, error);
}

fs::path ResolveOutputDirectory(const fs::path& text, bool create, std::error_code& error,
                                const fs::path& like) {
  // A missing folder is no error here: it is planned or made below.
  const bool exists = fs::is_directory(text, error);
  error.clear();
  if (!exists) {
    if (!create) {
      // Nothing is made; the path is shown as it would be once made.
      if (fs::exists(fs::symlink_status(text, error))) {
        error = std::make_error_code(std::errc::not_a_directory);
        return {};
      }
      fs::path planned = fs::weakly_canonical(fs::absolute(text, error), error);
      if (error) return {};
      return WithoutTrailingSeparator(std::move(planned));
    }
    const fs::path made = WithoutTrailingSeparator(text);
    if (made.has_parent_path() && made.parent_path() != made)
      fs::create_directories(made.parent_path(), error);
    if (!error) MakeDirectoryLike(made, like, error);
  }
  if (!fs::is_directory(text)) {
    if (!error) error = std::make_error_code(std::errc::not_a_directory);
    return {};
  }
  return NormaliseRunDirectory(text, error);
}

std::optional<fs::path> MirrorOutputPath(const fs::path& input_directory, const fs::path& output_directory,
                                         const fs::path& found) {
  const fs::path base = WithoutTrailingSeparator(input_directory.lexically_normal());
  const fs::path relative = found.lexically_normal().lexically_relative(base);
  if (relative.empty() || relative.has_root_path()) return std::nullopt;
  for (const fs::path& part : relative) {
    if (part.empty() || part == "." || part == "..") return std::nullopt;
  }
  return WithoutTrailingSeparator(output_directory.lexically_normal()) / relative;
}

bool ResolvesInside(const fs::path& directory, const fs::path& root) {
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(directory, error);
  if (error) return true;
  const fs::path relative = WithoutTrailingSeparator(resolved).lexically_relative(root);
  return !relative.empty() && *relative.begin() != "..";
}

std::error_code EnsureParentDirectory(const fs::path& output_file, const fs::path& input_file) {
  std::error_code error;
  // The missing levels, deepest first, each with its input counterpart.
  std::vector<std::pair<fs::path, fs::path>> missing;
  fs::path output = output_file.parent_path();
  fs::path input = input_file.parent_path();
  while (!output.empty() && !fs::is_directory(output, error)) {
    missing.emplace_back(output, input);
    if (output.parent_path() == output) break;
    output = output.parent_path();
    input = input.has_relative_path() ? input.parent_path() : fs::path();
  }
  error.clear();
  for (auto level = missing.rbegin(); level != missing.rend() && !error; ++level)
    MakeDirectoryLike(level->first, level->second, error);
  // Another thread may have created it in between.
  if (error && fs::is_directory(output_file.parent_path())) error.clear();
  return error;
}

std::string MaskForExtensionItem(std::string_view item) {
  std::string mask = "*.";
  mask += item;
  return mask;
}

int ProgressPercent(std::int64_t done, std::int64_t total) {
  if (total <= 0) return 0;
  const float done_f = static_cast<float>(done);
  const float total_f = static_cast<float>(total);
  const float product = done_f * 100.0f;
  const float quotient = product / total_f;
  return static_cast<int>(std::floor(quotient));
}

Message ProgressLabel(int percent, std::string_view item) {
  return {MessageId::kProgress, {std::to_string(percent), item}};
}

namespace {

// The names, one a line.
MessageArgument NameLines(const std::vector<fs::path>& files) {
  MessageArgument lines;
  for (const fs::path& file : files) {
    if (!lines.pieces.empty()) lines += "\r\n";
    lines += PathArgument(file);
  }
  return lines;
}

}  // namespace

Message CompletionReport(std::int64_t converted_file_count, const std::vector<fs::path>& skipped_files) {
  if (skipped_files.empty()) return {MessageId::kBatchCompleted, {std::to_string(converted_file_count)}};
  return {
      MessageId::kBatchCompletedWithSkipped,
      {std::to_string(converted_file_count), std::to_string(skipped_files.size()), NameLines(skipped_files)}};
}

Message SkippedFilesReport(const std::vector<fs::path>& skipped_files) {
  return {MessageId::kSkippedFiles, {std::to_string(skipped_files.size()), NameLines(skipped_files)}};
}

MessageArgument PathArgument(const fs::path& path) {
  try {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  } catch (const std::exception&) {
    // Only on Windows: a name with an unpaired UTF-16 surrogate.
    MessageArgument unprintable;
    unprintable.pieces.push_back({TRELVANE_TRANSLATABLE("WindowText", "(unprintable path)"), {}, true});
    return unprintable;
  }
}

std::string PathText(const fs::path& path) { return EnglishArgument(PathArgument(path)); }

}  // namespace trelvane
