/*
 * Draws one pattern canvas in memory, then lets several threads each crop a photo out of it, add
 * grain and save it, passing over the photos already on disk. The folder class first settles where
 * photos go, a kept folder if the environment names one and a scratch folder otherwise, and starts
 * the writing only when a photo is absent. libvips has to be ready before any drawing; its
 * exceptions end here as a false result, so callers test a flag.
 */
#include "bench/generated_photos.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vips/vips8>

#include "bench/camera_photo.hpp"
#include "core/platform/images/image_test_files.hpp"
#include "core/platform/images/vips_runtime.hpp"
#include "core/platform/system/bounded_parallel_for.hpp"

namespace quorvale::bench {

namespace fs = std::filesystem;
using vips::VImage;

namespace {

// The ramps and rings over the whole canvas, made once and held in memory for every crop.
VImage patternCanvas(const MovingPatternPhotos& photos) {
  const int width = photos.width + photos.roomX;
  const int height = photos.height + photos.roomY;
  const VImage xy = VImage::xyz(width, height);
  const VImage x = xy[0];
  const VImage y = xy[1];
  const VImage dx = x - width / 2.0;
  const VImage dy = y - height / 2.0;
  // The remainder makes the ramp start again at 0: with rampX 12, column 3060 adds 255 and column
  // 3072 adds 0.
  const VImage red = (x / photos.rampX + y / photos.rampY) % 256;
  const VImage green = (x / photos.rampY + y / photos.rampX) % 256;
  const VImage blue = ((dx * dx + dy * dy) / photos.ringArea) % 256;
  // copy_memory computes the canvas here; without it every crop would work out its part of the
  // pattern again.
  return red.bandjoin(green).bandjoin(blue).cast(VIPS_FORMAT_UCHAR).copy_memory();
}

bool writePhoto(const MovingPatternPhotos& photos, const VImage& pattern, const fs::path& path,
                int index) {
  try {
    VImage grain =
        VImage::gaussnoise(photos.width / photos.grainColumns, photos.height / photos.grainRows,
                           VImage::option()->set("sigma", 6.0)->set("seed", index + 1));
    if (photos.grainColumns > 1 || photos.grainRows > 1)
      grain = grain.replicate(photos.grainColumns, photos.grainRows);
    // Both rooms must be above zero. With a step of 90 and a room of 500, photo 11 starts at 990 %
    // 500 = 490, and the crop still ends inside the canvas.
    const int left = photos.stepX * index % photos.roomX;
    const int top = photos.stepY * index % photos.roomY;
    // gaussnoise has a mean of 128 by default, so taking 128 away leaves the pattern's brightness
    // as it was.
    saveAsCameraPhoto(pattern.crop(left, top, photos.width, photos.height) + grain - 128, path);
    return true;
  } catch (const std::exception&) {
    vips_error_clear();
    return false;
  }
}

}  // namespace

bool writeMovingPatternPhotos(const MovingPatternPhotos& photos, const fs::path& folder) {
  if (!vipsIsReady()) return false;
  VImage pattern;
  try {
    pattern = patternCanvas(photos);
  } catch (const std::exception&) {
    vips_error_clear();
    return false;
  }
  // One photo per thread, each written by one libvips worker.
  const int concurrency = vips_concurrency_get();
  // This setting belongs to the whole process, so the earlier value is put back once the photos
  // are written.
  vips_concurrency_set(1);
  std::atomic<bool> allWritten{true};
  boundedParallelFor(photos.count, std::thread::hardware_concurrency(), [&](std::size_t i) {
    const int index = static_cast<int>(i);
    const fs::path path = folder / photos.name(index);
    // A kept folder may hold the first of the photos already (a written photo is never empty).
    std::error_code error;
    // On failure file_size gives the largest unsigned value, which is above 0, so the error has to
    // be tested too.
    if (fs::file_size(path, error) > 0 && !error) return;
    if (!writePhoto(photos, pattern, path, index)) allWritten = false;
  });
  vips_concurrency_set(concurrency);
  return allWritten;
}

GeneratedPhotoFolder::GeneratedPhotoFolder(const MovingPatternPhotos& photos,
                                           const char* keptFolderVariable)
    : scratch_(std::make_unique<fixtures::ScratchFolder>()) {
  const char* named = keptFolderVariable ? std::getenv(keptFolderVariable) : nullptr;
  if (named && *named) {
    std::error_code error;
    fs::create_directories(named, error);
    kept_ = fs::weakly_canonical(named, error);
    if (error) return;
  }
  if (path().empty() || !vipsIsReady()) return;
  if (allPresent(photos)) {
    ready_ = true;
    return;
  }
  std::fprintf(stderr, "Writing %d photos of %dx%d into %s…\n", photos.count, photos.width,
               photos.height, path().c_str());
  const auto start = std::chrono::steady_clock::now();
  const bool written = writeMovingPatternPhotos(photos, path());
  std::fprintf(stderr, "… written in %.1f s\n",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  ready_ = written;
}

// Defined here because unique_ptr needs the complete ScratchFolder, which the header only
// declares.
GeneratedPhotoFolder::~GeneratedPhotoFolder() = default;

const fs::path& GeneratedPhotoFolder::path() const {
  return kept_.empty() ? scratch_->path() : kept_;
}

bool GeneratedPhotoFolder::allPresent(const MovingPatternPhotos& photos) const {
  // A scratch folder is new for this run, so its photos always have to be written.
  if (kept_.empty()) return false;
  for (int i = 0; i < photos.count; ++i) {
    std::error_code error;
    if (fs::file_size(kept_ / photos.name(i), error) == 0 || error) return false;
  }
  return true;
}

}  // namespace quorvale::bench
