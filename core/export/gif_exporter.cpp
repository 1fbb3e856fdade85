/*
 * Exports a project as a GIF, from the plan of its frames to the file at the destination. The
 * project is planned and the disk space checked, then the frames go through a pipeline into a
 * writer on a staging file, which is committed once it is complete. Failures and cancellation
 * travel back as values, and once the staging file exists, a failure returned from here discards
 * it first. The frame loop feeds the pipeline in order and takes results out in the same order,
 * which repeated frames and progress counts depend on.
 */
#include "core/export/gif_exporter.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <system_error>

#include "core/export/export_estimator.hpp"
#include "core/export/export_staging_file.hpp"
#include "core/export/gif_frame_pipeline.hpp"
#include "core/export/gif_plan.hpp"
#include "core/export/gif_writer.hpp"
#include "core/platform/files/disk_space.hpp"
#include "core/timeline/frame_recipe.hpp"
#include "core/timeline/timeline_index.hpp"

namespace quorvale::GIFExporter {

namespace {

namespace fs = std::filesystem;

using Written = std::expected<void, ExportFailure>;

// The number is the frame's place in the sequence, not its index in the GIF.
ExportError frameFailed(std::int64_t sourceFrame) {
  return ExportError::writerFailed(fmt::format("Couldn't render frame {}.", sourceFrame));
}

// Only a failed frame image can be blamed on one frame; other writer failures get the general
// text.
ExportError writerFailure(GIFWriter::Failure failure, std::int64_t sourceFrame) {
  if (failure == GIFWriter::Failure::frameImage) return frameFailed(sourceFrame);
  return ExportError::writerFailed(std::string(cannotFinishText));
}

// Stops the source's decoding ahead when the frame loop ends, however it ends.
class PrefetchStop {
 public:
  // The source may be null and must outlive this object. Copying is deleted because a copy would
  // cancel the prefetch a second time.
  explicit PrefetchStop(FrameSource* source) : source_(source) {}
  PrefetchStop(const PrefetchStop&) = delete;
  PrefetchStop& operator=(const PrefetchStop&) = delete;
  ~PrefetchStop() {
    if (source_ != nullptr) source_->cancelPrefetch();
  }

 private:
  FrameSource* source_;
};

// Mostly references to the caller's objects, so a job must not outlive the exportProject call that
// builds it.
struct Job {
  const Project& project;
  const TimelineIndex& index;
  const GIFPlan& plan;
  PixelSize size;
  std::int64_t plays;
  const FrameSourceMaker& frames;
  ExportProgressReporter& reporter;
  std::stop_token stop;
};

// Writes every GIF frame into `file`. The writer and the frame source are gone when it
// returns, so the caller can remove the staging folder at once.
Written writeGIF(const fs::path& file, Job& job) {
  auto writer = GIFWriter::create(file, job.size, job.plan.delayCentiseconds(), job.plays);
  if (!writer)
    return std::unexpected(ExportError::cannotCreateOutput(std::string(cannotCreateText)));

  // An empty maker gives a null source, which is reported as a failed frame below.
  const std::unique_ptr<FrameSource> source =
      job.frames ? job.frames(job.project, job.size) : nullptr;
  // Declared after the source and before the pipeline: on return the pipeline goes first, then
  // decoding ahead is cancelled, and only then is the source destroyed.
  const PrefetchStop prefetchStop(source.get());

  const std::int64_t total = job.plan.frameCount();
  // Cancellation is tested before the missing source, so a stopped export ends as cancelled and
  // not as failed.
  if (job.stop.stop_requested()) return std::unexpected(ExportCancelled{});
  if (!source) return std::unexpected(frameFailed(job.plan.sourceFrame(0)));
  GIFFramePipeline pipeline(*source, job.size, job.stop);

  std::int64_t written = 0;
  // Takes the oldest frame out of the pipeline and writes it. No result means cancelled; a result
  // that is neither a repeat nor a picture counts as a failed frame image.
  const auto writeOldest = [&]() -> Written {
    std::optional<GIFFramePipeline::Done> done = pipeline.next(job.stop);
    if (!done) return std::unexpected(ExportCancelled{});
    std::expected<void, GIFWriter::Failure> added;
    if (done->repeat) {
      added = writer->repeatLastFrame();
    } else if (done->frame) {
      added = writer->addFrame(std::move(*done->frame));
    } else {
      added = std::unexpected(GIFWriter::Failure::frameImage);
    }
    if (!added) return std::unexpected(writerFailure(added.error(), done->sourceFrame));
    // The frames come back in order: this one and every one before it are done with.
    source->framesDoneBefore(done->sourceFrame + 1);
    // Asked after each frame written, the last included, so a lost photo fails the export before
    // the file is finished.
    if (auto vanished = source->vanishedPhotos(); !vanished.empty())
      return std::unexpected(ExportError::photosBecameUnreadable(std::move(vanished)));
    job.reporter.frameCompleted(++written, total);
    return {};
  };

  // Key of the frame just before, none ahead of the first; it is updated for repeats too.
  std::optional<std::int64_t> previousKey;
  for (std::int64_t i = 0; i < total; ++i) {
    if (job.stop.stop_requested()) return std::unexpected(ExportCancelled{});
    const std::int64_t sourceFrame = job.plan.sourceFrame(i);
    source->advance(sourceFrame);
    FrameRecipe recipe =
        FrameRecipe::make(sourceFrame, job.index, job.project.sequence, job.project.overlay);

    // A frame that looks exactly like the previous one is not rendered or quantised again.
    const bool repeats = FrameRecipe::repeats(recipe.staticKey, previousKey);
    previousKey = recipe.staticKey;
    if (repeats) {
      // A repeat also queues in the pipeline, so it is written after the frame it repeats.
      pipeline.addRepeat(sourceFrame);
    } else {
      pipeline.add(std::move(recipe));
    }
    // Making room here limits how many frames wait at once.
    while (pipeline.full())
      if (Written step = writeOldest(); !step) return step;
  }
  // Frames still in the pipeline after the loop are written here, before the file may be finished.
  while (!pipeline.empty())
    if (Written step = writeOldest(); !step) return step;

  if (job.stop.stop_requested()) return std::unexpected(ExportCancelled{});
  if (!writer->finish())
    return std::unexpected(ExportError::writerFailed(std::string(cannotFinishText)));
  return {};
}

// Returns 0 when the size can't be read, so a finished export doesn't fail over it. The clamp
// keeps the conversion to a signed number from turning negative.
std::int64_t fileSizeOf(const fs::path& file) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(file, error);
  if (error) return 0;
  constexpr auto largest = static_cast<std::uintmax_t>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(std::min(size, largest));
}

}  // namespace

ExportOutcome exportProject(const Project& project, const ExportSettings& settings,
                            const fs::path& destination, const FrameSourceMaker& frames,
                            const std::optional<fs::path>& temporaryDirectory,
                            const ExportProgressCallback& progress, std::stop_token stop) {
  if (project.totalFrames() < 1) return std::unexpected(ExportError::emptyTimeline());

  ExportProgressReporter reporter(progress);
  const TimelineIndex index(project.clips);
  const GIFPlan plan = GIFPlan::forProject(project, settings.gif);
  const PixelSize size = settings.outputSize(project.sequence.size());

  const auto staging = StagingFile::make(destination, temporaryDirectory);
  if (!staging) return std::unexpected(staging.error());

  // A file that can't fit is refused before the first frame.
  const std::int64_t expected = ExportEstimator::estimate(project, settings, {}).estimatedBytes;
  // When the free space is unknown the export goes ahead. Equality passes: with 5000 bytes
  // expected, 5000 free will do and 4999 is refused.
  if (const auto free = availableBytes(staging->directory); free && *free < expected) {
    const ExportError full = staging->explained(ExportError::diskFull({}));
    staging->discard();
    return std::unexpected(full);
  }

  Job job{project, index, plan, size, settings.gif.loopCount.value(), frames, reporter, stop};
  if (const Written written = failureInsteadOfThrow([&] { return writeGIF(staging->url, job); });
      !written) {
    // Asked before the partial file goes and gives its space back.
    ExportFailure failure = written.error();
    // A cancellation has nothing to explain and passes through unchanged.
    if (auto* error = std::get_if<ExportError>(&failure))
      *error = staging->explained(std::move(*error));
    staging->discard();
    return std::unexpected(std::move(failure));
  }
  // By now the writer is gone, as writeGIF has returned.
  if (const auto committed = staging->commit(); !committed) {
    staging->discard();
    return std::unexpected(committed.error());
  }

  // Completion is reported only after the commit, and the size is read from the destination for
  // the same reason.
  const double elapsed = reporter.finish(plan.frameCount());
  return ExportResult{
      destination, size,   plan.frameCount(), plan.durationSeconds(), fileSizeOf(destination),
      false,       elapsed};
}

}  // namespace quorvale::GIFExporter
