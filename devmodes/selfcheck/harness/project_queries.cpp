/*
 * Reads short facts back out of a project or its lists of clips and assets. The functions keep no
 * state and return copies, so a result stays valid after the project changes.
 */
#include "devmodes/selfcheck/harness/project_queries.hpp"

#include <algorithm>
#include <string_view>

namespace quorvale::selfcheck {

namespace {
// The search resumes where the piece was cut, because the following text has moved there:
// "a.jpg.jpg" becomes "a.jpg" and then "a". The piece must not be empty, or the loop would never
// end.
void removeAll(std::string& text, std::string_view piece) {
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at))
    text.erase(at, piece.size());
}
}  // namespace

std::vector<std::string> clipNumbers(const Project& project) {
  const auto assets = project.assetsByID();
  std::vector<std::string> numbers;
  numbers.reserve(project.clips.size());
  for (const Clip& clip : project.clips) {
    const auto found = assets.find(clip.assetID);
    if (found == assets.end()) {
      // The placeholder keeps one entry per clip, so positions still match the timeline.
      numbers.emplace_back("?");
      continue;
    }
    std::string name = found->second.fileName;
    // Matching is case-sensitive: "Sunrise 005.jpg" becomes "005", but "Sunrise 012.JPG" keeps its
    // ending.
    removeAll(name, ".jpg");
    removeAll(name, "Sunrise ");
    numbers.push_back(std::move(name));
  }
  return numbers;
}

bool containsClipID(const std::vector<Clip>& clips, const Uuid& id) {
  return std::any_of(clips.begin(), clips.end(), [&](const Clip& c) { return c.id == id; });
}

bool noClipHasTransition(const std::vector<Clip>& clips) {
  return std::none_of(clips.begin(), clips.end(),
                      [](const Clip& c) { return c.transitionOut.has_value(); });
}

std::vector<Clip> clipsWithTransition(const std::vector<Clip>& clips) {
  std::vector<Clip> out;
  std::copy_if(clips.begin(), clips.end(), std::back_inserter(out),
               [](const Clip& c) { return c.transitionOut.has_value(); });
  return out;
}

std::vector<std::string> assetFileNames(const std::vector<MediaAsset>& assets) {
  std::vector<std::string> names;
  names.reserve(assets.size());
  for (const MediaAsset& asset : assets) names.push_back(asset.fileName);
  return names;
}

}  // namespace quorvale::selfcheck
