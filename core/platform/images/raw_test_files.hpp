#pragma once

// Test support: a small camera RAW file made at test time, so no binary fixtures live in the
// repository. The file is a DNG holding an uncompressed 16-bit Bayer mosaic (red, green,
// green, blue) whose top-left quadrant is bright and the rest dark, so that a developed
// picture shows where its top-left corner went.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace quorvale::fixtures {

namespace detail {

inline void putU16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

inline void putU32(std::string& out, std::uint32_t v) {
  putU16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  putU16(out, static_cast<std::uint16_t>(v >> 16));
}

struct TiffEntry {
  std::uint16_t tag;
  std::uint16_t type;  // 1 byte, 2 ASCII, 3 short, 4 long, 5 rational, 10 signed rational
  std::uint32_t count;
  std::string data;  // little-endian values
};

inline std::string shorts(std::initializer_list<std::uint16_t> values) {
  std::string out;
  for (auto v : values) putU16(out, v);
  return out;
}

inline std::string longs(std::initializer_list<std::uint32_t> values) {
  std::string out;
  for (auto v : values) putU32(out, v);
  return out;
}

inline std::string rationals(std::initializer_list<double> values) {
  std::string out;
  for (double v : values) {
    putU32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(v * 10000)));
    putU32(out, 10000);
  }
  return out;
}

}  // namespace detail

// The bytes of a `width` × `height` DNG (both at least 22, LibRaw's smallest) with the given
// EXIF orientation.
inline std::string makeTestDNG(int width, int height, int orientation = 1) {
  using namespace detail;
  std::string pixels;
  pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) putU16(pixels, x < width / 2 && y < height / 2 ? 50000 : 1500);
  }
  const std::string model("Test\0", 5);
  // The colour matrix from XYZ to the camera's colours is that of linear sRGB, so the
  // mosaic develops neutral.
  std::vector<TiffEntry> entries{
      {254, 4, 1, longs({0})},
      {256, 4, 1, longs({static_cast<std::uint32_t>(width)})},
      {257, 4, 1, longs({static_cast<std::uint32_t>(height)})},
      {258, 3, 1, shorts({16})},
      {259, 3, 1, shorts({1})},
      {262, 3, 1, shorts({32803})},  // colour filter array
      {271, 2, 5, model},
      {272, 2, 5, model},
      {273, 4, 1, {}},  // strip offset, filled in below
      {274, 3, 1, shorts({static_cast<std::uint16_t>(orientation)})},
      {277, 3, 1, shorts({1})},
      {278, 4, 1, longs({static_cast<std::uint32_t>(height)})},
      {279, 4, 1, longs({static_cast<std::uint32_t>(pixels.size())})},
      {284, 3, 1, shorts({1})},
      {33421, 3, 2, shorts({2, 2})},
      {33422, 1, 4, std::string("\0\1\1\2", 4)},
      {50706, 1, 4, std::string("\1\4\0\0", 4)},
      {50708, 2, 5, model},
      {50717, 4, 1, longs({65535})},
      {50721, 10, 9,
       rationals({3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570})},
      {50728, 5, 3, longs({1, 1, 1, 1, 1, 1})},
      {50778, 3, 1, shorts({21})},  // D65
  };
  constexpr std::uint32_t headerSize = 8;
  const auto directorySize = static_cast<std::uint32_t>(2 + entries.size() * 12 + 4);
  std::string outOfLine;  // values longer than four bytes, after the directory
  for (const auto& entry : entries) {
    if (entry.data.size() > 4) outOfLine += entry.data + std::string(entry.data.size() % 2, '\0');
  }
  const std::uint32_t pixelOffset =
      headerSize + directorySize + static_cast<std::uint32_t>(outOfLine.size());
  entries[8].data = longs({pixelOffset});

  std::string out = "II";
  putU16(out, 42);
  putU32(out, headerSize);
  putU16(out, static_cast<std::uint16_t>(entries.size()));
  std::uint32_t next = headerSize + directorySize;
  for (const auto& entry : entries) {
    putU16(out, entry.tag);
    putU16(out, entry.type);
    putU32(out, entry.count);
    if (entry.data.size() <= 4) {
      out += entry.data + std::string(4 - entry.data.size(), '\0');
    } else {
      putU32(out, next);
      next += static_cast<std::uint32_t>(entry.data.size() + entry.data.size() % 2);
    }
  }
  putU32(out, 0);
  return out + outOfLine + pixels;
}

}  // namespace quorvale::fixtures
