/*
 * Runs an export from its checks to the finished file. The checks on timeline, destination and
 * folder come first; then a GIF is handed on whole, while a movie keeps the desktop awake, is
 * written to a staging file and is committed to the destination once complete. A failed write or
 * commit discards the staging file, so a movie reaches the destination only through a commit.
 * Whatever the setup leaves out is filled in once, at construction, and used by the exports that
 * follow.
 */
#include "core/export/video_exporter.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "core/base/path_text.hpp"
#include "core/export/export_destination.hpp"
#include "core/export/export_estimator.hpp"
#include "core/export/export_render_chain.hpp"
#include "core/export/export_staging_file.hpp"
#include "core/export/gif_exporter.hpp"
#include "core/export/movie_writer.hpp"
#include "core/media/file_access.hpp"
#include "core/platform/files/disk_space.hpp"

namespace quorvale {

namespace fs = std::filesystem;

namespace {

// Keeps the desktop awake from construction to destruction.
class ActivityScope {
 public:
  explicit ActivityScope(ProcessActivity* activity) : activity_(activity) {
    if (activity_ != nullptr) activity_->begin(VideoExporter::activityReason);
  }
  // A copy would call `end` a second time for one `begin`.
  ActivityScope(const ActivityScope&) = delete;
  ActivityScope& operator=(const ActivityScope&) = delete;
  ~ActivityScope() {
    if (activity_ != nullptr) activity_->end();
  }

 private:
  ProcessActivity* activity_;
};

ExportOutcome failed(ExportFailure failure) {
  return std::unexpected(std::move(failure));
}

// A size that can't be read counts as 0, so a movie already in place isn't reported as failed for
// want of it.
std::int64_t fileSizeOf(const fs::path& file) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(file, error);
  if (error) return 0;
  if (size > static_cast<std::uintmax_t>(std::numeric_limits<std::int64_t>::max()))
    return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(size);
}

}  // namespace

VideoExporter::VideoExporter(Setup setup) : setup_(std::move(setup)) {
  // Without sources of its own every export, movie or GIF, draws through a chain of its own,
  // kept by its source: what it decoded goes when it ends, and it holds memory only while it
  // runs.
  if (!setup_.frames) setup_.frames = ExportRenderChain::freshChainPerSource();
  // Has to follow the default for `frames`: the lambda keeps its own copy of that maker, and one
  // taken earlier could be empty.
  if (!setup_.gif) {
    setup_.gif = [frames = setup_.frames](
                     const Project& project, const ExportSettings& settings,
                     const fs::path& destination, const std::optional<fs::path>& temporaryDirectory,
                     const ExportProgressCallback& progress, std::stop_token stop) {
      return GIFExporter::exportProject(project, settings, destination, frames, temporaryDirectory,
                                        progress, std::move(stop));
    };
  }
  if (!setup_.canRead)
    setup_.canRead = [](const std::string& path) { return FileAccess::shared().canRead(path); };
}

ExportOutcome VideoExporter::exportProject(const Project& project, const ExportSettings& settings,
                                           const fs::path& destination,
                                           const ExportProgressCallback& progress,
                                           std::stop_token stop) const {
  if (project.totalFrames() < 1) return failed(ExportError::emptyTimeline());
  if (auto refused = refusedDestination(destination, filesUsedBy(project)))
    return failed(std::move(*refused));

  // A bare name such as "movie.mp4" has an empty parent path, which `is_directory` would turn
  // down; it stands for the current folder.
  fs::path folder = destination.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    return failed(ExportError::cannotCreateOutput(fmt::format(
        "The folder \u201C{}\u201D doesn't exist.", lastPathComponent(folder.native()))));
  }

  if (settings.container == ExportContainer::gif) {
    return setup_.gif(project, settings, destination, setup_.temporaryDirectory, progress, stop);
  }

  if (!settings.containerSupportsCodec())
    return failed(ExportError::unsupportedCodecForContainer(settings.codec, settings.container));
  const std::optional<std::string_view> fileType = avFileType(settings.container);
  if (!fileType)
    return failed(ExportError::unsupportedCodecForContainer(settings.codec, settings.container));

  // Begun after the checks and the GIF branch, so a refused export or a GIF never reaches `begin`.
  // Every return below ends it through the destructor, after `staging`, which is declared later
  // and so destroyed first.
  const ActivityScope activity(setup_.activity.get());

  auto staging = StagingFile::make(destination, setup_.temporaryDirectory);
  if (!staging) return failed(staging.error());

  auto result = failureInsteadOfThrow([&] {
    return writeMovie({project, settings, staging->url, *fileType, setup_.frames, setup_.canRead,
                       progress, stop,
                       ExportEstimator::estimate(project, settings, {}).estimatedBytes});
  });
  // A cancellation isn't an `ExportError`, so it passes through here without an explanation added.
  if (!result) {
    // Asked before the partial file goes and gives its space back.
    if (auto* failure = std::get_if<ExportError>(&result.error()))
      *failure = staging->explained(std::move(*failure));
    staging->discard();
    return result;
  }
  if (auto committed = staging->commit(); !committed) {
    staging->discard();
    return failed(committed.error());
  }
  // The movie was written under the staging path; the caller gets the destination and the size of
  // the file now there.
  result->url = destination;
  result->fileSize = fileSizeOf(destination);
  return result;
}

}  // namespace quorvale
