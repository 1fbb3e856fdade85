#pragma once

// Test support for the exporters: a synthetic frame source that paints each frame in a colour
// of its own and records how it was used, small projects, and readers that look at written
// files from outside (gifsicle, libvips).

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stop_token>
#include <string>
#include <vector>
#include <vips/vips8>

#include "core/base/frame_rate.hpp"
#include "core/base/pixel_image.hpp"
#include "core/export/frame_source.hpp"
#include "core/model/project.hpp"
#include "core/platform/images/image_test_files.hpp"
#include "core/platform/images/vips_runtime.hpp"

namespace quorvale::fixtures {

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Colour&) const = default;
};

// The colour a synthetic frame of sequence frame `frame` is painted in: neighbouring frames
// differ clearly in every channel.
inline Colour colourOfFrame(std::int64_t frame) {
  return {static_cast<std::uint8_t>(40 + frame * 53 % 200),
          static_cast<std::uint8_t>(200 - frame * 31 % 180),
          static_cast<std::uint8_t>(frame * 97 % 256)};
}

inline PixelImage solidPicture(PixelSize size, Colour colour, std::uint8_t alpha = 255) {
  PixelImage picture = PixelImage::allocate(static_cast<std::int32_t>(size.width),
                                            static_cast<std::int32_t>(size.height));
  for (std::int32_t y = 0; y < picture.height(); ++y)
    for (std::int32_t x = 0; x < picture.width(); ++x) {
      std::uint8_t* p = picture.row(y) + x * PixelImage::bytesPerPixel;
      p[0] = colour.r;
      p[1] = colour.g;
      p[2] = colour.b;
      p[3] = alpha;
    }
  return picture;
}

// What a synthetic source was asked to do; shared with the test after the source is gone.
struct SourceLog {
  std::vector<std::int64_t> rendered;  // the recipes' frames, in order
  std::vector<FrameRecipe> recipes;
  std::vector<PixelSize> sizes;
  std::vector<std::int64_t> advanced;
  int prefetchStops = 0;
  int made = 0;
  // What the source heard of the frames done, in order; and whether it ever heard of a frame
  // done while that frame or one before it was still rendering.
  std::vector<std::int64_t> doneBefore;
  std::set<std::int64_t> rendering;
  bool heardTooEarly = false;
  // How many frames the source offers to render at once; the log is then written under a lock.
  std::size_t concurrency = 1;
  std::mutex mutex;
};

// Paints every frame in `colourOfFrame` of its recipe's frame, unless `paint` says otherwise.
class SyntheticFrameSource : public FrameSource {
 public:
  using Paint = std::function<PixelImage(const FrameRecipe&, PixelSize, std::stop_token)>;

  SyntheticFrameSource(std::shared_ptr<SourceLog> log, Paint paint)
      : log_(std::move(log)), paint_(std::move(paint)) {}

  PixelImage render(const FrameRecipe& recipe, PixelSize size, std::stop_token stop) override {
    {
      const std::lock_guard lock(log_->mutex);
      log_->rendered.push_back(recipe.frame);
      log_->recipes.push_back(recipe);
      log_->sizes.push_back(size);
      log_->rendering.insert(recipe.frame);
    }
    PixelImage picture =
        paint_ ? paint_(recipe, size, stop) : solidPicture(size, colourOfFrame(recipe.frame));
    const std::lock_guard lock(log_->mutex);
    log_->rendering.erase(recipe.frame);
    return picture;
  }
  void advance(std::int64_t frame) override { log_->advanced.push_back(frame); }
  void framesDoneBefore(std::int64_t frame) override {
    const std::lock_guard lock(log_->mutex);
    log_->doneBefore.push_back(frame);
    if (!log_->rendering.empty() && *log_->rendering.begin() < frame) log_->heardTooEarly = true;
  }
  void cancelPrefetch() override { ++log_->prefetchStops; }
  std::size_t concurrentRenders() const override { return log_->concurrency; }

 private:
  std::shared_ptr<SourceLog> log_;
  Paint paint_;
};

inline FrameSourceMaker syntheticFrames(std::shared_ptr<SourceLog> log,
                                        SyntheticFrameSource::Paint paint = {}) {
  return [log = std::move(log), paint = std::move(paint)](const Project&, PixelSize) {
    ++log->made;
    return std::make_unique<SyntheticFrameSource>(log, paint);
  };
}

// A project whose clips have the given lengths (no photos behind them: the synthetic source
// needs none).
inline Project projectWithClips(const std::vector<std::int64_t>& lengths, PixelSize size = {64, 36},
                                FrameRate rate = FrameRate(30, 1)) {
  Project project;
  project.sequence.setSize(size);
  project.sequence.frameRate = rate;
  std::vector<Clip> clips;
  for (const std::int64_t length : lengths) clips.push_back(Clip{.durationFrames = length});
  project.clips.assign(std::move(clips));
  return project;
}

// Standard output of a shell command (its exit status is not looked at).
inline std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

inline bool haveGifsicle() {
  return !commandOutput("command -v gifsicle").empty();
}

// What gifsicle reads in a GIF.
struct GIFInfo {
  std::int64_t images = 0;
  std::optional<std::string> loop;      // "forever", "count 2", or none without a loop field
  std::vector<std::int64_t> delays;     // per image, in hundredths of a second
  std::vector<std::string> imageSizes;  // per image, "WxH"
};

inline std::int64_t centisecondsOf(const std::string& text) {  // "0.07s" → 7
  std::string digits;
  for (const char c : text)
    if (c >= '0' && c <= '9') digits += c;
  std::int64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

inline GIFInfo gifsicleInfo(const std::filesystem::path& file) {
  GIFInfo info;
  std::istringstream lines(commandOutput("gifsicle --info '" + file.string() + "' 2>&1"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "*") {
      std::string name;
      words >> name >> info.images;
    } else if (first == "loop") {
      std::string rest;
      std::getline(words, rest);
      info.loop = rest.substr(rest.find_first_not_of(' '));
    } else if (first == "+") {
      std::string image, number, size;
      words >> image >> number >> size;
      info.imageSizes.push_back(size);
    } else if (const auto at = line.find("delay "); at != std::string::npos) {
      std::istringstream delay(line.substr(at + 6));
      std::string value;
      delay >> value;
      info.delays.push_back(centisecondsOf(value));
    }
  }
  return info;
}

// The frames of an animated image as libvips reads them (each frame complete, as shown).
struct DecodedFrames {
  std::int64_t count = 0;
  int width = 0;
  int pageHeight = 0;
  std::string loader;
  vips::VImage image;

  Colour colourAt(std::int64_t page, int x, int y) const {
    const std::vector<double> p = image.getpoint(x, static_cast<int>(page) * pageHeight + y);
    return {static_cast<std::uint8_t>(p[0]), static_cast<std::uint8_t>(p[1]),
            static_cast<std::uint8_t>(p[2])};
  }
};

// libvips keeps what it loaded by file name, and tests write one path more than once: each
// read goes through a copy under a name never used before.
inline std::filesystem::path freshCopy(const std::filesystem::path& file) {
  static const ScratchFolder folder;  // removed when the test program ends
  static std::atomic<int> counter{0};
  const auto copy = folder / (std::to_string(counter++) + file.extension().string());
  std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

inline DecodedFrames decodeFrames(const std::filesystem::path& file) {
  DecodedFrames out;
  if (!vipsIsReady()) return out;
  out.image =
      vips::VImage::new_from_file(freshCopy(file).c_str(), vips::VImage::option()->set("n", -1));
  out.width = out.image.width();
  out.pageHeight = vips_image_get_page_height(out.image.get_image());
  out.count = out.pageHeight > 0 ? out.image.height() / out.pageHeight : 0;
  out.loader = out.image.get_string("vips-loader");
  return out;
}

inline bool near(Colour a, Colour b, int tolerance) {
  auto close = [tolerance](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
  return close(a.r, b.r) && close(a.g, b.g) && close(a.b, b.b);
}

}  // namespace quorvale::fixtures
