#include "core/platform/images/jpeg_block_decoder.hpp"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>  // the library's warning codes, after the library
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "core/base/area_average_rows.hpp"

namespace quorvale {

namespace {

// libjpeg reports errors by calling back and never returning; the call back jumps to the
// point the running step set. The manager comes first, so the library's pointer to it is
// also a pointer to the whole trap.
struct ErrorTrap {
  jpeg_error_mgr manager;
  std::jmp_buf escape;
};

[[noreturn]] void leave(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->escape, 1);
}

// A warning means damaged or unusual data: that decode is left to the general road.
void leaveOnWarning(j_common_ptr info, int level) {
  if (level < 0) leave(info);
}

void stayQuiet(j_common_ptr) {}

// The file's first bytes, then the rest a piece at a time. At the end it gives what the
// library's own memory source gives past the data, an end marker, with a warning that the
// data was cut short: so a file that ends early fails here as it would there.
struct PiecedSource {
  jpeg_source_mgr manager;  // first, so that the library's pointer to it points to the whole
  std::span<const std::uint8_t> head;
  const MoreBytes* more = nullptr;
  std::vector<std::uint8_t> piece;
  bool headGiven = false;

  static PiecedSource& of(j_decompress_ptr info) {
    return *reinterpret_cast<PiecedSource*>(info->src);
  }
  static void start(j_decompress_ptr) {}
  static boolean fill(j_decompress_ptr info) {
    PiecedSource& self = of(info);
    if (!self.headGiven) {
      self.headGiven = true;
      if (!self.head.empty()) {
        self.manager.next_input_byte = self.head.data();
        self.manager.bytes_in_buffer = self.head.size();
        return TRUE;
      }
    }
    const std::size_t read = (*self.more)(self.piece.data(), self.piece.size());
    if (read == 0) {
      static const JOCTET end[] = {0xFF, JPEG_EOI};
      WARNMS(info, JWRN_JPEG_EOF);
      self.manager.next_input_byte = end;
      self.manager.bytes_in_buffer = sizeof end;
      return TRUE;
    }
    self.manager.next_input_byte = self.piece.data();
    self.manager.bytes_in_buffer = read;
    return TRUE;
  }
  static void skip(j_decompress_ptr info, long count) {
    jpeg_source_mgr& source = *info->src;
    while (count > static_cast<long>(source.bytes_in_buffer)) {
      count -= static_cast<long>(source.bytes_in_buffer);
      (void)fill(info);
    }
    source.next_input_byte += count;
    source.bytes_in_buffer -= static_cast<std::size_t>(count);
  }
  static void end(j_decompress_ptr) {}
};

// One decompression. Each step that calls into libjpeg sets its own jump point and holds no
// object with a destructor between that point and the library, so a jump out of the library
// skips nothing.
class Decompression {
 public:
  Decompression() {
    info_.err = jpeg_std_error(&trap_.manager);
    trap_.manager.error_exit = leave;
    trap_.manager.emit_message = leaveOnWarning;
    trap_.manager.output_message = stayQuiet;
    created_ = create();
  }
  Decompression(const Decompression&) = delete;
  Decompression& operator=(const Decompression&) = delete;
  ~Decompression() { jpeg_destroy_decompress(&info_); }

  // Reads the header and sets up the scaled decode into RGBX; false for anything but one
  // grey or three colour components. With `more`, the bytes are the first of the file's.
  bool start(std::span<const std::uint8_t> bytes, const MoreBytes& more, int shrink) {
    if (!created_) return false;
    if (more) {
      pieced_.head = bytes;
      pieced_.more = &more;
      pieced_.piece.resize(std::size_t{1} << 16);
      pieced_.manager.init_source = PiecedSource::start;
      pieced_.manager.fill_input_buffer = PiecedSource::fill;
      pieced_.manager.skip_input_data = PiecedSource::skip;
      pieced_.manager.resync_to_restart = jpeg_resync_to_restart;
      pieced_.manager.term_source = PiecedSource::end;
      pieced_.manager.bytes_in_buffer = 0;
      pieced_.manager.next_input_byte = nullptr;
    }
    if (setjmp(trap_.escape) != 0) return false;
    return configure(bytes, more ? &pieced_.manager : nullptr, shrink);
  }

  // The picture's own sides.
  std::int64_t width() const { return info_.image_width; }
  std::int64_t height() const { return info_.image_height; }
  // The decoder's width after the shrink, rounded up.
  std::int64_t decodedWidth() const { return info_.output_width; }

  // Decodes into `image`, which may be a row and a column smaller than the decoder's picture
  // (what is left over is dropped). `spare` holds one decoded row, for rows that do not fit
  // the image's own.
  bool decodeInto(PixelImage& image, std::uint8_t* spare) {
    if (setjmp(trap_.escape) != 0) return false;
    return readRows(image, spare);
  }

  // Decodes the first `rows` rows into `stream`, whose rows have room for a decoded row; the
  // rest into `spare`.
  bool decodeInto(AreaAverageStream& stream, std::int64_t rows, std::uint8_t* spare) {
    if (setjmp(trap_.escape) != 0) return false;
    return streamRows(stream, rows, spare);
  }

 private:
  bool create() {
    if (setjmp(trap_.escape) != 0) return false;
    jpeg_create_decompress(&info_);
    return true;
  }

  bool configure(std::span<const std::uint8_t> bytes, jpeg_source_mgr* source, int shrink) {
    if (source != nullptr)
      info_.src = source;
    else
      jpeg_mem_src(&info_, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info_, TRUE) != JPEG_HEADER_OK) return false;
    const bool grey = info_.jpeg_color_space == JCS_GRAYSCALE && info_.num_components == 1;
    const bool colour =
        (info_.jpeg_color_space == JCS_YCbCr || info_.jpeg_color_space == JCS_RGB) &&
        info_.num_components == 3;
    if (!grey && !colour) return false;
    info_.scale_num = 1;
    info_.scale_denom = static_cast<unsigned>(shrink);
    info_.out_color_space = JCS_EXT_RGBX;  // the fourth byte comes out as 255: opaque
    jpeg_calc_output_dimensions(&info_);
    return info_.output_components == 4;
  }

  bool readRows(PixelImage& image, std::uint8_t* spare) {
    if (!jpeg_start_decompress(&info_)) return false;
    const auto decodedRowBytes = static_cast<std::size_t>(info_.output_width) * 4;
    const auto imageRowBytes = static_cast<std::size_t>(image.width()) * 4;
    // A row wider than the image's goes straight in only when the image's padding takes it.
    const bool direct = decodedRowBytes <= image.stride();
    constexpr int batch = 16;
    JSAMPROW rows[batch];
    while (info_.output_scanline < info_.output_height) {
      const int first = static_cast<int>(info_.output_scanline);
      if (first >= image.height() || !direct) {
        rows[0] = spare;
        if (jpeg_read_scanlines(&info_, rows, 1) != 1) return false;
        if (first < image.height()) std::memcpy(image.row(first), spare, imageRowBytes);
        continue;
      }
      const int count = std::min(batch, image.height() - first);
      for (int i = 0; i < count; ++i) rows[i] = image.row(first + i);
      const JDIMENSION read = jpeg_read_scanlines(&info_, rows, static_cast<JDIMENSION>(count));
      if (read == 0) return false;
      // The padding past each row stays zero, as every picture's does.
      if (decodedRowBytes > imageRowBytes)
        for (JDIMENSION i = 0; i < read; ++i)
          std::memset(rows[i] + imageRowBytes, 0, decodedRowBytes - imageRowBytes);
    }
    return jpeg_finish_decompress(&info_) == TRUE;
  }

  bool streamRows(AreaAverageStream& stream, std::int64_t rows, std::uint8_t* spare) {
    if (!jpeg_start_decompress(&info_)) return false;
    while (info_.output_scanline < info_.output_height) {
      const bool kept = static_cast<std::int64_t>(info_.output_scanline) < rows;
      JSAMPROW row = kept ? stream.nextRow() : spare;
      if (jpeg_read_scanlines(&info_, &row, 1) != 1) return false;
      if (kept) stream.rowDone();
    }
    return jpeg_finish_decompress(&info_) == TRUE;
  }

  ErrorTrap trap_{};
  jpeg_decompress_struct info_{};
  PiecedSource pieced_{};
  bool created_ = false;
};

}  // namespace

std::optional<PixelImage> decodeJpegBlocks(std::span<const std::uint8_t> bytes, int shrink,
                                           std::int64_t maximumPixels,
                                           std::optional<PixelSize> averagedTo,
                                           const MoreBytes& more) {
  if (bytes.empty() || (shrink != 1 && shrink != 2 && shrink != 4 && shrink != 8)) return {};
  Decompression decompression;
  if (!decompression.start(bytes, more, shrink)) return {};
  // libvips' loader rounds the shrunk sides down, dropping a last partial row and column;
  // every photo decodes to the same size whichever road it takes.
  const std::int64_t width = decompression.width() / shrink;
  const std::int64_t height = decompression.height() / shrink;
  if (width < 1 || height < 1 || width * height > maximumPixels) return {};
  if (averagedTo && (averagedTo->width < 1 || averagedTo->height < 1 || averagedTo->width > width ||
                     averagedTo->height > height))
    return {};
  try {
    const std::size_t decodedRowBytes = static_cast<std::size_t>(decompression.decodedWidth()) * 4;
    std::vector<std::uint8_t> spare(decodedRowBytes);
    if (averagedTo) {
      PixelImage image = PixelImage::allocateForRows(static_cast<std::int32_t>(averagedTo->width),
                                                     static_cast<std::int32_t>(averagedTo->height));
      if (image.empty()) return {};
      AreaAverageStream stream(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                               image, decodedRowBytes);
      if (!decompression.decodeInto(stream, height, spare.data())) return {};
      return image;
    }
    PixelImage image = PixelImage::allocateForRows(static_cast<std::int32_t>(width),
                                                   static_cast<std::int32_t>(height));
    if (image.empty() || !decompression.decodeInto(image, spare.data())) return {};
    return image;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace quorvale
