#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace quorvale {

// One kind of image file, named by the type identifier text that project files store.
struct ImageType {
  std::string_view identifier;                   // "public.jpeg"
  std::span<const std::string_view> extensions;  // lower case, without the dot
  // The libvips loader that reads it (its source form is "<loader>_source"); empty for
  // camera RAW, which LibRaw reads.
  std::string_view vipsLoader;
  bool isCameraRaw = false;
};

// The one table of image types the system knows, photo formats first.
std::span<const ImageType> imageTypes();

// The type that a file name extension declares (any case, without the dot).
const ImageType* imageTypeForExtension(std::string_view extension);
// The type of a libvips loader's result, given the loader's nickname ("heifload_source" or
// "heifload") and, for HEIF files, the "heif-compression" of the image: the HEIF container
// holds HEIC (HEVC), AVIF (AV1) and other codings.
const ImageType* imageTypeForVipsLoader(std::string_view loader, std::string_view heifCompression);
const ImageType* imageTypeWithIdentifier(std::string_view identifier);

// Whether the file's name declares a camera RAW type (such files are read by LibRaw, every
// other photo by libvips and its content).
bool isCameraRawPath(const std::filesystem::path& path);

// The identifiers of the types this machine can read: those whose libvips loader is
// present, and every camera RAW type. Made once per process, safely under concurrent first
// use; empty when libvips can't start and no RAW type is known.
const std::set<std::string>& readableImageTypes();

}  // namespace quorvale
