/*
 * Reads a photo's displayed size, orientation, type, dates and file facts from its header. read
 * runs readProperties inside the registry's access for the path and hands it the registry's own
 * sandbox, so the permission check takes place while that access is open. The overloads with fewer
 * arguments fill in the shared registry or the process's sandbox. readProperties tests permission,
 * then file type, then the header, and fills the metadata only when all have passed.
 */
#include "core/media/metadata_reader.hpp"

#include <sys/stat.h>

#include "core/base/path_text.hpp"
#include "core/media/file_access.hpp"
#include "core/platform/files/simulated_sandbox.hpp"
#include "core/platform/images/image_header.hpp"
#include "core/platform/images/image_types.hpp"
#include "core/platform/images/raw_image_header.hpp"

namespace quorvale::MetadataReader {

namespace {

Date dateOf(const struct timespec& time) {
  return Date::fromUnixSeconds(static_cast<double>(time.tv_sec) +
                               static_cast<double>(time.tv_nsec) / 1e9);
}

}  // namespace

std::string MetadataError::message() const {
  return "\u201C" + lastPathComponent(path) + "\u201D isn\u2019t an image Quorvale can read.";
}

Result read(const std::filesystem::path& url) {
  return read(url, FileAccess::shared());
}

Result read(const std::filesystem::path& url, FileAccess& registry) {
  return registry.withAccess(url.string(), [&] { return readProperties(url, registry.sandbox()); });
}

Result readProperties(const std::filesystem::path& url) {
  return readProperties(url, SimulatedSandbox::process());
}

Result readProperties(const std::filesystem::path& url, const SimulatedSandbox& sandbox) {
  const auto unreadable = [&] { return std::unexpected(MetadataError::unreadable(url.string())); };
  if (url.empty() || !sandbox.permitsRead(url)) return unreadable();

  // One request for the file facts. Only a regular file is opened: a folder, a device or a
  // named pipe (which would block the reader) is no image.
  struct stat info {};
  // A failed stat does not reject the photo: the header read decides, and size and modification
  // date keep their defaults.
  const bool haveFacts = ::stat(url.c_str(), &info) == 0;
  if (haveFacts && !S_ISREG(info.st_mode)) return unreadable();

  const auto header = isCameraRawPath(url) ? readRawImageHeader(url) : readImageHeader(url);
  if (!header || header->width <= 0 || header->height <= 0) return unreadable();

  ImageMetadata metadata;
  const std::int64_t orientation = header->orientation.value_or(1);
  // Orientations 5 to 8 include a quarter turn, so 40 × 30 stored with orientation 6 displays as
  // 30 × 40. An out-of-range 9 swaps nothing and is kept as 1.
  const bool swapsSides = orientation >= 5 && orientation <= 8;
  metadata.pixelWidth = swapsSides ? header->height : header->width;
  metadata.pixelHeight = swapsSides ? header->width : header->height;
  metadata.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
  // Only the first date text present counts: one that does not parse leaves no date.
  metadata.dateTaken = header->dateText ? parseEXIFDate(*header->dateText) : header->date;
  if (haveFacts) {
    metadata.fileSize = info.st_size;
    metadata.dateModified = dateOf(info.st_mtim);
  }
  metadata.typeIdentifier = header->typeIdentifier;
  return metadata;
}

}  // namespace quorvale::MetadataReader
