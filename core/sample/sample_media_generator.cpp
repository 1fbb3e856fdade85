/*
 * Makes the sample project, drawing its pictures only when some are missing. makeSampleProject
 * looks for the expected files, and if needed takes the folder's lock and has writeImages draw and
 * write the whole sequence in parallel. It then imports the files and lays them out as clips.
 * Checking and writing both get their paths from sequenceFiles, so they agree on names and order.
 * Failures come back as values, either a FolderError or an ExportError.
 */
#include "core/sample/sample_media_generator.hpp"

#include <fmt/format.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <optional>

#include "core/base/numeric.hpp"
#include "core/media/media_importer.hpp"
#include "core/model/project_template.hpp"
#include "core/platform/files/user_folders.hpp"
#include "core/platform/system/processor_count.hpp"
#include "core/sample/sample_generation_lock.hpp"
#include "core/timeline/clip_ops.hpp"

namespace quorvale::SampleMediaGenerator {
namespace {

// The largest side a JPEG file can describe.
constexpr std::int64_t maximumSide = 65535;

// Clamping comes before the narrowing, so the cast can't overflow: 0 becomes 1 and 70000 becomes
// 65535.
std::int32_t pictureSide(std::int64_t side) {
  return static_cast<std::int32_t>(clamped<std::int64_t>(side, 1, maximumSide));
}

// A count of 0 or less gives an empty list, which allExist accepts, so makeSampleProject then
// writes nothing.
std::vector<std::filesystem::path> sequenceFiles(const std::filesystem::path& folder,
                                                 std::int64_t count) {
  std::vector<std::filesystem::path> files;
  for (std::int64_t i = 0; i < count; ++i) files.push_back(folder / fileName(i));
  return files;
}

// A file whose state can't be read counts as missing instead of throwing.
bool allExist(const std::vector<std::filesystem::path>& files) {
  return std::all_of(files.begin(), files.end(), [](const auto& file) {
    std::error_code ignored;
    return std::filesystem::exists(file, ignored);
  });
}

std::expected<void, ExportError> drawAndWrite(const std::filesystem::path& file, std::int64_t index,
                                              std::int64_t count, PixelSize size, bool grain,
                                              bool label, double quality, Date captureDate) {
  // Pixel buffers can be large, so running out of memory is turned into an ordinary write failure.
  // The worker then records it and stops the others, as for any other error.
  try {
    const PixelImage picture =
        drawImage(index, count, pictureSide(size.width), pictureSide(size.height), label, grain);
    return writeJPEG(picture, file, captureDate, quality);
  } catch (const std::bad_alloc&) {
    return std::unexpected(
        ExportError::writerFailed(fmt::format("Couldn't write {}.", file.filename().string())));
  }
}

}  // namespace

std::string FolderError::message() const {
  return fileErrorDescription(code, folder);
}

std::string message(const Failure& failure) {
  if (const auto* folder = std::get_if<FolderError>(&failure)) return folder->message();
  // std::get throws for any other alternative, so a new kind of Failure needs its own branch here.
  return std::get<ExportError>(failure).errorDescription();
}

std::filesystem::path sampleFolder() {
  std::filesystem::path base = applicationFolder(UserFolder::data);
  if (base.empty()) {
    std::error_code ignored;
    base = std::filesystem::temp_directory_path(ignored) / "Quorvale";
  }
  return base / "Sample";
}

std::string fileName(std::int64_t index) {
  // Three digits are a minimum: index 0 gives 001 and index 999 gives 1000. The saturating add
  // keeps the largest index from overflowing.
  return fmt::format("Sunrise {:03d}.jpg", saturatingAdd(index, std::int64_t{1}));
}

// Takes no lock itself; makeSampleProject holds one around the call. Pictures already present are
// replaced, and those finished before a failure stay in the folder.
std::expected<std::vector<std::filesystem::path>, Failure> writeImages(
    const std::filesystem::path& folder, std::int64_t count, PixelSize size, bool grain, bool label,
    double quality, Date firstCaptureDate, std::int64_t concurrency) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::unexpected(FolderError{error, folder});

  const auto files = sequenceFiles(folder, count);
  const auto total = files.size();
  // At least one worker and no more than there are pictures: concurrency 32 with 10 pictures gives
  // 10, and concurrency 0 gives 1. With no pictures the single worker returns at once.
  const auto workers = static_cast<std::size_t>(
      std::min<std::int64_t>(std::max<std::int64_t>(1, concurrency),
                             std::max<std::int64_t>(1, static_cast<std::int64_t>(total))));

  // Each worker takes the next index in order, so pictures start in index order and never
  // more than `workers` run at once; after a failure no further picture starts.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopped{false};
  std::mutex failureMutex;
  std::optional<ExportError> firstFailure;
  const auto work = [&] {
    while (!stopped.load()) {
      // The atomic step hands each index to one worker only. The counter may run past total, as
      // every worker that finds no work left adds one more.
      const std::size_t i = next.fetch_add(1);
      if (i >= total) return;
      const auto index = static_cast<std::int64_t>(i);
      // Worked out from the index rather than from the previous date, so it doesn't depend on
      // which worker draws the picture or when.
      const Date captureDate = Date::fromUnixSeconds(firstCaptureDate.unixSeconds() +
                                                     captureInterval * static_cast<double>(i));
      auto written = drawAndWrite(files[i], index, count, size, grain, label, quality, captureDate);
      if (!written) {
        // Several workers can fail together; the first to get the mutex has its error reported,
        // which need not be the lowest index.
        const std::lock_guard lock(failureMutex);
        if (!firstFailure) firstFailure = std::move(written.error());
        stopped.store(true);
      }
    }
  };

  tbb::task_arena arena(static_cast<int>(std::min<std::size_t>(workers, 1 << 16)));
  arena.execute([&] {
    tbb::task_group group;
    for (std::size_t k = 0; k < workers; ++k) group.run(work);
    // The tasks use this function's locals by reference, so they must all end before it returns.
    // After the wait firstFailure can be read without the mutex.
    group.wait();
  });

  if (firstFailure) return std::unexpected(*firstFailure);
  return files;
}

std::expected<Project, Failure> makeSampleProject(const std::filesystem::path& folder,
                                                  std::int64_t count, PixelSize size) {
  const auto files = sequenceFiles(folder, count);
  if (!allExist(files)) {
    std::error_code error;
    // The lock file lives in this folder, so the folder has to exist before the lock is taken.
    std::filesystem::create_directories(folder, error);
    if (error) return std::unexpected(FolderError{error, folder});
    // Another run may have written the pictures while this one waited for its turn.
    const SampleGenerationLock lock(folder);
    if (!allExist(files)) {
      const auto written = writeImages(folder, count, size, false, true, sampleProjectQuality,
                                       sampleProjectFirstDate, activeProcessorCount());
      if (!written) return std::unexpected(written.error());
    }
  }

  Project project = makeProject(ProjectTemplate::timelapse, size.width, size.height);
  project.sequence.defaultClipFrames = 3;

  const auto imported =
      MediaImporter::importImages(files, {}, Date::now(), MediaImporter::defaultReadLimit());
  const auto added = ClipOps::addAssets(imported.assets, project);
  // The ids come from what addAssets returned, not from the file list, so the clips refer to the
  // assets it reported.
  std::vector<Uuid> ids;
  ids.reserve(added.size());
  for (const auto& asset : added) ids.push_back(asset.id);
  ClipOps::insertClips(ids, 0, project);

  project.sequence.fadeInFrames = 6;
  project.sequence.fadeOutFrames = 6;
  return project;
}

}  // namespace quorvale::SampleMediaGenerator
