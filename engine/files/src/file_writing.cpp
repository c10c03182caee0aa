#include "file_writing.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

#include "block_pipe.h"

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

struct HandleSink::Behind {
  // Hands the open block to the writing thread.
  void Send() {
    if (open_size > 0) pipe.Send(open_size);
    open = nullptr;
    open_size = 0;
  }

  BlockPipe pipe{kWriteBehindBlocks};
  std::uint8_t* open = nullptr;  // the block being filled
  std::size_t open_size = 0;
  std::optional<PipeThread> writer;  // last: it ends before the pipe goes
};

HandleSink::HandleSink(FileHandle& handle, bool background) : handle_(handle) {
  if (!background) return;
  behind_ = std::make_unique<Behind>();
  BlockPipe& pipe = behind_->pipe;
  behind_->writer.emplace(pipe, [this, &pipe] {
    for (std::span<const std::uint8_t> block; !(block = pipe.Take()).empty(); pipe.Done()) {
      if (!handle_.WriteAll(block, error_)) {
        pipe.Stop();  // Write refuses the rest
        break;
      }
    }
  });
  if (!behind_->writer->started()) behind_.reset();
}

HandleSink::~HandleSink() = default;

bool HandleSink::Write(std::span<const std::uint8_t> bytes) {
  if (!behind_) return handle_.WriteAll(bytes, error_);
  Behind& behind = *behind_;
  if (behind.open != nullptr && behind.open_size + bytes.size() > kWriteBehindSize) behind.Send();
  if (behind.open == nullptr) {
    behind.open = behind.pipe.Fill(std::max(kWriteBehindSize, bytes.size()));
    if (behind.open == nullptr) return false;
  }
  std::memcpy(behind.open + behind.open_size, bytes.data(), bytes.size());
  behind.open_size += bytes.size();
  return true;
}

bool HandleSink::Finish() {
  if (behind_) {
    behind_->Send();
    behind_->pipe.Close();
    behind_->writer->Join();  // all is written, or error_ is set
    behind_.reset();
  }
  return !error_;
}

}  // namespace trelvane::detail
