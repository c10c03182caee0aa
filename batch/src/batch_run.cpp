#include "trelvane/batch_run.h"

#include <cstddef>
#include <exception>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "trelvane/batch_paths.h"
#include "trelvane/extension_list.h"
#include "trelvane/file_mask.h"
#include "trelvane/file_search.h"

namespace trelvane {

namespace fs = std::filesystem;

namespace {

// A message box listing more than this many directories would not fit.
constexpr std::size_t kMaxListedDirectories = 10;

bool IsDirectory(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

std::string UnreadableMessage(const std::vector<UnreadableDirectory>& list) {
  std::string text = list.size() == 1 ? "Error: cannot read directory"
                                      : "Error: cannot read directories";
  for (std::size_t i = 0; i < list.size() && i < kMaxListedDirectories; ++i) {
    text += "\r\n" + PathText(list[i].directory) + " (" +
            list[i].error.message() + ")";
  }
  if (list.size() > kMaxListedDirectories) {
    text += "\r\nand " + std::to_string(list.size() - kMaxListedDirectories) +
            " more";
  }
  text += list.size() == 1 ? "\r\nIts files are skipped."
                           : "\r\nTheir files are skipped.";
  return text;
}

}  // namespace

void BatchRun::Start(BatchHost& host) {
  if (running_) return;
  running_ = true;
  struct Finish {
    bool& running;
    ~Finish() { running = false; }
  } finish{running_};

  // An error no step handles would leave the tab busy with Start disabled;
  // report it and give the user the tab back instead.
  std::string failure;
  try {
    Run(host);
    return;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown error";
  }
  host.ShowMessage("Error: the batch conversion stopped\r\n" + failure);
  host.EnterState(BatchState::kIdle);
}

void BatchRun::Stop(BatchHost& host) {
  stop_requested_.store(true);
  host.ShowStopRequested();
}

void BatchRun::Run(BatchHost& host) {
  stop_requested_.store(false);
  host.EnterState(BatchState::kChecking);
  std::int64_t converted_file_count = 0;
  host.ClearMemos();

  const auto report = [&] {
    host.ReportCompletion(CompletionReport(converted_file_count));
    host.EnterState(BatchState::kIdle);
  };

  const fs::path input_text = host.InputDirectoryText();
  if (input_text.empty()) {
    host.ShowMessage("Please select input directory.");
    host.EnterState(BatchState::kIdle);
    return;
  }
  // The walk and the mirroring work on resolved directories: whatever the
  // text looks like ("..", trailing separator or not on either side), every
  // output path is the file's place below the input, repeated below the
  // output directory.
  std::error_code error;
  fs::path input_directory;
  if (IsDirectory(input_text)) {
    input_directory = NormaliseRunDirectory(input_text, error);
  }
  if (input_directory.empty()) {
    host.ShowMessage("Error: input directory\r\n" + PathText(input_text) +
                     "\r\ndoes not exist");
    report();
    return;
  }

  const fs::path output_text = host.OutputDirectoryText();
  if (output_text.empty()) {
    host.ShowMessage("Please select output directory.");
    host.EnterState(BatchState::kIdle);
    return;
  }
  if (!IsDirectory(output_text)) {
    host.ShowMessage("Output directory\r\n" + PathText(output_text) +
                     "\r\ndoes not exist.\r\nThe directory will be created.");
    fs::create_directories(output_text, error);
  }
  fs::path output_directory;
  if (IsDirectory(output_text)) {
    output_directory = NormaliseRunDirectory(output_text, error);
  }
  if (output_directory.empty()) {
    host.ShowMessage("Error: failed to create\r\n" + PathText(output_text) +
                     "\r\ndirectory.");
    host.EnterState(BatchState::kIdle);
    return;
  }

  host.EnterState(BatchState::kRunning);
  host.SetProgress(0, "0 %");

  const std::vector<std::string> extension_list =
      SplitExtensionList(host.FileExtensionsText());
  // Each item walks the tree again; a directory that cannot be read is
  // reported once per run, not once per item.
  std::set<fs::path> reported_directories;
  // Output directories that a symbolic link leads out of the output tree.
  std::set<fs::path> escaping_directories;

  for (const std::string& item : extension_list) {
    if (stop_requested_.load()) {
      host.EnterState(BatchState::kIdle);
      break;
    }
    const std::string mask_text = MaskForExtensionItem(item);
    const FileMaskParse mask = FileMask::Parse(mask_text);
    if (!mask.ok()) {
      host.ShowMessage("Error: invalid file mask\r\n" + mask_text +
                       "\r\nA '[' has no closing ']'.");
      host.EnterState(BatchState::kIdle);
      return;
    }

    const FileSearchResult found =
        SearchFiles(input_directory, *mask.mask, host.IncludeSubdirectories());

    std::vector<UnreadableDirectory> unreported;
    for (const UnreadableDirectory& u : found.unreadable_directories) {
      if (reported_directories.insert(u.directory).second) {
        unreported.push_back(u);
      }
    }
    if (!unreported.empty()) host.ShowMessage(UnreadableMessage(unreported));

    // Checked before anything is created: a link inside the output tree must
    // not get a directory made, or a file written, at its far end. Files of
    // one directory come together, so one resolution per directory will do.
    fs::path checked_directory;
    bool checked_inside = true;

    const std::size_t file_count = found.files.size();
    for (std::size_t k = 0; k < file_count; ++k) {
      if (stop_requested_.load()) {
        host.EnterState(BatchState::kIdle);
        break;
      }
      const fs::path& input_file = found.files[k];
      const std::optional<fs::path> output_file =
          MirrorOutputPath(input_directory, output_directory, input_file);
      if (output_file) {
        const fs::path parent = output_file->parent_path();
        if (parent != checked_directory) {
          checked_directory = parent;
          checked_inside = ResolvesInside(parent, output_directory);
          if (!checked_inside && escaping_directories.insert(parent).second) {
            host.ShowMessage("Error: the directory\r\n" + PathText(parent) +
                             "\r\nleads outside the output directory\r\n" +
                             PathText(output_directory) +
                             "\r\nIts files are skipped.");
          }
        }
        if (checked_inside) {
          // A directory that cannot be created shows up as the host's
          // failure to write the file.
          (void)EnsureParentDirectory(*output_file);
          host.ConvertFile(input_file, *output_file);
          ++converted_file_count;
        }
      } else {
        host.ShowMessage("Error: the output path of\r\n" +
                         PathText(input_file) +
                         "\r\nlies outside the output directory; "
                         "the file is skipped.");
      }
      const int position =
          ProgressPercent(static_cast<std::int64_t>(k) + 1,
                          static_cast<std::int64_t>(file_count));
      host.SetProgress(position, ProgressLabel(position, item));
      host.ProcessEvents();
    }
  }

  report();
}

}  // namespace trelvane
