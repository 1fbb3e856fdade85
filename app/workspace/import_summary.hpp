#pragma once

// What one import did, as the status line and the developer modes read it.

#include <cstdint>
#include <string>
#include <vector>

namespace quorvale::app {

struct ImportSummary {
  std::int64_t added = 0;            // new photos put into the bin
  std::int64_t addedToTimeline = 0;  // clips inserted on the timeline
  std::int64_t duplicates = 0;       // files already in the project
  std::int64_t unsupported = 0;      // files that are not photos the importer reads
  std::int64_t failed = 0;           // photos whose metadata could not be read
  // New photos whose file turned out, once decoded, to hold no picture that can be read (cut
  // short or damaged): in the bin, but shown nowhere. Only found after the import, when their
  // thumbnails decode, so the import's message is told again with them.
  std::int64_t damaged = 0;
  // The names of the files counted as failed, in the order they were met.
  std::vector<std::string> failedNames = {};

  // "Imported 12 images · 3 already in the project · 1 not images · 1 unreadable: a.jpg": only
  // the counts above 0 after the first part, the unreadable files named.
  std::string message() const;
  // "a.jpg", "a.jpg, b.jpg and c.jpg", or the first few and "and 4 more".
  std::string failedList() const;

  bool operator==(const ImportSummary&) const = default;
};

// The warning for files that exist but that the process may not read: on Linux that is their
// permissions, so that is what it names.
std::string unreadableFilesWarning(const ImportSummary& summary, std::int64_t unreadable);

}  // namespace quorvale::app
