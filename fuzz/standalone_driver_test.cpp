// A fuzz target for the standalone driver's own test: it takes every input, and at exit
// prints how many it was handed and a hash of them all, so two runs can be compared, and the
// length of the longest.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

std::uint64_t inputs = 0;
std::uint64_t hash = 14695981039346656037u;  // FNV-1a
std::size_t longest = 0;

void report() {
  std::printf("inputs %llu hash %016llx\n", static_cast<unsigned long long>(inputs),
              static_cast<unsigned long long>(hash));
  std::printf("longest %zu\n", longest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (inputs++ == 0) std::atexit(report);
  if (size > longest) longest = size;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211u;
  hash = (hash ^ size) * 1099511628211u;  // so that where one input ends counts too
  return 0;
}
