/*
 * Turns JSON text into a Json tree in two stages: simdjson parses the text, then a recursive walk
 * copies its elements into Json values. If either stage fails, the same text goes to nlohmann's
 * parser, whose answer is final. Large arrays are filled by TBB tasks that each write to different
 * slots.
 */
#include "core/base/json_document.hpp"

#include <simdjson.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <atomic>
#include <vector>

namespace quorvale {

namespace {

constexpr std::size_t parallelArraySize = 512;

// Returns false as soon as a getter or a nested value fails, which can leave `out` half built; the
// caller must then discard it.
bool convert(simdjson::dom::element element, Json& out) {
  using simdjson::dom::element_type;
  switch (element.type()) {
    case element_type::OBJECT: {
      out = Json::object();
      auto& object = out.get_ref<Json::object_t&>();
      simdjson::dom::object fields;
      if (element.get(fields) != simdjson::SUCCESS) return false;
      for (auto field : fields) {
        Json value;
        if (!convert(field.value, value)) return false;
        // The last of repeated keys wins, as with the reference parser.
        object.insert_or_assign(std::string(field.key), std::move(value));
      }
      return true;
    }
    case element_type::ARRAY: {
      simdjson::dom::array array;
      if (element.get(array) != simdjson::SUCCESS) return false;
      const std::size_t size = array.size();
      out = Json::array();
      auto& elements = out.get_ref<Json::array_t&>();
      // The slots exist before any child is converted, so the vector never reallocates while tasks
      // hold references into it.
      elements.resize(size);
      if (size < parallelArraySize) {
        std::size_t i = 0;
        for (auto child : array)
          if (!convert(child, elements[i++])) return false;
        return true;
      }
      // A simdjson array can only be walked forwards, so its children are gathered first to let
      // each task reach them by index.
      std::vector<simdjson::dom::element> children;
      children.reserve(size);
      for (auto child : array) children.push_back(child);
      // Several tasks may report a failure at once, hence the atomic. A failure doesn't stop the
      // other tasks; it only makes the whole array fail.
      std::atomic<bool> ok = true;
      tbb::parallel_for(tbb::blocked_range<std::size_t>(0, size, 64), [&](const auto& range) {
        for (std::size_t i = range.begin(); i != range.end(); ++i)
          if (!convert(children[i], elements[i])) ok = false;
      });
      return ok;
    }
    case element_type::STRING: {
      std::string_view text;
      if (element.get(text) != simdjson::SUCCESS) return false;
      out = std::string(text);
      return true;
    }
    case element_type::INT64: {
      std::int64_t value = 0;
      if (element.get(value) != simdjson::SUCCESS) return false;
      out = value;
      return true;
    }
    // Only whole numbers above the signed 64-bit maximum arrive here, such as
    // 18446744073709551615; a 1 arrives as INT64.
    case element_type::UINT64: {
      std::uint64_t value = 0;
      if (element.get(value) != simdjson::SUCCESS) return false;
      out = value;
      return true;
    }
    case element_type::DOUBLE: {
      double value = 0;
      if (element.get(value) != simdjson::SUCCESS) return false;
      out = value;
      return true;
    }
    case element_type::BOOL: {
      bool value = false;
      if (element.get(value) != simdjson::SUCCESS) return false;
      out = value;
      return true;
    }
    case element_type::NULL_VALUE:
      out = nullptr;
      return true;
  }
  return false;
}

}  // namespace

std::optional<Json> parseJsonDocument(std::string_view text) {
  {
    // The parser keeps its buffers between documents of one thread: a project is read again
    // and again (open, revert, the self-checks), and fresh buffers cost page faults.
    thread_local simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(text.data(), text.size()).get(root) == simdjson::SUCCESS) {
      Json out;
      if (convert(root, out)) return out;
    }
  }
  // With exceptions off, bad text gives a discarded value, which becomes an empty result below.
  Json json = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return std::nullopt;
  return json;
}

}  // namespace quorvale
