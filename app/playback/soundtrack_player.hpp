#pragma once

// The soundtrack heard during playback. A worker decodes the file into a ring of about half a
// second of PCM in the output's format; the output (a device sink, or the null output) pulls
// from the ring. The position is the ring's read head minus what the output holds unplayed,
// so drift against the playback clock is the drift really heard. The playback engine drives
// it with `load` and `sync`; GUI thread only.

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/platform/audio_output.hpp"
#include "app/work/gui_relay.hpp"
#include "app/work/work_queue.hpp"

namespace quorvale {
class FileAccess;
}

namespace quorvale::app {

struct SoundtrackPlayerOptions {
  // Whose grants and sandbox the file is read through; the process's registry when null.
  FileAccess* registry = nullptr;
  // The steady clock the null output plays by; the real one when empty.
  SecondsClock clock;
  // Makes the output for a newly loaded file: the default device when there is one, else
  // the null output. A device that fails later is replaced by the null output.
  std::function<std::unique_ptr<AudioOutput>()> makeOutput;
};

class SoundtrackPlayer : public QObject {
  Q_OBJECT

 public:
  using Options = SoundtrackPlayerOptions;

  // Drift above this moves the player to the wanted time.
  static constexpr double resyncThreshold = 0.08;

  // The ring shared with the decoding worker (internal).
  struct Session;

  explicit SoundtrackPlayer(Options options = {}, QObject* parent = nullptr);
  ~SoundtrackPlayer() override;

  // Opens `path` for playing (none: no soundtrack). A path equal to the one loaded last is
  // not opened again, except when it failed only because it could not be read then and can
  // be read now. `fallbackDuration` stands in when the file does not tell its length.
  void load(const std::optional<std::string>& path, double fallbackDuration = 0.0);
  // Keeps the player at file time `time`: silent pauses; otherwise plays at `volume` (linear),
  // moving the player when it drifted more than the threshold, and pauses past the end.
  void sync(double time, bool silent, double volume);
  void pause();

  // Whether a file is open and decodable (opening runs on the worker, so briefly not yet).
  bool hasPlayer() const;
  bool isPlaying() const { return playing_; }
  // The time being heard in the file, none without a player.
  std::optional<double> currentTime();
  std::optional<double> duration() const;
  std::int64_t resyncCount() const { return resyncCount_; }
  std::optional<double> lastDrift() const { return lastDrift_; }
  const std::optional<std::string>& loadedPath() const { return loadedPath_; }

  // For tests: whether the opening has ended (either way), and whether the ring is as full
  // as it gets (full, or the file read to its end).
  bool isSettled() const;
  bool isBuffered() const;
  AudioOutput* output() const { return output_.get(); }

 private:
  class RingSource;
  enum class Failure { none, unreadable, undecodable };

  void closeSession();
  void opened(const std::shared_ptr<Session>& session, std::optional<double> duration, bool ok);
  void seekTo(double time);
  void play();
  void replaceFailedOutput();
  bool fileStillThere();

  Options options_;
  FileAccess* registry_;
  std::optional<std::string> loadedPath_;
  Failure failure_ = Failure::none;
  double fallbackDuration_ = 0.0;
  std::shared_ptr<Session> session_;
  std::unique_ptr<RingSource> source_;
  std::unique_ptr<AudioOutput> output_;
  bool ready_ = false;
  bool started_ = false;
  bool playing_ = false;
  bool fileMissing_ = false;
  double lastPresenceCheck_ = -1e300;
  std::optional<double> duration_;
  std::int64_t resyncCount_ = 0;
  std::optional<double> lastDrift_;
  WorkQueue decoding_{1};
  std::shared_ptr<GuiRelay<SoundtrackPlayer>> relay_ = makeGuiRelay(this);
};

}  // namespace quorvale::app
