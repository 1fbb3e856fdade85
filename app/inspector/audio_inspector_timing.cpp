// The Audio tab's Timing and Fit to Audio sections.

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/inspector/audio_inspector.hpp"
#include "app/inspector/inspector_rows.hpp"
#include "app/inspector/inspector_text.hpp"
#include "app/inspector/section_host.hpp"
#include "app/kit/inspector_note.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/property_row.hpp"
#include "app/kit/slider_field.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"
#include "core/editor/number_input.hpp"

namespace quorvale::app {

namespace {

const QString trimName = QStringLiteral("Trim Soundtrack");
const QString fadeInName = QStringLiteral("Change Audio Fade In");
const QString fadeOutName = QStringLiteral("Change Audio Fade Out");

double secondsOf(std::int64_t frames, const FrameRate& rate) {
  // Both sides are converted to double before dividing, so fractions of a second survive. At
  // 30000/1001, 900 frames give 30.03 s.
  return static_cast<double>(frames) * static_cast<double>(rate.denominator()) /
         static_cast<double>(rate.numerator());
}

QString oneDecimal(double value) {
  return QString::asprintf("%.1f", value);
}

}  // namespace

double AudioInspector::startLimit(const Soundtrack& soundtrack) {
  // A 30 s file gives 29.9. A 0.05 s file would give a negative limit, so the floor of 0.01 keeps
  // the slider's range above zero.
  return std::max(double{soundtrack.durationSeconds} - 0.1, 0.01);
}

double AudioInspector::playableSeconds(const Soundtrack& soundtrack) {
  // A start point past the end, such as 40 s in a 30 s file, counts as nothing left to play.
  return std::max(0.0, double{soundtrack.durationSeconds} - double{soundtrack.trimInSeconds});
}

QString AudioInspector::timingSummary(const Soundtrack& soundtrack) {
  // Fades are left out of the summary, although refreshTimingAndFit() does count them when it
  // decides whether the section differs from its defaults.
  QStringList parts;
  if (soundtrack.trimInSeconds > 0)
    parts << QStringLiteral("from ") + oneDecimal(soundtrack.trimInSeconds) + QStringLiteral(" s");
  if (soundtrack.loop) parts << QStringLiteral("loops");
  return parts.isEmpty() ? QStringLiteral("From the start") : parts.join(QStringLiteral(" · "));
}

QString AudioInspector::lengthNote(double audioSeconds, double videoSeconds, bool loop) {
  const QString a = oneDecimal(audioSeconds), v = oneDecimal(videoSeconds);
  // The order of these checks matters. An empty video is handled first, or very short audio would
  // be said to match it.
  if (videoSeconds == 0)
    return QStringLiteral("Audio ") + a + QStringLiteral(" s after the start point.");
  // Lengths less than 0.05 s apart count as equal, so 10.0 s against 10.04 s matches and is not
  // reported as a difference.
  if (std::abs(audioSeconds - videoSeconds) < 0.05)
    return QStringLiteral("Audio ") + a + QStringLiteral(" s matches the video.");
  // Longer audio is cut whether or not it loops, so the loop flag is looked at only once the audio
  // is known to be shorter.
  if (videoSeconds < audioSeconds)
    return QStringLiteral("Audio %1 s, video %2 s: the audio is cut where the video ends.")
        .arg(a, v);
  if (loop) return QStringLiteral("Audio %1 s repeats to fill the %2 s video.").arg(a, v);
  return QStringLiteral("Audio %1 s ends before the %2 s video. Loop it, or fit the clips to it.")
      .arg(a, v);
}

QString AudioInspector::perClipText(std::int64_t frames, std::int64_t clips,
                                    const FrameRate& rate) {
  // Returning here also avoids dividing by zero when the timeline has no clips.
  if (clips < 1) return QStringLiteral("—");
  const double each = static_cast<double>(frames) / static_cast<double>(clips);
  const double fps =
      static_cast<double>(rate.numerator()) / static_cast<double>(rate.denominator());
  // Clips shorter than one second are given in frames. At 30 fps, 370 frames over 48 clips is 7.7
  // frames each, while 900 over 10 is 90 frames, shown as 3.0 s. Exactly one second is shown in
  // seconds.
  if (fps > each) return qtext(NumberInput::format(each, 1)) + QStringLiteral(" frames");
  return oneDecimal(each / fps) + QStringLiteral(" s");
}

// Called from the constructor between the Level section and the final stretch, because each host
// is added to the shared layout in call order.
void AudioInspector::addTimingAndFit() {
  InspectorSectionOptions timing;
  timing.id = "audio.timing";
  timing.title = QStringLiteral("Timing");
  timing.reset = [this] { workspace_.resetSoundtrackTiming(QStringLiteral("Reset Audio Timing")); };
  timing.content = [this] { return makeTimingRows(); };
  timing_ = new SectionHost(std::move(timing), layout_, this);

  InspectorSectionOptions fit;
  fit.id = "audio.fit";
  fit.title = QStringLiteral("Fit to Audio");
  // Unlike Level and Timing, this section sets no reset action, as it holds no values of its own.
  fit.content = [this] { return makeFitRows(); };
  fit_ = new SectionHost(std::move(fit), layout_, this);
}

SliderField* AudioInspector::makeStartSlider(double limit) {
  SliderFieldOptions options;
  options.hi = limit;
  options.unit = QStringLiteral("s");
  options.decimals = 2;
  auto* slider = new SliderField(QStringLiteral("Start at"), options);
  // The limit is kept on the widget so that refreshTimingAndFit() can tell when the slider was
  // made for another file length.
  slider->setProperty("startLimit", limit);
  wireSliderSteps(slider, workspace_, trimName, [this](double value) {
    workspace_.updateSoundtrack(trimName, [value](Soundtrack& soundtrack) {
      soundtrack.trimInSeconds =
          std::isfinite(value) ? std::max(0.0, std::min(value, startLimit(soundtrack))) : 0.0;
    });
  });
  return slider;
}

QWidget* AudioInspector::makeTimingRows() {
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  const auto& soundtrack = workspace_.project().soundtrack;
  // Without a soundtrack the smallest limit serves as a placeholder; the next refresh with a
  // soundtrack swaps in a slider with the right range.
  auto* start = makeStartSlider(soundtrack ? startLimit(*soundtrack) : 0.01);
  startAt_ = start;
  column->addWidget(start);

  const auto fade = [this](const QString& label, const QString& name, bool in) {
    SliderFieldOptions options;
    options.hi = 10;
    options.unit = QStringLiteral("s");
    options.decimals = 1;
    auto* slider = new SliderField(label, options);
    // The inner function holds its own copies of the name and the fade side, because it runs long
    // after this helper has returned.
    wireSliderSteps(slider, workspace_, name, [this, name, in](double value) {
      // Only the lower bound is enforced here; the upper bound of 10 s comes from the slider's
      // range.
      const double seconds = std::isfinite(value) ? std::max(0.0, value) : 0.0;
      workspace_.updateSoundtrack(name, [seconds, in](Soundtrack& edited) {
        (in ? edited.fadeInSeconds : edited.fadeOutSeconds) = seconds;
      });
    });
    return slider;
  };
  fadeIn_ = fade(QStringLiteral("Fade in"), fadeInName, true);
  fadeOut_ = fade(QStringLiteral("Fade out"), fadeOutName, false);
  column->addWidget(fadeIn_);
  column->addWidget(fadeOut_);

  auto* loop = new IconToggle("repeat", QStringLiteral("Loop Soundtrack"));
  loop->setObjectName(QStringLiteral("inspector.field.Loop Soundtrack"));
  connect(loop, &QAbstractButton::clicked, this, [this] { workspace_.toggleSoundtrackLoop(); });
  loop_ = loop;
  column->addWidget(new PropertyRow(
      QStringLiteral("Loop"),
      toggleWithCaption(loop, rowCaption(QStringLiteral("Repeat until the video ends")))));

  auto* note = new InspectorNote(QString(), "info.circle", Theme::textTertiary);
  lengthNote_ = note;
  column->addWidget(note);

  // The timer fires after the rows have been returned to the section, and does nothing if another
  // refresh has already cleared dirty_. Passing this as the context drops the call if the
  // inspector is destroyed first.
  dirty_ = true;
  QTimer::singleShot(0, this, [this] {
    if (dirty_) refreshNow();
  });
  return rows;
}

QWidget* AudioInspector::makeFitRows() {
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  // The holder starts empty. refreshTimingAndFit() puts the button in it and can later replace
  // that button without moving the note below.
  auto* holder = new QWidget;
  auto* holderLayout = new QVBoxLayout(holder);
  holderLayout->setContentsMargins(0, 0, 0, 0);
  fitHolder_ = holder;
  column->addWidget(holder);
  auto* note = new InspectorNote(QString(), {}, Theme::textTertiary);
  fitNote_ = note;
  column->addWidget(note);
  dirty_ = true;
  QTimer::singleShot(0, this, [this] {
    if (dirty_) refreshNow();
  });
  return rows;
}

void AudioInspector::refreshTimingAndFit(const Soundtrack& soundtrack) {
  const FrameRate rate = workspace_.sequence().frameRate;
  // A fade out of 1 s is the default here, so 0 s counts as a change, while for the start point
  // and the fade in 0 is the unchanged value.
  timing_->setState(timingSummary(soundtrack),
                    soundtrack.trimInSeconds != 0 || soundtrack.fadeInSeconds != 0 ||
                        soundtrack.fadeOutSeconds != 1 || soundtrack.loop);
  fit_->setState(QString(), false);

  // The start slider's range ends just before the file does, so a new file needs a new one.
  const double limit = startLimit(soundtrack);
  // An exact comparison works because both limits come from startLimit(). The parent is needed
  // too, since the swap goes through its layout.
  if (SliderField* start = startAt_.data();
      start && start->property("startLimit").toDouble() != limit && start->parentWidget()) {
    SliderField* fresh = makeStartSlider(limit);
    // replaceWidget() hands back the old layout item, which the caller owns and must delete. The
    // old slider itself is not deleted by this, so it is hidden at once and removed later by the
    // event loop.
    delete start->parentWidget()->layout()->replaceWidget(start, fresh);
    start->hide();
    start->deleteLater();
    // This has to happen before the values are set below, or they would go to the slider being
    // removed.
    startAt_ = fresh;
  }
  if (auto* slider = startAt_.data())
    slider->setValue(Mixed<double>::uniform(soundtrack.trimInSeconds));
  if (auto* slider = fadeIn_.data())
    slider->setValue(Mixed<double>::uniform(soundtrack.fadeInSeconds));
  if (auto* slider = fadeOut_.data())
    slider->setValue(Mixed<double>::uniform(soundtrack.fadeOutSeconds));
  if (auto* toggle = loop_.data()) toggle->setState(soundtrack.loop);

  const double playable = playableSeconds(soundtrack);
  const std::int64_t total = workspace_.index().totalFrames();
  if (auto* note = lengthNote_.data())
    note->setText(lengthNote(playable, secondsOf(total, rate), soundtrack.loop));

  const std::int64_t clips = workspace_.index().clipCount();
  const std::int64_t frames = rate.framesForSeconds(playable);
  // The match is judged in whole frames, the unit the timeline is counted in, so differences in
  // seconds too small to change the frame count are ignored.
  const bool matches = frames == total;
  if (QWidget* holder = fitHolder_.data()) {
    const QString title =
        matches ? QStringLiteral("Clips Match the Audio") : QStringLiteral("Fit Clips to Audio");
    const bool prominent = !matches && clips > 0;
    // Prominence is set when a button is made, so a change of it makes a new one.
    InspectorButton* button = fitButton_.data();
    // Deletion waits for the event loop, so the old button is hidden first to keep two from
    // showing. fitButton_ then points to the new one, and a pointer fetched before the refresh
    // must not be kept.
    if (!button || button->text() != title || button->isProminent() != prominent) {
      if (button) {
        button->hide();
        button->deleteLater();
      }
      button = new InspectorButton(title, "arrow.left.and.right", prominent);
      button->setObjectName(QStringLiteral("inspector.audio.fit"));
      connect(button, &QAbstractButton::clicked, this, [this] { workspace_.fitClipsToAudio(); });
      holder->layout()->addWidget(button);
      fitButton_ = button;
    }
    // Set on every refresh, because the frame count can drop to zero without a change of title or
    // prominence. With the start point past the end, the button stays prominent but can't be
    // clicked.
    button->setEnabled(!matches && clips > 0 && frames >= 1);
  }
  if (auto* note = fitNote_.data()) {
    // For 30 s over 2 clips at 30 fps this reads: Spreads 30.0 s (900 frames) evenly over 2 clips
    // — about 15.0 s each.
    note->setText(clips == 0 ? QStringLiteral("Add clips to the timeline first.")
                             : QStringLiteral("Spreads ") + oneDecimal(playable) +
                                   QStringLiteral(" s (%1 frames) evenly over ").arg(frames) +
                                   (clips == 1 ? QStringLiteral("1 clip")
                                               : groupedCount(clips) + QStringLiteral(" clips")) +
                                   QStringLiteral(" — about ") + perClipText(frames, clips, rate) +
                                   QStringLiteral(" each."));
  }
}

}  // namespace quorvale::app
