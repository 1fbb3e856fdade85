/*
 * Drives ProjectCodec through its text calls, encode and decode, and its file calls, write and
 * read, and compares whole projects and whole reports. Tests of broken input feed hand-written
 * JSON and check what is repaired, dropped and counted. Round-trip tests take projects from
 * generateProject, which need no repair, so they must come back equal. The tests built on the
 * ProjectFile fixture work in a temporary folder and cover what only reading a file has: a memory
 * budget and the TooLargeForMemory error.
 */
#include "core/model/project_codec.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/base/utf8_text.hpp"
#include "core/model/project_generator.hpp"
#include "core/platform/files/atomic_file.hpp"

namespace quorvale {
namespace {

using ProjectCodec::CodecError;
using ProjectCodec::DecodeReport;

// A report of a file that declared `version` and, with `newer`, a schema newer than ours.
DecodeReport declaredReport(bool newer, std::int64_t version, std::int64_t droppedOrphans = 0) {
  // Fields not named here keep their defaults, so comparing a whole report also asserts that no
  // text was replaced and no oversized value dropped.
  DecodeReport report;
  report.isFromNewerVersion = newer;
  report.fileSchemaVersion = version;
  report.droppedOrphanClips = droppedOrphans;
  return report;
}

// EXPECT rather than ASSERT, because ASSERT returns without a value and so only works in a void
// function. After a failure the caller goes on with an empty Decoded, which is why tests check a
// list's size before indexing into it.
ProjectCodec::Decoded decodeOrFail(std::string_view text) {
  auto decoded = ProjectCodec::decode(text);
  EXPECT_TRUE(decoded.has_value()) << text;
  return decoded ? std::move(*decoded) : ProjectCodec::Decoded{};
}

TEST(ProjectCodec, BytesThatAreNotAnObjectAreNotAProject) {
  // Three ways of failing: JSON whose root is something other than an object, text that is no JSON
  // at all, and an object that is cut short or preceded by a stray brace. Each gives the same
  // error.
  for (const char* bytes :
       {"", "[]", "\"project\"", "1", "null", "true", "not json", "{\"a\":", "} {}"}) {
    SCOPED_TRACE(bytes);
    const auto decoded = ProjectCodec::decode(bytes);
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error(), CodecError::notAProject);
  }
  EXPECT_EQ(ProjectCodec::description(CodecError::notAProject),
            "The file isn't a Quorvale project.");
}

// A missing version, or one that isn't a number such as "3" in quotes, reads as 1. Numbers below 1
// are reported as they stand and don't count as newer, while 2 and 3 do. Unknown keys don't stop
// the reading.
TEST(ProjectCodec, SchemaVersionsAndTheReport) {
  const struct {
    const char* json;
    DecodeReport report;
  } cases[] = {
      {R"({})", declaredReport(false, 1)},
      {R"({"schemaVersion": 3})", declaredReport(true, 3)},
      {R"({"schemaVersion": 2, "futureKey": {"x": 1}})", declaredReport(true, 2)},
      {R"({"schemaVersion": 0})", declaredReport(false, 0)},
      {R"({"schemaVersion": -4})", declaredReport(false, -4)},
      {R"({"schemaVersion": "3"})", declaredReport(false, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto decoded = decodeOrFail(c.json);
    EXPECT_EQ(decoded.report, c.report);
    // Whatever the file declared, the project in memory is at version 1 and is written as version
    // 1; the declared number lives on only in the report.
    EXPECT_EQ(decoded.project.schemaVersion, 1);
    EXPECT_NE(ProjectCodec::encode(decoded.project).value().find("\"schemaVersion\" : 1"),
              std::string::npos);
  }
  EXPECT_EQ(decodeOrFail("{}").project, Project{});
}

// One byte of an old editor or disk that isn't UTF-8 costs that character, not the project.
TEST(ProjectCodec, BytesThatAreNotUtf8ReadAsReplacementCharactersAndAreCounted) {
  // Builds a file with one asset and one clip. The name goes in twice and the caption once, so a
  // bad byte in the name adds two to the count.
  const auto file = [](std::string_view name, std::string_view caption) {
    return R"({"assets": [{"id": "6B0C7E52-2D8E-4B7A-9E0F-1A2B3C4D5E01", "path": "/p/)" +
           std::string(name) + R"(", "fileName": ")" + std::string(name) +
           R"("}], "clips": [{"id": "6B0C7E52-2D8E-4B7A-9E0F-1A2B3C4D5E11", )" +
           R"("assetID": "6B0C7E52-2D8E-4B7A-9E0F-1A2B3C4D5E01", "durationFrames": 30, )" +
           R"("caption": {"text": ")" + std::string(caption) + R"("}}]})";
  };
  // Each byte of a broken sequence becomes its own U+FFFD. In the last case the name's single bad
  // byte counts twice and the caption's cut-off sequence E2 82 gives two, so 2 + 2 = 4.
  const struct {
    const char* name;
    std::string bytes;
    std::string fileName;
    std::string caption;
    std::int64_t replaced;
  } cases[] = {
      {"valid", file("caf\xC3\xA9.jpg", "Dawn"), "caf\xC3\xA9.jpg", "Dawn", 0},
      {"caption", file("a.jpg", "Caf\xE9"), "a.jpg", "Caf\xEF\xBF\xBD", 1},
      {"name and caption", file("\xFF.jpg", "\xE2\x82"), "\xEF\xBF\xBD.jpg",
       "\xEF\xBF\xBD\xEF\xBF\xBD", 4},  // the name twice, as path and file name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = decodeOrFail(c.bytes);
    // A clip is kept only together with its asset, so finding one clip also means assets[0]
    // exists.
    ASSERT_EQ(decoded.project.clips.size(), 1u);
    EXPECT_EQ(decoded.project.assets[0].fileName, c.fileName);
    ASSERT_TRUE(decoded.project.clips[0].caption);
    EXPECT_EQ(decoded.project.clips[0].caption->text, c.caption);
    EXPECT_EQ(decoded.report.replacedInvalidText, c.replaced);
  }
}

// Linux file names are bytes: one that isn't UTF-8 comes back as it was, while the file stays
// UTF-8 that shows it with U+FFFD, for any reader.
TEST(ProjectCodec, FileNamesThatAreNotUtf8ComeBackAsTheyWere) {
  // The bytes E9, FF and FE stand alone here, which UTF-8 doesn't allow, and they appear in the
  // paths of the asset, the soundtrack, the watermark and the grant.
  Project project;
  project.assets = {MediaAsset(Uuid::random(), "/photos/caf\xE9/caf\xE9.jpg", "caf\xE9/caf\xE9.jpg",
                               std::nullopt, 10, 10, 100, std::nullopt, std::nullopt,
                               Date::fromUnixSeconds(0), "public.jpeg")};
  project.soundtrack.emplace().path = "/music/\xFF.m4a";
  project.overlay.watermark.emplace().imagePath = "/marks/\xFEmark.png";
  project.grants = {AccessGrant{"/photos/caf\xE9", true, {1, 2, 3}}};
  const std::string text = ProjectCodec::encode(project).value();
  EXPECT_FALSE(repairedUtf8(text));
  const auto decoded = decodeOrFail(text);
  EXPECT_EQ(decoded.project, project);
  // The U+FFFD characters in the written text are valid UTF-8 themselves, so reading them is no
  // replacement and the count stays at zero.
  EXPECT_EQ(decoded.report.replacedInvalidText, 0);

  // What a reader that knows nothing of the bytes reads, and what it writes: the shown name.
  Json json = Json::parse(text);
  // Without its bytes the path falls back to the shown text with U+FFFD. Only the path's key is
  // erased, so the file name still returns with its E9.
  json["assets"][0].erase("pathBytes");
  // Here the bytes stay but no longer belong to the shown text. The text must win, or a path
  // changed by another program would jump back to the old one.
  json["soundtrack"]["path"] = "/music/other.m4a";  // changed without its bytes
  const auto older = decodeOrFail(json.dump());
  EXPECT_EQ(older.project.assets[0].path, "/photos/caf\xEF\xBF\xBD/caf\xEF\xBF\xBD.jpg");
  EXPECT_EQ(older.project.assets[0].fileName, "caf\xE9.jpg");
  EXPECT_EQ(older.project.soundtrack->path, "/music/other.m4a");

  // Names that are UTF-8 are written as they always were.
  Project plain = project;
  plain.assets = {MediaAsset(Uuid::random(), "/photos/caf\xC3\xA9.jpg", std::nullopt, std::nullopt,
                             10, 10, 100, std::nullopt, std::nullopt, Date::fromUnixSeconds(0),
                             "public.jpeg")};
  // The copy still carries the soundtrack, watermark and grant whose paths aren't UTF-8. They have
  // to go before the search below, which expects no key containing "Bytes" anywhere in the text.
  plain.soundtrack.reset();
  plain.overlay.watermark.reset();
  plain.grants = {};
  EXPECT_EQ(ProjectCodec::encode(plain).value().find("Bytes"), std::string::npos);
}

// Numbers count seconds from the start of 2001 UTC, so 0 is Unix time 978307200 and -978307200 is
// Unix time 0. Text needs a date, a time and a zone: 10:20:30.250+02:00 is 7200 seconds earlier
// than the same clock time in UTC. A date alone isn't accepted.
TEST(ProjectCodec, DatesReadAsNumbersOrTextAndBrokenDatesTakeDefaults) {
  const auto decoded = decodeOrFail(R"({"assets": [
      {"path": "/p/a.jpg", "dateAdded": 0, "dateTaken": "2024-05-01T10:20:30Z"},
      {"path": "/p/b.jpg", "dateAdded": -978307200, "dateTaken": "2024-05-01T10:20:30.250+02:00"},
      {"path": "/p/c.jpg", "dateAdded": "2024-05-01", "dateTaken": "2024-05-01", "dateModified": true}]})");
  const auto& assets = decoded.project.assets;
  ASSERT_EQ(assets.size(), 3u);
  EXPECT_EQ(assets[0].dateAdded.unixSeconds(), 978307200.0);
  EXPECT_EQ(assets[0].dateTaken->unixSeconds(), 1714558830.0);
  EXPECT_EQ(assets[1].dateAdded.unixSeconds(), 0.0);
  EXPECT_EQ(assets[1].dateTaken->unixSeconds(), 1714558830.25 - 7200);
  // dateAdded can't be absent, so a broken one becomes Unix time 0, not the zero of the number
  // form, which is 2001. The optional dates are left empty instead.
  EXPECT_EQ(assets[2].dateAdded.unixSeconds(), 0.0);
  EXPECT_FALSE(assets[2].dateTaken.has_value());
  EXPECT_FALSE(assets[2].dateModified.has_value());
}

TEST(ProjectCodec, RepairRenewsRepeatedIdentifiersAndDropsOrphans) {
  const std::string x = "8E2B1A9C-1111-4111-8111-000000000001";
  const std::string y = "8E2B1A9C-1111-4111-8111-000000000002";
  const std::string z = "8E2B1A9C-1111-4111-8111-000000000003";
  const std::string clip1 = "C1000000-0000-4000-8000-000000000001";
  const std::string clip2 = "C1000000-0000-4000-8000-000000000002";
  // Assets A and B share x, and the first and third clips share clip1. The first holder of an
  // identifier keeps it and the later one gets a new one. The second clip names z, which no asset
  // has, so it is dropped.
  const std::string text = R"({"assets": [
        {"id": ")" + x + R"(", "path": "/p/A.jpg"},
        {"id": ")" + x + R"(", "path": "/p/B.jpg"},
        {"id": ")" + y + R"(", "path": "/p/C.jpg"}],
      "clips": [
        {"id": ")" + clip1 +
                           R"(", "assetID": ")" + x + R"("},
        {"id": ")" + clip2 +
                           R"(", "assetID": ")" + z + R"("},
        {"id": ")" + clip1 +
                           R"(", "assetID": ")" + y + R"("}]})";
  const auto decoded = decodeOrFail(text);
  const Project& p = decoded.project;
  // One dropped orphan is the only thing reported; the two renewed identifiers leave no mark in
  // the report.
  EXPECT_EQ(decoded.report, declaredReport(false, 1, 1));
  ASSERT_EQ(p.assets.size(), 3u);
  EXPECT_EQ(p.assets[0].id.text(), x);
  EXPECT_NE(p.assets[1].id.text(), x);
  EXPECT_NE(p.assets[1].id, p.assets[2].id);
  EXPECT_EQ(p.assets[2].id.text(), y);
  ASSERT_EQ(p.clips.size(), 2u);
  EXPECT_EQ(p.clips[0].id.text(), clip1);
  // The clip that named the shared x must still find A. Renewing the first asset instead of the
  // second would silently show another photo.
  EXPECT_EQ(p.asset(p.clips[0].assetID)->path, "/p/A.jpg");
  EXPECT_NE(p.clips[1].id.text(), clip1);
  EXPECT_EQ(p.clips[1].assetID.text(), y);

  const auto noAssets = decodeOrFail(R"({"assets": [], "clips": [
      {"assetID": ")" + x + R"("}, {"assetID": ")" +
                                     y + R"("}, {"durationFrames": 3}]})");
  EXPECT_TRUE(noAssets.project.clips.empty());
  EXPECT_EQ(noAssets.report.droppedOrphanClips, 2);  // the clip without an asset was never read
}

TEST(ProjectCodec, ADamagedFileReadsWithEveryDefaultInPlace) {
  // A value of the wrong type takes its default, while a number out of range moves to the nearest
  // limit: height 99999 becomes 8192, defaultClipFrames -3 becomes 1 and volume -2 becomes 0.
  const auto decoded = decodeOrFail(R"({
    "schemaVersion": 1,
    "sequence": {"width": "wide", "height": 99999, "frameRate": {"numerator": 0}, "defaultFit": "Fill",
                 "background": {"kind": "blur", "radius": 5}, "defaultClipFrames": -3},
    "assets": [{"id": 17, "path": "/p/a.jpg", "pixelWidth": -5, "fileSize": "big"}, {"path": 3}],
    "clips": [{"assetID": "not a uuid"}, "clip", null],
    "export": {"container": "avi", "scale": 40},
    "overlay": {"burnIn": 3, "watermark": {"opacity": 9}},
    "grants": [{"path": "/p", "isDirectory": true, "bookmark": "!!not base64!!"}],
    "soundtrack": {"path": "/m/s.mp3", "volume": -2, "durationSeconds": "long"}
  })");
  const Project& p = decoded.project;
  EXPECT_EQ(p.sequence.width, SequenceSettings{}.width);
  EXPECT_EQ(p.sequence.height, 8192);
  EXPECT_EQ(p.sequence.frameRate, FrameRate(30, 1));
  // Names match by exact case, so "Fill" is unknown and reads as the fallback, fit.
  EXPECT_EQ(p.sequence.defaultFit, FitMode::fit);
  // The radius 5 comes down to 0.25, and the second value, which the file lacks, is filled in as
  // 0.35.
  EXPECT_EQ(p.sequence.background, Background::blur(0.25, 0.35));
  EXPECT_EQ(p.sequence.defaultClipFrames, 1);
  // The entry whose path is a number is dropped, since an asset needs a path. The one whose id is
  // a number stays and gets a fresh id.
  ASSERT_EQ(p.assets.size(), 1u);
  EXPECT_FALSE(p.assets[0].id.isNil());
  EXPECT_EQ(p.assets[0].pixelWidth, 0);
  EXPECT_EQ(p.assets[0].fileSize, 0);
  EXPECT_TRUE(p.clips.empty());
  EXPECT_EQ(p.exportSettings.container, ExportContainer::mp4);
  EXPECT_EQ(p.exportSettings.scale, 1.0);
  // A burnIn that isn't an object counts as absent, but a watermark object is kept even though it
  // names no image.
  EXPECT_FALSE(p.overlay.burnIn.has_value());
  ASSERT_TRUE(p.overlay.watermark.has_value());
  EXPECT_EQ(p.overlay.watermark->opacity, 1.0);
  // A bookmark that can't be decoded costs the whole grant, not just the bookmark.
  EXPECT_TRUE(p.grants.empty());
  ASSERT_TRUE(p.soundtrack.has_value());
  EXPECT_EQ(p.soundtrack->volume, 0.0);
  EXPECT_EQ(p.soundtrack->durationSeconds, 0.0);
}

TEST(ProjectCodec, EncodingIsStableAndRoundTrips) {
  // The fixed seed repeats the same draws on each run, but asset identifiers come from
  // Uuid::random and so differ between runs.
  std::mt19937_64 rng(2026);
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    // At least one asset is asked for, because without one the generator makes no clips. The clip
    // count may be zero, which covers the empty list.
    const Project project = generateProject(rng, {.assets = 1 + rng() % 30,
                                                  .clips = rng() % 60,
                                                  .soundtrack = rng() % 2 == 0,
                                                  .overlays = rng() % 2 == 0});
    const auto first = ProjectCodec::encode(project);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(ProjectCodec::encode(project).value(), *first);
    const auto decoded = decodeOrFail(*first);
    EXPECT_EQ(decoded.report, declaredReport(false, 1));
    EXPECT_EQ(decoded.project, project);
    EXPECT_EQ(ProjectCodec::encode(decoded.project).value(), *first);
    // Absent optional values are left out rather than written as null, and slashes in paths are
    // written without a backslash.
    EXPECT_EQ(first->find("null"), std::string::npos);
    EXPECT_EQ(first->find("\\/"), std::string::npos);
    EXPECT_EQ(project.soundtrack.has_value(), first->find("\"soundtrack\"") != std::string::npos);
  }
}

TEST(ProjectCodec, WrittenFilesPassAnOutsideJsonCheckWithTheSameKeyOrder) {
  std::mt19937_64 rng(7);
  const Project project = generateProject(rng, {});
  // The process id keeps test processes that run at the same time out of each other's folder.
  const auto folder =
      std::filesystem::temp_directory_path() / ("codec-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const auto file = folder / "trip.quorvale";
  ASSERT_TRUE(ProjectCodec::write(project, file).has_value());
  const auto normalised = folder / "normalised.json";
  // Python sorts the keys and is told to use the layout encode writes, with an indent of two and a
  // space on both sides of the colon, so that the key search below works on both texts. The test
  // needs python3 on the path.
  const std::string command =
      "python3 -c 'import json,sys; print(json.dumps(json.load(open(sys.argv[1])), "
      "indent=2, sort_keys=True, ensure_ascii=False, separators=(\",\", \" : \")))' " +
      file.string() + " > " + normalised.string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string ours = readWholeFile(file).value();
  std::string theirs = readWholeFile(normalised).value();
  if (!theirs.empty() && theirs.back() == '\n') theirs.pop_back();
  // Python prints floats in its own shortest form; the structure and key order must agree.
  EXPECT_EQ(ours.size() > 0, true);
  // This compares the values; the loop below compares the order in which the keys stand in the
  // text. As Python sorted its keys, encode has to write them sorted too.
  EXPECT_EQ(Json::parse(ours), Json::parse(theirs));
  std::vector<std::string> ourKeys, theirKeys;
  for (auto* keys : {&ourKeys, &theirKeys}) {
    const std::string& text = keys == &ourKeys ? ours : theirs;
    // The search finds the closing quote of a key by the space and colon after it, then looks back
    // for the opening quote. From "path" : "/p" it takes the opening quote and the word path,
    // without the closing quote.
    for (std::size_t at = text.find("\" : "); at != std::string::npos;
         at = text.find("\" : ", at + 1))
      keys->push_back(text.substr(text.rfind('"', at - 1), at - text.rfind('"', at - 1)));
  }
  EXPECT_EQ(ourKeys, theirKeys);

  const auto read = ProjectCodec::read(file);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->project, project);
  EXPECT_FALSE(ProjectCodec::read(folder / "missing.quorvale").has_value());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quorvale

namespace quorvale {
namespace {

// GoogleTest builds a new fixture for each test, so each starts with an empty folder. The folder
// member is initialised before the constructor body that creates it, and the destructor removes it
// even when an ASSERT ends the test early.
class ProjectFile : public testing::Test {
 protected:
  ProjectFile() { std::filesystem::create_directories(folder); }
  ~ProjectFile() override { std::filesystem::remove_all(folder); }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("project-file-" + std::to_string(::getpid()));
};

// The file is the text encode gives, written as it is made; read back through the stream, the
// project is the one written, lists of every size included.
TEST_F(ProjectFile, WritesTheEncodedTextAndReadsItBack) {
  std::mt19937_64 rng(54);
  // The asset counts that go with these are 1, 1 and 3001. Soundtrack and overlays aren't named,
  // so they keep the shape's default and are present each time.
  for (const std::size_t clips : {std::size_t{0}, std::size_t{1}, std::size_t{9'000}}) {
    SCOPED_TRACE(clips);
    const Project project = generateProject(rng, {.assets = 1 + clips / 3, .clips = clips});
    const auto file = folder / "written.quorvale";
    ASSERT_TRUE(ProjectCodec::write(project, file).has_value());
    // write and encode must agree byte for byte, so a change to the layout of one has to reach the
    // other.
    EXPECT_EQ(readWholeFile(file).value(), ProjectCodec::encode(project).value());
    const auto read = ProjectCodec::read(file, {});
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->project, project);
    EXPECT_EQ(read->report, DecodeReport{});
  }
}

// A project that would take more memory than reading may spend is refused as soon as the
// reading passes the budget, with the figure the budget came from.
TEST_F(ProjectFile, AProjectLargerThanTheMemoryBudgetIsRefused) {
  std::mt19937_64 rng(9);
  const Project project = generateProject(rng, {.assets = 2'000, .clips = 20'000});
  const auto file = folder / "large.quorvale";
  ASSERT_TRUE(ProjectCodec::write(project, file).has_value());

  // The two figures differ so that a mix-up would show: the error must carry both, and its
  // description gives the available 2,000,000 bytes as 2 MB, not the budget.
  const ProjectCodec::ReadLimits tight{.memoryBudgetBytes = 1'000'000, .availableBytes = 2'000'000};
  const auto refused = ProjectCodec::read(file, tight);
  ASSERT_FALSE(refused.has_value());
  ASSERT_TRUE(std::holds_alternative<ProjectCodec::TooLargeForMemory>(refused.error()));
  const auto& tooLarge = std::get<ProjectCodec::TooLargeForMemory>(refused.error());
  EXPECT_EQ(tooLarge, (ProjectCodec::TooLargeForMemory{1'000'000, 2'000'000}));
  EXPECT_NE(ProjectCodec::description(tooLarge).find("(2 MB)"), std::string::npos);

  // Its values, a few hundred bytes a clip, fit a budget of a hundred megabytes.
  const auto read =
      ProjectCodec::read(file, {.memoryBudgetBytes = 100'000'000, .availableBytes = 0});
  // An availableBytes of 0 doesn't refuse the file; the budget alone sets the limit.
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->project, project);
}

// What reading holds counts against the budget while it holds it, the trees of entries waiting
// to be read included: clips each carrying a large list of numbers take little memory as
// values, but their trees many times the budget.
TEST_F(ProjectFile, EntriesWhoseTreesPassTheBudgetAreRefusedWhileTheyAreHeld) {
  const std::string asset = "6B0C7E52-2D8E-4B7A-9E0F-1A2B3C4D5E01";
  // 3,000 zeros with their commas are 5,999 bytes, so 200 clips make about 1.2 MB of text, well
  // below the 4 MB budget. The refusal therefore can't come from the size of the file. For 600,000
  // numbers the budget leaves fewer than seven bytes each.
  std::string zeros = "0";
  for (int i = 1; i < 3'000; ++i) zeros += ",0";
  std::string text = R"({"assets": [{"id": ")" + asset + R"(", "path": "/p/a.jpg"}], "clips": [)";
  for (int i = 0; i < 200; ++i)
    text += std::string(i == 0 ? "" : ",") + R"({"assetID": ")" + asset + R"(", "extra": [)" +
            zeros + "]}";
  text += "]}";
  const auto file = folder / "padded.quorvale";
  // The temporary stream closes at the end of the statement, so the text is in the file before
  // read opens it.
  std::ofstream(file, std::ios::binary) << text;

  const auto refused = ProjectCodec::read(file, {.memoryBudgetBytes = 4'000'000});
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(std::holds_alternative<ProjectCodec::TooLargeForMemory>(refused.error()));

  const auto read = ProjectCodec::read(file, {.memoryBudgetBytes = 400'000'000});
  ASSERT_TRUE(read.has_value());
  // With room enough the same file reads in full: the unknown "extra" lists are ignored and cost
  // no clip.
  EXPECT_EQ(read->project.clips.size(), 200u);
}

// Text far longer than any project holds (a hostile or broken file) is left out and counted,
// and never takes the memory it would: the rest of the project reads as it should.
TEST_F(ProjectFile, TextFarLongerThanAProjectHoldsIsLeftOutAndCounted) {
  const std::string huge(std::size_t{3} << 20, 'x');
  const std::string asset = "6B0C7E52-2D8E-4B7A-9E0F-1A2B3C4D5E01";
  // The 3 MiB text stands in two places, the sequence's name and the first clip's caption, hence
  // the count of 2. The values around them, 44 frames and a second clip, show that reading goes on
  // after each one.
  const std::string text =
      R"({"sequence": {"defaultClipFrames": 44, "name": ")" + huge + R"("}, "assets": [{"id": ")" +
      asset + R"(", "path": "/p/a.jpg"}], "clips": [{"assetID": ")" + asset +
      R"(", "caption": {"text": ")" + huge + R"("}}, {"assetID": ")" + asset + R"("}]})";
  const auto file = folder / "hostile.quorvale";
  std::ofstream(file, std::ios::binary) << text;
  const auto read = ProjectCodec::read(file, {});
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->project.sequence.defaultClipFrames, 44);
  ASSERT_EQ(read->project.clips.size(), 2u);
  // Either outcome is accepted, no caption or one with empty text; what matters is that the clip
  // itself survives.
  EXPECT_TRUE(!read->project.clips[0].caption || read->project.clips[0].caption->text.empty());
  EXPECT_EQ(read->report.droppedOversizedValues, 2);
  // Decoding from memory has to apply the same length limit as reading from a file.
  EXPECT_EQ(decodeOrFail(text).report.droppedOversizedValues, 2);

  // One text and nothing else is no project, read without holding it.
  std::ofstream(file, std::ios::binary) << '"' << huge << '"';
  const auto lone = ProjectCodec::read(file, {});
  ASSERT_FALSE(lone.has_value());
  // The oversized text is the root here, so there is nothing left to keep, and the error is the
  // ordinary notAProject rather than TooLargeForMemory.
  EXPECT_EQ(std::get<CodecError>(lone.error()), CodecError::notAProject);
}

}  // namespace
}  // namespace quorvale
