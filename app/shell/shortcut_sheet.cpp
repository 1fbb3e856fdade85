#include "app/shell/shortcut_sheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/kit/kit_buttons.hpp"
#include "app/kit/sheet_frame.hpp"
#include "app/kit/styled_label.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/onboarding/key_caps.hpp"
#include "app/workspace/sheet_fit.hpp"
#include "core/editor/shortcut_catalog.hpp"

namespace quorvale::app {

namespace {

const QString sheetTitle = QStringLiteral("Keyboard Shortcuts");

// One command: its title (two lines at most), and its keys on the right; every row but a
// group's first has a faint line along its top.
class ShortcutRowView : public QWidget {
 public:
  ShortcutRowView(QWidget* parent, const ShortcutRow& row, bool first)
      : QWidget(parent), first_(first) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 5, 0, 5);
    layout->setSpacing(12);
    QLabel* title = styledLabel(QString::fromStdString(row.title),
                                {.points = 12, .colour = Theme::textPrimary}, this);
    title->setWordWrap(true);
    title->setMaximumHeight(
        static_cast<int>(std::ceil(2 * QFontMetricsF(title->font()).lineSpacing())));
    layout->addWidget(title, 1);
    layout->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    auto* caps = new KeyCaps(ShortcutCatalog::chords(row.ids), false, this);
    layout->addWidget(caps, 0, Qt::AlignVCenter);
    setAccessibleName(title->text() + QStringLiteral(", ") + caps->accessibleName());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (first_) return;
    QPainter(this).fillRect(QRect(0, 0, width(), 1), Theme::withOpacity(Theme::separator, 0.5));
  }

 private:
  bool first_;
};

QWidget* groupView(QWidget* parent, const ShortcutGroup& group) {
  auto* view = new QWidget(parent);
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  QLabel* title = styledLabel(QString::fromStdString(group.title).toUpper(),
                              capsStyle(Theme::textTertiary), view);
  title->setAccessibleName(QString::fromStdString(group.title));
  title->setContentsMargins(0, 0, 0, 6);
  layout->addWidget(title);
  bool first = true;
  for (const ShortcutRow& row : group.rows) {
    layout->addWidget(new ShortcutRowView(view, row, first));
    first = false;
  }
  return view;
}

}  // namespace

std::pair<std::vector<std::size_t>, std::vector<std::size_t>> ShortcutSheet::columns(
    std::size_t groups) {
  std::pair<std::vector<std::size_t>, std::vector<std::size_t>> result;
  for (std::size_t i = 0; i < groups; ++i) (i % 2 == 0 ? result.first : result.second).push_back(i);
  return result;
}

ShortcutSheet::ShortcutSheet(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("shortcutSheet"));
  setWindowTitle(sheetTitle);
  build();
  connect(&TextScale::shared(), &TextScale::changed, this, &ShortcutSheet::build);
}

void ShortcutSheet::build() {
  // Everything is made again at the new sizes: the sheet holds no state of its own.
  // Deleting a child removes it from children(), so walk a copy: deleting while iterating
  // the live list skips every other widget and leaves the old sections under the new ones.
  const QObjectList old = children();
  for (QObject* child : old) {
    if (child->isWidgetType()) delete child;
  }
  delete layout();
  SheetFrame frame(*this, sheetTitle,
                   {.width = 760,
                    .headerHeight = 52,
                    .headerMargins = {24, 0, 24, 0},
                    .bodyMargins = {24, 18, 24, 22},
                    .footerHeight = 52,
                    .footerInset = 24});
  frame.subtitle()->setText(
      QStringLiteral("Single keys work whenever you aren't typing in a field."));

  auto* body = new QHBoxLayout;
  body->setSpacing(32);
  const auto groups = ShortcutCatalog::groups();
  const auto [left, right] = columns(groups.size());
  for (const auto* positions : {&left, &right}) {
    auto* column = new QVBoxLayout;
    column->setSpacing(20);
    for (const std::size_t i : *positions) column->addWidget(groupView(this, groups[i]));
    column->addStretch(1);
    body->addLayout(column, 1);
  }
  frame.body()->addLayout(body);

  frame.addFooterItem(styledLabel(QStringLiteral("Every one of these is also in the menu bar."),
                                  {.points = 11, .colour = Theme::textTertiary}));
  auto* done = new BarButton(QStringLiteral("Done"), true);
  done->setObjectName(QStringLiteral("shortcutSheet.done"));
  frame.addButton(done, SheetButtonRole::defaultAction);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  // Escape closes the sheet through the dialog's own cancel key.
  fitSheetToContent(*this);
}

}  // namespace quorvale::app
