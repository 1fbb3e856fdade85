/*
 * Checks how one file on disk becomes a soundtrack or a typed failure, using real files written
 * into a scratch folder for each test. A playable file must yield its link-free path, decoded
 * length and default settings; a file with nothing to play must yield noAudio; a file that can't
 * be opened must yield the audio layer's own error. The last test provokes that same refusal with
 * a simulated sandbox and lifts it by registering a grant with the same registry.
 */
#include <gtest/gtest.h>

#include "core/media/media_importer.hpp"
#include "core/platform/av/audio_test_files.hpp"
#include "core/platform/files/bookmark.hpp"
#include "core/platform/images/image_test_files.hpp"

namespace quorvale {
namespace {

namespace fs = std::filesystem;
using fixtures::quoted;
using fixtures::runFfmpeg;
using fixtures::ScratchFolder;
using fixtures::sine;
using fixtures::writeFile;
using fixtures::writeWav;
using MediaImporter::SoundtrackError;

// The members build on one another in this order: the key file lies in the folder and the registry
// takes its path, so a reordered declaration would use a member not yet built.
class SoundtrackImportTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  fs::path keyFile = folder / "key";
  FileAccess unconfined{std::make_shared<SimulatedSandbox>(), keyFile};
};

TEST_F(SoundtrackImportTest, AnAudioFileBecomesTheSoundtrack) {
  fs::create_directories(folder / "Music");
  // 20000 frames at 8000 per second make the 2.5 s expected below.
  writeWav(folder / "Music/song.wav", 8000, 2, sine(8000, 2, 20000, 440, 0.5));
  fs::create_directory_symlink(folder / "Music", folder / "Linked");

  const auto imported = MediaImporter::importSoundtrack(folder / "Linked/song.wav", unconfined);
  ASSERT_TRUE(imported.has_value()) << MediaImporter::message(imported.error());
  EXPECT_EQ(imported->path, (folder / "Music/song.wav").string());  // links resolved
  EXPECT_NEAR(imported->durationSeconds, 2.5, 1e-6);
  EXPECT_EQ(imported->trimInSeconds, 0.0);
  EXPECT_EQ(imported->volume, 1.0);
  EXPECT_EQ(imported->fadeInSeconds, 0.0);
  EXPECT_EQ(imported->fadeOutSeconds, 1.0);
  EXPECT_FALSE(imported->loop);
  EXPECT_FALSE(imported->muted);
}

TEST_F(SoundtrackImportTest, FilesWithoutPlayableAudioHaveNoAudio) {
  // A WAV with no samples has no positive length, which the importer treats like missing audio.
  writeWav(folder / "silence.wav", 8000, 1, {});
  writeFile(folder / "words.m4a", "Not a song at all, just words.\n");
  writeFile(folder / "empty.mp3", "");
  ASSERT_TRUE(runFfmpeg("-f lavfi -i testsrc=duration=1:size=64x48:rate=10 -c:v mpeg4 " +
                        quoted(folder / "clip.mov")));
  for (const char* name : {"silence.wav", "words.m4a", "empty.mp3", "clip.mov"}) {
    SCOPED_TRACE(name);
    const auto imported = MediaImporter::importSoundtrack(folder / name, unconfined);
    ASSERT_FALSE(imported.has_value());
    // The error carries the name from the path as given, so the loop's own name is enough to
    // compare.
    EXPECT_EQ(imported.error(), MediaImporter::SoundtrackFailure(SoundtrackError::noAudio(name)));
  }
  EXPECT_EQ(SoundtrackError::noAudio("clip.mov").message(),
            "\u201Cclip.mov\u201D has no audio Quorvale can play.");

  // A file that can't be opened passes the audio layer's error on.
  const auto missing = MediaImporter::importSoundtrack(folder / "gone.wav", unconfined);
  ASSERT_FALSE(missing.has_value());
  const auto* audio = std::get_if<AudioError>(&missing.error());
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->kind, AudioError::Kind::openFailed);
}

TEST_F(SoundtrackImportTest, InsideASandboxTheFileNeedsItsGrant) {
  const auto key = *BookmarkKey::loadOrCreate(keyFile);
  auto sandbox = std::make_shared<SimulatedSandbox>(std::vector{folder / "Container"});
  FileAccess registry(sandbox, keyFile);
  const fs::path song = folder / "song.wav";
  writeWav(song, 8000, 1, sine(8000, 1, 8000, 440, 0.5));

  const auto denied = MediaImporter::importSoundtrack(song, registry);
  ASSERT_FALSE(denied.has_value());
  const auto* audio = std::get_if<AudioError>(&denied.error());
  ASSERT_NE(audio, nullptr) << MediaImporter::message(denied.error());
  EXPECT_EQ(audio->kind, AudioError::Kind::openFailed);
  EXPECT_TRUE(registry.needsPermission(song.string()));

  SimulatedSandbox unconfinedSandbox;
  // The grant is made outside the confinement, with the key from the file the registry was given;
  // the second import differs from the first only in this grant.
  registry.registerGrants(std::vector{*AccessGrant::make(song, key, unconfinedSandbox)}, {});
  const auto granted = MediaImporter::importSoundtrack(song, registry);
  ASSERT_TRUE(granted.has_value()) << MediaImporter::message(granted.error());
  EXPECT_NEAR(granted->durationSeconds, 1.0, 1e-6);
}

}  // namespace
}  // namespace quorvale
