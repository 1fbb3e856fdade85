#include "app/sheets/export_sheet.hpp"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <fmt/format.h>

#include "app/kit/choice_controls.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/symbol_view.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/platform/show_in_folder.hpp"
#include "app/sheets/export_sheet_texts.hpp"
#include "app/workspace/export_notifier.hpp"
#include "app/workspace/workspace.hpp"
#include "core/base/byte_count_text.hpp"
#include "core/timeline/duration_input.hpp"

namespace quorvale::app {

namespace export_settings_edits {

ExportSettings withContainer(ExportSettings settings, ExportContainer container) {
  settings.container = container;
  if (container != ExportContainer::gif && !settings.containerSupportsCodec()) {
    settings.codec = VideoCodec::h264;
  }
  return settings;
}

ExportSettings withCodec(ExportSettings settings, VideoCodec codec) {
  settings.codec = codec;
  if (settings.container == ExportContainer::gif || !settings.containerSupportsCodec()) {
    settings.container = containers(codec).front();
  }
  return settings;
}

}  // namespace export_settings_edits

namespace {

using namespace export_texts;
namespace edits = export_settings_edits;

QString q(const std::string& text) { return QString::fromStdString(text); }

QLabel* label(const QString& name, double points, QColor colour, bool bold = false) {
  auto* l = new QLabel;
  l->setObjectName(name);
  l->setFont(KitFonts::font(l, currentSizes().font(points),
                            bold ? FontWeight::semibold : FontWeight::regular));
  QPalette palette = l->palette();
  palette.setColor(QPalette::WindowText, colour);
  l->setPalette(palette);
  return l;
}

QWidget* separator() {
  auto* line = new QWidget;
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, Theme::separator);
  line->setPalette(palette);
  return line;
}

// The bar of the progress page: a capsule filled up to the share done, never thinner than its
// own roundness, muted while the export is being cancelled.
class ThemedProgressBar : public QWidget {
 public:
  ThemedProgressBar() {
    setFixedHeight(8);
    setObjectName(QStringLiteral("exportProgressBar"));
    setAccessibleName(QStringLiteral("Export progress"));
  }
  void set(double fraction, bool dimmed) {
    if (fraction == fraction_ && dimmed == dimmed_) return;
    fraction_ = fraction;
    dimmed_ = dimmed;
    update();
  }
  bool dimmed() const { return dimmed_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF all = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = all.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::background);
    painter.drawRoundedRect(all, radius, radius);
    double share = std::isnan(fraction_) ? 0.0 : std::clamp(fraction_, 0.0, 1.0);
    QRectF front = all;
    front.setWidth(std::max(6.0, all.width() * share));
    painter.setBrush(dimmed_ ? Theme::textTertiary : Theme::accent);
    painter.drawRoundedRect(front, radius, radius);
    painter.setPen(QPen(Theme::separator, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(all, radius, radius);
  }

 private:
  double fraction_ = 0;
  bool dimmed_ = false;
};

// The film symbol in a 16:10 frame where the preview picture goes.
QWidget* previewFrame(int width) {
  auto* frame = new QWidget;
  frame->setObjectName(QStringLiteral("exportPreview"));
  frame->setAttribute(Qt::WA_StyledBackground);
  frame->setAccessibleName(QStringLiteral("Preview of the frame at the playhead"));
  auto* layout = new QVBoxLayout(frame);
  layout->addWidget(new SymbolView("film", currentSizes().font(22), Theme::textTertiary), 0,
                    Qt::AlignCenter);
  frame->setFixedSize(width, static_cast<int>(std::round(width / 1.6)));
  frame->setStyleSheet(QStringLiteral("#exportPreview { background: %1; border: 1px solid %2;"
                                      " border-radius: 5px; }")
                           .arg(Theme::background.name(), Theme::separator.name()));
  return frame;
}

QWidget* row(const QString& title, QWidget* content) {
  auto* w = new QWidget;
  auto* layout = new QHBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  QLabel* name = label({}, 11, Theme::textSecondary);
  name->setText(title);
  name->setFixedWidth(currentSizes().length(84));
  layout->addWidget(name);
  layout->addWidget(content);
  layout->addStretch();
  w->setMinimumHeight(currentSizes().length(24));
  return w;
}

QWidget* hstack(std::initializer_list<QWidget*> widgets) {
  auto* w = new QWidget;
  auto* layout = new QHBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  for (QWidget* child : widgets) layout->addWidget(child);
  return w;
}

constexpr std::array<VideoCodec, 4> codecs{VideoCodec::h264, VideoCodec::hevc,
                                           VideoCodec::proRes422, VideoCodec::proRes4444};
constexpr std::array<ExportContainer, 3> containerOrder{ExportContainer::mp4, ExportContainer::mov,
                                                        ExportContainer::gif};
constexpr std::array<double, 4> scales{1.0, 0.75, 0.5, 0.25};

template <class T, std::size_t N>
Mixed<int> indexOf(const std::array<T, N>& options, const T& value) {
  for (std::size_t i = 0; i < N; ++i) {
    if (options[i] == value) return Mixed<int>::uniform(static_cast<int>(i));
  }
  return Mixed<int>::none();
}

}  // namespace

ExportSheet::ExportSheet(Workspace& workspace, QWidget* parent)
    : QDialog(parent), workspace_(workspace), settings_(workspace.project().exportSettings) {
  setObjectName(QStringLiteral("exportSheet"));
  setWindowModality(Qt::WindowModal);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Theme::panel);
  setPalette(palette);
  setFixedWidth(currentSizes().length(700));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget;
  header->setAutoFillBackground(true);
  QPalette raised = header->palette();
  raised.setColor(QPalette::Window, Theme::raised);
  header->setPalette(raised);
  header->setFixedHeight(currentSizes().length(48));
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(20, 0, 20, 0);
  headerRow->setSpacing(10);
  title_ = label(QStringLiteral("exportTitle"), 15, Theme::textPrimary, true);
  subtitle_ = label(QStringLiteral("exportSubtitle"), 11, Theme::textSecondary);
  headerRow->addWidget(title_);
  headerRow->addStretch();
  headerRow->addWidget(subtitle_);
  column->addWidget(header);
  column->addWidget(separator());

  pages_ = new QStackedWidget;
  buildSettingsPage();
  buildProgressPage();
  buildFinishedPage();
  buildFailedPage();
  column->addWidget(pages_);
  column->addWidget(separator());
  buildFooter();

  ExportSession& session = workspace_.exportSession();
  connect(&session, &ExportSession::phaseChanged, this, &ExportSheet::refreshPhase);
  connect(&session, &ExportSession::cancelledNoteChanged, this, &ExportSheet::refreshPhase);
  connect(&session, &ExportSession::keepsComputerAwakeChanged, this, &ExportSheet::refreshPhase);
  connect(&session, &ExportSession::progressChanged, this, &ExportSheet::refreshProgress);
  // The session names its destination and settings just after it turns to exporting.
  connect(&session, &ExportSession::destinationChanged, this, &ExportSheet::refreshHeader);
  connect(&session, &ExportSession::settingsChanged, this, &ExportSheet::refreshProgress);
  connect(&workspace_, &Workspace::projectChanged, this, [this] {
    reestimate();
    refreshHeader();
  });
  connect(&workspace_, &Workspace::missingAssetIDsChanged, this, &ExportSheet::reestimate);
  connect(&workspace_.editor(), &EditorState::isExportPresentedChanged, this, [this] {
    if (!workspace_.editor().isExportPresented() && isVisible()) done(QDialog::Rejected);
  });
  connect(this, &QDialog::finished, this, [this] { workspace_.editor().setExportPresented(false); });

  reestimate();
  refreshPhase();
}

// --- Settings page ------------------------------------------------------------------------------

void ExportSheet::buildSettingsPage() {
  settingsPage_ = new QWidget;
  auto* page = new QHBoxLayout(settingsPage_);
  page->setContentsMargins(20, 20, 20, 20);
  page->setSpacing(22);
  page->setAlignment(Qt::AlignTop);

  const int left = currentSizes().length(250);
  auto* leftColumn = new QVBoxLayout;
  leftColumn->setContentsMargins(0, 0, 0, 0);
  leftColumn->setSpacing(14);
  leftColumn->addWidget(previewFrame(left));
  auto* estimate = new QVBoxLayout;
  estimate->setSpacing(6);
  QLabel* heading = label({}, 9.5, Theme::textTertiary, true);
  heading->setText(QStringLiteral("ESTIMATE"));
  estimate->addWidget(heading);
  estimatedSize_ = label(QStringLiteral("estimatedSize"), 22, Theme::textPrimary, true);
  estimate->addWidget(estimatedSize_);
  for (QLabel** line : {&lengthLine_, &sizeLine_, &rateLine_, &audioLine_}) {
    *line = label({}, 11, Theme::textSecondary);
    estimate->addWidget(*line);
  }
  lengthLine_->setObjectName(QStringLiteral("estimateLength"));
  sizeLine_->setObjectName(QStringLiteral("estimateSize"));
  rateLine_->setObjectName(QStringLiteral("estimateRate"));
  audioLine_->setObjectName(QStringLiteral("estimateAudio"));
  leftColumn->addLayout(estimate);
  leftColumn->addStretch();
  auto* leftWidget = new QWidget;
  leftWidget->setLayout(leftColumn);
  leftWidget->setFixedWidth(left);
  page->addWidget(leftWidget, 0, Qt::AlignTop);

  auto* form = new QVBoxLayout;
  form->setSpacing(10);
  form->setAlignment(Qt::AlignTop);

  format_ = new SegmentedPicker(QStringLiteral("Format"),
                                {QStringLiteral("MP4"), QStringLiteral("QuickTime"),
                                 QStringLiteral("GIF")});
  format_->setObjectName(QStringLiteral("Format"));
  format_->onSelect = [this](int i) {
    setSettings(edits::withContainer(settings_, containerOrder.at(static_cast<std::size_t>(i))));
  };
  form->addWidget(row(QStringLiteral("Format"), format_));

  codec_ = new InspectorMenu(QStringLiteral("Codec"),
                             {{QStringLiteral("H.264 — most compatible"),
                               QStringLiteral("HEVC (H.265) — smaller files")},
                              {QStringLiteral("Apple ProRes 422 — for editing"),
                               QStringLiteral("Apple ProRes 4444 — highest quality")}});
  codec_->setObjectName(QStringLiteral("Codec"));
  codec_->onSelect = [this](int i) {
    setSettings(edits::withCodec(settings_, codecs.at(static_cast<std::size_t>(i))));
  };
  codecRow_ = row(QStringLiteral("Codec"), codec_);
  form->addWidget(codecRow_);

  resolution_ = new SegmentedPicker(QStringLiteral("Resolution"),
                                    {QStringLiteral("100%"), QStringLiteral("75%"),
                                     QStringLiteral("50%"), QStringLiteral("25%")});
  resolution_->setObjectName(QStringLiteral("Resolution"));
  resolution_->onSelect = [this](int i) {
    ExportSettings next = settings_;
    next.scale = scales.at(static_cast<std::size_t>(i));
    setSettings(next);
  };
  outputSize_ = label(QStringLiteral("outputSize"), 11, Theme::textSecondary);
  outputSize_->setFixedWidth(currentSizes().length(84));
  form->addWidget(row(QStringLiteral("Size"), hstack({resolution_, outputSize_})));

  quality_ = new SegmentedPicker(QStringLiteral("Quality"),
                                 {QStringLiteral("Low"), QStringLiteral("Medium"),
                                  QStringLiteral("High"), QStringLiteral("Custom")});
  quality_->setObjectName(QStringLiteral("Quality"));
  quality_->onSelect = [this](int i) {
    ExportSettings next = settings_;
    switch (i) {
      case 0:
        next.quality = ExportQuality::low();
        break;
      case 1:
        next.quality = ExportQuality::medium();
        break;
      case 2:
        next.quality = ExportQuality::high();
        break;
      default:
        // Seeded with the rate the previous choice would have used.
        next.quality =
            ExportQuality::custom(std::round(estimate_.videoBitsPerSecond / 100000.0) / 10.0);
    }
    setSettings(next);
  };
  proResNote_ = label({}, 10.5, Theme::textTertiary);
  proResNote_->setText(
      QStringLiteral("ProRes keeps constant quality; its data rate follows the frame size."));
  qualityRow_ = row(QStringLiteral("Quality"), hstack({quality_, proResNote_}));
  form->addWidget(qualityRow_);

  loop_ = new SegmentedPicker(QStringLiteral("Loop"),
                              {QStringLiteral("Forever"), QStringLiteral("Play Once")});
  loop_->setObjectName(QStringLiteral("Loop"));
  loop_->onSelect = [this](int i) {
    ExportSettings next = settings_;
    // One play is one pass, no repeat; 0 repeats for ever.
    next.gif.loopCount = i == 0 ? 0 : 1;
    setSettings(next);
  };
  loopRow_ = row(QStringLiteral("Loop"), loop_);
  form->addWidget(loopRow_);

  audio_ = new IconToggle("speaker.wave.2.fill", QStringLiteral("Include the soundtrack"), 28);
  audio_->setObjectName(QStringLiteral("Include the soundtrack"));
  connect(audio_, &QAbstractButton::clicked, this, [this] {
    ExportSettings next = settings_;
    next.includeAudio = !next.includeAudio;
    setSettings(next);
  });
  audioNote_ = label(QStringLiteral("audioNote"), 10.5, Theme::textTertiary);
  audioRow_ = row(QStringLiteral("Audio"), hstack({audio_, audioNote_}));
  form->addWidget(audioRow_);

  warnings_ = new QVBoxLayout;
  warnings_->setSpacing(6);
  warnings_->setContentsMargins(0, 4, 0, 0);
  form->addLayout(warnings_);
  page->addLayout(form, 1);
  pages_->addWidget(settingsPage_);
}

void ExportSheet::setSettings(const ExportSettings& settings) {
  if (settings == settings_) return;
  settings_ = settings;
  reestimate();
}

std::vector<ExportWarning> ExportSheet::shownWarnings() const {
  std::vector<ExportWarning> shown;
  for (const ExportWarning& warning : estimate_.warnings) {
    if (warning.is<ExportWarning::EmptyTimeline>() && workspace_.timeline().count > 0) continue;
    shown.push_back(warning);
  }
  return shown;
}

void ExportSheet::reestimate() {
  estimate_ = ExportEstimator::estimate(workspace_.project(), settings_,
                                        workspace_.missingAssetIDs());
  refreshForm();
}

void ExportSheet::refreshForm() {
  const ExportEstimate& e = estimate_;
  const FrameRate& rate = workspace_.sequence().frameRate;
  estimatedSize_->setText(e.estimatedBytes < 1
                              ? QStringLiteral("—")
                              : QStringLiteral("≈ ") + q(byteCountText(e.estimatedBytes)));
  lengthLine_->setText(lengthText(e.durationSeconds, e.frameCount));
  sizeLine_->setText(frameText(e.outputSize.width, e.outputSize.height));
  rateLine_->setText(
      e.gifFrameRate
          ? q(fmt::format("{} fps GIF ({} sequence)", FrameRate::fpsText(*e.gifFrameRate),
                          rate.description()))
          : q(fmt::format("{} · {:.1f} Mb/s video", rate.description(),
                          e.videoBitsPerSecond / 1'000'000.0)));
  audioLine_->setText(e.includesAudio ? QStringLiteral("With soundtrack")
                                      : QStringLiteral("No audio"));

  const bool gif = settings_.container == ExportContainer::gif;
  format_->setSelection(indexOf(containerOrder, settings_.container));
  codec_->setSelection(indexOf(codecs, settings_.codec));
  resolution_->setSelection(indexOf(scales, settings_.scale.value()));
  outputSize_->setText(frameText(e.outputSize.width, e.outputSize.height));
  const bool bitRate = usesBitRate(settings_.codec);
  quality_->setVisible(bitRate);
  proResNote_->setVisible(!bitRate);
  quality_->setSelection(Mixed<int>::uniform(static_cast<int>(settings_.quality.kind())));
  loop_->setSelection(Mixed<int>::uniform(settings_.gif.loopCount.value() == 0 ? 0 : 1));
  codecRow_->setVisible(!gif);
  qualityRow_->setVisible(!gif);
  audioRow_->setVisible(!gif);
  loopRow_->setVisible(gif);

  const auto& track = workspace_.project().soundtrack;
  const bool usable = track && !track->muted;
  audio_->setEnabled(usable);
  audio_->setState(usable && settings_.includeAudio);
  if (!track) {
    audioNote_->setText(QStringLiteral("No soundtrack in this project"));
  } else if (track->muted) {
    audioNote_->setText(QStringLiteral("The soundtrack is muted"));
  } else if (!settings_.includeAudio) {
    audioNote_->setText(QStringLiteral("Soundtrack left out"));
  } else {
    audioNote_->setText(QStringLiteral("“%1” as %2")
                            .arg(q(track->fileName()), bitRate ? QStringLiteral("AAC 256 kb/s")
                                                               : QStringLiteral("PCM")));
  }

  while (QLayoutItem* item = warnings_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const ExportWarning& warning : shownWarnings()) {
    const QColor colour =
        warning.is<ExportWarning::OfflineMedia>() ? Theme::danger : Theme::accent;
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("exportWarning"));
    strip->setAttribute(Qt::WA_StyledBackground);
    strip->setStyleSheet(QStringLiteral("#exportWarning { background: %1; border: 1px solid %2;"
                                        " border-radius: 5px; }")
                             .arg(Theme::withOpacity(colour, 0.09).name(QColor::HexArgb),
                                  Theme::withOpacity(colour, 0.35).name(QColor::HexArgb)));
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(10, 7, 10, 7);
    layout->setSpacing(8);
    auto* icon = new SymbolView("exclamationmark.triangle.fill", currentSizes().font(11), colour);
    QLabel* text = label(QStringLiteral("warningMessage"), 11, Theme::textPrimary);
    text->setText(q(warning.message()));
    text->setWordWrap(true);
    layout->addWidget(icon);
    layout->addWidget(text, 1);
    if (warning.is<ExportWarning::OfflineMedia>()) {
      auto* fix = new BarButton(QStringLiteral("Relink…"));
      fix->setObjectName(QStringLiteral("Relink…"));
      fix->setAccessibleDescription(
          QStringLiteral("Closes this sheet and opens Relink Offline Media"));
      connect(fix, &QPushButton::clicked, this, [this] {
        Workspace& workspace = workspace_;
        done(QDialog::Rejected);
        workspace.refreshMissingAssets();
        workspace.editor().setRelinkPresented(true);
      });
      layout->addWidget(fix);
    } else if (warning.is<ExportWarning::H264SizeTooLarge>()) {
      auto* fix = new BarButton(QStringLiteral("Use HEVC"));
      fix->setObjectName(QStringLiteral("Use HEVC"));
      fix->setAccessibleDescription(
          QStringLiteral("Switches the codec to HEVC, which encodes larger frames"));
      connect(fix, &QPushButton::clicked, this,
              [this] { setSettings(edits::withCodec(settings_, VideoCodec::hevc)); });
      layout->addWidget(fix);
    }
    warnings_->addWidget(strip);
  }
}

// --- Progress page ------------------------------------------------------------------------------

void ExportSheet::buildProgressPage() {
  progressPage_ = new QWidget;
  auto* page = new QHBoxLayout(progressPage_);
  page->setContentsMargins(20, 20, 20, 20);
  page->setSpacing(22);
  page->addWidget(previewFrame(currentSizes().length(250)), 0, Qt::AlignTop);
  auto* right = new QVBoxLayout;
  right->setSpacing(12);
  right->setAlignment(Qt::AlignTop);
  auto* head = new QHBoxLayout;
  percent_ = label(QStringLiteral("exportPercent"), 28, Theme::textPrimary, true);
  timeLeft_ = label(QStringLiteral("exportTimeLeft"), 12, Theme::textSecondary);
  head->addWidget(percent_);
  head->addStretch();
  head->addWidget(timeLeft_, 0, Qt::AlignBottom);
  right->addLayout(head);
  bar_ = new ThemedProgressBar;
  right->addWidget(bar_);
  auto* figures = new QHBoxLayout;
  figures->setSpacing(18);
  for (auto [name, value] : {std::pair{"FRAMES", &frames_}, std::pair{"SPEED", &speed_},
                             std::pair{"ELAPSED", &elapsed_}}) {
    auto* figure = new QVBoxLayout;
    figure->setSpacing(2);
    QLabel* caption = label({}, 9.5, Theme::textTertiary, true);
    caption->setText(QString::fromLatin1(name));
    *value = label(QStringLiteral("export%1").arg(QString::fromLatin1(name)), 12,
                   Theme::textPrimary);
    figure->addWidget(caption);
    figure->addWidget(*value);
    figures->addLayout(figure);
  }
  figures->addStretch();
  right->addLayout(figures);
  progressSummary_ = label(QStringLiteral("exportSummary"), 11, Theme::textTertiary);
  right->addWidget(progressSummary_);
  notifyRow_ = label(QStringLiteral("notifyWhenDone"), 11, Theme::textSecondary);
  right->addWidget(notifyRow_);
  page->addLayout(right, 1);
  pages_->addWidget(progressPage_);
}

void ExportSheet::refreshProgress() {
  const ExportSession& session = workspace_.exportSession();
  const auto& progress = session.progress();
  const bool cancelling = std::holds_alternative<ExportSession::Cancelling>(session.phase());
  percent_->setText(percentText(progress));
  timeLeft_->setText(timeLeftText(progress, cancelling));
  static_cast<ThemedProgressBar*>(bar_)->set(barFraction(progress), cancelling);
  bar_->setAccessibleDescription(QStringLiteral("%1 percent").arg(accessiblePercent(progress)));
  frames_->setText(framesText(progress));
  speed_->setText(speedText(progress));
  elapsed_->setText(elapsedText(progress));
  progressSummary_->setVisible(session.settings().has_value());
  if (session.settings()) progressSummary_->setText(settingsSummary(*session.settings()));
  const bool allowed =
      ExportNotifier::shared().permission() == ExportNotifier::Permission::allowed;
  notifyRow_->setText(
      allowed ? QStringLiteral("You'll get a notification if you switch to another app.")
              : QStringLiteral(
                    "Switch apps if you like — the taskbar entry asks for attention when it's "
                    "done."));
}

// --- Finished and failed pages ------------------------------------------------------------------

void ExportSheet::buildFinishedPage() {
  finishedPage_ = new QWidget;
  auto* page = new QHBoxLayout(finishedPage_);
  page->setContentsMargins(20, 20, 20, 20);
  page->setSpacing(22);
  page->addWidget(previewFrame(currentSizes().length(250)), 0, Qt::AlignTop);
  auto* right = new QVBoxLayout;
  right->setSpacing(12);
  right->setAlignment(Qt::AlignTop);
  auto* head = new QHBoxLayout;
  head->setSpacing(10);
  head->addWidget(
      new SymbolView("checkmark.circle.fill", currentSizes().font(22), Theme::success));
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  fileName_ = label(QStringLiteral("exportFileName"), 13, Theme::textPrimary, true);
  folder_ = label(QStringLiteral("exportFolder"), 11, Theme::textTertiary);
  names->addWidget(fileName_);
  names->addWidget(folder_);
  head->addLayout(names, 1);
  right->addLayout(head);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(14);
  grid->setVerticalSpacing(6);
  int r = 0;
  for (const char* name : {"Size", "Length", "Frame", "Format", "Audio", "Took"}) {
    QLabel* caption = label({}, 11, Theme::textSecondary);
    caption->setText(QString::fromLatin1(name));
    QLabel* value = label(QStringLiteral("fact.%1").arg(QString::fromLatin1(name)), 11.5,
                          Theme::textPrimary);
    grid->addWidget(caption, r, 0);
    grid->addWidget(value, r, 1);
    facts_.push_back(value);
    ++r;
  }
  grid->setColumnStretch(1, 1);
  right->addLayout(grid);
  page->addLayout(right, 1);
  pages_->addWidget(finishedPage_);
}

void ExportSheet::buildFailedPage() {
  failedPage_ = new QWidget;
  failedPage_->setMinimumHeight(currentSizes().length(200));
  auto* page = new QHBoxLayout(failedPage_);
  page->setContentsMargins(24, 24, 24, 24);
  page->setSpacing(14);
  page->addWidget(new SymbolView("exclamationmark.triangle.fill", currentSizes().font(26),
                                 Theme::danger),
                  0, Qt::AlignTop);
  auto* right = new QVBoxLayout;
  right->setSpacing(10);
  right->setAlignment(Qt::AlignTop);
  message_ = label(QStringLiteral("exportFailure"), 13, Theme::textPrimary, true);
  message_->setWordWrap(true);
  message_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  right->addWidget(message_);
  auto* tryColumn = new QVBoxLayout;
  tryColumn->setSpacing(4);
  QLabel* heading = label({}, 9.5, Theme::textTertiary, true);
  heading->setText(QStringLiteral("WHAT TO TRY"));
  suggestion_ = label(QStringLiteral("exportSuggestion"), 12, Theme::textSecondary);
  suggestion_->setWordWrap(true);
  tryColumn->addWidget(heading);
  tryColumn->addWidget(suggestion_);
  right->addLayout(tryColumn);
  nothingWritten_ = label(QStringLiteral("exportNothingWritten"), 11, Theme::textTertiary);
  right->addWidget(nothingWritten_);
  page->addLayout(right, 1);
  pages_->addWidget(failedPage_);
}

// --- Footer and phases --------------------------------------------------------------------------

void ExportSheet::buildFooter() {
  auto* footer = new QWidget;
  footer->setAutoFillBackground(true);
  QPalette raised = footer->palette();
  raised.setColor(QPalette::Window, Theme::raised);
  footer->setPalette(raised);
  footer->setFixedHeight(currentSizes().length(52));
  auto* layout = new QHBoxLayout(footer);
  layout->setContentsMargins(20, 0, 20, 0);
  layout->setSpacing(8);
  auto button = [this](const QString& title, bool prominent) {
    auto* b = new BarButton(title, prominent, this);
    b->setObjectName(title);
    b->setAutoDefault(false);
    return b;
  };
  reveal_ = button(QStringLiteral("Show in Folder"), false);
  open_ = button(QStringLiteral("Open"), false);
  footerNote_ = label(QStringLiteral("exportFooterNote"), 11, Theme::textSecondary);
  cancel_ = button(QStringLiteral("Cancel"), false);
  export_ = button(QStringLiteral("Export…"), true);
  export_->setAccessibleDescription(QStringLiteral("Choose where to save the movie, then export"));
  cancelExport_ = button(QStringLiteral("Cancel Export"), false);
  done_ = button(QStringLiteral("Done"), true);
  close_ = button(QStringLiteral("Close"), false);
  back_ = button(QStringLiteral("Back to Settings"), true);
  layout->addWidget(reveal_);
  layout->addWidget(open_);
  layout->addWidget(footerNote_);
  layout->addStretch();
  for (BarButton* b : {cancel_, export_, cancelExport_, done_, close_, back_}) {
    layout->addWidget(b);
  }
  static_cast<QVBoxLayout*>(this->layout())->addWidget(footer);

  connect(cancel_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(export_, &QPushButton::clicked, this,
          [this] { workspace_.presentExportPanel(settings_); });
  connect(cancelExport_, &QPushButton::clicked, this,
          [this] { workspace_.exportSession().cancel(); });
  connect(reveal_, &QPushButton::clicked, this, &ExportSheet::showInFolder);
  connect(open_, &QPushButton::clicked, this, &ExportSheet::openResult);
  for (BarButton* b : {done_, close_}) {
    connect(b, &QPushButton::clicked, this, [this] {
      workspace_.exportSession().reset();
      done(QDialog::Accepted);
    });
  }
  connect(back_, &QPushButton::clicked, this, [this] { workspace_.exportSession().reset(); });
}

void ExportSheet::refreshHeader() {
  const ExportSession& session = workspace_.exportSession();
  title_->setText(title(session.phase(), session.destination()));
  const SequenceSettings& sequence = workspace_.sequence();
  subtitle_->setText(subtitle(workspace_.documentName(), sequence.width.value(),
                              sequence.height.value(), sequence.frameRate,
                              workspace_.timeline().totalFrames));
}

void ExportSheet::refreshPhase() {
  const ExportSession& session = workspace_.exportSession();
  const ExportSession::Phase& phase = session.phase();
  refreshHeader();
  const bool idle = std::holds_alternative<ExportSession::Idle>(phase);
  const bool busy = session.isBusy();
  const auto* finished = std::get_if<ExportSession::Finished>(&phase);
  const auto* failed = std::get_if<ExportSession::Failed>(&phase);

  cancel_->setVisible(idle);
  export_->setVisible(idle);
  export_->setEnabled(workspace_.timeline().count > 0);
  cancelExport_->setVisible(busy);
  cancelExport_->setEnabled(std::holds_alternative<ExportSession::Exporting>(phase));
  cancelExport_->setText(std::holds_alternative<ExportSession::Cancelling>(phase)
                             ? QStringLiteral("Cancelling…")
                             : QStringLiteral("Cancel Export"));
  reveal_->setVisible(finished != nullptr);
  open_->setVisible(finished != nullptr);
  done_->setVisible(finished != nullptr);
  close_->setVisible(failed != nullptr);
  back_->setVisible(failed != nullptr);

  if (idle && session.cancelledNote()) {
    footerNote_->setText(QStringLiteral("✕ Export cancelled — nothing was saved."));
  } else if (busy && session.keepsComputerAwake()) {
    footerNote_->setText(QStringLiteral("☾ Your computer won't sleep until the export finishes."));
  } else {
    footerNote_->clear();
  }
  footerNote_->setVisible(!footerNote_->text().isEmpty());

  if (idle) {
    pages_->setCurrentWidget(settingsPage_);
  } else if (busy) {
    refreshProgress();
    pages_->setCurrentWidget(progressPage_);
  } else if (finished != nullptr) {
    const ExportResult& result = finished->result;
    fileName_->setText(QString::fromStdString(result.url.filename().string()));
    const QString folder = QDir::toNativeSeparators(
        QString::fromStdString(result.url.parent_path().string()));
    const QString home = QDir::homePath();
    folder_->setText(folder.startsWith(home + QLatin1Char('/')) || folder == home
                         ? QLatin1Char('~') + folder.mid(home.size())
                         : folder);
    facts_[0]->setText(q(byteCountText(result.fileSize)));
    facts_[1]->setText(lengthText(result.durationSeconds, result.frameCount));
    facts_[2]->setText(frameText(result.size.width, result.size.height));
    facts_[3]->setText(session.settings() ? settingsSummary(*session.settings()) : QString());
    facts_[4]->setText(result.hasAudio ? QStringLiteral("Soundtrack included")
                                       : QStringLiteral("None"));
    facts_[5]->setText(tookText(result.elapsedSeconds, result.frameCount));
    pages_->setCurrentWidget(finishedPage_);
  } else if (failed != nullptr) {
    message_->setText(failed->message);
    suggestion_->setText(failed->suggestion);
    nothingWritten_->setVisible(session.destination().has_value());
    if (session.destination()) nothingWritten_->setText(nothingWrittenNote(*session.destination()));
    pages_->setCurrentWidget(failedPage_);
  }
  // Only the shown page takes part in the sheet's height.
  for (int i = 0; i < pages_->count(); ++i) {
    QWidget* page = pages_->widget(i);
    page->setSizePolicy(QSizePolicy::Preferred, page == pages_->currentWidget()
                                                    ? QSizePolicy::Preferred
                                                    : QSizePolicy::Ignored);
  }
  pages_->adjustSize();
  adjustSize();
}

void ExportSheet::showInFolder() {
  const auto* finished = std::get_if<ExportSession::Finished>(&workspace_.exportSession().phase());
  if (finished != nullptr) ShowInFolder::shared().show({finished->result.url});
}

void ExportSheet::openResult() {
  const auto* finished = std::get_if<ExportSession::Finished>(&workspace_.exportSession().phase());
  if (finished == nullptr) return;
  QDesktopServices::openUrl(
      QUrl::fromLocalFile(QString::fromStdString(finished->result.url.string())));
}

// --- Keys and closing ---------------------------------------------------------------------------

void ExportSheet::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Escape) {
    for (BarButton* b : {cancel_, cancelExport_, close_}) {
      if (b->isVisible() && b->isEnabled()) {
        b->click();
        break;
      }
    }
    event->accept();
    return;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    for (BarButton* b : {export_, done_, back_}) {
      if (b->isVisible() && b->isEnabled()) {
        b->click();
        break;
      }
    }
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void ExportSheet::reject() {
  // A running export keeps its sheet: the footer's Cancel Export is the way out.
  if (workspace_.exportSession().isBusy()) return;
  QDialog::reject();
}

void ExportSheet::closeEvent(QCloseEvent* event) {
  if (workspace_.exportSession().isBusy()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace quorvale::app
