#include "file_writing.h"

#include <filesystem>

namespace trelvane::detail {

void OutputWriter::OpenInPlace(const FileEndpoint& output) {
  if (output.standard_stream) {
    direct_ = FileHandle::StandardOutput();
    in_place_ = true;
    return;
  }
  if (output.path.empty()) return;
  direct_ = OpenDescriptorName(output.path);
  if (direct_.is_open()) {
    in_place_ = true;
    return;
  }
  std::error_code error;
  const OutputTarget target = ResolveOutput(output.path, error);
  if (!error && target.kind == OutputKind::kOther) {
    // Renaming over /dev/null or a pipe would replace it with a file.
    direct_ = OpenExistingForWriting(target.path, in_place_error_);
    in_place_ = true;
  }
}

bool OutputWriter::Open(const FileEndpoint& output, bool create_directory, unsigned new_file_mode,
                        std::error_code& error) {
  if (in_place_) {
    error = in_place_error_;
    return direct_.is_open();
  }
  if (output.path.empty()) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return false;
  }
  const OutputTarget target = ResolveOutput(output.path, error);
  if (error) return false;
  switch (target.kind) {
    case OutputKind::kDirectory:
      error = std::make_error_code(std::errc::is_a_directory);
      return false;
    case OutputKind::kOther:
      // It appeared after OpenInPlace looked; written in place all the same.
      direct_ = OpenExistingForWriting(target.path, error);
      return direct_.is_open();
    case OutputKind::kRegular:
      if (!WritePermitted(target.path)) {
        error = ReadOnlyError();
        return false;
      }
      break;
    case OutputKind::kMissing:
      if (create_directory && target.path.has_parent_path()) {
        std::filesystem::create_directories(target.path.parent_path(), error);
        if (error) return false;
      }
      break;
  }
  replace_ = true;
  return replacing_.Create(target.path, new_file_mode, error);
}

}  // namespace trelvane::detail
