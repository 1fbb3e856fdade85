// Writing one sample picture as a JPEG file with its capture date.

#include <fmt/format.h>
#include <time.h>

#include <cmath>
#include <memory>
#include <span>
#include <vector>
#include <vips/vips8>

#include "core/base/numeric.hpp"
#include "core/base/path_text.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "core/platform/images/vips_runtime.hpp"
#include "core/sample/sample_media_generator.hpp"

namespace quorvale::SampleMediaGenerator {
namespace {

struct BlobRelease {
  void operator()(VipsBlob* blob) const { vips_area_unref(VIPS_AREA(blob)); }
};
using Blob = std::unique_ptr<VipsBlob, BlobRelease>;

// The colour bytes without alpha: a JPEG has none, and a premultiplied picture's colours are
// already the picture drawn over black.
std::vector<std::uint8_t> packedRGB(const PixelImage& image) {
  const auto width = static_cast<std::size_t>(image.width());
  std::vector<std::uint8_t> bytes(width * 3 * static_cast<std::size_t>(image.height()));
  std::uint8_t* out = bytes.data();
  for (std::int32_t y = 0; y < image.height(); ++y) {
    const std::uint8_t* in = image.row(y);
    for (std::size_t x = 0; x < width; ++x, out += 3, in += 4) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
    }
  }
  return bytes;
}

// The encoded file, or nothing when libvips can't make it.
std::optional<std::vector<char>> encodedJPEG(const PixelImage& image, const std::string& date,
                                             double quality) {
  if (image.empty() || !vipsIsReady()) return std::nullopt;
  const auto rgb = packedRGB(image);
  // libvips takes 1…100; 0.9 gives 90.
  const auto q = static_cast<int>(clamped<std::int64_t>(roundedToInt64(quality * 100.0), 1, 100));
  try {
    vips::VImage picture =
        vips::VImage::new_from_memory(const_cast<std::uint8_t*>(rgb.data()), rgb.size(),
                                      image.width(), image.height(), 3, VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    picture.set("exif-ifd2-DateTimeOriginal", date.c_str());
    const Blob blob(picture.jpegsave_buffer(vips::VImage::option()->set("Q", q)));
    if (!blob) return std::nullopt;
    const auto* data = static_cast<const char*>(VIPS_AREA(blob.get())->data);
    return std::vector<char>(data, data + VIPS_AREA(blob.get())->length);
  } catch (const vips::VError&) {
    vips_error_clear();
    return std::nullopt;
  }
}

}  // namespace

std::string exifDateText(Date date) {
  const double seconds = std::floor(date.unixSeconds());
  const auto when = static_cast<time_t>(clamped(seconds, -6.0e10, 6.0e10));
  struct tm local {};
  if (::localtime_r(&when, &local) == nullptr) return "0000:00:00 00:00:00";
  return fmt::format("{:04d}:{:02d}:{:02d} {:02d}:{:02d}:{:02d}", local.tm_year + 1900,
                     local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

std::expected<void, ExportError> writeJPEG(const PixelImage& image,
                                           const std::filesystem::path& file, Date captureDate,
                                           double quality) {
  const auto bytes = encodedJPEG(image, exifDateText(captureDate), quality);
  if (!bytes) {
    return std::unexpected(ExportError::writerFailed(
        fmt::format("Couldn't write {}.", lastPathComponent(file.native()))));
  }
  // A temporary beside the file, renamed into place: whoever reads the sample folder meanwhile
  // (another window importing it) sees the old picture or the new one, never half a file.
  if (const auto written = writeFileAtomically(file, *bytes); !written)
    return std::unexpected(
        ExportError::cannotCreateOutput(fileErrorDescription(written.error(), file)));
  return {};
}

}  // namespace quorvale::SampleMediaGenerator
