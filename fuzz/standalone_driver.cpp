// A small driver for libFuzzer-style targets (LLVMFuzzerTestOneInput) where the compiler has
// no libFuzzer: it replays the seed files, then mutates them at random until the time is up.
// Mutations are byte-level, plus structure-aware ones for inputs that parse as JSON (the
// targets read JSON), which reach far deeper than byte flips alone.
//
// Accepts the libFuzzer arguments the scripts pass: -max_total_time=N, -seed=N, -runs=N (stop
// after N mutated inputs: with a fixed seed the same inputs every time, so a profiler can count
// the cost of each), -max_len=N (no input handed over is longer: a longer seed is cut, as
// libFuzzer cuts it, and a longer mutation is drawn again), other -flags (ignored), and folders
// or files of seeds. A crash or sanitizer
// report ends the process, as it does under libFuzzer; the input that caused it is saved first as
// crash-input in the -artifact_prefix folder.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::string;
namespace fs = std::filesystem;

std::string artifactPrefix = "./";
const Bytes* current = nullptr;

void saveCurrentInput() {
  if (current == nullptr) return;
  const std::string path = artifactPrefix + "crash-input";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(current->data(), 1, current->size(), f);
    std::fclose(f);
  }
}

// An input of the pool with its JSON tree, parsed the first time the input is picked: the same
// inputs are picked again and again, and parsing one cost about as much as the target's whole
// run.
class PoolInput {
 public:
  explicit PoolInput(Bytes bytes) : bytes_(std::move(bytes)) {}

  const Bytes& bytes() const { return bytes_; }

  // Nothing when the input is not JSON.
  const nlohmann::json* tree() {
    if (!parsed_) {
      tree_ = nlohmann::json::parse(bytes_, nullptr, false);
      parsed_ = true;
    }
    return tree_.is_discarded() ? nullptr : &tree_;
  }

 private:
  Bytes bytes_;
  bool parsed_ = false;
  nlohmann::json tree_;
};

Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void run(const Bytes& input) {
  current = &input;
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  current = nullptr;
}

nlohmann::json randomValue(std::mt19937_64& rng, int depth) {
  switch (rng() % (depth > 2 ? 8 : 10)) {
    case 0:
      return nullptr;
    case 1:
      return (rng() & 1) != 0;
    case 2:
      return static_cast<std::int64_t>(rng());
    case 3:
      return -static_cast<std::int64_t>(rng() % 1000);
    case 4:
      return std::ldexp(static_cast<double>(rng() % 2000) - 1000.0,
                        static_cast<int>(rng() % 2100) - 1050);
    case 5:
      return std::string(1 + rng() % 4, static_cast<char>('a' + rng() % 26));
    case 6:
      return std::vector<std::string>{"blur", "color",         "fit",    "fill",
                                      "gif",  "crossDissolve", "custom", "none"}[rng() % 8];
    case 7:
      return static_cast<std::int64_t>(rng() % 5);
    case 8: {
      auto a = nlohmann::json::array();
      for (auto n = rng() % 3; n > 0; --n) a.push_back(randomValue(rng, depth + 1));
      return a;
    }
    default: {
      auto o = nlohmann::json::object();
      for (auto n = rng() % 3; n > 0; --n)
        o[std::string(1, static_cast<char>('a' + rng() % 26))] = randomValue(rng, depth + 1);
      return o;
    }
  }
}

// Picks a node of the tree at random and replaces, removes or duplicates it.
void mutateJson(nlohmann::json& root, std::mt19937_64& rng) {
  nlohmann::json* node = &root;
  for (int steps = static_cast<int>(rng() % 8);
       steps > 0 && (node->is_object() || node->is_array()) && !node->empty(); --steps) {
    auto it = node->begin();
    std::advance(it, static_cast<std::ptrdiff_t>(rng() % node->size()));
    node = &*it;
  }
  switch (rng() % 4) {
    case 0:
      *node = randomValue(rng, 0);
      break;
    case 1:
      if (node->is_object() && !node->empty()) {
        auto it = node->begin();
        std::advance(it, static_cast<std::ptrdiff_t>(rng() % node->size()));
        node->erase(it);
      }
      break;
    case 2:
      if (node->is_array() && !node->empty()) node->push_back((*node)[rng() % node->size()]);
      break;
    default:
      if (node->is_number())
        *node = node->get<double>() * -1e6;
      else
        *node = randomValue(rng, 0);
  }
}

Bytes mutateBytes(Bytes input, std::mt19937_64& rng) {
  const int edits = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < edits; ++i) {
    const std::size_t at = input.empty() ? 0 : rng() % input.size();
    switch (rng() % 4) {
      case 0:
        if (!input.empty()) input[at] = static_cast<char>(input[at] ^ (1 << (rng() % 8)));
        break;
      case 1:
        if (!input.empty()) input.erase(at, 1 + rng() % 8);
        break;
      case 2:
        input.insert(at, std::vector<std::string>{"null", "[]", "{}", "\"", ",", "1e999", "-0",
                                                  "\\u0000"}[rng() % 8]);
        break;
      default:
        if (!input.empty()) input.resize(at);
    }
  }
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  std::uint64_t seed = std::random_device{}();
  std::uint64_t maxRuns = UINT64_MAX;
  std::size_t maxLength = SIZE_MAX;
  std::vector<Bytes> seeds;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("-max_total_time=", 0) == 0)
      seconds = std::stod(arg.substr(16));
    else if (arg.rfind("-seed=", 0) == 0)
      seed = std::stoull(arg.substr(6));
    else if (arg.rfind("-runs=", 0) == 0)
      maxRuns = std::stoull(arg.substr(6));
    else if (arg.rfind("-max_len=", 0) == 0)
      maxLength = std::stoull(arg.substr(9));
    else if (arg.rfind("-artifact_prefix=", 0) == 0)
      artifactPrefix = arg.substr(17);
    else if (arg.rfind('-', 0) == 0)
      continue;
    else if (fs::is_directory(arg)) {
      for (const auto& entry : fs::directory_iterator(arg))
        if (entry.is_regular_file()) seeds.push_back(readFile(entry.path()));
    } else if (fs::is_regular_file(arg)) {
      seeds.push_back(readFile(arg));
    }
  }
  std::vector<PoolInput> pool;
  for (Bytes& seed : seeds) {
    if (seed.size() > maxLength) seed.resize(maxLength);
    pool.emplace_back(std::move(seed));
  }
  std::atexit(saveCurrentInput);
  std::signal(SIGABRT, [](int) {
    saveCurrentInput();
    std::_Exit(1);
  });
  if (pool.empty()) pool.emplace_back("{}");
  for (const PoolInput& input : pool) run(input.bytes());

  std::cout << "standalone fuzz driver: seed " << seed << ", " << pool.size() << " seeds, "
            << seconds << " s\n";
  std::mt19937_64 rng(seed);
  const std::clock_t startClock = std::clock();
  const auto start = std::chrono::steady_clock::now();
  const auto stop = start + std::chrono::duration<double>(seconds);
  std::uint64_t runs = 0;
  std::uint64_t inputBytes = 0;
  while (runs < maxRuns && std::chrono::steady_clock::now() < stop) {
    PoolInput& picked = pool[rng() % pool.size()];
    const nlohmann::json* tree = rng() % 4 != 0 ? picked.tree() : nullptr;
    Bytes input;
    if (tree != nullptr) {
      nlohmann::json json = *tree;
      for (auto n = 1 + rng() % 3; n > 0; --n) mutateJson(json, rng);
      input = json.dump();
    } else {
      input = mutateBytes(picked.bytes(), rng);
    }
    // Longer inputs are not tried: a run costs about its input's length, and a pool that
    // grew long would make a minute cover a fraction of the inputs another seed covers.
    if (input.size() > maxLength) continue;
    run(input);
    ++runs;
    inputBytes += input.size();
    if (pool.size() < 256 && rng() % 16 == 0) pool.emplace_back(std::move(input));
  }
  current = nullptr;
  // Processor time and input size make runs of one minute comparable: beside other work the
  // run gets only part of its minute, and the seed decides how large the pool's inputs grow
  // (the pool stops growing after its first few thousand runs): from one seed to another the
  // runs of a minute differ up to twofold.
  const double processorSeconds = static_cast<double>(std::clock() - startClock) / CLOCKS_PER_SEC;
  const double wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "standalone fuzz driver: " << runs << " runs of "
            << inputBytes / std::max<std::uint64_t>(runs, 1) << " bytes on average in "
            << std::fixed << std::setprecision(1) << wallSeconds << " s, " << processorSeconds
            << " s of processor time, no findings\n";
  return 0;
}
