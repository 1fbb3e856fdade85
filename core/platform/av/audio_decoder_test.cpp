/*
 * Builds small media files, opens them with AudioDecoder and checks the PCM, the reported format
 * or the error that comes back. Each test makes its input in its own TemporaryFolder, as bytes
 * written directly or through an ffmpeg command, so the tests share no state and can run in any
 * order. Whole streams go through decodeAll, which drains a decoder to its end; the seek test uses
 * readFrames, which takes a limited stretch from the current position. Level checks use loudest
 * and sample comparisons after a seek use largestDifference. A decoder that decodeAll has drained
 * gives nothing more until it is moved by a seek.
 */
#include "core/platform/av/audio_decoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/platform/av/audio_test_files.hpp"
#include "core/platform/files/simulated_sandbox.hpp"

namespace quorvale {
namespace audio_decoder_test {

using fixtures::quoted;
using fixtures::runFfmpeg;
using fixtures::sine;
using fixtures::TemporaryFolder;
using fixtures::WavEncoding;
using fixtures::writeFile;
using fixtures::writeWav;

struct Decoded {
  // Planar output holds channel 0 in full, then channel 1, so sample i of channel c sits at c *
  // frames + i. Interleaved output has it at i * channels + c.
  std::vector<float> samples;  // interleaved, or plane after plane
  // Counts a frame once whatever the number of channels, so samples.size() should be frames times
  // the channel count.
  std::size_t frames = 0;
  std::size_t blocks = 0;
};

// Reads the whole stream; planar blocks are gathered channel by channel.
Decoded decodeAll(AudioDecoder& decoder) {
  Decoded out;
  const int channels = decoder.outputFormat().channelCount;
  // Planes stay separate until the read ends, because each block brings a piece of every channel;
  // appending pieces straight to the output would alternate channels block by block. For
  // interleaved output they stay empty and the last loop adds nothing.
  std::vector<std::vector<float>> planes(static_cast<std::size_t>(channels));
  // The callback copies the samples because a block's data is valid only until the next read.
  auto read = decoder.readAll({}, [&](const AudioBlock& block) {
    EXPECT_EQ(block.channelCount, channels);
    ++out.blocks;
    out.frames += block.frameCount;
    if (block.layout == SampleLayout::interleaved) {
      const auto samples = block.interleaved();
      EXPECT_EQ(samples.size(), block.frameCount * static_cast<std::size_t>(channels));
      out.samples.insert(out.samples.end(), samples.begin(), samples.end());
    } else {
      for (int c = 0; c < channels; ++c) {
        const auto plane = block.plane(c);
        planes[static_cast<std::size_t>(c)].insert(planes[static_cast<std::size_t>(c)].end(),
                                                   plane.begin(), plane.end());
      }
    }
  });
  // A failed read is reported without leaving the function: gtest's ASSERT macros need a void
  // function, and this one returns whatever was gathered before the error.
  EXPECT_TRUE(read.has_value()) << (read ? "" : read.error().message());
  for (const auto& plane : planes)
    out.samples.insert(out.samples.end(), plane.begin(), plane.end());
  return out;
}

// Peak of the absolute values, so a negative swing counts like a positive one. An empty span gives
// 0.
float loudest(std::span<const float> samples) {
  float level = 0;
  for (const float s : samples) level = std::max(level, std::fabs(s));
  return level;
}

TEST(AudioDecoder, KeepsTheStreamsOwnFormatAndSamples) {
  TemporaryFolder folder;
  // Distinct values on the two channels, all exactly representable in 16 bits.
  std::vector<float> samples;
  // The left channel runs from -100/128 to 99/128 and the right from 0 down to -49/64. The
  // differing periods, 200 and 50, make swapped channels or a shifted frame show up in the
  // comparison.
  for (int i = 0; i < 48000; ++i) {
    samples.push_back(static_cast<float>((i % 200) - 100) / 128.0f);
    samples.push_back(static_cast<float>(-(i % 50)) / 64.0f);
  }
  writeWav(folder / "tone.wav", 48000, 2, samples, WavEncoding::float32);

  // No format is passed, so rate and channel count are 0 and come from the file.
  auto decoder = AudioDecoder::open(folder / "tone.wav");
  ASSERT_TRUE(decoder.has_value()) << decoder.error().message();
  EXPECT_EQ(decoder->outputFormat(), (AudioFormat{48000, 2, SampleLayout::interleaved}));
  EXPECT_EQ(decoder->streamInfo().sampleRate, 48000);
  EXPECT_EQ(decoder->streamInfo().channelCount, 2);
  ASSERT_TRUE(decoder->durationSeconds().has_value());
  EXPECT_NEAR(*decoder->durationSeconds(), 1.0, 1e-3);

  const Decoded decoded = decodeAll(*decoder);
  EXPECT_EQ(decoded.frames, 48000u);
  // Exact equality is meant: the file holds float32 at the output's own rate and channel count, so
  // no rounding is tolerated.
  EXPECT_EQ(decoded.samples, samples);
  // The end stays the end.
  auto after = decoder->readBlock();
  // Reading on after the end gives an empty block again, not an error, so callers may poll a
  // finished decoder.
  ASSERT_TRUE(after.has_value());
  EXPECT_TRUE(after->empty());
}

TEST(AudioDecoder, ConvertsToTheRequestedRateChannelsAndLayout) {
  TemporaryFolder folder;
  writeWav(folder / "mono.wav", 44100, 1, sine(44100, 1, 44100, 440, 0.5), WavEncoding::pcm16);

  for (const SampleLayout layout : {SampleLayout::interleaved, SampleLayout::planar}) {
    SCOPED_TRACE(layout == SampleLayout::planar ? "planar" : "interleaved");
    auto decoder = AudioDecoder::open(folder / "mono.wav", {48000, 2, layout});
    ASSERT_TRUE(decoder.has_value()) << decoder.error().message();
    EXPECT_EQ(decoder->outputFormat(), (AudioFormat{48000, 2, layout}));
    EXPECT_EQ(decoder->streamInfo().sampleRate, 44100);

    const Decoded decoded = decodeAll(*decoder);
    // One second stays one second, the resampler's delay included.
    EXPECT_NEAR(static_cast<double>(decoded.frames), 48000, 2);
    // Must hold before the loop below, which indexes up to all[2 * frames - 1] in either layout.
    ASSERT_EQ(decoded.samples.size(), decoded.frames * 2);
    const std::span<const float> all(decoded.samples);
    std::vector<float> left, right;
    for (std::size_t i = 0; i < decoded.frames; ++i) {
      // With 48000 frames, the first right sample is all[48000] when planar and all[1] when
      // interleaved.
      left.push_back(layout == SampleLayout::planar ? all[i] : all[2 * i]);
      right.push_back(layout == SampleLayout::planar ? all[decoded.frames + i] : all[2 * i + 1]);
    }
    // A mono source is heard alike on both sides, at its own level.
    EXPECT_EQ(left, right);
    // The level check catches a mix that scales mono down when spreading it over two channels: a
    // factor of 0.707 would give about 0.35 and fail.
    EXPECT_NEAR(loudest(left), 0.5, 0.01);
  }
}

TEST(AudioDecoder, CompressedFilesDecodeToTheirLength) {
  TemporaryFolder folder;
  ASSERT_TRUE(
      runFfmpeg("-f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 -c:a libmp3lame " +
                quoted(folder / "tone.mp3")));
  // 880*PI*t is 2*PI*440*t, a 440 Hz tone, and the bar separates the expressions of the two
  // channels. The amplitude 0.125 matches ffmpeg's sine source, so both files share one level
  // check.
  ASSERT_TRUE(runFfmpeg(
      "-f lavfi -i 'aevalsrc=0.125*sin(880*PI*t)|0.125*sin(880*PI*t):s=48000:d=2' -c:a aac " +
      quoted(folder / "tone.m4a")));
  const struct {
    const char* name;
    int rate;
    int channels;
  } cases[] = {{"tone.mp3", 44100, 1}, {"tone.m4a", 48000, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoder = AudioDecoder::open(folder / c.name);
    ASSERT_TRUE(decoder.has_value()) << decoder.error().message();
    EXPECT_EQ(decoder->outputFormat(),
              (AudioFormat{c.rate, c.channels, SampleLayout::interleaved}));
    ASSERT_TRUE(decoder->durationSeconds().has_value());
    // Lossy encoders pad to whole packets, so the length is approximate. 0.1 s is 4410 frames at
    // 44,100, a little under four MP3 frames of 1152 samples.
    EXPECT_NEAR(*decoder->durationSeconds(), 2.0, 0.1);
    const Decoded decoded = decodeAll(*decoder);
    EXPECT_NEAR(static_cast<double>(decoded.frames) / c.rate, 2.0, 0.1);
    EXPECT_NEAR(loudest(decoded.samples), 0.125, 0.02);  // the sine source's level
  }
}

// A file with several audio streams is read from its first, even when a later one is marked
// as the one to play and is the longer and richer.
TEST(AudioDecoder, ReadsTheFirstAudioStream) {
  TemporaryFolder folder;
  // The two streams differ in rate, channel count, length and level, so each check below can tell
  // which one was read. The dispositions take the default mark from the first stream and give it
  // to the second.
  ASSERT_TRUE(
      runFfmpeg("-f lavfi -i sine=frequency=440:sample_rate=22050:duration=1 "
                "-f lavfi -i 'aevalsrc=0.5*sin(880*PI*t)|0.5*sin(880*PI*t):s=48000:d=3' "
                "-map 0 -map 1 -c:a aac -b:a:0 32k -b:a:1 256k -disposition:a:0 0 "
                "-disposition:a:1 default " +
                quoted(folder / "two.m4a")));
  auto decoder = AudioDecoder::open(folder / "two.m4a");
  ASSERT_TRUE(decoder.has_value()) << decoder.error().message();
  EXPECT_EQ(decoder->outputFormat(), (AudioFormat{22050, 1, SampleLayout::interleaved}));
  const Decoded decoded = decodeAll(*decoder);
  EXPECT_NEAR(static_cast<double>(decoded.frames) / 22050, 1.0, 0.1);
  // The limit lies between the first stream's level of about 0.125 and the second's 0.5.
  EXPECT_LT(loudest(decoded.samples), 0.4);  // not the second stream's level
}

TEST(AudioDecoder, AStreamThatChangesItsRateMidwayKeepsTheOutputRate) {
  TemporaryFolder folder;
  // Without the Xing frame and the ID3 tag the file is a plain run of MPEG audio frames. A Xing
  // frame in the first part would describe the length of that part alone once the two are joined.
  ASSERT_TRUE(
      runFfmpeg("-f lavfi -i sine=sample_rate=44100:duration=1 -c:a libmp3lame -write_xing 0 "
                "-id3v2_version 0 " +
                quoted(folder / "a.mp3")));
  ASSERT_TRUE(
      runFfmpeg("-f lavfi -i sine=sample_rate=24000:duration=1 -c:a libmp3lame -write_xing 0 "
                "-id3v2_version 0 " +
                quoted(folder / "b.mp3")));
  std::string joined;
  for (const char* name : {"a.mp3", "b.mp3"}) joined += fixtures::readFile(folder / name);
  writeFile(folder / "joined.mp3", joined);

  // Whatever rate the output takes, the frames of the other rate are resampled to it, not
  // miscounted: the joined file is as long as its two parts (a second at 24,000 frames per
  // second read as 44,100 would be off by almost half a second).
  for (const int rate : {0, 48000}) {
    SCOPED_TRACE(rate);
    auto joinedDecoder =
        AudioDecoder::open(folder / "joined.mp3", {rate, 1, SampleLayout::interleaved});
    ASSERT_TRUE(joinedDecoder.has_value()) << joinedDecoder.error().message();
    // The parts are opened with this resolved format, not with the requested one. With rate 0,
    // b.mp3 would otherwise come out at its own 24,000 and its frames couldn't be added to those
    // of a.mp3.
    const AudioFormat format = joinedDecoder->outputFormat();
    if (rate != 0) {
      EXPECT_EQ(format.sampleRate, rate);
    }
    std::size_t parts = 0;
    for (const char* name : {"a.mp3", "b.mp3"}) {
      auto part = AudioDecoder::open(folder / name, format);
      ASSERT_TRUE(part.has_value());
      parts += decodeAll(*part).frames;
    }
    // Within 20 ms: each part alone also drops its decoder's start-up samples.
    EXPECT_NEAR(static_cast<double>(decodeAll(*joinedDecoder).frames), static_cast<double>(parts),
                format.sampleRate / 50.0);
  }
}

TEST(AudioDecoder, UnreadableFilesAreErrorsNotCrashes) {
  TemporaryFolder folder;
  // The names promise audio but the content is text, so recognition has to go by content and not
  // by extension.
  writeFile(folder / "song.mp3", "This is a shopping list, not a song.\nMilk\nBread\n");
  writeFile(folder / "song.m4a", "This is a shopping list, not a song.\nMilk\nBread\n");
  writeFile(folder / "empty.mp3", "");
  writeFile(folder / "empty.wav", "");
  const std::string wav =
      fixtures::wavBytes(48000, 2, sine(48000, 2, 4800, 440, 0.5), WavEncoding::pcm16);
  // The header these WAV files carry takes 44 bytes. Thirty bytes end inside the format chunk,
  // before its fields are complete and before any data chunk.
  writeFile(folder / "header-cut.wav", wav.substr(0, 30));
  std::filesystem::create_directory(folder / "folder.wav");
  ASSERT_TRUE(runFfmpeg("-f lavfi -i testsrc=duration=1:size=64x48:rate=10 -c:v mpeg4 " +
                        quoted(folder / "silent.mp4")));

  using Kind = AudioError::Kind;
  // The kinds separate three situations: the path can't be opened as a file, it opens but its
  // content isn't recognised, or it is a valid media file with no audio in it.
  const struct {
    const char* name;
    Kind kind;
  } cases[] = {
      {"song.mp3", Kind::unrecognizedFormat},
      {"song.m4a", Kind::unrecognizedFormat},
      {"empty.mp3", Kind::unrecognizedFormat},
      {"empty.wav", Kind::unrecognizedFormat},
      {"header-cut.wav", Kind::unrecognizedFormat},
      {"missing.wav", Kind::openFailed},
      {"folder.wav", Kind::openFailed},
      {"silent.mp4", Kind::noAudioStream},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoder = AudioDecoder::open(folder / c.name);
    ASSERT_FALSE(decoder.has_value());
    EXPECT_EQ(decoder.error().kind, c.kind);
    EXPECT_FALSE(decoder.error().message().empty());
  }
  // Pins the whole text, the fixed opening followed by the system's reason, since the loop only
  // asks for some message.
  auto missing = AudioDecoder::open(folder / "missing.wav");
  EXPECT_EQ(missing.error().message(), "Couldn't open the audio file: No such file or directory");
}

TEST(AudioDecoder, OpensOnlyWhatTheSandboxLetsItRead) {
  TemporaryFolder folder;
  std::filesystem::create_directories(folder / "Granted");
  std::filesystem::create_directories(folder / "Elsewhere");
  writeWav(folder / "Granted/song.wav", 8000, 1, sine(8000, 1, 800, 440, 0.5));
  writeWav(folder / "Elsewhere/song.wav", 8000, 1, sine(8000, 1, 800, 440, 0.5));
  // A concat list is recognised by its content, whatever its name, and would read the file it
  // names behind the sandbox's back.
  writeWav(folder / "Elsewhere/secret.wav", 8000, 1, sine(8000, 1, 800, 440, 0.5));
  writeFile(folder / "Elsewhere/list.mp3", "ffconcat version 1.0\nfile secret.wav\n");

  SimulatedSandbox sandbox({folder / "Container"});
  // One grant is a folder, which must cover the song inside it. The other is a single file, which
  // must not extend to its neighbours: song.wav and secret.wav in the same folder stay refused.
  sandbox.handOver(folder / "Granted");
  sandbox.handOver(folder / "Elsewhere/list.mp3");
  EXPECT_TRUE(AudioDecoder::open(folder / "Granted/song.wav", {}, sandbox).has_value());

  // This song is written with the same arguments as the granted one, so the sandbox alone accounts
  // for the different outcome.
  auto outside = AudioDecoder::open(folder / "Elsewhere/song.wav", {}, sandbox);
  ASSERT_FALSE(outside.has_value());
  EXPECT_EQ(outside.error().kind, AudioError::Kind::openFailed);
  EXPECT_EQ(outside.error().message(), "Couldn't open the audio file: Permission denied");
  // The list itself may be read, the file it names may not; no list is followed anywhere.
  EXPECT_FALSE(AudioDecoder::open(folder / "Elsewhere/list.mp3", {}, sandbox).has_value());
  // This sandbox is built with no container and no grants. The list must fail here as well, which
  // shows that the refusal doesn't hang on the grants made above.
  SimulatedSandbox unconfined;
  EXPECT_FALSE(AudioDecoder::open(folder / "Elsewhere/list.mp3", {}, unconfined).has_value());
}

TEST(AudioDecoder, FilesCutShortGiveWhatTheyHold) {
  TemporaryFolder folder;
  // A frame is 4 bytes, two channels of 16 bits. The cut keeps 44 + 4000 + 3 bytes, and the last 3
  // can't form a frame, so exactly 1000 frames are expected although the header was written for
  // 48000.
  const std::string wav =
      fixtures::wavBytes(48000, 2, sine(48000, 2, 48000, 440, 0.5), WavEncoding::pcm16);
  writeFile(folder / "cut.wav", wav.substr(0, 44 + 4 * 1000 + 3));  // 1000 frames and a partial one
  ASSERT_TRUE(runFfmpeg("-f lavfi -i sine=sample_rate=44100:duration=2 -c:a libmp3lame " +
                        quoted(folder / "full.mp3")));
  // A movie file keeps its index at the end: cut in half, it has none.
  ASSERT_TRUE(runFfmpeg("-f lavfi -i sine=sample_rate=44100:duration=2 -c:a aac " +
                        quoted(folder / "full.m4a")));
  for (const char* name : {"full.mp3", "full.m4a"}) {
    // Half the bytes of the MP3 hold about half its two seconds, because its frames can be decoded
    // without an index.
    const std::string bytes = fixtures::readFile(folder / name);
    writeFile(folder / (std::string("cut-") + name), bytes.substr(0, bytes.size() / 2));
  }

  auto cutWav = AudioDecoder::open(folder / "cut.wav");
  ASSERT_TRUE(cutWav.has_value()) << cutWav.error().message();
  EXPECT_EQ(decodeAll(*cutWav).frames, 1000u);

  auto cutMp3 = AudioDecoder::open(folder / "cut-full.mp3");
  ASSERT_TRUE(cutMp3.has_value()) << cutMp3.error().message();
  EXPECT_NEAR(static_cast<double>(decodeAll(*cutMp3).frames) / 44100, 1.0, 0.1);

  auto cutM4a = AudioDecoder::open(folder / "cut-full.m4a");
  ASSERT_FALSE(cutM4a.has_value());
  EXPECT_EQ(cutM4a.error().kind, AudioError::Kind::unrecognizedFormat);
}

TEST(AudioDecoder, AStreamOfDamagedPacketsFailsToDecode) {
  TemporaryFolder folder;
  ASSERT_TRUE(runFfmpeg("-f lavfi -i sine=duration=1 -c:a aac " + quoted(folder / "tone.aac")));
  // Keep every frame header of the raw AAC stream and overwrite each frame's payload.
  std::string bytes = fixtures::readFile(folder / "tone.aac");
  std::size_t frames = 0;
  // Walks the stream from header to header. A header takes 7 bytes, so the loop ends when fewer
  // than that remain.
  for (std::size_t at = 0; at + 7 <= bytes.size(); ++frames) {
    const auto byte = [&](std::size_t i) {
      // The step through unsigned char matters: where char is signed, 0xFF would widen to a huge
      // value and spoil the shifts below.
      return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + i]));
    };
    // Each header begins with the sync byte 0xFF. Failing here means the previous length led to
    // the wrong place.
    ASSERT_EQ(byte(0), 0xFFu);
    // The 13-bit frame length spans three bytes and includes the header. With low bits 0 in byte
    // 3, then 0x2E and 0x9F, it is 0 + 368 + 4 = 372.
    const std::size_t length = ((byte(3) & 3) << 11) | (byte(4) << 3) | (byte(5) >> 5);
    // Leaves at least one payload byte to overwrite and guarantees that the loop moves forward.
    ASSERT_GT(length, 7u);
    for (std::size_t i = at + 7; i < std::min(at + length, bytes.size()); ++i) bytes[i] = '\xFF';
    at += length;
  }
  // Guards against a walk that ends early and leaves most of the stream intact; one second at 1024
  // samples a frame makes about 43 frames at 44,100.
  ASSERT_GT(frames, 10u);
  writeFile(folder / "damaged.aac", bytes);

  // Damage may surface while opening, when the stream is first examined, or while reading. The
  // test accepts either place but wants the same kind of error.
  auto decoder = AudioDecoder::open(folder / "damaged.aac");
  std::expected<void, AudioError> read;
  if (decoder) read = decoder->readAll({}, [](const AudioBlock&) {});
  const AudioError error = decoder ? read.error() : decoder.error();
  ASSERT_TRUE(!decoder || !read);
  EXPECT_EQ(error.kind, AudioError::Kind::decodeFailed);
  EXPECT_FALSE(error.detail.empty());
}

// Up to `frames` frames from where the decoder stands, interleaved.
std::vector<float> readFrames(AudioDecoder& decoder, std::size_t frames) {
  std::vector<float> out;
  const auto channels = static_cast<std::size_t>(decoder.outputFormat().channelCount);
  // Counts samples, not frames. The last block is cut to fit and its remainder is lost, so the
  // decoder may stand beyond the requested stretch: for 9600 samples from blocks of 2048, the
  // fifth gives 1408. Seek before relying on the position again. The decoder must deliver
  // interleaved blocks.
  while (out.size() < frames * channels) {
    auto block = decoder.readBlock();
    EXPECT_TRUE(block.has_value()) << (block ? "" : block.error().message());
    // Ends on an error, already reported above, or at the end of the stream; the result is then
    // shorter than asked.
    if (!block || block->empty()) break;
    const auto samples = block->interleaved();
    out.insert(out.end(), samples.begin(),
               samples.begin() + static_cast<std::ptrdiff_t>(
                                     std::min(samples.size(), frames * channels - out.size())));
  }
  return out;
}

float largestDifference(std::span<const float> a, std::span<const float> b) {
  // Different lengths start at 1, far above the tolerance used here, so a read that comes up short
  // fails even if the samples it has match.
  float difference = a.size() == b.size() ? 0.0f : 1.0f;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    difference = std::max(difference, std::fabs(a[i] - b[i]));
  return difference;
}

TEST(AudioDecoder, SeeksToTheExactFrameAReadFromTheStartWouldReach) {
  TemporaryFolder folder;
  // A rising chirp: no two stretches of it look alike, so a seek that lands even one frame off
  // shows as a difference from the samples a read from the start gives.
  const std::string chirp =
      "-f lavfi -i "
      "'aevalsrc=0.4*sin(2*PI*(2000+250*t)*t)|0.3*sin(2*PI*(3000-200*t)*t):s=48000:d=3' ";
  // Mono and at 44,100, so these cases go through resampling and channel conversion, and a seek
  // target counted in output frames differs from the source's own frame number.
  const std::string chirp44 = "-f lavfi -i 'aevalsrc=0.4*sin(2*PI*(2000+250*t)*t):s=44100:d=3' ";
  const struct {
    const char* name;
    std::string arguments;
  } cases[] = {
      {"exact.wav", chirp + "-c:a pcm_s16le"},
      {"resampled.wav", chirp44 + "-c:a pcm_s16le"},
      {"lossless.flac", chirp + "-c:a flac"},
      {"song.m4a", chirp + "-c:a aac -b:a 192k"},
      {"song.ogg", chirp + "-c:a libvorbis"},
      {"song.opus", chirp + "-c:a libopus -b:a 128k"},
      {"cbr.mp3", chirp + "-c:a libmp3lame -b:a 192k"},
      {"vbr.mp3", chirp44 + "-c:a libmp3lame -q:a 2"},
  };
  // A frame off differs by about 0.1 anywhere in this chirp; lossy decoders that start again
  // within the pre-roll come out the same but for rounding.
  constexpr float tolerance = 1e-4f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(runFfmpeg(c.arguments + " " + quoted(folder / c.name)));
    const AudioFormat format{48000, 2, SampleLayout::interleaved};
    auto whole = AudioDecoder::open(folder / c.name, format);
    ASSERT_TRUE(whole.has_value()) << whole.error().message();
    const std::vector<float> reference = decodeAll(*whole).samples;
    const std::size_t length = reference.size() / 2;
    // Also protects the unsigned arithmetic below: with at least 141952 frames, length - 1000
    // can't wrap and the target 100000 has a full stretch after it.
    ASSERT_NEAR(static_cast<double>(length), 3 * 48000.0, 2048);

    // One decoder serves all the targets, so each seek starts from wherever the previous read left
    // it.
    auto decoder = AudioDecoder::open(folder / c.name, format);
    ASSERT_TRUE(decoder.has_value());
    // Forward, backward, close ahead, from the middle of a block, to the start and near the end.
    const std::size_t stretch = 4800;
    // The third target lies 100 frames past the stretch just read from 12345, which may be inside
    // a block already decoded. Frame 1 catches a seek that rounds to the start, and length - 1000
    // leaves less than a stretch to read.
    for (const std::size_t target :
         {std::size_t{72000}, std::size_t{12345}, std::size_t{12345 + 4800 + 100}, std::size_t{1},
          std::size_t{0}, length - 1000, std::size_t{100000}}) {
      SCOPED_TRACE(target);
      ASSERT_TRUE(decoder->seek(static_cast<std::int64_t>(target)).has_value());
      const std::vector<float> read = readFrames(*decoder, stretch);
      const std::size_t expected = std::min(stretch, length - target);
      // The reference is interleaved stereo, so frame 12345 begins at sample 24690 and a stretch
      // of 4800 frames spans 9600 samples.
      const std::span<const float> wanted(reference.data() + 2 * target, 2 * expected);
      EXPECT_LE(largestDifference(read, wanted), tolerance);
    }
    // Past the end there is nothing, and seeking back from there still works.
    ASSERT_TRUE(decoder->seek(static_cast<std::int64_t>(length + 500)).has_value());
    // Seeking past the end succeeds; the first block read afterwards is simply empty.
    EXPECT_TRUE(readFrames(*decoder, stretch).empty());
    ASSERT_TRUE(decoder->seek(-5).has_value());
    EXPECT_LE(largestDifference(readFrames(*decoder, stretch),
                                std::span<const float>(reference.data(), 2 * stretch)),
              tolerance);
  }

  // Planar blocks drop the frames before the target from every plane.
  auto interleaved = AudioDecoder::open(folder / "exact.wav");
  // Zero rate and channel count keep the file's own, so both decoders give unconverted samples and
  // can be compared exactly.
  auto planar = AudioDecoder::open(folder / "exact.wav", {0, 0, SampleLayout::planar});
  ASSERT_TRUE(interleaved.has_value() && planar.has_value());
  ASSERT_TRUE(interleaved->seek(12345).has_value());
  ASSERT_TRUE(planar->seek(12345).has_value());
  const auto expected = interleaved->readBlock();
  const auto block = planar->readBlock();
  ASSERT_TRUE(expected.has_value() && block.has_value());
  // Equal counts are needed before the loop uses one index for both blocks.
  ASSERT_EQ(block->frameCount, expected->frameCount);
  for (std::size_t i = 0; i < block->frameCount; ++i) {
    ASSERT_EQ(block->plane(0)[i], expected->interleaved()[2 * i]);
    ASSERT_EQ(block->plane(1)[i], expected->interleaved()[2 * i + 1]);
  }
}

TEST(AudioDecoder, StopsWhenAsked) {
  TemporaryFolder folder;
  writeWav(folder / "long.wav", 48000, 2, sine(48000, 2, 5 * 48000, 440, 0.5));

  auto decoder = AudioDecoder::open(folder / "long.wav");
  ASSERT_TRUE(decoder.has_value());
  std::stop_source stop;
  int blocks = 0;
  // The stop is requested from inside the callback, so the first block is still delivered in full
  // and the token has to be noticed before a second one is handed over.
  auto read = decoder->readAll(stop.get_token(), [&](const AudioBlock&) {
    ++blocks;
    stop.request_stop();
  });
  // A stop comes back as an error value of its own kind, so a caller can tell a cancelled read
  // from one that reached the end.
  ASSERT_FALSE(read.has_value());
  EXPECT_TRUE(read.error().isCancelled());
  EXPECT_EQ(blocks, 1);

  // The token stays stopped, so a single read with it is cancelled too instead of returning the
  // next block.
  auto again = decoder->readBlock(stop.get_token());
  ASSERT_FALSE(again.has_value());
  EXPECT_TRUE(again.error().isCancelled());
}

}  // namespace audio_decoder_test
}  // namespace quorvale
