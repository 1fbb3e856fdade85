#include "core/export/audio_pump.hpp"

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

#include "core/export/audio_mix_reader.hpp"

namespace quorvale {

namespace {

// The input's requests for data, gathered until the worker takes them: any number of requests
// while the worker is busy make one more round of feeding. Shared with the input, so a late
// request after the pump is gone lands here harmlessly.
struct DataRequests {
  std::mutex mutex;
  std::condition_variable_any wanted;
  bool pending = false;

  void post() {
    {
      std::lock_guard lock(mutex);
      pending = true;
    }
    wanted.notify_one();
  }

  // Waits for a request; false when stopped first.
  bool take(std::stop_token stop) {
    std::unique_lock lock(mutex);
    if (!wanted.wait(lock, stop, [this] { return pending; })) return false;
    pending = false;
    return true;
  }
};

}  // namespace

struct AudioPump::Impl {
  AudioMixReader reader;
  AudioInput& input;
  std::shared_ptr<DataRequests> requests = std::make_shared<DataRequests>();

  std::mutex stateMutex;
  std::condition_variable doneChanged;
  bool done = false;
  std::optional<std::string> error;

  bool started = false;
  // Last, so that it stops and joins before anything it uses goes away.
  std::jthread worker;

  Impl(AudioMixReader r, AudioInput& i) : reader(std::move(r)), input(i) {}

  bool isDone() {
    std::lock_guard lock(stateMutex);
    return done;
  }

  void finish(std::optional<std::string> text) {
    {
      std::lock_guard lock(stateMutex);
      if (done) return;
      done = true;
      error = std::move(text);
    }
    doneChanged.notify_all();
  }

  void run(std::stop_token stop) {
    pthread_setname_np(pthread_self(), "export.audio");
    while (requests->take(stop)) {
      if (feed(stop)) return;
    }
  }

  // One round of feeding, for as long as the input takes blocks. True once the pump has
  // nothing more to do.
  bool feed(std::stop_token stop) {
    std::optional<AudioError> readError;
    bool exhausted = false;
    while (input.isReadyForMoreMediaData()) {
      if (isDone()) return true;
      auto block = reader.next(stop);
      if (!block) {
        readError = std::move(block.error());
        exhausted = true;
        break;
      }
      if (block->empty()) {
        exhausted = true;
        break;
      }
      if (!input.append(block->samples, block->presentationFrame)) {
        finish("Couldn't write audio.");
        return true;
      }
    }
    // An input that is merely busy asks again when it can take more; only the end of the mix
    // ends its audio. (Finishing here would cut the soundtrack at the first busy moment.)
    if (!exhausted) return isDone();
    // Stopped from outside: the exporter cancels the writer, the input stays open.
    if (isDone() || (readError && readError->isCancelled())) return true;
    input.markAsFinished();
    if (readError) {
      finish(readError->message());
    } else {
      finish(std::nullopt);
    }
    return true;
  }
};

AudioPump::AudioPump(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AudioPump::AudioPump(AudioPump&&) noexcept = default;
AudioPump& AudioPump::operator=(AudioPump&&) noexcept = default;
AudioPump::~AudioPump() = default;

std::expected<AudioPump, AudioPumpError> AudioPump::make(const AudioMixBuilder::Mix& mix,
                                                         AudioInput& input, MediaTime movieLength) {
  if (mix.composition.segments.empty()) {
    return std::unexpected(AudioPumpError{"Couldn't mix the soundtrack."});
  }
  auto reader = AudioMixReader::open(mix, AudioMixBuilder::framesIn(movieLength));
  if (!reader) {
    return std::unexpected(
        AudioPumpError{"Couldn't read the soundtrack: " + reader.error().message()});
  }
  return AudioPump(std::make_unique<Impl>(std::move(*reader), input));
}

void AudioPump::start() {
  if (!impl_ || impl_->started) return;
  Impl& d = *impl_;
  d.started = true;
  d.input.requestMediaDataWhenReady([requests = std::weak_ptr<DataRequests>(d.requests)] {
    if (auto live = requests.lock()) live->post();
  });
  d.worker = std::jthread([&d](std::stop_token stop) { d.run(stop); });
  d.requests->post();  // the first round, whether or not the input asks straight away
}

void AudioPump::finish(std::optional<std::string> errorText) {
  if (impl_) impl_->finish(std::move(errorText));
}

void AudioPump::cancel() {
  if (!impl_) return;
  impl_->worker.request_stop();
  impl_->finish("Cancelled.");
}

std::expected<void, AudioPumpError> AudioPump::waitUntilDone() {
  if (!impl_) return {};
  Impl& d = *impl_;
  std::unique_lock lock(d.stateMutex);
  d.doneChanged.wait(lock, [&d] { return d.done; });
  if (d.error) return std::unexpected(AudioPumpError{*d.error});
  return {};
}

}  // namespace quorvale
