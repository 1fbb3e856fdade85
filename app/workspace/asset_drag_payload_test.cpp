/*
 * Checks the drag payload in both directions: identifiers to bytes, bytes back to identifiers, and
 * the mime data around them. Two fixed UUIDs, and their texts as the encoder writes them, serve as
 * the valid lines in the tests. The decoder is fed damaged and random bytes as well, and must
 * still return the good lines.
 */
#include "app/workspace/asset_drag_payload.hpp"

#include <gtest/gtest.h>

#include <QMimeData>
#include <memory>
#include <random>
#include <string>

namespace quorvale::app {
namespace asset_drag_payload_test {

const Uuid a = *Uuid::parse("0A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9");
const Uuid b = *Uuid::parse("FEDCBA98-7654-4321-8FED-CBA987654321");
const std::string A = a.text();
const std::string B = b.text();

TEST(AssetDragPayload, EncodesUpperCaseTextsJoinedByLineFeeds) {
  const QByteArray bytes = encodeAssetIDs({a, b});
  // Two texts of 36 characters and one line feed between them: 36 + 1 + 36 = 73.
  EXPECT_EQ(bytes.size(), 73);
  EXPECT_EQ(bytes.toStdString(), A + "\n" + B);
  EXPECT_TRUE(encodeAssetIDs({}).isEmpty());
  EXPECT_EQ(decodeAssetIDs(encodeAssetIDs({b, a, b})), (std::vector<Uuid>{b, a, b}));
}

TEST(AssetDragPayload, DecodesWhatItCanAndNeverFails) {
  std::string lower = B;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A line feed after a carriage return does not split, so two texts joined by CR LF form one
  // piece that does not parse. In A CR LF LF B only the second line feed splits: the piece holding
  // A is lost and B is found.
  const struct {
    const char* name;
    std::string text;
    std::vector<Uuid> expected;
  } cases[] = {
      {"empty", "", {}},
      {"only line feeds", "\n\n\n", {}},
      {"extra line feeds", "\n" + A + "\n\n\n" + B + "\n", {a, b}},
      {"CR LF joins lines into one piece", A + "\r\n" + B + "\r\n", {}},
      {"CR LF then a plain LF", A + "\r\n\n" + B, {b}},
      {"stray CR", A + "\r\n" + B + "\n" + A + "\r", {}},
      {"trailing space", A + " \n" + B, {b}},
      {"leading space", " " + A + "\n" + B, {b}},
      {"lower case", lower + "\n" + A, {b, a}},
      {"braces", "{" + A + "}\n" + B, {b}},
      {"no hyphens", "0A1B2C3D4E5F40718293A4B5C6D7E8F9\n" + B, {b}},
      {"invalid UTF-8 in one line", A + "\xff\xfe\n" + B + "\n\xc3(" + A, {b}},
      {"invalid UTF-8 on its own line", A + "\n\x80\n" + B, {a, b}},
      {"duplicates stay", A + "\n" + A, {a, a}},
  };
  for (const auto& c : cases) {
    const QByteArray bytes(c.text.data(), static_cast<qsizetype>(c.text.size()));
    EXPECT_EQ(decodeAssetIDs(bytes), c.expected) << c.name;
  }
}

TEST(AssetDragPayload, RandomBytesNeverBreakTheDecoder) {
  // A fixed seed, so that a failing round comes back on the next run.
  std::mt19937 rng(24);
  std::uniform_int_distribution<int> byte(0, 255);
  // Lengths run from 0 to 597 bytes; the first round has no random bytes at all.
  for (int round = 0; round < 200; ++round) {
    QByteArray bytes;
    const int length = round * 3;
    for (int i = 0; i < length; ++i) bytes.append(static_cast<char>(byte(rng)));
    // A valid line after the random bytes survives them (two line feeds, since a random CR
    // joins the first one).
    bytes.append("\n\n").append(A.c_str()).append('\n');
    const std::vector<Uuid> ids = decodeAssetIDs(bytes);
    // Fatal on purpose, since back() on an empty vector is undefined.
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), a);
  }
}

TEST(AssetDragPayload, MimeDataCarriesOnlyThePayload) {
  std::unique_ptr<QMimeData> mime(makeAssetDragMimeData({a, b}));
  EXPECT_EQ(mime->formats(), QStringList{QString::fromLatin1(assetIDsMimeType)});
  EXPECT_FALSE(mime->hasUrls());
  EXPECT_FALSE(mime->hasText());
  EXPECT_EQ(draggedAssetIDs(*mime), (std::vector<Uuid>{a, b}));
  QMimeData other;
  // A valid UUID offered as plain text is still ignored, because the format name decides and not
  // the content.
  other.setText(QString::fromStdString(A));
  EXPECT_TRUE(draggedAssetIDs(other).empty());
}

}  // namespace asset_drag_payload_test
}  // namespace quorvale::app
