#pragma once

// Test support: looks into movie files with the ffprobe and ffmpeg command-line tools, which
// read them independently of the code that wrote them.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/json.hpp"

namespace quorvale::fixtures {

// The standard output of a shell command; empty when it can't run.
inline std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, read);
  ::pclose(pipe);
  return out;
}

inline std::string shellQuoted(const std::filesystem::path& path) {
  std::string out = "'";
  for (const char c : path.string()) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// ffprobe's description of the file's streams and format, packets counted; null when it
// can't read the file.
inline Json probeMovie(const std::filesystem::path& file) {
  const std::string text = commandOutput(
      "ffprobe -v error -count_packets -show_streams -show_format -print_format json " +
      shellQuoted(file) + " 2>/dev/null");
  return Json::parse(text, nullptr, false);
}

// The stream of the given type ("video", "audio"); null when there is none.
inline Json streamOfType(const Json& probe, const std::string& type) {
  if (!probe.is_object() || !probe.contains("streams")) return nullptr;
  for (const Json& stream : probe["streams"]) {
    if (stream.value("codec_type", "") == type) return stream;
  }
  return nullptr;
}

inline int streamCount(const Json& probe, const std::string& type) {
  int count = 0;
  if (!probe.is_object() || !probe.contains("streams")) return 0;
  for (const Json& stream : probe["streams"]) count += stream.value("codec_type", "") == type;
  return count;
}

// A number ffprobe gives as text ("2.000000"); NaN when absent.
inline double numberIn(const Json& object, const std::string& key) {
  if (!object.is_object() || !object.contains(key)) return std::nan("");
  const Json& value = object[key];
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nan("");
  // Not strtod: the tests also run under locales with a decimal comma.
  const std::string text = value.get<std::string>();
  double number = std::nan("");
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number;
}

struct VideoPacket {
  std::int64_t pts = 0;
  bool key = false;
};

// The video packets in presentation order.
inline std::vector<VideoPacket> videoPackets(const std::filesystem::path& file) {
  const Json probe = Json::parse(
      commandOutput("ffprobe -v error -select_streams v:0 -show_entries packet=pts,flags "
                    "-print_format json " +
                    shellQuoted(file) + " 2>/dev/null"),
      nullptr, false);
  std::vector<VideoPacket> packets;
  if (!probe.is_object() || !probe.contains("packets")) return packets;
  for (const Json& packet : probe["packets"]) {
    if (!packet.contains("pts")) continue;
    packets.push_back({packet["pts"].get<std::int64_t>(),
                       packet.value("flags", "").find('K') != std::string::npos});
  }
  std::sort(packets.begin(), packets.end(),
            [](const VideoPacket& a, const VideoPacket& b) { return a.pts < b.pts; });
  return packets;
}

// The four-character types of the boxes at the top level of an MPEG-4 or QuickTime file.
inline std::vector<std::string> topLevelBoxes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> boxes;
  std::uint64_t offset = 0;
  const std::uint64_t end = std::filesystem::file_size(file);
  while (offset + 8 <= end) {
    in.seekg(static_cast<std::streamoff>(offset));
    unsigned char header[16] = {};
    in.read(reinterpret_cast<char*>(header), 8);
    if (!in) break;
    std::uint64_t size = (std::uint64_t{header[0]} << 24) | (std::uint64_t{header[1]} << 16) |
                         (std::uint64_t{header[2]} << 8) | header[3];
    boxes.emplace_back(reinterpret_cast<const char*>(header + 4), 4);
    if (size == 1) {
      in.read(reinterpret_cast<char*>(header + 8), 8);
      size = 0;
      for (int i = 8; i < 16; ++i) size = (size << 8) | header[i];
    } else if (size == 0) {
      size = end - offset;
    }
    if (size < 8) break;
    offset += size;
  }
  return boxes;
}

// Frame `index` of the file's video decoded to 8-bit RGB, read as BT.709 limited range (what
// the file is tagged with); empty when it can't be decoded.
inline std::vector<std::uint8_t> decodedFrameRGB(const std::filesystem::path& file, int index) {
  const std::string text = commandOutput(
      "ffmpeg -nostdin -v error -i " + shellQuoted(file) + " -vf \"select=eq(n\\," +
      std::to_string(index) +
      "),scale=in_color_matrix=bt709:in_range=tv:out_range=pc,format=rgb24\" -frames:v 1 "
      "-f rawvideo - 2>/dev/null");
  return {text.begin(), text.end()};
}

// Every frame of the file's video in presentation order, decoded as `decodedFrameRGB` does and
// each `width` × `height` × 3 bytes; none when it can't be decoded.
inline std::vector<std::vector<std::uint8_t>> decodedFramesRGB(const std::filesystem::path& file,
                                                               int width, int height) {
  const std::string text =
      commandOutput("ffmpeg -nostdin -v error -i " + shellQuoted(file) +
                    " -vf \"scale=in_color_matrix=bt709:in_range=tv:out_range=pc,format=rgb24\" "
                    "-f rawvideo - 2>/dev/null");
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  std::vector<std::vector<std::uint8_t>> frames;
  for (std::size_t at = 0; bytes > 0 && at + bytes <= text.size(); at += bytes)
    frames.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(at),
                        text.begin() + static_cast<std::ptrdiff_t>(at + bytes));
  return frames;
}

}  // namespace quorvale::fixtures
