/*
 * Builds each text from its arguments alone; names and paths in errors and lists pass through one
 * escaping function, while index names and descriptions go in as they are.
 */
#include "devmodes/snapshots/snapshot_text.hpp"

#include <cstdio>

namespace quorvale::devmodes::snapshots {

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

std::string cannotCapture(std::string_view name) {
  return "cannotCapture(" + quoted(name) + ")";
}

std::string liveSwitchDiffers(std::int64_t count) {
  return "liveSwitchDiffers(" + std::to_string(count) + ")";
}

std::string quotedList(const std::vector<std::string>& paths) {
  std::string out = "[";
  for (std::size_t i = 0; i < paths.size(); ++i) out += (i > 0 ? ", " : "") + quoted(paths[i]);
  return out + "]";
}

std::string rectText(const QRectF& rect) {
  // A negative side moves the origin: x 310 with width -300 becomes x 10 with width 300.
  const QRectF r = rect.normalized();
  char text[160];
  // Position and size round separately: x 10.4 and width 10.4 print as 10 and 10, though the right
  // edge is 20.8.
  std::snprintf(text, sizeof text, "(%.0f, %.0f, %.0f \u00d7 %.0f)", r.x(), r.y(), r.width(),
                r.height());
  return text;
}

std::string indexText(const std::vector<IndexEntry>& entries) {
  std::string text;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) text += '\n';
    text += entries[i].name + ".png \u2014 " + entries[i].description;
  }
  return text + '\n';
}

}  // namespace quorvale::devmodes::snapshots
