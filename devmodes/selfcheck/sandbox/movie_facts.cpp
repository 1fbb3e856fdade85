/*
 * Opens a movie with FFmpeg, counts its audio streams and works out its length in seconds; a file
 * that can't be opened or probed gives the default, all-zero facts.
 */
#include "devmodes/selfcheck/sandbox/movie_facts.hpp"

#include <algorithm>

#include "core/platform/av/ffmpeg_handles.hpp"

namespace quorvale::devmodes::sandbox {

MovieFacts readMovieFacts(const std::filesystem::path& file) {
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, file.c_str(), nullptr, nullptr) < 0) return {};
  // The handle takes over the context only after a successful open; a failed open leaves none to
  // own.
  const ffmpeg::FormatContext movie(raw);
  if (avformat_find_stream_info(movie.get(), nullptr) < 0) return {};
  MovieFacts facts;
  double longestStream = 0;
  for (unsigned i = 0; i < movie->nb_streams; ++i) {
    const AVStream& stream = *movie->streams[i];
    if (stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++facts.audioTracks;
    // Stream durations are ticks of the stream's own time base: 30,720 ticks of 1/12,288 s are 2.5
    // s. Unknown durations are skipped.
    if (stream.duration != AV_NOPTS_VALUE)
      longestStream =
          std::max(longestStream, static_cast<double>(stream.duration) * av_q2d(stream.time_base));
  }
  // The container's own duration is the length of the whole file, the longest of its tracks.
  facts.seconds = movie->duration != AV_NOPTS_VALUE
                      ? static_cast<double>(movie->duration) / AV_TIME_BASE
                      : longestStream;
  return facts;
}

}  // namespace quorvale::devmodes::sandbox
