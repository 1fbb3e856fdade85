// Fuzz target: any bytes either are not a project or decode to a project that encodes, reads
// back equal and encodes to the same bytes again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/model/project_codec.hpp"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "project codec fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvale;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto decoded = ProjectCodec::decode(bytes);
  if (!decoded) return 0;
  const auto encoded = ProjectCodec::encode(decoded->project);
  if (!encoded) fail("a decoded project cannot be encoded");
  const auto again = ProjectCodec::decode(*encoded);
  if (!again) fail("an encoded project is not a project");
  if (!(again->project == decoded->project)) fail("decode(encode(p)) differs from p");
  if (!(again->report == ProjectCodec::DecodeReport{})) fail("a written project needed repair");
  const auto reencoded = ProjectCodec::encode(again->project);
  if (!reencoded || *reencoded != *encoded) fail("encoding is not stable");
  return 0;
}
