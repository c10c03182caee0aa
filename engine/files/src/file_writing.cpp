#include "file_writing.h"

#include <algorithm>
#include <cstring>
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

// Blocks written behind the conversion, counting the one being written, and
// their size: the writes the converter makes are gathered into fewer, so
// that the two threads wait for each other less often.
constexpr std::size_t kWriteBehindBlocks = 4;
constexpr std::size_t kWriteBehindSize = std::size_t{1} << 20;

HandleSink::HandleSink(FileHandle& handle, bool background) : handle_(handle), pipe_(kWriteBehindBlocks) {
  if (!background) return;
  writer_.emplace(pipe_, [this] {
    for (std::span<const std::uint8_t> block; !(block = pipe_.Take()).empty(); pipe_.Done()) {
      if (!handle_.WriteAll(block, error_)) {
        pipe_.Stop();  // Write refuses the rest
        break;
      }
    }
  });
  if (!writer_->started()) writer_.reset();
}

bool HandleSink::Write(std::span<const std::uint8_t> bytes) {
  if (!writer_) return handle_.WriteAll(bytes, error_);
  if (open_ != nullptr && open_size_ + bytes.size() > kWriteBehindSize) Send();
  if (open_ == nullptr) {
    open_ = pipe_.Fill(std::max(kWriteBehindSize, bytes.size()));
    if (open_ == nullptr) return false;
  }
  std::memcpy(open_ + open_size_, bytes.data(), bytes.size());
  open_size_ += bytes.size();
  return true;
}

void HandleSink::Send() {
  if (open_size_ > 0) pipe_.Send(open_size_);
  open_ = nullptr;
  open_size_ = 0;
}

bool HandleSink::Finish() {
  if (writer_) {
    Send();
    pipe_.Close();
    writer_->Join();  // all is written, or error_ is set
    writer_.reset();
  }
  return !error_;
}

}  // namespace trelvane::detail
