/*
 * Assembles the media panel from a header of buttons and a column with the search row, a stack of
 * four pages and a footer. The view buttons write to the preferences and touch no page themselves;
 * signals from the workspace, the model and the preferences lead to refresh(), which picks the
 * page. File drags arrive at the content widget and are decided in dragEntered(), dragLeft() and
 * dropped(), which share one flag with the highlight. An event filter on the panel and its
 * children makes the panel the active one on a click.
 */
#include "app/bin/media_bin_panel.hpp"

#include <QActionGroup>
#include <QApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/bin/bin_empty_state.hpp"
#include "app/bin/bin_footer.hpp"
#include "app/bin/bin_grid.hpp"
#include "app/bin/bin_item_model.hpp"
#include "app/bin/bin_list.hpp"
#include "app/bin/bin_metrics.hpp"
#include "app/bin/bin_search_field.hpp"
#include "app/keys/key_chord_bridge.hpp"
#include "app/kit/keyboard_focus.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/menu_mnemonics.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

namespace {

constexpr int headerBase = 30;

// The button that opens the order menu. It works out its side and glyph size at the time of
// asking, so a new text scale needs no stored value to be updated.
class OrderButton : public QAbstractButton {
 public:
  explicit OrderButton(QWidget* parent) : QAbstractButton(parent) {
    setToolTip(QStringLiteral("Bin order"));
    setAccessibleName(QStringLiteral("Bin order"));
    setObjectName(QStringLiteral("bin.order"));
    takeKeyboardFocus(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTextScale(this);
  }
  QSize sizeHint() const override {
    const int side = BinMetrics(currentSizes()).orderLabelSide;
    return {side, side};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintSymbol(painter, this, "arrow.up.arrow.down", QRectF(rect()),
                BinMetrics(currentSizes()).orderGlyphFont, Theme::textSecondary);
    // Drawn after the glyph, so that the ring lies on top of it.
    paintFocusRing(painter, this, QRectF(rect()), 4);
  }
};

}  // namespace

// The controls at the trailing end of the panel's title bar.
class MediaBinPanel::Header : public QWidget {
 public:
  // Zero margins let the title bar decide the space around the buttons; between them stay 2
  // points.
  explicit Header(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
  }
  void add(QWidget* widget) { layout_->addWidget(widget, 0, Qt::AlignVCenter); }

 private:
  QHBoxLayout* layout_;
};

// Painted over the content column, never taking the mouse: the drop highlight.
class MediaBinPanel::Overlay : public QWidget {
 public:
  // The overlay is in no layout, so it takes its parent's rectangle here and follows later resizes
  // through an event filter on the parent.
  explicit Overlay(QWidget* parent) : QWidget(parent) {
    // Presses and drags pass through to the widgets below, so showing the highlight does not take
    // the drag away from the content widget.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    parent->installEventFilter(this);
    setGeometry(parent->rect());
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      setGeometry(parentWidget()->rect());
      raise();
    }
    // The event is just observed; the parent still handles its own resize.
    return false;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(4, 4, -4, -4);
    QPainterPath shape;
    shape.addRoundedRect(box, 4, 4);
    painter.fillPath(shape, Theme::withOpacity(Theme::accent, 0.06));
    // 6 points drawn and 4 left out with a 2-point pen; Qt counts dashes in pen widths.
    QPen pen(Theme::accent, 2);
    pen.setDashPattern({3, 2});
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 points wide and centred on the path. One point further in, with a radius of 3
    // in place of 4, its outer edge meets the edge of the filled shape.
    QPainterPath inner;
    inner.addRoundedRect(box.adjusted(1, 1, -1, -1), 3, 3);
    painter.drawPath(inner);
  }
};

// The column under the header; it takes file drags.
class MediaBinPanel::Content : public QWidget {
 public:
  Content(MediaBinPanel& panel, QWidget* parent) : QWidget(parent), panel_(panel) {
    setAcceptDrops(true);
    setObjectName(QStringLiteral("bin.content"));
  }

 protected:
  // Accepts the drag if it carries at least one local file. The action is set to copy even when
  // the source proposes a move, so the source has no reason to remove its files after the drop.
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (event->mimeData() && panel_.dragEntered(*event->mimeData())) {
      event->setDropAction(Qt::CopyAction);
      event->accept();
    } else {
      event->ignore();
    }
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    // Moves come in a steady stream, so they use the answer kept from the enter event and do not
    // decode the URLs again.
    if (panel_.isDropTargeted()) {
      event->setDropAction(Qt::CopyAction);
      event->accept();
    } else {
      event->ignore();
    }
  }
  void dragLeaveEvent(QDragLeaveEvent*) override { panel_.dragLeft(); }
  void dropEvent(QDropEvent* event) override {
    // The answer is given by dropped(), which reads the files anew; a drop without local files is
    // ignored.
    if (event->mimeData() && panel_.dropped(*event->mimeData())) {
      event->setDropAction(Qt::CopyAction);
      event->accept();
    } else {
      event->ignore();
    }
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::panel);
  }

 private:
  MediaBinPanel& panel_;
};

// Builds the widgets first, then connects the signals, and ends with one refresh() so that the
// panel starts in the state the signals would later bring. The widgets have Qt parents and are
// deleted with them.
MediaBinPanel::MediaBinPanel(Workspace& workspace, BinServices services, QWidget* parent)
    : Panel(QStringLiteral("Media"), parent),
      workspace_(workspace),
      services_(std::move(services)),
      model_(new BinItemModel(workspace, this)) {
  setObjectName(QStringLiteral("bin.panel"));
  setAccessibleName(QStringLiteral("Media"));

  header_ = new Header(this);
  gridButton_ = new IconButton("square.grid.2x2", QStringLiteral("Show as Grid"), 22, header_);
  listButton_ = new IconButton("list.bullet", QStringLiteral("Show as List"), 22, header_);
  orderButton_ = new OrderButton(header_);
  importButton_ = new IconButton(
      "plus", withShortcut(QStringLiteral("Import Images…"), ShortcutID::importMedia), 22, header_);
  gridButton_->setObjectName(QStringLiteral("bin.showGrid"));
  listButton_->setObjectName(QStringLiteral("bin.showList"));
  importButton_->setObjectName(QStringLiteral("bin.import"));
  // The casts give the list one element type, since the buttons are of different classes.
  for (QWidget* button :
       {static_cast<QWidget*>(gridButton_), static_cast<QWidget*>(listButton_),
        static_cast<QWidget*>(orderButton_), static_cast<QWidget*>(importButton_)}) {
    header_->add(button);
  }

  content_ = new Content(*this, this);
  searchRow_ = new QWidget(content_);
  search_ = new BinSearchField(workspace.editor(), searchRow_);
  auto* searchLayout = new QHBoxLayout(searchRow_);
  searchLayout->setContentsMargins(8, 7, 8, 7);
  searchLayout->addWidget(search_);

  stack_ = new QStackedWidget(content_);
  empty_ =
      new BinEmptyState("photo.on.rectangle.angled", QStringLiteral("Drop images or a folder here"),
                        QStringLiteral("Import…"), stack_);
  empty_->setObjectName(QStringLiteral("bin.emptyState"));
  empty_->setMessage(
      QStringLiteral("Folders are searched for images, including subfolders. Or press Ctrl+I to "
                     "choose files."));
  noMatches_ = new BinEmptyState("magnifyingglass", QStringLiteral("No matches"),
                                 QStringLiteral("Clear Search"), stack_);
  noMatches_->setObjectName(QStringLiteral("bin.noMatches"));
  // Grid and list show the same model, so search and order apply to both, and a change of view
  // just swaps the page.
  grid_ = new BinGridView(*model_, services_, stack_);
  list_ = new BinList(*model_, services_, stack_);
  for (QWidget* page : {static_cast<QWidget*>(empty_), static_cast<QWidget*>(noMatches_),
                        static_cast<QWidget*>(grid_), static_cast<QWidget*>(list_)}) {
    stack_->addWidget(page);
  }
  footer_ = new BinFooter(workspace, *model_, content_);

  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(searchRow_);
  column->addWidget(stack_, 1);
  column->addWidget(footer_);

  setAccessory(header_);
  setContent(content_);

  // Created after the search row, stack and footer, so it lies above its siblings in the content
  // widget.
  dropHighlight_ = new Overlay(content_);
  dropHighlight_->hide();

  Preferences& preferences = workspace.preferences();
  EditorState& editor = workspace.editor();
  connect(gridButton_, &QAbstractButton::clicked, this,
          [this] { workspace_.preferences().setBinViewMode(BinViewMode::grid); });
  connect(listButton_, &QAbstractButton::clicked, this,
          [this] { workspace_.preferences().setBinViewMode(BinViewMode::list); });
  // A new menu is made for every click, so its check marks show the preferences of that moment,
  // and it deletes itself on closing. It opens at the button's lower left corner.
  connect(orderButton_, &QAbstractButton::clicked, this, [this] {
    QMenu* menu = makeOrderMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(orderButton_->mapToGlobal(QPoint(0, orderButton_->height())));
  });
  auto presentImport = [this] {
    // Calling an empty std::function throws, so a service that is not set has to be tested first.
    if (services_.presentImportPanel) services_.presentImportPanel();
  };
  connect(importButton_, &QAbstractButton::clicked, this, presentImport);
  connect(empty_->button(), &QAbstractButton::clicked, this, presentImport);
  connect(noMatches_->button(), &QAbstractButton::clicked, this,
          [this] { workspace_.editor().setBinSearch({}); });
  // A finished search leaves the keys in the bin, on what it found.
  connect(search_, &BinSearchField::finished, this, [this] {
    // The grid and the list take the focus themselves. On another page, such as the one for no
    // matches, it goes to the first control that Tab would reach, if there is one.
    QWidget* area = itemArea();
    QWidget* target = area == grid_ || area == list_ ? area : firstTabStop(*area);
    if (target != nullptr) target->setFocus(Qt::OtherFocusReason);
  });

  connect(&workspace, &Workspace::assetsChanged, this, &MediaBinPanel::refresh);
  // A search can change the row count between none and some, which decides between the items and
  // the page for no matches.
  connect(model_, &QAbstractItemModel::modelReset, this, &MediaBinPanel::refresh);
  connect(&preferences, &Preferences::binViewModeChanged, this, &MediaBinPanel::refresh);
  // Updates the message alone; the page itself is chosen in refresh().
  connect(&editor, &EditorState::binSearchChanged, this, &MediaBinPanel::refreshNoMatches);
  connect(&editor, &EditorState::activePanelChanged, this,
          [this] { setActive(workspace_.editor().activePanel() == WorkspacePanel::bin); });
  // The signal reports later changes, so the state at the start is read once by hand.
  setActive(workspace_.editor().activePanel() == WorkspacePanel::bin);
  refresh();
  // Has to come after the widgets are built, because the filter goes on the children that exist at
  // this moment.
  watchPresses(this);
}

MediaBinPanel::~MediaBinPanel() = default;

QWidget* MediaBinPanel::itemArea() const {
  return stack_->currentWidget();
}

// Derives the whole visible state from the workspace, the model and the preferences and keeps
// nothing of its own, so it can be called at any time and more than once.
void MediaBinPanel::refresh() {
  const bool hasAssets = !workspace_.assets().empty();
  const bool grid = workspace_.preferences().binViewMode() == BinViewMode::grid;
  gridButton_->setOn(grid);
  listButton_->setOn(!grid);
  // Without assets there is nothing to search or count, so the empty page has the column to
  // itself.
  searchRow_->setVisible(hasAssets);
  footer_->setVisible(hasAssets);
  model_->setAccessibleDimensions(!grid);
  // The order of the tests matters. A bin without assets has no rows either, so it must be caught
  // first, or it would show the page for no matches. With 12 assets and a search that finds none,
  // the second case applies; with rows, the view mode decides.
  QWidget* page = !hasAssets                ? static_cast<QWidget*>(empty_)
                  : model_->rowCount() == 0 ? static_cast<QWidget*>(noMatches_)
                  : grid                    ? static_cast<QWidget*>(grid_)
                                            : static_cast<QWidget*>(list_);
  stack_->setCurrentWidget(page);
  refreshNoMatches();
}

void MediaBinPanel::refreshNoMatches() {
  // The number is that of all assets and not of the matches, written with the locale's digit
  // grouping.
  noMatches_->setMessage(QStringLiteral("No image names contain “") +
                         QString::fromStdString(workspace_.editor().binSearch()) +
                         QStringLiteral("”. Check the spelling, or clear the search to see all ") +
                         QLocale().toString(static_cast<qlonglong>(workspace_.assets().size())) +
                         QStringLiteral("."));
}

// Builds the menu with two independent groups, one for the key and one for the direction, so one
// entry of each is checked. The groups belong to the menu and go with it. The caller owns the menu
// through the parent it passes in.
QMenu* MediaBinPanel::makeOrderMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("bin.orderMenu"));
  Preferences& preferences = workspace_.preferences();
  auto* orders = new QActionGroup(menu);
  orders->setExclusive(true);
  const std::pair<BinOrder, QString> entries[] = {
      {BinOrder::importOrder, QStringLiteral("Import Order")},
      {BinOrder::name, QStringLiteral("Name")},
      {BinOrder::dateTaken, QStringLiteral("Date Taken")},
      {BinOrder::dateModified, QStringLiteral("Date Modified")},
      {BinOrder::fileSize, QStringLiteral("File Size")},
  };
  for (const auto& [order, title] : entries) {
    QAction* action = menu->addAction(title);
    action->setCheckable(true);
    action->setChecked(preferences.binOrder() == order);
    orders->addAction(action);
    // triggered comes from the user's choice and not from setChecked(), so building the menu
    // writes nothing to the preferences. The handler captures the preferences and not the panel.
    connect(action, &QAction::triggered, &preferences,
            [&preferences, order] { preferences.setBinOrder(order); });
  }
  menu->addSeparator();
  auto* directions = new QActionGroup(menu);
  directions->setExclusive(true);
  for (const auto& [ascending, title] : {std::pair{true, QStringLiteral("Ascending")},
                                         std::pair{false, QStringLiteral("Descending")}}) {
    QAction* action = menu->addAction(title);
    action->setCheckable(true);
    action->setChecked(preferences.binAscending() == ascending);
    directions->addAction(action);
    connect(action, &QAction::triggered, &preferences,
            [&preferences, ascending = ascending] { preferences.setBinAscending(ascending); });
  }
  return withMnemonics(menu);
}

// Collects the local paths of a drag in their given order and skips web addresses and empty paths.
// Whether a path exists, or is a file or a folder, is not looked at here. The result is empty when
// the data holds no URLs.
std::vector<std::filesystem::path> MediaBinPanel::localFiles(const QMimeData& mime) {
  std::vector<std::filesystem::path> files;
  if (!mime.hasUrls()) return files;
  for (const QUrl& url : mime.urls()) {
    if (!url.isLocalFile()) continue;
    // The encoded path keeps every byte of a name that is not UTF-8 as its percent escape, so
    // decoding it gives the file system's own bytes back.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (bytes.isEmpty()) continue;
    // The length is passed along, so the string does not depend on a terminating zero.
    files.emplace_back(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  }
  return files;
}

// Decides whether a drag is welcome and keeps the answer in the flag that the move events read. A
// second enter with the same answer leaves the highlight alone.
bool MediaBinPanel::dragEntered(const QMimeData& mime) {
  const bool accepted = !localFiles(mime).empty();
  if (dropTargeted_ != accepted) {
    dropTargeted_ = accepted;
    dropHighlight_->setVisible(accepted);
    // Brings the highlight above siblings that may have been raised since.
    dropHighlight_->raise();
  }
  return accepted;
}

void MediaBinPanel::dragLeft() {
  dropTargeted_ = false;
  dropHighlight_->hide();
}

// Ends the drag state first, because Qt sends no leave event after a drop and the highlight would
// stay. The paths are copied out now, as the mime data belongs to the drag and may be gone when
// the import runs.
bool MediaBinPanel::dropped(const QMimeData& mime) {
  dragLeft();
  std::vector<std::filesystem::path> files = localFiles(mime);
  if (files.empty()) return false;
  // The drop is answered at once; the import starts from the event loop.
  QMetaObject::invokeMethod(
      this,
      [this, files = std::move(files)]() mutable {
        // The panel is the context of the queued call, so the call is dropped if the panel is
        // destroyed before the event loop gets to it. The lambda is mutable so that the list can
        // be moved on and not copied.
        if (services_.importFiles) services_.importFiles(std::move(files));
      },
      Qt::QueuedConnection);
  // Says that the drop held files, not that the import worked, which is not known yet.
  return true;
}

// Installs the filter on the widget and on its descendants at any depth, because a press on a
// button is delivered to the button and might not reach the panel.
void MediaBinPanel::watchPresses(QWidget* widget) {
  widget->installEventFilter(this);
  for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

bool MediaBinPanel::eventFilter(QObject* watched, QEvent* event) {
  // A tap anywhere in the panel makes it the active one; the control under the pointer still
  // gets the click. A drag is no tap.
  if (event->type() == QEvent::MouseButtonPress) {
    // Global positions are used because the filter serves many widgets, each with its own
    // coordinates.
    pressedAt_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
  } else if (event->type() == QEvent::MouseButtonRelease) {
    const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    // With a drag distance of 10, a press at (100, 100) and a release at (103, 104) are 7 apart
    // and count as a tap; a release at (106, 105) is 11 away and does not. An active panel is not
    // set again.
    if ((at - pressedAt_).manhattanLength() < QApplication::startDragDistance() && !isActive()) {
      workspace_.editor().setActivePanel(WorkspacePanel::bin);
    }
  }
  // Neither branch returns early, so presses and releases go on to the base class and from there
  // to the control.
  return Panel::eventFilter(watched, event);
}

}  // namespace quorvale::app
