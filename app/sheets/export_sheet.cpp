/*
 * Runs the export dialog: it edits its own copy of the project's export settings, shows what they
 * would produce, and follows the workspace's export session to its result. User choices enter
 * through setSettings, which re-estimates and redraws form and warnings. The session's signals
 * lead to refreshPhase, which picks page, footer buttons and focus, and to refreshProgress for the
 * figures. buildContent has to run before any of these, since they write straight into the widgets
 * it creates. Both reestimate and refreshPhase end in fitToContent, because the sheet sets its own
 * height.
 */
#include "app/sheets/export_sheet.hpp"

#include <fmt/format.h>

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/exporting/export_notifier.hpp"
#include "app/kit/accessible_notice.hpp"
#include "app/kit/accessible_progress.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/elided_label.hpp"
#include "app/kit/keyboard_focus.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/sheet_frame.hpp"
#include "app/kit/styled_label.hpp"
#include "app/kit/symbol_view.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/platform/qt_text.hpp"
#include "app/platform/show_in_folder.hpp"
#include "app/sheets/export_form.hpp"
#include "app/sheets/export_preview.hpp"
#include "app/sheets/export_sheet_texts.hpp"
#include "app/workspace/sheet_fit.hpp"
#include "app/workspace/workspace.hpp"
#include "core/base/byte_count_text.hpp"
#include "core/editor/export_settings_edits.hpp"
#include "core/timeline/duration_input.hpp"

namespace quorvale::app {

namespace {

using namespace export_texts;

QLabel* label(const QString& name, double points, QColor colour, bool bold = false,
              FontFace face = FontFace::interface) {
  return styledLabel(points, colour, bold ? FontWeight::semibold : FontWeight::regular, name, face);
}

// The bar of the progress page: a capsule filled up to the share done, never thinner than its
// own roundness, muted while the export is being cancelled; to assistive technology a
// progress bar in whole percent.
class ThemedProgressBar : public QWidget {
 public:
  ThemedProgressBar() {
    setFixedHeight(8);
    setObjectName(QStringLiteral("exportProgressBar"));
    setAccessibleName(QStringLiteral("Export progress"));
    accessible_ = new AccessibleProgress(this);
  }
  // The percentage is passed on before the early return, so it gets through even when the drawn
  // fraction hasn't moved. A repaint needs a new fraction or a change of dimming.
  void set(double fraction, int percent, bool dimmed) {
    accessible_->setPercent(percent);
    if (fraction == fraction_ && dimmed == dimmed_) return;
    fraction_ = fraction;
    dimmed_ = dimmed;
    update();
  }
  bool dimmed() const { return dimmed_; }

 protected:
  // Paints from back to front: the empty track, the filled part, then the outline, which would be
  // covered if it came earlier. The inset of half a unit leaves room for the outline's pen, which
  // is centred on the rectangle's edge.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF all = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = all.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::background);
    painter.drawRoundedRect(all, radius, radius);
    // std::clamp would hand NaN back, so it is turned into 0 first. A fraction of 1.2 fills the
    // bar and no more.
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
  AccessibleProgress* accessible_ = nullptr;
};

// The page area's layout: one page shown at a time, and the area as large as that page. The
// stock stacked layout answers its height for a width with the tallest page, shown or not, so
// a short page (the failed one) would stand in the settings page's height.
class PageLayout : public QStackedLayout {
 public:
  using QStackedLayout::QStackedLayout;
  // A minimum set on the page counts beside its hint. The failed page relies on this: its text
  // alone may ask for less than the height it sets.
  QSize sizeHint() const override {
    QWidget* page = currentWidget();
    return page ? page->sizeHint().expandedTo(page->minimumSize()) : QSize();
  }
  QSize minimumSize() const override {
    QWidget* page = currentWidget();
    return page ? page->minimumSizeHint().expandedTo(page->minimumSize()) : QSize();
  }
  bool hasHeightForWidth() const override {
    QWidget* page = currentWidget();
    return page && page->hasHeightForWidth();
  }
  // The shown page's height at this width, but not below the minimum set on it. With no page the
  // answer is -1, which Qt reads as no height for width.
  int heightForWidth(int width) const override {
    QWidget* page = currentWidget();
    return page ? std::max(page->minimumHeight(), page->heightForWidth(width)) : -1;
  }
};

}  // namespace

// settings_ starts as a copy of the project's export settings. Later project changes re-estimate
// with this copy and don't reload it, so choices made in the open sheet survive them. The order
// counts: buildContent creates the widgets, the signals are connected, the preview is made, and
// only then do reestimate and refreshPhase fill everything in.
ExportSheet::ExportSheet(Workspace& workspace, QWidget* parent)
    : QDialog(parent),
      openFile([](const QUrl& url) { return QDesktopServices::openUrl(url); }),
      workspace_(workspace),
      settings_(workspace.project().exportSettings) {
  setObjectName(QStringLiteral("exportSheet"));
  setWindowTitle(QStringLiteral("Export"));
  setWindowModality(Qt::WindowModal);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // The sheet's height is its content's at its width, set by fitToContent: a minimum taken
  // from the layout would hold the height of the first page and its wrapped lines measured
  // before the sheet had its width.
  outer->setSizeConstraint(QLayout::SetNoConstraint);
  buildContent();

  // Phase, cancelled note and sleep note can change the page or the footer, so they go through
  // refreshPhase. Progress takes the lighter refreshProgress, which leaves page, focus and height
  // alone.
  ExportSession& session = workspace_.exportSession();
  connect(&session, &ExportSession::phaseChanged, this, &ExportSheet::refreshPhase);
  connect(&session, &ExportSession::cancelledNoteChanged, this, &ExportSheet::refreshPhase);
  connect(&session, &ExportSession::keepsComputerAwakeChanged, this, &ExportSheet::refreshPhase);
  connect(&session, &ExportSession::progressChanged, this, &ExportSheet::refreshProgress);
  connect(&ExportNotifier::shared(), &ExportNotifier::permissionChanged, this,
          &ExportSheet::refreshProgress);
  // The session names its destination and settings just after it turns to exporting.
  connect(&session, &ExportSession::destinationChanged, this, &ExportSheet::refreshHeader);
  connect(&session, &ExportSession::settingsChanged, this, &ExportSheet::refreshProgress);
  connect(&workspace_, &Workspace::projectChanged, this, [this] {
    reestimate();
    refreshHeader();
  });
  // The missing assets are an input of the estimate and have a signal of their own.
  connect(&workspace_, &Workspace::missingAssetIDsChanged, this, &ExportSheet::reestimate);
  // The editor's flag and the sheet close each other: clearing the flag elsewhere closes the sheet
  // here, and closing the sheet clears the flag below. QDialog::done hides the sheet before it
  // emits finished, so when the flag's change comes back, isVisible() is false and done is not
  // called a second time.
  connect(&workspace_.editor(), &EditorState::isExportPresentedChanged, this, [this] {
    if (!workspace_.editor().isExportPresented() && isVisible()) done(QDialog::Rejected);
  });
  connect(this, &QDialog::finished, this,
          [this] { workspace_.editor().setExportPresented(false); });

  preview_ = new ExportPreview(workspace_, this);
  connect(preview_, &ExportPreview::imageChanged, this, &ExportSheet::refreshPreview);
  connect(&workspace_, &Workspace::projectChanged, this, &ExportSheet::refreshPreview);
  // The first picture is still to come from the worker. This call gives the frames the sequence's
  // aspect, and the image follows through imageChanged.
  refreshPreview();

  reestimate();
  refreshPhase();
  // Every size and font is taken at the text size of the moment: a new one builds the content
  // again, so a sheet open across the change looks as one opened after it.
  connect(&TextScale::shared(), &TextScale::changed, this, [this] {
    // Deleting content_ destroys the widgets inside it, so both lists of pointers to them are
    // emptied before buildContent fills them again. Left alone they would dangle, and the new
    // facts_ would land behind the old ones, where refreshPhase's indices don't reach. preview_
    // belongs to the sheet and keeps its picture, so nothing is rendered again.
    delete content_;
    previewFrames_.clear();
    facts_.clear();
    buildContent();
    // Shown at once and not when the event loop gets to it, because the calls below ask about
    // visibility and place the focus.
    content_->show();
    refreshPreview();
    reestimate();
    refreshPhase();
    // Rows placed into the shown sheet appear once the event loop gets to them; the sheet fits
    // its page again then.
    QMetaObject::invokeMethod(this, &ExportSheet::refreshPhase, Qt::QueuedConnection);
  });
}

// Creates all that lies below the dialog's own layout and stores it in the members, replacing what
// they pointed to, so earlier content must be gone before a second call. The width is fixed here,
// at 700 scaled to the text size; the height is left to fitToContent. The settings page is added
// first, which makes it the stack's current page until refreshPhase picks another.
void ExportSheet::buildContent() {
  setFixedWidth(currentSizes().length(700));
  content_ = new QWidget;
  layout()->addWidget(content_);
  SheetFrame frame(*content_, {},
                   {.headerHeight = 48,
                    .headerMargins = {20, 0, 20, 0},
                    .footerHeight = 52,
                    .footerInset = 20,
                    .footerSpacing = 8,
                    .titlePoints = 15,
                    .subtitlePoints = 11});
  title_ = frame.title();
  title_->setObjectName(QStringLiteral("exportTitle"));
  subtitle_ = frame.subtitle();
  subtitle_->setObjectName(QStringLiteral("exportSubtitle"));

  auto* pageArea = new QWidget;
  pages_ = new PageLayout(pageArea);
  buildSettingsPage();
  buildProgressPage();
  buildFinishedPage();
  buildFailedPage();
  frame.body()->addWidget(pageArea);
  buildFooter(frame);
}

// --- Settings page ------------------------------------------------------------------------------

void ExportSheet::buildSettingsPage() {
  settingsPage_ = new QWidget;
  auto* page = new QHBoxLayout(settingsPage_);
  page->setContentsMargins(20, 20, 20, 20);
  page->setSpacing(22);
  page->setAlignment(Qt::AlignTop);

  // The column and the preview frame in it take the same scaled width, so the picture fills the
  // column exactly.
  const int left = currentSizes().length(250);
  auto* leftColumn = new QVBoxLayout;
  leftColumn->setContentsMargins(0, 0, 0, 0);
  leftColumn->setSpacing(14);
  leftColumn->addWidget(addPreviewFrame(left));
  auto* estimate = new QVBoxLayout;
  estimate->setSpacing(6);
  QLabel* heading = label({}, 9.5, Theme::textTertiary, true);
  heading->setText(QStringLiteral("ESTIMATE"));
  estimate->addWidget(heading);
  estimatedSize_ = label(QStringLiteral("estimatedSize"), 22, Theme::textPrimary, true);
  estimate->addWidget(estimatedSize_);
  // The four detail lines, each behind its symbol in a column of its own.
  auto* details = new QVBoxLayout;
  details->setSpacing(3);
  // Each entry pairs the address of a label member with its symbol, which lets the loop create the
  // label and store it in that member. The order here is the order on the page.
  const std::pair<QLabel**, const char*> lines[] = {{&lengthLine_, "timer"},
                                                    {&sizeLine_, "aspectratio"},
                                                    {&rateLine_, "speedometer"},
                                                    {&audioLine_, "speaker.wave.2"}};
  for (const auto& [line, symbol] : lines) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* mark = new SymbolView(symbol, 9.5, Theme::textTertiary);
    mark->setFixedWidth(currentSizes().length(13));
    row->addWidget(mark);
    *line = label({}, 11, Theme::textSecondary, false, FontFace::digits);
    row->addWidget(*line, 1);
    details->addLayout(row);
    // This symbol is kept because refreshForm switches it between sound and no sound. The other
    // three marks stay as they are.
    if (line == &audioLine_) audioSymbol_ = mark;
  }
  estimate->addLayout(details);
  // The names can be given only now, since the loop above is what sets the four members.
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

  auto* right = new QVBoxLayout;
  right->setSpacing(10);
  right->setAlignment(Qt::AlignTop);
  form_ = new ExportForm(workspace_);
  // Closes the circle between form and sheet: the form reports a whole new value, setSettings
  // stores it and re-estimates, and refreshForm hands both results back through form_->show. What
  // the form displays therefore comes from settings_ here.
  form_->onChange = [this](const ExportSettings& next) { setSettings(next); };
  right->addWidget(form_);
  warnings_ = new QVBoxLayout;
  warnings_->setSpacing(6);
  warnings_->setContentsMargins(0, 4, 0, 0);
  right->addLayout(warnings_);
  page->addLayout(right, 1);
  pages_->addWidget(settingsPage_);
}

// The settings, progress and finished pages each need a frame of their own, because a widget can
// sit in one place only. The list lets refreshPreview give them all the same picture. The caller
// has to add the frame to a layout, which is how it gets its parent.
PreviewFrame* ExportSheet::addPreviewFrame(int width) {
  auto* frame = new PreviewFrame(width);
  previewFrames_.push_back(frame);
  return frame;
}

// The aspect comes from the sequence and not from the image, whose sides are rounded to even
// numbers: 1920 × 1080 is rendered at 520 × 292, which is 1.781 where the sequence has 1.778. A
// height of 0 gives an aspect of 1 instead of a division by zero.
void ExportSheet::refreshPreview() {
  const SequenceSettings& sequence = workspace_.sequence();
  const double aspect = sequence.height.value() == 0
                            ? 1.0
                            : static_cast<double>(sequence.width.value()) /
                                  static_cast<double>(sequence.height.value());
  for (PreviewFrame* frame : previewFrames_) frame->show(preview_->image(), aspect);
}

// The form's choices and the Use HEVC button both arrive here. An equal value stops at the first
// line, so it doesn't rebuild the warning rows or measure the sheet again. Only the sheet's copy
// changes; the project's export settings are not written.
void ExportSheet::setSettings(const ExportSettings& settings) {
  if (settings == settings_) return;
  settings_ = settings;
  reestimate();
}

// Keeps the estimate's warnings in their order and leaves out EmptyTimeline while the timeline's
// count is above 0. estimate_ itself is not trimmed, so the form still receives the full list.
std::vector<ExportWarning> ExportSheet::shownWarnings() const {
  std::vector<ExportWarning> shown;
  for (const ExportWarning& warning : estimate_.warnings) {
    if (warning.is<ExportWarning::EmptyTimeline>() && workspace_.timeline().count > 0) continue;
    shown.push_back(warning);
  }
  return shown;
}

// Replaces estimate_ as a whole, so warnings from the previous round can't pile up. Call it
// whenever one of its inputs changes: the project, settings_, or the sets of missing and
// unreadable assets. The soundtrack's warning is added afterwards and so comes last.
void ExportSheet::reestimate() {
  estimate_ =
      ExportEstimator::estimate(workspace_.project(), settings_, workspace_.missingAssetIDs(),
                                workspace_.unreadableAssetIDs());
  // The estimate reads nothing from disk; the soundtrack's file is looked at here, without
  // opening it, each time the settings change.
  if (auto warning = soundtrackWarning(workspace_.project(), settings_))
    estimate_.warnings.push_back(std::move(*warning));
  refreshForm();
}

// Writes settings_ and estimate_ into the labels, the form and the warning rows without computing
// either. The rows are thrown away and built anew on each call, so nothing may hold on to one.
void ExportSheet::refreshForm() {
  const ExportEstimate& e = estimate_;
  const FrameRate& rate = workspace_.sequence().frameRate;
  // An estimate below one byte is shown as a dash and not as a size of zero.
  estimatedSize_->setText(e.estimatedBytes < 1
                              ? QStringLiteral("—")
                              : QStringLiteral("≈ ") + qtext(byteCountText(e.estimatedBytes)));
  lengthLine_->setText(lengthText(e.durationSeconds, e.frameCount));
  sizeLine_->setText(frameText(e.outputSize.width, e.outputSize.height));
  // A gifFrameRate that is set is what marks a GIF here, and its real rate stands beside the
  // sequence's. Otherwise the video rate is given in Mb/s to one decimal: 6,220,800 bits per
  // second reads 6.2.
  rateLine_->setText(
      e.gifFrameRate ? qtext(fmt::format("{} fps GIF ({} sequence)",
                                         FrameRate::fpsText(*e.gifFrameRate), rate.description()))
                     : qtext(fmt::format("{} · {:.1f} Mb/s video", rate.description(),
                                         e.videoBitsPerSecond / 1'000'000.0)));
  audioLine_->setText(e.includesAudio ? QStringLiteral("With soundtrack")
                                      : QStringLiteral("No audio"));
  audioSymbol_->setSymbol(e.includesAudio ? "speaker.wave.2" : "speaker.slash");

  form_->show(settings_, estimate_);

  // takeAt(0) removes the item it returns, so the loop ends with null once the layout is empty. A
  // layout item doesn't own its widget, which is why strip and item are disposed of separately.
  while (QLayoutItem* item = warnings_->takeAt(0)) {
    // A row may hold the fix button being clicked: hide it now, delete it once the click is over.
    if (QWidget* strip = item->widget()) {
      strip->hide();
      // The old row lives on until the event loop deletes it. With the names cleared, a search for
      // a button such as "Use HEVC" finds the new one and not the one on its way out.
      for (QObject* child : strip->findChildren<QObject*>()) child->setObjectName({});
      strip->deleteLater();
    }
    delete item;
  }
  for (const ExportWarning& warning : shownWarnings()) {
    const QColor colour =
        warning.isAboutUnshownMedia() || warning.is<ExportWarning::UnreadableSoundtrack>()
            ? Theme::danger
            : Theme::accent;
    auto* strip = new QWidget;
    strip->setObjectName(QStringLiteral("exportWarning"));
    strip->setAttribute(Qt::WA_StyledBackground);
    // The #exportWarning selector confines background and border to the strip; without it the
    // labels inside would be framed as well. HexArgb writes the alpha into the colour, which the
    // plain name would drop, turning the 9 % tint into a solid fill.
    strip->setStyleSheet(QStringLiteral("#exportWarning { background: %1; border: 1px solid %2;"
                                        " border-radius: 5px; }")
                             .arg(Theme::withOpacity(colour, 0.09).name(QColor::HexArgb),
                                  Theme::withOpacity(colour, 0.35).name(QColor::HexArgb)));
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(10, 7, 10, 7);
    layout->setSpacing(8);
    auto* icon = new SymbolView("exclamationmark.triangle.fill", 11, colour);
    icon->setObjectName(QStringLiteral("warningMark"));
    QLabel* text = label(QStringLiteral("warningMessage"), 11, Theme::textPrimary);
    text->setText(qtext(warning.message()));
    text->setWordWrap(true);
    layout->addWidget(icon);
    layout->addWidget(text, 1);
    // A button is added only where the sheet has a remedy at hand: relinking for unshown media,
    // another codec for a frame too large for H.264. Other warnings are text alone.
    if (warning.isAboutUnshownMedia()) {
      auto* fix = new BarButton(QStringLiteral("Relink…"));
      fix->setObjectName(QStringLiteral("Relink…"));
      fix->setAccessibleDescription(
          QStringLiteral("Closes this sheet and opens Relink Offline Media"));
      connect(fix, &QPushButton::clicked, this, [this] {
        // The reference is taken before done closes the sheet, so the last line needs no member of
        // a sheet that may be on its way out. The sheet closes first so that the relink sheet
        // doesn't open on top of it.
        Workspace& workspace = workspace_;
        done(QDialog::Rejected);
        workspace.presentRelinkSheet();
      });
      layout->addWidget(fix);
    } else if (warning.is<ExportWarning::H264SizeTooLarge>()) {
      auto* fix = new BarButton(QStringLiteral("Use HEVC"));
      fix->setObjectName(QStringLiteral("Use HEVC"));
      fix->setAccessibleDescription(
          QStringLiteral("Switches the codec to HEVC, which encodes larger frames"));
      // Starts from settings_ as it is at the click, so everything but what withCodec changes is
      // kept.
      connect(fix, &QPushButton::clicked, this,
              [this] { setSettings(withCodec(settings_, VideoCodec::hevc)); });
      layout->addWidget(fix);
    }
    warnings_->addWidget(strip);
  }
  fitToContent();
}

// --- Progress page ------------------------------------------------------------------------------

void ExportSheet::buildProgressPage() {
  progressPage_ = new QWidget;
  auto* page = new QHBoxLayout(progressPage_);
  page->setContentsMargins(20, 20, 20, 20);
  page->setSpacing(22);
  page->addWidget(addPreviewFrame(currentSizes().length(250)), 0, Qt::AlignTop);
  auto* right = new QVBoxLayout;
  right->setSpacing(12);
  right->setAlignment(Qt::AlignTop);
  auto* head = new QHBoxLayout;
  percent_ = styledLabel(28, Theme::textPrimary, FontWeight::semibold,
                         QStringLiteral("exportPercent"), FontFace::digits);
  timeLeft_ =
      label(QStringLiteral("exportTimeLeft"), 12, Theme::textSecondary, false, FontFace::digits);
  alignToBaseline(timeLeft_, percent_->font());
  head->addWidget(percent_);
  head->addStretch();
  head->addWidget(timeLeft_);
  right->addLayout(head);
  bar_ = new ThemedProgressBar;
  right->addWidget(bar_);
  auto* figures = new QHBoxLayout;
  figures->setSpacing(18);
  // Each label is stored through the pointer beside its caption. The caption also makes the object
  // name, giving exportFRAMES, exportSPEED and exportELAPSED, so rewording a caption renames its
  // value label.
  for (auto [name, value] : {std::pair{"FRAMES", &frames_}, std::pair{"SPEED", &speed_},
                             std::pair{"ELAPSED", &elapsed_}}) {
    auto* figure = new QVBoxLayout;
    figure->setSpacing(2);
    QLabel* caption = label({}, 9.5, Theme::textTertiary, true);
    caption->setText(QString::fromLatin1(name));
    *value =
        styledLabel(12, Theme::textPrimary, FontWeight::medium,
                    QStringLiteral("export%1").arg(QString::fromLatin1(name)), FontFace::digits);
    figure->addWidget(caption);
    figure->addWidget(*value);
    figures->addLayout(figure);
  }
  figures->addStretch();
  right->addLayout(figures);
  progressSummary_ = label(QStringLiteral("exportSummary"), 11, Theme::textTertiary);
  right->addWidget(progressSummary_);
  auto* notify = new QHBoxLayout;
  notify->setSpacing(10);
  // This button and the note beside it share their row with notifyAnswer_. refreshProgress shows
  // either these two or the answer, never both.
  notifyButton_ = new SymbolBarButton(QStringLiteral("Notify me when it's done"), "bell");
  notifyButton_->setObjectName(QStringLiteral("notifyMeButton"));
  notifyButton_->setAutoDefault(false);
  notifyButton_->setToolTip(
      QStringLiteral("Quorvale asks the system for permission to show a notification"));
  // The permission is looked at again at the click, so nothing is requested once it has been
  // decided. The outcome comes back through permissionChanged, which the constructor connects to
  // refreshProgress.
  connect(notifyButton_, &QPushButton::clicked, this, [] {
    ExportNotifier& notifier = ExportNotifier::shared();
    if (notifier.usesSystem() && notifier.permission() == ExportNotifier::Permission::notDetermined)
      notifier.requestPermission();
  });
  notify->addWidget(notifyButton_);
  notifyNote_ = label(QStringLiteral("notifyEitherWay"), 11, Theme::textTertiary);
  notifyNote_->setText(QStringLiteral("The taskbar entry asks for attention either way."));
  notifyNote_->setWordWrap(true);  // beside the button, the rest of the row is narrow
  notify->addWidget(notifyNote_, 1);
  // The answer: its symbol before the text, centred on the first line. The longer answer
  // needs more than the column's width, so it wraps rather than losing its end.
  notifyAnswer_ = new QWidget;
  auto* answer = new QHBoxLayout(notifyAnswer_);
  answer->setContentsMargins(0, 0, 0, 0);
  answer->setSpacing(6);
  notifySymbol_ = new SymbolView("bell.badge", 11, Theme::textSecondary);
  notifySymbol_->setObjectName(QStringLiteral("notifyWhenDoneSymbol"));
  notifyRow_ = label(QStringLiteral("notifyWhenDone"), 11, Theme::textSecondary);
  notifyRow_->setWordWrap(true);
  const double line = QFontMetricsF(notifyRow_->font()).height();
  auto* symbolColumn = new QVBoxLayout;
  // Half of the spare height goes above the symbol: a line of 17 and a symbol of 11 leave 6, so
  // the margin is 3. A symbol taller than the line would make the margin negative, and that is
  // raised to 0.
  symbolColumn->setContentsMargins(
      0, std::max(0, static_cast<int>(std::lround((line - notifySymbol_->side()) / 2))), 0, 0);
  symbolColumn->addWidget(notifySymbol_);
  symbolColumn->addStretch(1);
  answer->addLayout(symbolColumn);
  answer->addWidget(notifyRow_, 1);
  notify->addWidget(notifyAnswer_, 1);
  notify->addStretch();
  right->addLayout(notify);
  page->addLayout(right, 1);
  pages_->addWidget(progressPage_);
}

// Reads everything from the session and the notifier, so it can run while another page is shown.
// refreshPhase calls it before turning to the progress page, which therefore appears with current
// figures.
void ExportSheet::refreshProgress() {
  const ExportSession& session = workspace_.exportSession();
  const auto& progress = session.progress();
  const bool cancelling = std::holds_alternative<ExportSession::Cancelling>(session.phase());
  percent_->setText(percentText(progress));
  timeLeft_->setText(timeLeftText(progress, cancelling));
  // ThemedProgressBar is known only inside this source file, hence the cast. It holds because
  // buildProgressPage is the one place that sets bar_.
  static_cast<ThemedProgressBar*>(bar_)->set(barFraction(progress), accessiblePercent(progress),
                                             cancelling);
  frames_->setText(framesText(progress));
  speed_->setText(speedText(progress));
  elapsed_->setText(elapsedText(progress));
  // The session receives its settings shortly after it starts exporting. Until then the line is
  // hidden, and settingsChanged brings it in.
  progressSummary_->setVisible(session.settings().has_value());
  if (session.settings()) progressSummary_->setText(settingsSummary(*session.settings()));
  using Permission = ExportNotifier::Permission;
  const Permission permission = ExportNotifier::shared().permission();
  // Not yet asked: the button that asks; afterwards the answer.
  const bool unasked = permission == Permission::notDetermined;
  notifyButton_->setVisible(unasked);
  notifyNote_->setVisible(unasked);
  notifyAnswer_->setVisible(!unasked);
  // Any decided permission other than allowed gets the taskbar sentence, so a user who refused
  // still learns how the end of the export will show itself.
  const bool allowed = permission == Permission::allowed;
  notifySymbol_->setSymbol(allowed ? "bell.badge" : "dock.rectangle");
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
  page->addWidget(addPreviewFrame(currentSizes().length(250)), 0, Qt::AlignTop);
  auto* right = new QVBoxLayout;
  right->setSpacing(12);
  right->setAlignment(Qt::AlignTop);
  auto* head = new QHBoxLayout;
  head->setSpacing(10);
  auto* mark = new SymbolView("checkmark.circle.fill", 22, Theme::success);
  mark->setObjectName(QStringLiteral("exportFinishedMark"));
  head->addWidget(mark);
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  // A long name keeps its start and its extension; a long folder keeps its end.
  fileName_ = new ElidedLabel(Qt::ElideMiddle);
  fileName_->setObjectName(QStringLiteral("exportFileName"));
  applyLabelStyle(fileName_,
                  {.points = 13, .colour = Theme::textPrimary, .weight = FontWeight::semibold});
  folder_ = new ElidedLabel(Qt::ElideLeft);
  folder_->setObjectName(QStringLiteral("exportFolder"));
  applyLabelStyle(folder_, {.points = 11, .colour = Theme::textTertiary});
  names->addWidget(fileName_);
  names->addWidget(folder_);
  head->addLayout(names, 1);
  right->addLayout(head);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(14);
  grid->setVerticalSpacing(6);
  int r = 0;
  // refreshPhase fills facts_ by index, from 0 for Size to 5 for Took. A name added, removed or
  // moved here needs the same change there.
  for (const char* name : {"Size", "Length", "Frame", "Format", "Audio", "Took"}) {
    QLabel* caption = label({}, 11, Theme::textSecondary);
    caption->setText(QString::fromLatin1(name));
    QLabel* value = label(QStringLiteral("fact.%1").arg(QString::fromLatin1(name)), 11.5,
                          Theme::textPrimary, false, FontFace::digits);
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
  // Keeps the page from shrinking to a line or two when the message is short. PageLayout takes
  // this minimum into account in its hint, its minimum and its height for a width.
  failedPage_->setMinimumHeight(currentSizes().length(200));
  auto* page = new QHBoxLayout(failedPage_);
  page->setContentsMargins(24, 24, 24, 24);
  page->setSpacing(14);
  auto* mark = new SymbolView("exclamationmark.triangle.fill", 26, Theme::danger);
  mark->setObjectName(QStringLiteral("exportFailedMark"));
  page->addWidget(mark, 0, Qt::AlignTop);
  auto* right = new QVBoxLayout;
  right->setSpacing(10);
  right->setAlignment(Qt::AlignTop);
  message_ = label(QStringLiteral("exportFailure"), 13, Theme::textPrimary, true);
  message_->setWordWrap(true);
  // Lets the user select the failure text and copy it, by mouse or by keyboard.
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

void ExportSheet::buildFooter(SheetFrame& frame) {
  // The object name is the title at creation and doesn't follow later text changes: cancelExport_
  // may read "Cancelling…" and is still found as "Cancel Export".
  auto button = [this](const QString& title, bool prominent) {
    auto* b = new BarButton(title, prominent, this);
    b->setObjectName(title);
    return b;
  };
  const auto symbolButton = [this](const QString& title, std::string symbol) {
    auto* b = new SymbolBarButton(title, std::move(symbol), false, this);
    b->setObjectName(title);
    return b;
  };
  // The buttons of all phases are created here once, and refreshPhase then shows those that belong
  // to the current phase.
  reveal_ = symbolButton(QStringLiteral("Show in Folder"), "folder");
  open_ = symbolButton(QStringLiteral("Open"), "play.rectangle");
  footerNote_ = label(QStringLiteral("exportFooterNote"), 11, Theme::textSecondary);
  cancel_ = button(QStringLiteral("Cancel"), false);
  export_ = button(QStringLiteral("Export…"), true);
  export_->setAccessibleDescription(QStringLiteral("Choose where to save the movie, then export"));
  cancelExport_ = button(QStringLiteral("Cancel Export"), false);
  done_ = button(QStringLiteral("Done"), true);
  close_ = button(QStringLiteral("Close"), false);
  back_ = button(QStringLiteral("Back to Settings"), true);
  for (QWidget* w : std::initializer_list<QWidget*>{reveal_, open_, footerNote_})
    frame.addFooterItem(w);
  // Esc, and Return while no button has the focus, press whichever of the phase's buttons is
  // shown (see keyPressEvent).
  frame.addButton(cancel_, SheetButtonRole::cancel);
  frame.addButton(export_, SheetButtonRole::defaultAction);
  frame.addButton(cancelExport_, SheetButtonRole::other);
  frame.addButton(done_, SheetButtonRole::defaultAction);
  frame.addButton(close_, SheetButtonRole::other);
  frame.addButton(back_, SheetButtonRole::defaultAction);

  // Hands over the sheet's settings as they are at the click, which may differ from those stored
  // in the project.
  connect(export_, &QPushButton::clicked, this,
          [this] { workspace_.presentExportPanel(settings_); });
  connect(cancelExport_, &QPushButton::clicked, this,
          [this] { workspace_.exportSession().cancel(); });
  connect(reveal_, &QPushButton::clicked, this, &ExportSheet::showInFolder);
  connect(open_, &QPushButton::clicked, this, &ExportSheet::openResult);
  // Both buttons reset the session before closing, so the old result or failure isn't what the
  // next opening finds. Back to Settings resets it too but leaves the sheet open.
  for (BarButton* b : {done_, close_}) {
    connect(b, &QPushButton::clicked, this, [this] {
      workspace_.exportSession().reset();
      done(QDialog::Accepted);
    });
  }
  connect(back_, &QPushButton::clicked, this, [this] { workspace_.exportSession().reset(); });
}

// Runs by itself when the destination or the project changes, and first in refreshPhase, because
// the announcements there read their heading from title_.
void ExportSheet::refreshHeader() {
  const ExportSession& session = workspace_.exportSession();
  title_->setText(title(session.phase(), session.destination()));
  // The sheet is a window of its own to assistive technology, named as its title reads.
  setAccessibleName(title_->text());
  const SequenceSettings& sequence = workspace_.sequence();
  subtitle_->setText(subtitle(workspace_.documentName(), sequence.width.value(),
                              sequence.height.value(), sequence.frameRate,
                              workspace_.timeline().totalFrames));
}

// Brings page, footer and focus in line with the session's phase, and may be called again within
// the same phase. The new page's texts are filled in before the stack turns to it. The steps
// depend on each other: the tests for focus and announcements compare with the page still showing,
// so they must stay ahead of setCurrentWidget, and the buttons are enabled or disabled only after
// that.
void ExportSheet::refreshPhase() {
  const ExportSession& session = workspace_.exportSession();
  const ExportSession::Phase& phase = session.phase();
  refreshHeader();
  const bool idle = std::holds_alternative<ExportSession::Idle>(phase);
  const bool busy = session.isBusy();
  const auto* finished = std::get_if<ExportSession::Finished>(&phase);
  const auto* failed = std::get_if<ExportSession::Failed>(&phase);
  // unopened_ remembers a finished file that no application would open. Leaving the finished phase
  // clears it, so the note can't carry over to the next export.
  if (finished == nullptr) unopened_.reset();

  // The phase's buttons appear before the others go, and the keys move before what holds
  // them hides: the focus goes straight to its new place, never through the page or the
  // sheet on the way.
  const std::pair<BarButton*, bool> shown[] = {{cancel_, idle},
                                               {export_, idle},
                                               {cancelExport_, busy},
                                               {reveal_, finished != nullptr},
                                               {open_, finished != nullptr},
                                               {done_, finished != nullptr},
                                               {close_, failed != nullptr},
                                               {back_, failed != nullptr}};
  for (const auto& [b, visible] : shown)
    if (visible) b->setVisible(true);
  // At most one note is shown, each tied to its own phase. If none applies the text is cleared,
  // and the label is then hidden so that it takes no room in the footer.
  if (idle && session.cancelledNote()) {
    footerNote_->setText(QStringLiteral("✕ Export cancelled — nothing was saved."));
  } else if (busy && session.keepsComputerAwake()) {
    footerNote_->setText(QStringLiteral("☾ Your computer won't sleep until the export finishes."));
  } else if (finished != nullptr && unopened_ == finished->result.url) {
    footerNote_->setText(QStringLiteral("No application on this computer opens “%1”.")
                             .arg(qtext(finished->result.url.filename().string())));
  } else {
    footerNote_->clear();
  }
  footerNote_->setVisible(!footerNote_->text().isEmpty());

  // Idle has no branch below: it is the case in which the settings page simply stays chosen.
  QWidget* page = settingsPage_;
  if (busy) {
    refreshProgress();
    page = progressPage_;
  } else if (finished != nullptr) {
    const ExportResult& result = finished->result;
    fileName_->setFullText(QString::fromStdString(result.url.filename().string()));
    folder_->setFullText(qtext(Theme::abbreviatePath(result.url.parent_path().string())));
    facts_[0]->setText(qtext(byteCountText(result.fileSize)));
    facts_[1]->setText(lengthText(result.durationSeconds, result.frameCount));
    facts_[2]->setText(frameText(result.size.width, result.size.height));
    // The session's settings are optional, so the format is left blank when there are none.
    facts_[3]->setText(session.settings() ? settingsSummary(*session.settings()) : QString());
    facts_[4]->setText(result.hasAudio ? QStringLiteral("Soundtrack included")
                                       : QStringLiteral("None"));
    facts_[5]->setText(tookText(result.elapsedSeconds, result.frameCount));
    // The announcement is made only while a different page is still current. Further calls in this
    // phase, such as the one from openResult, therefore don't repeat it.
    page = finishedPage_;
    // The page tells a reader how it ended as it appears.
    if (pages_->currentWidget() != page)
      announceAccessibly(page, title_->text(),
                         QStringLiteral("%1 in %2, %3")
                             .arg(fileName_->fullText(), folder_->fullText(), facts_[0]->text()));
  } else if (failed != nullptr) {
    message_->setText(failed->message);
    suggestion_->setText(failed->suggestion);
    // The note names the destination, so without one it is hidden and its text is left alone.
    nothingWritten_->setVisible(session.destination().has_value());
    if (session.destination()) nothingWritten_->setText(nothingWrittenNote(*session.destination()));
    page = failedPage_;
    if (pages_->currentWidget() != page)
      announceAccessibly(page, title_->text(),
                         QStringList{failed->message, failed->suggestion}.join(QLatin1Char(' ')));
  }
  // The keys stay on a control of the page about to show or on a footer button that stays.
  const QWidget* focus = focusWidget();
  // The focus may stay only on an enabled control that accepts Tab and lies on the page about to
  // show; the sheet itself doesn't count. isVisibleTo(page) asks as if that page were already on
  // screen, since the stack hasn't turned to it yet.
  bool stays = focus != nullptr && focus != this && (focus->focusPolicy() & Qt::TabFocus) &&
               focus->isEnabled() && page->isAncestorOf(focus) && focus->isVisibleTo(page);
  for (const auto& [b, visible] : shown)
    if (b == focus && visible && b->isEnabled()) stays = true;
  // Idle has no button of its own here. Its focus goes to the first control of the settings page,
  // once that page is current.
  BarButton* phaseButton = busy                  ? cancelExport_
                           : finished != nullptr ? done_
                           : failed != nullptr   ? back_
                                                 : nullptr;
  if (!stays && phaseButton != nullptr && phaseButton->isEnabled())
    phaseButton->setFocus(Qt::OtherFocusReason);
  pages_->setCurrentWidget(page);
  if (!stays && idle)
    if (QWidget* first = firstTabStop(*settingsPage_)) first->setFocus(Qt::OtherFocusReason);
  for (const auto& [b, visible] : shown)
    if (!visible) b->setVisible(false);
  // Disabled only now: a focused button that is disabled hands the keys to the next one.
  export_->setEnabled(workspace_.timeline().count > 0);
  // Only a running export can be cancelled. While it is cancelling, the button stays visible,
  // disabled and with its new text, so it can't be pressed twice.
  cancelExport_->setEnabled(std::holds_alternative<ExportSession::Exporting>(phase));
  cancelExport_->setText(std::holds_alternative<ExportSession::Cancelling>(phase)
                             ? QStringLiteral("Cancelling…")
                             : QStringLiteral("Cancel Export"));
  // The dialog keeps one default button: the phase's, the one Return presses.
  for (BarButton* b : {export_, done_, back_})
    if (b->isVisibleTo(this)) b->setDefault(true);
  // Comes after hiding and enabling, since both can take the focus away and both decide which
  // button is able to hold it.
  keepTheKeysOnThePage();
  fitToContent();
}

// Puts the focus right at the end of refreshPhase and does nothing while a usable control has it.
// Unlike the test before the page change it looks at the whole sheet, so any visible, enabled
// footer button that accepts Tab counts as well.
void ExportSheet::keepTheKeysOnThePage() {
  // A control of the shown page keeps them; else the phase's own button (Cancel Export, Done,
  // Back to Settings) takes them, or the first setting.
  const QWidget* focus = focusWidget();
  if (focus != nullptr && focus != this && (focus->focusPolicy() & Qt::TabFocus) &&
      focus->isEnabled() && focus->isVisibleTo(this))
    return;
  // No two of these are shown together, as each belongs to a different phase, so their order
  // doesn't matter.
  for (BarButton* b : {cancelExport_, done_, back_}) {
    if (b->isEnabled() && b->isVisibleTo(this)) {
      b->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  if (QWidget* first = firstTabStop(*settingsPage_)) first->setFocus(Qt::OtherFocusReason);
}

void ExportSheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Wrapped lines measured before the sheet had its width take their height at it now.
  fitToContent();
}

// Sets the sheet's height from its content, once now and, if it is on screen, once more from the
// event loop. Before it is shown the single pass will do, because showEvent calls this again.
void ExportSheet::fitToContent() {
  // The stack is re-placed by its layout, never sized by hand: a size of its own would stay
  // until the sheet itself changes size. The sheet takes the new page's height now rather than
  // after the next layout pass.
  const auto fit = [this] { fitSheetToContent(*this); };
  fit();
  // Rows just placed into a shown sheet appear once the event loop gets to them, and rows
  // taken away have gone by then: the sheet fits its content again at that point.
  if (isVisible()) QMetaObject::invokeMethod(this, fit, Qt::QueuedConnection);
}

// Looks at the phase again at the click and does nothing unless there is a finished result to
// show.
void ExportSheet::showInFolder() {
  const auto* finished = std::get_if<ExportSession::Finished>(&workspace_.exportSession().phase());
  if (finished != nullptr) workspace_.showInFolderService().show({finished->result.url});
}

// Opens the result through the openFile member, which the constructor points at the desktop's own
// service. A failure is remembered as the file's path; refreshPhase compares it with the result
// and shows the note, and a later success clears it.
void ExportSheet::openResult() {
  const auto* finished = std::get_if<ExportSession::Finished>(&workspace_.exportSession().phase());
  if (finished == nullptr) return;
  // The desktop answers false when it has no application for the file; the page says so.
  const bool opened =
      openFile(QUrl::fromLocalFile(QString::fromStdString(finished->result.url.string())));
  if (opened)
    unopened_.reset();
  else
    unopened_ = finished->result.url;
  refreshPhase();
}

// --- Keys and closing ---------------------------------------------------------------------------

void ExportSheet::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // One button per phase answers Escape: Cancel when idle, Cancel Export while busy, Close after a
  // failure, Done after success. A disabled button isn't pressed, so a second Escape during
  // cancelling does nothing. The event is accepted in any case, because QDialog would answer it
  // with reject().
  if (key == Qt::Key_Escape) {
    // The finished page has Done alone to close it.
    for (BarButton* b : {cancel_, cancelExport_, close_, done_}) {
      if (b->isVisible() && b->isEnabled()) {
        b->click();
        break;
      }
    }
    event->accept();
    return;
  }
  // Export, Done and Back to Settings answer Return, each in its own phase. During an export none
  // of them is shown and the key does nothing; accepting it keeps QDialog from looking for a
  // default button to press.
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

// Stops the ways of closing that arrive as reject() while an export is busy. Code that calls done
// directly, as the Done and Relink… buttons do, doesn't pass through here.
void ExportSheet::reject() {
  // A running export keeps its sheet: the footer's Cancel Export is the way out.
  if (workspace_.exportSession().isBusy()) return;
  QDialog::reject();
}

// A request from the window system to close the sheet comes this way. Ignoring the event is what
// keeps the window open while an export is busy.
void ExportSheet::closeEvent(QCloseEvent* event) {
  if (workspace_.exportSession().isBusy()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace quorvale::app
