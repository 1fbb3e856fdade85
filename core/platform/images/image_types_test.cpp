/*
 * Checks the type table and the lookups over it: by extension, by identifier, and by loader with
 * HEIF coding. The last test depends on the machine, as it needs a libvips built with the loaders
 * for the common photo formats.
 */
#include "core/platform/images/image_types.hpp"

#include <gtest/gtest.h>

#include <set>

namespace quorvale {
namespace {

TEST(ImageTypes, ExtensionsNameTheirTypeInAnyCase) {
  const struct {
    const char* extension;
    const char* identifier;  // nullptr: no image type
    bool isCameraRaw;
  } cases[] = {
      {"jpg", "public.jpeg", false},
      {"JPG", "public.jpeg", false},
      {"jpeg", "public.jpeg", false},
      {"png", "public.png", false},
      {"HEIC", "public.heic", false},
      {"tif", "public.tiff", false},
      {"webp", "org.webmproject.webp", false},
      {"ARW", "com.sony.arw-raw-image", true},
      {"dng", "com.adobe.raw-image", true},
      {"nef", "com.nikon.raw-image", true},
      {"txt", nullptr, false},
      {"", nullptr, false},
      {"m4a", nullptr, false},
  };
  // The assertion on null comes before the type is dereferenced and ends the test there, so a
  // missing type fails with its extension named and does not crash.
  for (const auto& c : cases) {
    const ImageType* type = imageTypeForExtension(c.extension);
    if (c.identifier == nullptr) {
      EXPECT_EQ(type, nullptr) << c.extension;
      continue;
    }
    ASSERT_NE(type, nullptr) << c.extension;
    EXPECT_EQ(type->identifier, c.identifier) << c.extension;
    EXPECT_EQ(type->isCameraRaw, c.isCameraRaw) << c.extension;
  }
}

TEST(ImageTypes, TheTableIsConsistent) {
  std::set<std::string_view> identifiers;
  std::set<std::string_view> extensions;
  for (const auto& type : imageTypes()) {
    // insert reports false for a repeat, so a duplicate identifier is caught at its second row.
    EXPECT_TRUE(identifiers.insert(type.identifier).second) << type.identifier;
    // A row has a libvips loader or is camera RAW, never both and never neither.
    EXPECT_EQ(type.isCameraRaw, type.vipsLoader.empty()) << type.identifier;
    EXPECT_FALSE(type.extensions.empty()) << type.identifier;
    for (const auto extension : type.extensions) {
      // Uniqueness holds across the whole table, not just within a row: the lookup stops at the
      // first match, so a later row's copy could never be found.
      EXPECT_TRUE(extensions.insert(extension).second) << extension;
    }
    // Compares addresses, so the lookup must return the table's own row and not an equal one.
    EXPECT_EQ(imageTypeWithIdentifier(type.identifier), &type);
  }
}

// Covers loader names with and without the "_source" ending, and a HEIF coding with no type of its
// own, "jpeg", which gives the general HEIF type.
TEST(ImageTypes, LoadersAndHEIFCodingsNameTheContentsType) {
  EXPECT_EQ(imageTypeForVipsLoader("jpegload_source", "")->identifier, "public.jpeg");
  EXPECT_EQ(imageTypeForVipsLoader("pngload", "")->identifier, "public.png");
  EXPECT_EQ(imageTypeForVipsLoader("heifload_source", "hevc")->identifier, "public.heic");
  EXPECT_EQ(imageTypeForVipsLoader("heifload_source", "av1")->identifier, "public.avif");
  EXPECT_EQ(imageTypeForVipsLoader("heifload_source", "jpeg")->identifier, "public.heif");
  EXPECT_EQ(imageTypeForVipsLoader("matrixload_source", ""), nullptr);
  // Nothing is left once the ending is removed, and that must not match the RAW rows' empty
  // loader.
  EXPECT_EQ(imageTypeForVipsLoader("_source", ""), nullptr);
}

TEST(ImageTypes, ThisMachineReadsTheCommonPhotoFormatsAndCameraRaw) {
  const auto& readable = readableImageTypes();
  for (const char* identifier : {"public.jpeg", "public.png", "public.heic", "public.tiff",
                                 "org.webmproject.webp", "com.adobe.raw-image"}) {
    EXPECT_TRUE(readable.contains(identifier)) << identifier;
  }
  // Whatever else this machine reads, each identifier in the set must lead back to a table row.
  for (const auto& identifier : readable) {
    EXPECT_NE(imageTypeWithIdentifier(identifier), nullptr) << identifier;
  }
}

}  // namespace
}  // namespace quorvale
