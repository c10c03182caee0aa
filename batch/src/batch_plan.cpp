#include "trelvane/batch_plan.h"

#include <cstddef>
#include <optional>
#include <utility>

#include "trelvane/batch_paths.h"

namespace trelvane {

namespace fs = std::filesystem;

namespace {

// A message box listing more than this many directories would not fit.
constexpr std::size_t kMaxListedDirectories = 10;

}  // namespace

BatchPlan::BatchPlan(fs::path input_directory, fs::path output_directory)
    : input_directory_(std::move(input_directory)),
      output_directory_(std::move(output_directory)) {}

BatchItemPlan BatchPlan::PlanItem(const FileMask& mask, bool recursive) {
  FileSearchResult found = SearchFiles(input_directory_, mask, recursive);
  BatchItemPlan plan;
  for (UnreadableDirectory& u : found.unreadable_directories) {
    if (reported_directories_.insert(u.directory).second) {
      plan.unreadable_directories.push_back(std::move(u));
    }
  }
  plan.jobs.reserve(found.files.size());
  for (fs::path& input : found.files) plan.jobs.push_back(Job(std::move(input)));
  return plan;
}

BatchJob BatchPlan::Job(fs::path input) {
  BatchJob job;
  job.input = std::move(input);
  const std::optional<fs::path> output =
      MirrorOutputPath(input_directory_, output_directory_, job.input);
  if (!output) {
    job.skipped = SkipReason::kNoOutputPath;
    job.notice = "Error: the output path of\r\n" + PathText(job.input) +
                 "\r\nlies outside the output directory; the file is skipped.";
    return job;
  }
  job.output = *output;
  // Checked before anything is created: a link inside the output tree must
  // not get a directory made, or a file written, at its far end.
  const fs::path parent = output->parent_path();
  const auto [known, fresh] = stays_inside_.try_emplace(parent, true);
  if (fresh) known->second = ResolvesInside(parent, output_directory_);
  if (!known->second) {
    job.skipped = SkipReason::kLeavesOutputTree;
    if (fresh) {
      job.notice = "Error: the directory\r\n" + PathText(parent) +
                   "\r\nleads outside the output directory\r\n" +
                   PathText(output_directory_) + "\r\nIts files are skipped.";
    }
  }
  return job;
}

bool BatchPlan::TreesOverlap() const {
  return ResolvesInside(output_directory_, input_directory_) ||
         ResolvesInside(input_directory_, output_directory_);
}

std::string InputDirectoryMissingMessage(const fs::path& text) {
  return "Error: input directory\r\n" + PathText(text) + "\r\ndoes not exist";
}

std::string OutputDirectoryAnnouncement(const fs::path& text) {
  return "Output directory\r\n" + PathText(text) +
         "\r\ndoes not exist.\r\nThe directory will be created.";
}

std::string OutputDirectoryFailedMessage(const fs::path& text) {
  return "Error: failed to create\r\n" + PathText(text) + "\r\ndirectory.";
}

std::string UnreadableDirectoriesMessage(
    const std::vector<UnreadableDirectory>& list) {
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

}  // namespace trelvane
