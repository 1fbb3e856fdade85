#include "app/sheets/relink_sheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <filesystem>
#include <functional>
#include <map>

#include "app/kit/elided_label.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/sheet_frame.hpp"
#include "app/kit/styled_label.hpp"
#include "app/kit/symbol_view.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"
#include "core/media/file_access.hpp"
#include "core/media/media_relinker.hpp"

namespace quorvale::app {

namespace {

QWidget* line(double opacity) {
  QWidget* l = filled(new QWidget, Theme::withOpacity(Theme::separator, opacity));
  l->setFixedHeight(1);
  return l;
}

QString folderOf(const std::string& path) {
  return QString::fromStdString(
      Theme::abbreviatePath(std::filesystem::path(path).parent_path().string()));
}

// An offline photo of a saved project is looked for beside the project first, where it is
// found when the two moved together, so that is where it is expected.
std::string expectedPath(const MediaAsset& asset, const QuorvaleDocument& document) {
  if (const auto& file = document.fileURL())
    if (auto beside = MediaRelinker::pathBesideDocument(asset, file->parent_path())) return *beside;
  return asset.path;
}

QString usageText(std::int64_t clips) {
  if (clips == 0) return QStringLiteral("Not on the timeline");
  if (clips == 1) return QStringLiteral("1 clip");
  return QStringLiteral("%1 clips").arg(clips);
}

// Out of sight at once and deleted once control returns to the event loop: a row may hold the
// button whose click led to the refresh that drops it.
void retire(QWidget* widget) {
  widget->hide();
  widget->setObjectName({});
  for (QObject* child : widget->findChildren<QObject*>()) child->setObjectName({});
  widget->deleteLater();
}

}  // namespace

// The list's content: as tall as all its rows, with widgets only for the rows in and around
// the view, so a list of thousands of offline photos opens and scrolls as fast as a short one.
class RelinkRowList : public QWidget {
 public:
  using Make = std::function<QWidget*(std::size_t)>;

  explicit RelinkRowList(QScrollArea* scroll) : scroll_(scroll) {
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { place(); });
  }

  // Replaces every row; `pitch` is a row's height with its separator.
  void reset(std::size_t count, int pitch, Make make) {
    for (auto& [index, row] : shown_) retire(row);
    shown_.clear();
    count_ = count;
    pitch_ = std::max(pitch, 1);
    make_ = std::move(make);
    const int height = static_cast<int>(
        std::min<std::size_t>(count_ * static_cast<std::size_t>(pitch_), QWIDGETSIZE_MAX));
    setFixedHeight(height);
    place();
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    for (auto& [index, row] : shown_) row->resize(width(), pitch_);
    place();
  }

 private:
  void place() {
    const int view = std::max(scroll_->height(), 1);
    const int top = scroll_->verticalScrollBar()->value();
    // A view's height of rows either side, so a scroll by a page shows rows already made.
    const auto first = static_cast<std::size_t>(std::max(0, (top - view) / pitch_));
    const auto last = std::min(count_, static_cast<std::size_t>((top + 2 * view) / pitch_ + 1));
    for (auto it = shown_.begin(); it != shown_.end();) {
      if (it->first < first || it->first >= last) {
        retire(it->second);
        it = shown_.erase(it);
      } else {
        ++it;
      }
    }
    for (std::size_t i = first; i < last; ++i) {
      if (shown_.contains(i)) continue;
      QWidget* row = make_(i);
      row->setParent(this);
      row->setGeometry(0, static_cast<int>(i) * pitch_, width(), pitch_);
      row->show();
      shown_.emplace(i, row);
    }
    // The rows' buttons come next after the list in the Tab order, in reading order, before
    // the sheet's own buttons that were made before them.
    QWidget* previous = this;
    for (auto& [index, row] : shown_) {
      for (QWidget* stop : row->findChildren<QWidget*>()) {
        if (!(stop->focusPolicy() & Qt::TabFocus)) continue;
        QWidget::setTabOrder(previous, stop);
        previous = stop;
      }
    }
  }

  QScrollArea* scroll_;
  std::size_t count_ = 0;
  int pitch_ = 1;
  Make make_;
  std::map<std::size_t, QWidget*> shown_;
};

RelinkSheet::RelinkSheet(Workspace& workspace, QWidget* parent)
    : QDialog(parent), workspace_(workspace) {
  setObjectName(QStringLiteral("relinkSheet"));
  setWindowTitle(QStringLiteral("Relink Offline Media"));
  setWindowModality(Qt::WindowModal);
  const Sizes sizes = currentSizes();

  for (const MediaAsset& asset : workspace_.offlineAssets()) listed_.push_back(asset.id);
  listsWatermark_ = workspace_.missingWatermarkPath().has_value();
  listsSoundtrack_ = workspace_.missingSoundtrackPath().has_value();

  SheetFrame frame(*this, {},
                   {.width = 600,
                    .headerHeight = 64,
                    .headerMargins = {20, 0, 20, 0},
                    .subtitleGap = 3,
                    .footerHeight = 52,
                    .footerInset = 20,
                    .footerSpacing = 8,
                    .titlePoints = 15,
                    .subtitlePoints = 11,
                    .subtitleUnderTitle = true});
  status_ = new SymbolView("checkmark.circle.fill", 22, Theme::success);
  status_->setObjectName(QStringLiteral("relinkStatus"));
  frame.setHeaderMark(status_);
  title_ = frame.title();
  title_->setObjectName(QStringLiteral("relinkTitle"));
  subtitle_ = frame.subtitle();
  subtitle_->setObjectName(QStringLiteral("relinkSubtitle"));

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("relinkList"));
  // Tab goes through the rows' buttons, and the area scrolls to each; it is no stop itself.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setFixedHeight(sizes.length(260));
  QWidget* list = filled(new QWidget, Theme::panel);
  auto* listColumn = new QVBoxLayout(list);
  listColumn->setContentsMargins(0, 0, 0, 0);
  listColumn->setSpacing(0);
  listColumn->setAlignment(Qt::AlignTop);
  rows_ = new RelinkRowList(scroll);
  listColumn->addWidget(rows_);
  nothing_ = styledLabel(QStringLiteral("Nothing is offline."),
                         {.points = 12, .colour = Theme::textSecondary});
  nothing_->setObjectName(QStringLiteral("relinkNothing"));
  nothing_->setContentsMargins(30, 30, 30, 30);
  nothing_->setAlignment(Qt::AlignCenter);
  listColumn->addWidget(nothing_);
  scroll->setWidget(list);
  frame.body()->addWidget(scroll);

  search_ =
      new SymbolBarButton(QStringLiteral("Search Folder…"), "folder.badge.gearshape", false, this);
  search_->setObjectName(QStringLiteral("Search Folder…"));
  search_->setToolTip(
      QStringLiteral("Look through a folder and its subfolders for files with the same names"));
  auto* doneButton = new BarButton(QStringLiteral("Done"), true, this);
  doneButton->setObjectName(QStringLiteral("Done"));
  frame.addFooterItem(search_);
  frame.addButton(doneButton, SheetButtonRole::defaultAction);

  connect(search_, &QPushButton::clicked, this, [this] { workspace_.presentSearchFolderPanel(); });
  connect(doneButton, &QPushButton::clicked, this, &QDialog::accept);
  for (auto signal :
       {&Workspace::missingAssetIDsChanged, &Workspace::missingWatermarkPathChanged,
        &Workspace::missingSoundtrackPathChanged, &Workspace::assetsChanged,
        &Workspace::usageChanged, &Workspace::projectChanged, &Workspace::relinkingChanged}) {
    connect(&workspace_, signal, this, &RelinkSheet::refresh);
  }
  connect(&workspace_.editor(), &EditorState::isRelinkPresentedChanged, this, [this] {
    if (!workspace_.editor().isRelinkPresented() && isVisible()) done(QDialog::Rejected);
  });
  connect(this, &QDialog::finished, this,
          [this] { workspace_.editor().setRelinkPresented(false); });
  refresh();
}

void RelinkSheet::refresh() {
  const auto& byID = workspace_.assetsByID();
  const Sizes sizes = currentSizes();
  const bool busy = workspace_.isRelinking();

  // What one row shows; its widgets are made only while the row is in or near the view.
  struct Row {
    QString name;
    std::string path;
    bool offline = false;     // can't be shown: missing, or in place but unreadable
    bool unreadable = false;  // its file is in place but can't be read
    QString usage;
    std::optional<MediaAsset> asset;  // none for the watermark image and the soundtrack
    std::function<void()> locate;
    QString locateName;
    const char* foundSymbol = "signature";  // for a row without an asset, once found
  };
  std::vector<Row> rows;

  offline_ = 0;
  std::int64_t permission = 0;
  std::int64_t unreadable = 0;
  const auto& watermark = workspace_.project().overlay.watermark;
  if (listsWatermark_ && watermark && watermark->imagePath) {
    const bool offline = workspace_.missingWatermarkPath().has_value();
    if (offline) ++offline_;
    const std::string& path = *watermark->imagePath;
    const QString name = QString::fromStdString(std::filesystem::path(path).filename().string());
    rows.push_back({name, path, offline, false, QStringLiteral("Watermark image"), std::nullopt,
                    [this] { workspace_.presentWatermarkLocatePanel(); },
                    QStringLiteral("Locate the watermark image ") + name});
  }
  if (listsSoundtrack_ && workspace_.project().soundtrack) {
    const bool offline = workspace_.missingSoundtrackPath().has_value();
    if (offline) ++offline_;
    const std::string& path = workspace_.project().soundtrack->path;
    const QString name = QString::fromStdString(std::filesystem::path(path).filename().string());
    rows.push_back({name, path, offline, false, QStringLiteral("Soundtrack"), std::nullopt,
                    [this] { workspace_.presentSoundtrackLocatePanel(); },
                    QStringLiteral("Locate the soundtrack ") + name, "music.note"});
  }
  for (const Uuid& id : listed_) {
    const auto found = byID.find(id);
    if (found == byID.end()) continue;
    const MediaAsset& asset = found->second;
    const MediaStatus status = workspace_.mediaStatus(id);
    const bool offline = status != MediaStatus::available;
    const bool damaged = status == MediaStatus::unreadable;
    if (offline) ++offline_;
    if (damaged) {
      ++unreadable;
    } else if (offline && FileAccess::shared().needsPermission(asset.path)) {
      ++permission;  // asked once per refresh, never while painting
    }
    const auto usage = workspace_.usage().find(id);
    const QString name = QString::fromStdString(asset.fileName);
    // A file that can't be read is where the project expects it: the row says where it is.
    const bool expected = offline && !damaged;
    rows.push_back(
        {name, expected ? expectedPath(asset, workspace_.document()) : asset.path, offline, damaged,
         usageText(usage == workspace_.usage().end() ? 0 : usage->second), asset,
         [this, id] { workspace_.presentLocatePanel(id); }, QStringLiteral("Locate ") + name});
  }
  nothing_->setVisible(rows.empty() && !listsWatermark_ && !listsSoundtrack_);
  const std::size_t count = rows.size();

  // One row: thumbnail box, name and place, usage, and Locate… or Found; its separator below.
  auto make = [this, sizes, busy, rows = std::make_shared<std::vector<Row>>(std::move(rows))](
                  std::size_t index) -> QWidget* {
    const Row& r = (*rows)[index];
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("relinkRow"));
    auto* rowColumn = new QVBoxLayout(row);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(0);
    auto* body = new QWidget;
    body->setFixedHeight(sizes.length(50));
    rowColumn->addWidget(body);
    rowColumn->addWidget(line(0.6));
    auto* layout = new QHBoxLayout(body);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(12);

    QWidget* thumbnail;
    if (!r.asset) {
      thumbnail =
          new SymbolView(r.offline ? "photo.badge.exclamationmark" : r.foundSymbol, 12,
                         r.offline ? Theme::withOpacity(Theme::danger, 0.85) : Theme::textTertiary);
    } else if (r.offline) {
      thumbnail = new SymbolView("photo.badge.exclamationmark", 12,
                                 Theme::withOpacity(Theme::danger, 0.85));
    } else if (QImage image = workspace_.thumbnails().image(*r.asset, ThumbnailStore::Size::small);
               !image.isNull()) {
      auto* picture = new QLabel;
      picture->setObjectName(QStringLiteral("relinkThumbnail"));
      picture->setPixmap(QPixmap::fromImage(image.scaled(sizes.length(44), sizes.length(30),
                                                         Qt::KeepAspectRatioByExpanding,
                                                         Qt::SmoothTransformation)));
      picture->setFixedSize(sizes.length(44), sizes.length(30));
      thumbnail = picture;
    } else {
      thumbnail = new SymbolView("photo", 12, Theme::textTertiary);
    }
    QWidget* box = filled(new QWidget, Theme::background);
    box->setFixedSize(sizes.length(44), sizes.length(30));
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(thumbnail, 0, Qt::AlignCenter);
    layout->addWidget(box);

    // The two lines as one tight column, centred in the row.
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addStretch(1);
    QLabel* nameLabel =
        styledLabel(r.name, {.points = 12,
                             .colour = r.offline ? Theme::textPrimary : Theme::textSecondary,
                             .weight = FontWeight::medium});
    nameLabel->setObjectName(QStringLiteral("relinkName"));
    // The folder's end tells it apart from its neighbours, so a long one loses its start.
    auto* place = new ElidedLabel(Qt::ElideLeft);
    applyLabelStyle(place, {.points = 11, .colour = Theme::textTertiary});
    place->setFullText(r.unreadable ? QStringLiteral("Can't be read in ")
                       : r.offline  ? QStringLiteral("Expected in ")
                                    : QStringLiteral("Now in "),
                       folderOf(r.path));
    place->setObjectName(QStringLiteral("relinkPlace"));
    names->addWidget(nameLabel);
    names->addWidget(place);
    names->addStretch(1);
    layout->addLayout(names, 1);
    QLabel* usageLabel = styledLabel(r.usage, {.points = 11, .colour = Theme::textSecondary});
    usageLabel->setObjectName(QStringLiteral("relinkUsage"));
    usageLabel->setFixedWidth(sizes.length(110));
    usageLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(usageLabel);
    QWidget* end;
    if (r.offline) {
      auto* button = new BarButton(QStringLiteral("Locate…"));
      button->setObjectName(QStringLiteral("Locate…"));
      button->setAccessibleName(r.locateName);
      button->setEnabled(!busy);
      connect(button, &QPushButton::clicked, this, r.locate);
      end = button;
    } else {
      // The symbol and the word, together in the middle of the column Locate… fills.
      end = new QWidget;
      auto* found = new QHBoxLayout(end);
      found->setContentsMargins(0, 0, 0, 0);
      found->setSpacing(4);
      found->addStretch(1);
      found->addWidget(new SymbolView("checkmark.circle.fill", 11.5, Theme::success), 0,
                       Qt::AlignVCenter);
      QLabel* word =
          styledLabel(QStringLiteral("Found"),
                      {.points = 11.5, .colour = Theme::success, .weight = FontWeight::medium});
      word->setObjectName(QStringLiteral("relinkFound"));
      found->addWidget(word, 0, Qt::AlignVCenter);
      found->addStretch(1);
    }
    end->setFixedWidth(sizes.length(84));
    layout->addWidget(end);
    return row;
  };
  rows_->reset(count, sizes.length(50) + 1, std::move(make));

  const bool permissionCase = offline_ > 0 && offline_ == permission;
  status_->setSymbol(offline_ > 0 ? "photo.badge.exclamationmark" : "checkmark.circle.fill");
  status_->setColour(offline_ > 0 ? Theme::danger : Theme::success);
  if (offline_ == 0) {
    title_->setText(QStringLiteral("All media is online"));
  } else if (permissionCase) {
    title_->setText(offline_ == 1
                        ? QStringLiteral("1 file needs your permission again")
                        : QStringLiteral("%1 files need your permission again").arg(offline_));
  } else if (unreadable == offline_) {
    title_->setText(offline_ == 1 ? QStringLiteral("1 file can't be read")
                                  : QStringLiteral("%1 files can't be read").arg(offline_));
  } else if (unreadable > 0) {
    title_->setText(QStringLiteral("%1 files can't be found or read").arg(offline_));
  } else {
    title_->setText(offline_ == 1 ? QStringLiteral("1 file can't be found")
                                  : QStringLiteral("%1 files can't be found").arg(offline_));
  }
  // The sheet is a window of its own to assistive technology, named as its title reads.
  setAccessibleName(title_->text());
  subtitle_->setText(
      permissionCase
          ? QStringLiteral("They are where they were, but the system lets Quorvale read only "
                           "what you choose. Search Folder… and pick their folder.")
          : QStringLiteral("Locate a file, or search a folder to match the rest by name. Clips "
                           "keep their settings."));
  search_->setEnabled(offline_ > 0 && !busy);
}

}  // namespace quorvale::app
