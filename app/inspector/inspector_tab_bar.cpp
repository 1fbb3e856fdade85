/*
 * Shows the inspector's tabs with their badges and turns clicks and arrow keys into requests for
 * another tab. The bar keeps no current tab of its own: a click or key calls showInspectorTab on
 * the workspace, the editor state signals the change, and refresh copies the result into the
 * buttons. Selection and project changes go through refresh as well, since the badges depend on
 * them. The buttons paint what they were last told, fitting the title into the room the badge
 * leaves.
 */
#include "app/inspector/inspector_tab_bar.hpp"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

#include "app/keys/focus_keys.hpp"
#include "app/kit/accessibility.hpp"
#include "app/kit/keyboard_focus.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

namespace {

// The order must match the enum's values, counted from 0: keyPressEvent turns the current tab into
// a position here by casting it, and buttons_ is indexed by the same cast.
constexpr std::array allTabs{InspectorTab::clip, InspectorTab::sequence, InspectorTab::audio,
                             InspectorTab::overlays};
const QString dot = QStringLiteral("\u2022");

}  // namespace

InspectorTabButton::InspectorTabButton(const QString& title, QWidget* parent)
    : QAbstractButton(parent) {
  setText(title);
  setAccessibleName(title);
  setKitAccessibleRole(this, KitRole::pageTab);
  // The buttons refuse focus because the bar itself takes it for the whole row.
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAttribute(Qt::WA_Hover);
  followTextScale(this);
}

void InspectorTabButton::setOn(bool on) {
  if (on_ == on) return;
  on_ = on;
  setKitAccessibleSelected(this, on);
  update();
}

void InspectorTabButton::setBadge(const QString& badge) {
  if (badge_ == badge) return;
  badge_ = badge;
  update();
}

QSize InspectorTabButton::sizeHint() const {
  const Sizes sizes = currentSizes();
  return {sizes.length(60), sizes.length(30)};
}

// With no minimum, the equal-stretch tabs can be squeezed below their hint; paintEvent then
// shrinks and cuts the title.
QSize InspectorTabButton::minimumSizeHint() const {
  return {0, 0};
}

void InspectorTabButton::enterEvent(QEnterEvent* event) {
  hovering_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void InspectorTabButton::leaveEvent(QEvent* event) {
  hovering_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void InspectorTabButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Sizes sizes = currentSizes();
  const QRectF cell = rect();

  // The badge's width decides how much room the title keeps.
  const bool isDot = badge_ == dot;
  const QFont& badgeFont =
      KitFonts::font(this, sizes.font(9), FontWeight::bold, false, FontFace::digits);
  double badgeWidth = 0, badgeHeight = 0;
  if (isDot) {
    badgeWidth = badgeHeight = 4;
  } else if (!badge_.isEmpty()) {
    // The capsule grows with its number but never falls below its minimum width, so a single digit
    // does not make a sliver.
    badgeWidth =
        std::max<double>(sizes.length(15), QFontMetricsF(badgeFont).horizontalAdvance(badge_) + 8);
    badgeHeight = std::max<double>(sizes.length(13), QFontMetricsF(badgeFont).height());
  }
  const double spacing = badge_.isEmpty() ? 0 : 4;

  // The title shrinks to 0.85 of its size before it is cut.
  const double fullPoints = sizes.font(11.5);
  const FontWeight weight = on_ ? FontWeight::semibold : FontWeight::medium;
  // What is left for the title after 8 of side padding, the badge and its gap. A 75-wide cell with
  // a dot keeps 75 - 8 - 4 - 4 = 59.
  const double room = std::max(0.0, cell.width() - 8 - badgeWidth - spacing);
  double points = fullPoints;
  QFont titleFont = KitFonts::font(this, points, weight);
  double titleWidth = QFontMetricsF(titleFont).horizontalAdvance(text());
  if (titleWidth > room && titleWidth > 0) {
    // Scales the size by room over width and rounds it down to a half point. At 11.5 points, with
    // a title 56 wide and room for 50, 11.5 × 50 / 56 is about 10.27, which gives 10; the floor is
    // 9.775. The width is then measured again, as the font has changed.
    points = std::max(fullPoints * 0.85, std::floor(2.0 * fullPoints * room / titleWidth) / 2.0);
    titleFont = KitFonts::font(this, points, weight);
    titleWidth = QFontMetricsF(titleFont).horizontalAdvance(text());
  }
  const QString shown = QFontMetricsF(titleFont).elidedText(text(), Qt::ElideRight, room);
  // A title cut to fit takes up no more than the room, so the badge stays inside the cell and the
  // pair is centred as one block.
  titleWidth = std::min(titleWidth, room);
  const double total = titleWidth + spacing + badgeWidth;
  const double left = cell.center().x() - total / 2;

  painter.setFont(titleFont);
  painter.setPen(on_ || hovering_ ? Theme::textPrimary : Theme::textSecondary);
  painter.drawText(QRectF(left, 0, titleWidth + 1, cell.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   shown);

  if (!badge_.isEmpty()) {
    const QRectF box(left + titleWidth + spacing, cell.center().y() - badgeHeight / 2, badgeWidth,
                     badgeHeight);
    if (isDot) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(on_ ? Theme::accent : Theme::textTertiary);
      painter.drawEllipse(box);
    } else {
      paintRoundedRect(painter, box, badgeHeight / 2, on_ ? Theme::accent : Theme::separator);
      painter.setFont(badgeFont);
      painter.setPen(on_ ? Theme::onAccent : Theme::textPrimary);
      painter.drawText(box, Qt::AlignCenter, badge_);
    }
  }

  if (on_) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::accent);
    painter.drawRect(QRectF(6, cell.height() - 2, std::max(0.0, cell.width() - 12), 2));
  }
}

InspectorTabBar::InspectorTabBar(Workspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace) {
  setObjectName(QStringLiteral("inspector.tabs"));
  setAccessibleName(QStringLiteral("Inspector tabs"));
  setKitAccessibleRole(this, KitRole::pageTabList);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 0, 4, 1);
  row->setSpacing(0);
  for (const InspectorTab tab : allTabs) {
    auto* button = new InspectorTabButton(
        QString::fromUtf8(title(tab).data(), static_cast<int>(title(tab).size())), this);
    button->setObjectName(
        QStringLiteral("inspector.tab.") +
        QString::fromUtf8(rawValue(tab).data(), static_cast<int>(rawValue(tab).size())));
    // The tab is captured by value, since the loop variable is gone by the time a click arrives.
    connect(button, &QAbstractButton::clicked, this,
            [this, tab] { workspace_.showInspectorTab(tab); });
    row->addWidget(button, 1);
    buttons_.at(static_cast<std::size_t>(tab)) = button;
  }
  applyHeight();
  followTextScale(this, [this] { applyHeight(); });
  // One Tab stop for the row, as a tab bar is: the arrows choose the tab.
  takeKeyboardFocus(this);
  setFocusKind(this, FocusKind::chooser);

  EditorState& editor = workspace_.editor();
  connect(&editor, &EditorState::inspectorTabsChanged, this, &InspectorTabBar::refresh);
  // refresh repaints only the buttons that change; the bar needs its own repaint because it draws
  // the focus ring around the current tab.
  connect(&editor, &EditorState::inspectorTabsChanged, this, qOverload<>(&QWidget::update));
  connect(&editor, &EditorState::selectionChanged, this, &InspectorTabBar::refresh);
  connect(&workspace_, &Workspace::projectChanged, this, &InspectorTabBar::refresh);
  // Sets the first state by hand, as no signal has come yet. It needs the buttons in place, so it
  // follows the loop.
  refresh();
}

void InspectorTabBar::applyHeight() {
  setFixedHeight(currentSizes().length(30));
}

// Works out every tab's state and badge afresh from the editor and project, so it may be called at
// any time and more than once; the setters ignore values that have not changed.
void InspectorTabBar::refresh() {
  const EditorState& editor = workspace_.editor();
  const Project& project = workspace_.project();
  const auto count = editor.selection().size();
  for (const InspectorTab tab : allTabs) {
    InspectorTabButton* b = button(tab);
    b->setOn(editor.inspectorTabs().tab() == tab);
    QString badge;
    switch (tab) {
      case InspectorTab::clip:
        if (count >= 2) badge = QString::number(count);
        break;
      case InspectorTab::sequence:
        break;
      case InspectorTab::audio:
        if (project.soundtrack) badge = dot;
        break;
      case InspectorTab::overlays:
        if (project.overlay.burnIn || project.overlay.watermark) badge = dot;
        break;
    }
    b->setBadge(badge);
  }
}

void InspectorTabBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::panel);
  painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::separator);
  const InspectorTab shown = workspace_.editor().inspectorTabs().tab();
  paintFocusRing(painter, this, QRectF(button(shown)->geometry()), 4);
}

// The arrows stop at the ends and do not wrap: Right on the last tab gives min(3, 4) = 3, so
// nothing is requested. Other keys go to the base class, which leaves them for the parent widget.
void InspectorTabBar::keyPressEvent(QKeyEvent* event) {
  const auto at = static_cast<int>(workspace_.editor().inspectorTabs().tab());
  const int last = static_cast<int>(allTabs.size()) - 1;
  int to = at;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      to = std::max(0, at - 1);
      break;
    case Qt::Key_Right:
    case Qt::Key_Down:
      to = std::min(last, at + 1);
      break;
    case Qt::Key_Home:
      to = 0;
      break;
    case Qt::Key_End:
      to = last;
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  if (to != at) workspace_.showInspectorTab(allTabs.at(static_cast<std::size_t>(to)));
  update();
}

}  // namespace quorvale::app
