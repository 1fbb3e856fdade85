#pragma once

// The small measuring tools of the performance phase: the clock, the median and the timing
// text of a list of durations, the process's resident memory, the window update that ends
// every timed action, and the scan of the photo folder.

#include <QWidget>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::devmodes::perf {

using Durations = std::vector<double>;  // seconds, in the order taken

// The steady clock in seconds.
inline double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The element at count / 2 of the sorted list (the upper middle one for an even count); 0
// for an empty list.
double median(Durations values);
// "median %.1f ms, max %.1f ms", both 0.0 for an empty list; C-locale digits.
std::string timingText(const Durations& values);

// The resident set of a /proc/<pid>/status text in MiB; -1 when it has no readable VmRSS.
double residentMiBOf(std::string_view statusText);
// This process's resident set in MiB, -1 when it can't be read.
double memoryFootprintMB();

// Lays out what asked for it, then paints and flushes what the window has pending, before
// the clock is read again.
void updateWindow(QWidget& window);

// The folder's JPEG files (".jpg" or ".jpeg" in any case), not those of subfolders, in
// natural order of their names; empty when the folder can't be listed.
std::vector<std::filesystem::path> scanPhotos(const std::filesystem::path& folder);

// A whole number in the current locale's grouped form ("1,000" in English).
std::string groupedCount(std::int64_t count);

// Whether the profiling stretch runs in the pass of `size`: the value names it exactly, in
// plain decimal digits.
bool profiles(const std::optional<std::string>& profileValue, std::int64_t size);

}  // namespace quorvale::devmodes::perf
