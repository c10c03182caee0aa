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
    : input_directory_(std::move(input_directory)), output_directory_(std::move(output_directory)) {}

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
  const std::optional<fs::path> output = MirrorOutputPath(input_directory_, output_directory_, job.input);
  if (!output) {
    job.skipped = SkipReason::kNoOutputPath;
    job.notice = Message{MessageId::kOutputPathOutside, {PathArgument(job.input)}};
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
      job.notice = Message{MessageId::kDirectoryLeavesOutputTree,
                           {PathArgument(parent), PathArgument(output_directory_)}};
    }
  }
  return job;
}

bool BatchPlan::TreesOverlap() const {
  return ResolvesInside(output_directory_, input_directory_) ||
         ResolvesInside(input_directory_, output_directory_);
}

Message InputDirectoryMissingMessage(const fs::path& text) {
  return {MessageId::kInputDirectoryMissing, {PathArgument(text)}};
}

Message OutputDirectoryAnnouncement(const fs::path& text) {
  return {MessageId::kOutputDirectoryAnnouncement, {PathArgument(text)}};
}

Message OutputDirectoryFailedMessage(const fs::path& text) {
  return {MessageId::kOutputDirectoryFailed, {PathArgument(text)}};
}

Message UnreadableDirectoriesMessage(const std::vector<UnreadableDirectory>& list) {
  // One line per directory: "name (reason)".
  MessageArgument lines;
  for (std::size_t i = 0; i < list.size() && i < kMaxListedDirectories; ++i) {
    if (i > 0) lines += "\r\n";
    lines += PathArgument(list[i].directory);
    lines += " (";
    lines += list[i].error;
    lines += ")";
  }
  if (list.size() == 1) return {MessageId::kCannotReadDirectory, {std::move(lines)}};
  if (list.size() <= kMaxListedDirectories) return {MessageId::kCannotReadDirectories, {std::move(lines)}};
  return {MessageId::kCannotReadDirectoriesAndMore,
          {std::move(lines), std::to_string(list.size() - kMaxListedDirectories)}};
}

}  // namespace trelvane
