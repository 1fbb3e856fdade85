/*
 * Exports a project at a small size on a worker and compares the movie with the timeline it came
 * from. `checkReadableAndExport` looks for offline photos, exports with `checkMovieSettings`,
 * reads the file back and lets `exportAgrees` judge the result. A movie that disagrees is a failed
 * check and the phase goes on; an export without a result ends it with an error.
 */
#include "devmodes/selfcheck/sandbox/readable_export.hpp"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "app/exporting/export_session.hpp"
#include "core/export/video_exporter.hpp"
#include "core/media/media_relinker.hpp"
#include "devmodes/selfcheck/sandbox/movie_facts.hpp"
#include "devmodes/selfcheck/sandbox/sandbox_texts.hpp"
#include "devmodes/selfcheck/sandbox/working_folder.hpp"

namespace quorvale::devmodes::sandbox {

namespace fs = std::filesystem;

ExportSettings checkMovieSettings() {
  ExportSettings settings;
  settings.container = ExportContainer::mp4;
  settings.codec = VideoCodec::h264;
  settings.quality = ExportQuality::high();
  settings.scale = 1.0;
  settings.includeAudio = true;
  // For the GIF check, which takes these settings and changes the container alone.
  settings.gif.maxFrameRate = 15.0;
  settings.gif.loopCount = 0;
  return settings;
}

bool exportAgrees(const ExportResult& result, const Project& project, double seconds,
                  std::int64_t audioTracks) {
  const FrameRate& rate = project.sequence.frameRate;
  // 90 frames at 30 per second give 3 s, so a movie has to last more than 2.9 s and less than 3.1
  // s.
  const double expected = rate.secondsForFrames(project.totalFrames());
  return result.frameCount == project.totalFrames() && result.fileSize > 0 &&
         std::abs(seconds - expected) < 0.1 && (!project.soundtrack || audioTracks == 1);
}

selfcheck::Task<PhaseResult> checkReadableAndExport(selfcheck::SmokeChecks& checks,
                                                    const PhaseContext& context, Project project,
                                                    std::string contextText, std::string fileName) {
  // `project` is this coroutine's own copy, so the caller's keeps its size.
  project.sequence.setSize({320, 180});
  const auto offline = static_cast<std::int64_t>(MediaRelinker::offlineAssets(project).size());
  checks.check("every image is readable " + contextText, offline == 0,
               [&] { return describeOffline(offline, project); });

  const fs::path destination = workingFolder() / fileName;
  // The work holds copies, so it doesn't depend on this frame, which ends when the wait times out.
  auto work = [project, destination] {
    const VideoExporter exporter(VideoExporter::Setup{});
    return exporter.exportProject(project, checkMovieSettings(), destination);
  };
  auto outcome =
      co_await selfcheck::onWorker(context.waits, context.limits.exports, std::move(work));
  if (!outcome)
    co_return std::unexpected(
        stepError("the export of " + fileName, outcome.error(), context.limits.exports));
  // The outer error was the wait's; this one is the exporter's own.
  if (!*outcome)
    co_return std::unexpected(app::ExportSession::message(outcome->error()).toStdString());
  const ExportResult& result = **outcome;

  const MovieFacts facts = readMovieFacts(destination);
  checks.check(
      "export " + fileName + ": " + std::to_string(result.frameCount) + " frames, with sound",
      exportAgrees(result, project, facts.seconds, facts.audioTracks),
      [&] { return describeExport(result, project, facts.seconds, facts.audioTracks); });
  // Removed after the facts have been read from it; a failed removal doesn't fail the check.
  std::error_code ignored;
  fs::remove(destination, ignored);
  co_return PhaseResult();
}

}  // namespace quorvale::devmodes::sandbox
