#include "trelvane/batch_run.h"

#include <cstddef>
#include <exception>
#include <system_error>
#include <utility>
#include <vector>

#include "trelvane/batch_paths.h"
#include "trelvane/batch_plan.h"
#include "trelvane/extension_list.h"
#include "trelvane/file_mask.h"

namespace trelvane {

namespace fs = std::filesystem;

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
  std::vector<fs::path> skipped_files;
  host.ClearMemos();

  const auto report = [&] {
    host.ReportCompletion(CompletionReport(converted_file_count, skipped_files));
    host.EnterState(BatchState::kIdle);
  };

  // Without both charsets no file could be converted; ask once, not once
  // per file.
  const std::string missing_choice = host.MissingChoice();
  if (!missing_choice.empty()) {
    host.ShowMessage(missing_choice);
    host.EnterState(BatchState::kIdle);
    return;
  }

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
  fs::path input_directory = ResolveInputDirectory(input_text);
  if (input_directory.empty()) {
    host.ShowMessage(InputDirectoryMissingMessage(input_text));
    report();
    return;
  }

  const fs::path output_text = host.OutputDirectoryText();
  if (output_text.empty()) {
    host.ShowMessage("Please select output directory.");
    host.EnterState(BatchState::kIdle);
    return;
  }
  std::error_code error;
  if (!fs::is_directory(output_text, error)) {
    host.ShowMessage(OutputDirectoryAnnouncement(output_text));
  }
  fs::path output_directory = ResolveOutputDirectory(output_text, true, error);
  if (output_directory.empty()) {
    host.ShowMessage(OutputDirectoryFailedMessage(output_text));
    host.EnterState(BatchState::kIdle);
    return;
  }
  BatchPlan plan(std::move(input_directory), std::move(output_directory));

  host.EnterState(BatchState::kRunning);
  host.SetProgress(0, "0 %");

  const std::vector<std::string> extension_list =
      SplitExtensionList(host.FileExtensionsText());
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

    const BatchItemPlan item_plan =
        plan.PlanItem(*mask.mask, host.IncludeSubdirectories());
    if (!item_plan.unreadable_directories.empty()) {
      host.ShowMessage(
          UnreadableDirectoriesMessage(item_plan.unreadable_directories));
    }

    const std::size_t file_count = item_plan.jobs.size();
    for (std::size_t k = 0; k < file_count; ++k) {
      if (stop_requested_.load()) {
        host.EnterState(BatchState::kIdle);
        break;
      }
      const BatchJob& job = item_plan.jobs[k];
      if (!job.notice.empty()) host.ShowMessage(job.notice);
      if (job.skipped == SkipReason::kNone) {
        // A directory that cannot be created shows up as the host's
        // failure to write the file.
        (void)EnsureParentDirectory(job.output);
        host.ConvertFile(job.input, job.output);
        ++converted_file_count;
      } else {
        skipped_files.push_back(job.input);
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
