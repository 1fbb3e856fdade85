/*
 * Turns raw measurements into the numbers and texts that the performance steps report, and readies
 * what they work on. A step reads the clock, acts, calls updateWindow and reads the clock again;
 * the durations it gathers then go through median and timingText. The memory reading is split in
 * two, so that the parsing can be tested on plain text.
 */
#include "devmodes/selfcheck/perf/perf_tools.hpp"

#include <fmt/format.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <system_error>

#include "devmodes/selfcheck/harness/menu_shortcuts.hpp"

namespace quorvale::devmodes::perf {

namespace fs = std::filesystem;

double median(Durations values) {
  if (values.empty()) return 0;
  // Sorts the by-value copy, so the caller's list keeps the order in which it was taken.
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string timingText(const Durations& values) {
  const double largest = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
  return fmt::format("median {:.1f} ms, max {:.1f} ms", median(values) * 1000, largest * 1000);
}

double residentMiBOf(std::string_view statusText) {
  constexpr std::string_view key = "VmRSS:";
  const std::size_t at = statusText.find(key);
  // Only the first occurrence is considered, and it must begin the text or follow a line break.
  if (at == std::string_view::npos || (at > 0 && statusText[at - 1] != '\n')) return -1;
  std::string_view rest = statusText.substr(at + key.size());
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  std::int64_t kibibytes = 0;
  // from_chars skips no blanks, hence the trimming above, and stops at the first non-digit: "2048
  // kB" reads as 2048 and gives 2.0.
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), kibibytes);
  if (error != std::errc() || end == rest.data()) return -1;
  return static_cast<double>(kibibytes) / 1024.0;
}

double memoryFootprintMB() {
  std::ifstream status("/proc/self/status");
  if (!status) return -1;
  std::ostringstream text;
  // Streams to the end instead of asking for a size, because files under /proc report a size of 0.
  text << status.rdbuf();
  return residentMiBOf(text.str());
}

void updateWindow(QWidget& window) {
  // Layout comes first because moved or resized widgets need painting, which the update request
  // then covers.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  // The window's repaint manager posts one update request for all its dirty widgets; sending
  // it paints them and flushes the backing store in one step.
  QCoreApplication::sendPostedEvents(window.window(), QEvent::UpdateRequest);
}

std::vector<fs::path> scanPhotos(const fs::path& folder) {
  std::vector<fs::path> photos;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return photos;
  for (const fs::directory_entry& entry : entries) {
    // An entry whose type can't be read counts as no directory, so its extension decides.
    if (entry.is_directory(error)) continue;
    std::string extension = entry.path().extension().string();
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // outside ASCII can be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".jpg" || extension == ".jpeg") photos.push_back(entry.path());
  }
  std::stable_sort(photos.begin(), photos.end(), selfcheck::naturalFileOrder);
  return photos;
}

std::string groupedCount(std::int64_t count) {
  return QLocale().toString(static_cast<qlonglong>(count)).toStdString();
}

bool profiles(const std::optional<std::string>& profileValue, std::int64_t size) {
  return profileValue && *profileValue == fmt::format("{}", size);
}

}  // namespace quorvale::devmodes::perf
