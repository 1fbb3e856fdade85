/*
 * Builds the Program panel and keeps its overlays in step with the workspace. Workspace, editor
 * and playback signals each lead to a refresh method that reads the current state afresh, so a
 * refresh may run at any time and in any order once the constructor has made the widgets. The
 * canvas, empty state, badge and banner share one area without a layout; their geometry comes from
 * placeOverlays, which runs after the area or an overlay changes. An event filter on the area and
 * its descendants makes the monitor the active panel on a press.
 */
#include "app/panels/program_monitor_panel.hpp"

#include <QEvent>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

#include "app/kit/empty_state_view.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/panels/match_banner.hpp"
#include "app/panels/monitor_canvas_view.hpp"
#include "app/panels/transport_bar.hpp"
#include "app/workspace/workspace.hpp"
#include "core/timeline/shuttle.hpp"

namespace quorvale::app {

namespace {

constexpr double badgePoints = 12;
constexpr double fileNamePoints = 11;

// Measuring and painting both take their font from here, so they agree, and the size is looked up
// on each call, so a new text scale needs no stored font to be replaced.
const QFont& badgeFont(const QWidget* widget) {
  return KitFonts::font(widget, currentSizes().font(badgePoints), FontWeight::bold, false,
                        FontFace::digits);
}
const QFont& fileNameFont(const QWidget* widget) {
  return KitFonts::font(widget, currentSizes().font(fileNamePoints), FontWeight::regular);
}

}  // namespace

SpeedBadge::SpeedBadge(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("monitor.speedBadge"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // No layout holds the badge, so it has to resize itself when its font grows or shrinks.
  followTextScale(this, [this] { adjustSize(); });
}

void SpeedBadge::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setAccessibleName(text);
  adjustSize();
  update();
}

QSize SpeedBadge::sizeHint() const {
  const QFontMetricsF metrics(badgeFont(this));
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_) + 14)),
          static_cast<int>(std::ceil(metrics.height() + 6))};
}

void SpeedBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF bounds(rect());
  // A radius of half the height turns the short sides into half circles.
  paintRoundedRect(painter, bounds, bounds.height() / 2, Theme::accent);
  painter.setFont(badgeFont(this));
  painter.setPen(Theme::onAccent);
  painter.drawText(bounds, Qt::AlignCenter, text_);
}

MiddleElidedLabel::MiddleElidedLabel(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  followTextScale(this);
}

void MiddleElidedLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setToolTip(text);
  setAccessibleName(text);
  updateGeometry();
  update();
}

// Depends on the width at the time of the call, so the answer changes with the layout while the
// full text stays in the tooltip and the accessible name.
QString MiddleElidedLabel::shownText() const {
  return QFontMetricsF(fileNameFont(this)).elidedText(text_, Qt::ElideMiddle, width());
}

QSize MiddleElidedLabel::sizeHint() const {
  const QFontMetricsF metrics(fileNameFont(this));
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))),
          static_cast<int>(std::ceil(metrics.height()))};
}

// A minimum width of zero lets the header squeeze the label below its full text; the elision then
// absorbs the difference.
QSize MiddleElidedLabel::minimumSizeHint() const {
  return {0, sizeHint().height()};
}

void MiddleElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(fileNameFont(this));
  painter.setPen(Theme::textTertiary);
  painter.drawText(QRectF(rect()), Qt::AlignVCenter | Qt::AlignRight, shownText());
}

ProgramMonitorPanel::ProgramMonitorPanel(Workspace* workspace, QWidget* parent)
    : Panel(QStringLiteral("Program"), parent), workspace_(workspace) {
  setObjectName(QStringLiteral("ProgramMonitorPanel"));
  auto* content = new QWidget;
  auto* stack = new QVBoxLayout(content);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  area_ = new QWidget(content);
  area_->setObjectName(QStringLiteral("monitor.area"));
  area_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // Siblings stack in order of creation, so the canvas comes first and stays beneath the overlays
  // made after it.
  canvas_ = new MonitorCanvasView(workspace, area_);
  badge_ = new SpeedBadge(area_);
  badge_->hide();
  bar_ = new TransportBar(workspace, actions_, content);
  stack->addWidget(area_, 1);
  stack->addWidget(bar_);
  setContent(content);

  fileName_ = new MiddleElidedLabel;
  fileName_->setObjectName(QStringLiteral("monitor.fileName"));
  fileName_->hide();
  setAccessory(fileName_);

  area_->installEventFilter(this);
  // Reaches only the widgets that exist by now. The empty state and the banner are made later and
  // are handed to watchClicks when they are built.
  watchClicks(area_);

  if (Workspace* ws = workspace_.data()) {
    connect(ws, &Workspace::timelineChanged, this, &ProgramMonitorPanel::refreshEmptyState);
    connect(ws, &Workspace::assetsChanged, this, &ProgramMonitorPanel::refreshEmptyState);
    // The same playhead frame can fall on another clip once the index changes, so the name is
    // looked up again even though the playhead has not moved.
    connect(ws, &Workspace::indexChanged, this, &ProgramMonitorPanel::refreshHeader);
    connect(ws, &Workspace::assetsChanged, this, &ProgramMonitorPanel::refreshHeader);
    connect(&ws->editor(), &EditorState::playheadFrameChanged, this,
            &ProgramMonitorPanel::refreshHeader);
    connect(&ws->editor(), &EditorState::matchSuggestionChanged, this,
            &ProgramMonitorPanel::refreshBanner);
    connect(&ws->playback(), &PlaybackEngine::rateChanged, this,
            &ProgramMonitorPanel::refreshBadge);
    const auto followActivePanel = [this, ws] {
      setActive(ws->editor().activePanel() == WorkspacePanel::monitor);
    };
    connect(&ws->editor(), &EditorState::activePanelChanged, this, followActivePanel);
    // The signal reports changes only, so the starting state is read once by hand.
    followActivePanel();
  }
  connect(&TextScale::shared(), &TextScale::changed, this, [this] { placeOverlays(); });
  // Fills in the state that no signal has announced yet. These calls reach placeOverlays and the
  // header label, so they must come after all the widgets above are made.
  refreshEmptyState();
  refreshBanner();
  refreshBadge();
  refreshHeader();
}

std::optional<QString> ProgramMonitorPanel::playheadFileName() const {
  // isHidden tells whether the label itself was hidden, not whether it is on screen, so the answer
  // is right even before the panel is shown.
  if (fileName_->isHidden()) return std::nullopt;
  return fileName_->text();
}

void ProgramMonitorPanel::watchClicks(QWidget* widget) {
  widget->installEventFilter(this);
  // The search covers descendants at every depth but is a snapshot: call this after a widget's
  // children have been added, or their presses go unnoticed.
  for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

bool ProgramMonitorPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    Workspace* ws = workspace_.data();
    // The filter runs before the pressed widget handles the event, so an action of that widget may
    // still make another panel active afterwards. The comparison keeps repeated clicks from
    // writing the same value again.
    if (ws && ws->editor().activePanel() != WorkspacePanel::monitor)
      ws->editor().setActivePanel(WorkspacePanel::monitor);
  }
  if (watched == area_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
    placeOverlays();
  return false;  // the click still reaches the control under the pointer
}

void ProgramMonitorPanel::refreshEmptyState() {
  Workspace* ws = workspace_.data();
  if (!ws) return;
  const bool empty = ws->timeline().count == 0;
  const auto photos = static_cast<std::int64_t>(ws->assets().size());
  const std::pair key{photos > 0, photos};
  if (!empty) {
    delete emptyState_;
    emptyState_ = nullptr;
    emptyStateKey_.reset();
    return;
  }
  // The texts depend only on the number of photos, so an equal count keeps the present view.
  // Swapping one photo for another needs no rebuild either, since the button reads the assets when
  // it is clicked.
  if (emptyState_ && emptyStateKey_ == key) return;
  delete emptyState_;
  emptyStateKey_ = key;
  QPointer<Workspace> guarded(ws);
  if (photos > 0) {
    emptyState_ = new EmptyStateView(
        "play.rectangle", QStringLiteral("Nothing on the timeline"),
        QStringLiteral("Double-click photos in the Media bin, or drag them to the timeline, to "
                       "see the video here."),
        area_);
    // One photo gets its own wording; 25 give "Add All 25 to the Timeline", with larger counts
    // written by the rules of the default locale.
    const QString title = photos == 1 ? QStringLiteral("Add the Photo to the Timeline")
                                      : QStringLiteral("Add All ") + QLocale().toString(photos) +
                                            QStringLiteral(" to the Timeline");
    auto* add = new BarButton(title, false);
    connect(add, &QAbstractButton::clicked, this, [guarded] {
      Workspace* w = guarded.data();
      if (!w) return;
      // Collected at the click, in the order of the workspace's assets, and passed on in a single
      // call so that the clips are added together.
      std::vector<Uuid> ids;
      for (const MediaAsset& asset : w->assets()) ids.push_back(asset.id);
      w->addClips(ids);
    });
    emptyState_->addAction(add);
  } else {
    emptyState_ = new EmptyStateView(
        "play.rectangle", QStringLiteral("Nothing to play yet"),
        QStringLiteral("Import photos to start, or open the sample project to see how it works."),
        area_);
    auto* import = new BarButton(QStringLiteral("Import Images…"), false);
    // The lambda shares ownership of the actions and looks up the handler at the click, so the
    // window may assign it after this panel is built.
    connect(import, &QAbstractButton::clicked, this,
            [actions = actions_] { run(actions->importImages); });
    auto* sample = new BarButton(QStringLiteral("Open Sample Project"), false);
    connect(sample, &QAbstractButton::clicked, this,
            [actions = actions_] { run(actions->openSampleProject); });
    emptyState_->addAction(import);
    emptyState_->addAction(sample);
  }
  emptyState_->setObjectName(QStringLiteral("monitor.emptyState"));
  // Comes after the buttons are added, so that they are watched as well.
  watchClicks(emptyState_);
  // A child made after its parent is on screen stays hidden until it is shown explicitly.
  emptyState_->show();
  // The new view lands on top of its siblings, so the badge and then the banner are lifted back
  // over it.
  badge_->raise();
  if (banner_) banner_->raise();
  placeOverlays();
}

void ProgramMonitorPanel::refreshBanner() {
  Workspace* ws = workspace_.data();
  const auto suggestion = ws ? ws->editor().matchSuggestion() : std::nullopt;
  if (!suggestion) {
    if (banner_) banner_->slideOut();
    return;
  }
  // A banner already sliding out is not reused: a fresh one takes its place. One that is staying
  // only has its suggestion replaced, without a new entrance.
  if (!banner_ || banner_->isLeaving()) {
    if (banner_) banner_->deleteLater();
    banner_ = new MatchBanner(ws, *suggestion, area_);
    connect(banner_, &MatchBanner::left, this, [this, banner = banner_] {
      // By the time an old banner has left, a newer one may hold the member; the comparison keeps
      // the old one from clearing it.
      if (banner_ == banner) banner_ = nullptr;
      banner->deleteLater();
    });
    watchClicks(banner_);
    banner_->hide();
  } else {
    banner_->setSuggestion(*suggestion);
  }
  banner_->raise();
  placeOverlays();
}

void ProgramMonitorPanel::refreshBadge() {
  Workspace* ws = workspace_.data();
  const double rate = ws ? ws->playback().rate() : 0.0;
  // Stopped (0) and normal speed (1) show nothing, while -1, 1.5 and 2 do. A missing workspace
  // counts as stopped.
  const bool shows = rate != 0 && rate != 1;
  if (shows) badge_->setText(QString::fromStdString(Shuttle::label(rate)));
  badge_->setVisible(shows);
  if (shows) badge_->raise();
  placeOverlays();
}

void ProgramMonitorPanel::refreshHeader() {
  Workspace* ws = workspace_.data();
  if (!ws) return;
  std::optional<QString> name;
  if (const auto clip = ws->index().clipIndex(ws->editor().playheadFrame()))
    if (const auto asset = ws->asset(*clip)) name = QString::fromStdString(asset->fileName);
  if (name) fileName_->setText(*name);
  // Without a clip under the playhead, or without its asset, the label is hidden but keeps its old
  // text, which is why playheadFileName checks visibility first.
  fileName_->setVisible(name.has_value());
}

void ProgramMonitorPanel::placeOverlays() {
  const QRect bounds = area_->rect();
  canvas_->setGeometry(bounds);
  if (emptyState_) {
    const QSize hint = emptyState_->sizeHint();
    const int width = std::min(bounds.width(), hint.width());
    // The width is settled first because the height may depend on it; a view that reports no
    // height for a width falls back to its size hint. Both are capped at the area, so the centring
    // offsets below cannot be negative.
    const int height = std::min(bounds.height(), emptyState_->heightForWidth(width) > 0
                                                     ? emptyState_->heightForWidth(width)
                                                     : hint.height());
    emptyState_->setGeometry((bounds.width() - width) / 2, (bounds.height() - height) / 2, width,
                             height);
  }
  const int inset = static_cast<int>(badgeInset);
  badge_->adjustSize();
  // The badge is anchored by its right edge, so it is resized first: in an area 800 wide, a badge
  // of 40 with an inset of 10 goes to x = 750.
  badge_->move(bounds.width() - inset - badge_->width(), inset);
  // A banner on its way out is left alone, since sliding it in here would work against its
  // departure.
  if (banner_ && !banner_->isLeaving()) {
    const int width = banner_->widthFor(bounds.width());
    const int height = banner_->heightForWidth(width) > 0 ? banner_->heightForWidth(width)
                                                          : banner_->sizeHint().height();
    banner_->resize(width, height);
    banner_->slideIn(QPoint((bounds.width() - width) / 2, 0));
  }
}

}  // namespace quorvale::app
