/*
 * Builds the bar with import, sort and export buttons and a centred summary, and forwards clicks
 * to the workspace. Workspace signals drive the button states and the summary's position, while
 * the sort menu is rebuilt each time it opens. The workspace pointer is tested for null before
 * each use after construction, so the bar's actions do nothing once it is null. Text scale changes
 * resize the bar and place the summary again.
 */
#include "app/shell/command_bar.hpp"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QWidgetAction>

#include "app/keys/key_chord_bridge.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/menu_mnemonics.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/shell/status_bar.hpp"
#include "core/timeline/sort_key.hpp"

namespace quorvale::app {

bool CommandBar::canExport(Workspace& workspace) {
  return workspace.canExport();
}

CommandBar::CommandBar(Workspace& workspace, QWidget* parent)
    : QWidget(parent),
      workspace_(&workspace),
      import_(new SymbolBarButton(QStringLiteral("Import"), "square.and.arrow.down", false, this)),
      sort_(new SymbolBarButton(QStringLiteral("Sort"), "arrow.up.arrow.down", false, this)),
      menu_(new QMenu(this)),
      export_(new SymbolBarButton(QStringLiteral("Export"), "square.and.arrow.up", true, this)),
      summary_(new SequenceSummary(workspace, this)) {
  setObjectName(QStringLiteral("commandBar"));
  import_->setObjectName(QStringLiteral("commandBar.import"));
  export_->setObjectName(QStringLiteral("commandBar.export"));
  sort_->setObjectName(QStringLiteral("commandBar.sort"));
  import_->setToolTip(
      withShortcut(QStringLiteral("Import images or folders"), ShortcutID::importMedia));
  sort_->setToolTip(
      QStringLiteral("Sort, reverse or shuffle the timeline (or the selected clips)"));
  sort_->setMenu(menu_);

  auto* row = new QHBoxLayout(this);
  row->setSpacing(8);
  row->addWidget(import_);
  row->addWidget(sort_);
  // The stretch takes the spare width and pushes export to the right end; the fixed 16 pixels keep
  // a gap when the stretch has shrunk to nothing. The summary is left out of this row and
  // positioned by hand.
  row->addStretch(1);
  row->addSpacing(16);
  row->addWidget(export_);

  connect(import_, &QPushButton::clicked, this, [this] {
    if (Workspace* w = workspace_.data()) w->presentImportPanel();
  });
  connect(export_, &QPushButton::clicked, this, [this] {
    if (Workspace* w = workspace_.data()) w->showExportSheet();
  });
  // The header follows the selection at the moment the menu opens.
  connect(menu_, &QMenu::aboutToShow, this, &CommandBar::rebuildMenu);
  connect(&workspace, &Workspace::timelineChanged, this, &CommandBar::refresh);
  // The summary's width follows its text; it is placed again after it has changed.
  for (auto signal : {&Workspace::timelineChanged, &Workspace::sequenceChanged}) {
    // Queued, so placement runs from the event loop after the direct handlers of the signal have
    // returned, when the size hint can reflect the new text.
    connect(&workspace, signal, this, &CommandBar::placeSummary, Qt::QueuedConnection);
  }
  // Export availability is read again when the session's busy state changes, even if the timeline
  // has not.
  connect(&workspace.exportSession(), &ExportSession::busyChanged, this, &CommandBar::refresh);
  connect(&TextScale::shared(), &TextScale::changed, this, &CommandBar::relayout);
  rebuildMenu();
  relayout();
  refresh();
}

void CommandBar::rebuildMenu() {
  // Clearing comes before the null test, so without a workspace the menu ends up empty instead of
  // keeping old entries.
  menu_->clear();
  Workspace* w = workspace_.data();
  if (w == nullptr) return;
  // Fusion may draw a section as a bare line: a disabled item shows the header's text.
  QAction* header = menu_->addAction(QStringLiteral("Sort ") + w->sortScopeTitle());
  header->setEnabled(false);
  for (const auto& choice : EnumCases<SortKey>::cases) {
    const SortKey key = choice.first;
    // A string view need not end in a null character, so its length is passed along with its data.
    const std::string_view keyTitle = title(key);
    menu_->addAction(
        QStringLiteral("By ") + QString::fromUtf8(keyTitle.data(), qsizetype(keyTitle.size())),
        this, [this, key] {
          if (Workspace* live = workspace_.data()) live->sortClips(key, true);
        });
  }
  menu_->addSeparator();
  menu_->addAction(QStringLiteral("Reverse Order"), this, [this] {
    if (Workspace* live = workspace_.data()) live->reverseClipOrder();
  });
  menu_->addAction(QStringLiteral("Shuffle"), this, [this] {
    if (Workspace* live = workspace_.data()) live->shuffleClips();
  });
  assignMnemonics(menu_->actions().mid(1));  // the header is a title, never chosen
}

void CommandBar::refresh() {
  Workspace* w = workspace_.data();
  if (w == nullptr) return;
  const bool exportable = canExport(*w);
  export_->setEnabled(exportable);
  export_->setToolTip(exportable ? withShortcut(QStringLiteral("Export the sequence as a movie"),
                                                ShortcutID::exportMovie)
                                 : QStringLiteral("Add images to the timeline to export"));
  // Ordering needs at least two clips: the button is disabled at 0 or 1 and enabled from 2.
  sort_->setEnabled(w->timeline().count >= 2);
}

void CommandBar::relayout() {
  const Sizes sizes = TextScale::shared().sizes();
  setFixedHeight(sizes.length(40));
  // The bottom margin of 1 keeps the buttons off the separator row that paintEvent draws.
  layout()->setContentsMargins(10, 0, 10, 1);
  sort_->setFont(KitFonts::font(this, sizes.font(12), FontWeight::medium));
  // Runs after the height is set, since vertical centring depends on it.
  placeSummary();
}

void CommandBar::placeSummary() {
  // The summary lies over the row, centred in the bar, and never moves the row's items.
  const QSize size = summary_->sizeHint();
  // Half the leftover space goes on each side: a 200 by 20 summary in an 800 by 40 bar lands at x
  // 300, y 10. A summary wider than the bar gets a negative x and overhangs both ends equally.
  summary_->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                        size.height());
  // Keeps the summary above its sibling buttons where they overlap.
  summary_->raise();
}

void CommandBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeSummary();
}

void CommandBar::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::raised);
  // Drawn after the background, or the fill would cover it. At height 40 the line occupies row 39,
  // the last one.
  painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::separator);
}

}  // namespace quorvale::app
