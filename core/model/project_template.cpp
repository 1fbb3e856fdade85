#include "core/model/project_template.hpp"

namespace quorvale {

SequenceSettings sequenceSettings(ProjectTemplate t, std::int64_t width, std::int64_t height) {
  SequenceSettings s;
  s.width = width;
  s.height = height;
  s.defaultTransition = Transition{TransitionKind::crossDissolve, 15, Direction::left};
  s.autoMotionAmount = 0.4;
  s.fadeInFrames = 0;
  s.fadeOutFrames = 0;
  switch (t) {
    case ProjectTemplate::timelapse:
    case ProjectTemplate::stopMotion:
      s.frameRate = StandardRates::fps24;
      s.defaultClipFrames = t == ProjectTemplate::timelapse ? 1 : 2;
      s.defaultFit = t == ProjectTemplate::timelapse ? FitMode::fill : FitMode::fit;
      s.background = Background::color(RGBA::black());
      s.autoTransition = false;
      s.autoMotion = MotionStyle::none;
      break;
    case ProjectTemplate::slideshow:
      s.frameRate = StandardRates::fps30;
      s.defaultClipFrames = 90;  // three seconds at 30 fps
      s.defaultFit = FitMode::fit;
      s.background = Background::blur(0.05, 0.35);
      s.autoTransition = true;
      s.autoMotion = MotionStyle::alternate;
      break;
  }
  return s;
}

FrameRate defaultFrameRate(ProjectTemplate t) {
  return sequenceSettings(t, 1920, 1080).frameRate;
}

Project makeProject(ProjectTemplate t, std::int64_t width, std::int64_t height) {
  Project project;  // no assets, clips, soundtrack, overlays or grants
  project.schemaVersion = 1;
  project.sequence = sequenceSettings(t, width, height);
  // Spelled out rather than taken from the defaults of a stored project, which serve another
  // purpose (what a file without export settings reads as).
  ExportSettings& e = project.exportSettings;
  e.container = ExportContainer::mp4;
  e.codec = VideoCodec::h264;
  e.quality = ExportQuality::high();
  e.scale = 1.0;
  e.includeAudio = true;
  e.gif = GIFOptions{15.0, 0};
  return project;
}

}  // namespace quorvale
