/*
 * Builds media assets, turns them into JSON and back, and hashes them. Decoding ends in the same
 * constructor that code uses, so the file name fallback and the raising of negative sizes hold for
 * both. Encoding and decoding must name the same keys, including the three that pass through the
 * file name helpers.
 */
#include "core/model/media_asset.hpp"

#include <utility>

#include "core/base/hashing.hpp"
#include "core/base/json_file_name.hpp"
#include "core/base/path_text.hpp"

namespace quorvale {

// The fallback name is read from the member path, because path_ has already been moved from. This
// works only while path is declared before fileName in the struct, since members are initialised
// in declaration order. An empty name that was passed in is kept: the test is for presence, not
// for content.
MediaAsset::MediaAsset(Uuid id_, std::string path_, std::optional<std::string> relativePath_,
                       std::optional<std::string> fileName_, std::int64_t pixelWidth_,
                       std::int64_t pixelHeight_, std::int64_t fileSize_,
                       std::optional<Date> dateTaken_, std::optional<Date> dateModified_,
                       Date dateAdded_, std::optional<std::string> typeIdentifier_)
    : id(id_),
      path(std::move(path_)),
      relativePath(std::move(relativePath_)),
      fileName(fileName_ ? std::move(*fileName_) : lastPathComponent(path)),
      pixelWidth(pixelWidth_),
      pixelHeight(pixelHeight_),
      fileSize(fileSize_),
      dateTaken(dateTaken_),
      dateModified(dateModified_),
      dateAdded(dateAdded_),
      typeIdentifier(std::move(typeIdentifier_)) {}

Json JsonCodec<MediaAsset>::encode(const MediaAsset& asset) {
  Json json = ObjectWriter()
                  .put("id", asset.id)
                  .put("path", asset.path)
                  .put("relativePath", asset.relativePath)
                  .put("fileName", asset.fileName)
                  .put("pixelWidth", asset.pixelWidth)
                  .put("pixelHeight", asset.pixelHeight)
                  .put("fileSize", asset.fileSize)
                  .put("dateTaken", asset.dateTaken)
                  .put("dateModified", asset.dateModified)
                  .put("dateAdded", asset.dateAdded)
                  .put("typeIdentifier", asset.typeIdentifier)
                  .done();
  // These calls work on the finished object, so they come after done(). Decoding reads the same
  // three keys back through withFileNameBytes.
  putFileNameBytes(json, "path", asset.path);
  putFileNameBytes(json, "relativePath", asset.relativePath);
  putFileNameBytes(json, "fileName", asset.fileName);
  return json;
}

Decoded<MediaAsset> JsonCodec<MediaAsset>::decode(const Json& json) {
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  auto path = object->required<std::string>("path");
  if (!path) return std::unexpected(path.error());
  // An unreadable id is no error. The replacement is random, so decoding the same text twice gives
  // two unequal assets.
  const auto id = object->optional<Uuid>("id");
  return MediaAsset(
      id ? *id : Uuid::random(), withFileNameBytes(*object, "path", std::move(*path)),
      withFileNameBytes(*object, "relativePath", object->optional<std::string>("relativePath")),
      withFileNameBytes(*object, "fileName", object->optional<std::string>("fileName")),
      object->get<std::int64_t>("pixelWidth", 0), object->get<std::int64_t>("pixelHeight", 0),
      object->get<std::int64_t>("fileSize", 0), object->optional<Date>("dateTaken"),
      object->optional<Date>("dateModified"),
      object->get<Date>("dateAdded", Date::fromUnixSeconds(0)),
      object->optional<std::string>("typeIdentifier"));
}

}  // namespace quorvale

// Takes in the same eleven fields that the defaulted operator== compares. Hashing anything
// equality ignores would let equal assets land in different buckets.
std::size_t std::hash<quorvale::MediaAsset>::operator()(
    const quorvale::MediaAsset& a) const noexcept {
  return quorvale::hashValues(a.id, a.path, a.relativePath, a.fileName, a.pixelWidth, a.pixelHeight,
                              a.fileSize, a.dateTaken, a.dateModified, a.dateAdded,
                              a.typeIdentifier);
}
