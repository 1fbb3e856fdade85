#include "app/sheets/relink_sheet.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <filesystem>

#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/symbol_view.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"
#include "core/media/file_access.hpp"

namespace quorvale::app {

namespace {

QLabel* label(const QString& text, double points, QColor colour,
              FontWeight weight = FontWeight::regular) {
  auto* l = new QLabel(text);
  l->setFont(KitFonts::font(l, currentSizes().font(points), weight));
  QPalette palette = l->palette();
  palette.setColor(QPalette::WindowText, colour);
  l->setPalette(palette);
  return l;
}

QWidget* filled(QWidget* widget, QColor colour) {
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  return widget;
}

QWidget* line(double opacity = 1.0) {
  QWidget* l = filled(new QWidget, Theme::withOpacity(Theme::separator, opacity));
  l->setFixedHeight(1);
  return l;
}

QString folderOf(const std::string& path) {
  return QString::fromStdString(
      Theme::abbreviatePath(std::filesystem::path(path).parent_path().string()));
}

QString usageText(std::int64_t clips) {
  if (clips == 0) return QStringLiteral("Not on the timeline");
  if (clips == 1) return QStringLiteral("1 clip");
  return QStringLiteral("%1 clips").arg(clips);
}

}  // namespace

RelinkSheet::RelinkSheet(Workspace& workspace, QWidget* parent)
    : QDialog(parent), workspace_(workspace) {
  setObjectName(QStringLiteral("relinkSheet"));
  setWindowModality(Qt::WindowModal);
  filled(this, Theme::panel);
  const Sizes sizes = currentSizes();
  setFixedWidth(sizes.length(600));

  for (const MediaAsset& asset : workspace_.offlineAssets()) listed_.push_back(asset.id);
  listsWatermark_ = workspace_.missingWatermarkPath().has_value();

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  QWidget* header = filled(new QWidget, Theme::raised);
  header->setFixedHeight(sizes.length(64));
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(20, 0, 20, 0);
  headerRow->setSpacing(12);
  status_ = new SymbolView("checkmark.circle.fill", sizes.font(22), Theme::success);
  headerRow->addWidget(status_);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  title_ = label({}, 15, Theme::textPrimary, FontWeight::semibold);
  title_->setObjectName(QStringLiteral("relinkTitle"));
  subtitle_ = label({}, 11, Theme::textSecondary);
  subtitle_->setObjectName(QStringLiteral("relinkSubtitle"));
  subtitle_->setWordWrap(true);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  headerRow->addLayout(texts, 1);
  column->addWidget(header);
  column->addWidget(line());

  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setFixedHeight(sizes.length(260));
  QWidget* list = filled(new QWidget, Theme::panel);
  rows_ = new QVBoxLayout(list);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  rows_->setAlignment(Qt::AlignTop);
  scroll->setWidget(list);
  column->addWidget(scroll);
  column->addWidget(line());

  QWidget* footer = filled(new QWidget, Theme::raised);
  footer->setFixedHeight(sizes.length(52));
  auto* footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(20, 0, 20, 0);
  footerRow->setSpacing(8);
  search_ = new BarButton(QStringLiteral("Search Folder…"), false, this);
  search_->setObjectName(QStringLiteral("Search Folder…"));
  search_->setToolTip(
      QStringLiteral("Look through a folder and its subfolders for files with the same names"));
  auto* doneButton = new BarButton(QStringLiteral("Done"), true, this);
  doneButton->setObjectName(QStringLiteral("Done"));
  doneButton->setDefault(true);
  footerRow->addWidget(search_);
  footerRow->addStretch();
  footerRow->addWidget(doneButton);
  column->addWidget(footer);

  connect(search_, &QPushButton::clicked, this, [this] { workspace_.presentSearchFolderPanel(); });
  connect(doneButton, &QPushButton::clicked, this, &QDialog::accept);
  for (auto signal : {&Workspace::missingAssetIDsChanged, &Workspace::missingWatermarkPathChanged,
                      &Workspace::assetsChanged, &Workspace::usageChanged,
                      &Workspace::projectChanged, &Workspace::relinkingChanged}) {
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
  const IDSet& missing = workspace_.missingAssetIDs();
  const auto& byID = workspace_.assetsByID();
  const Sizes sizes = currentSizes();
  const bool busy = workspace_.isRelinking();

  while (QLayoutItem* item = rows_->takeAt(0)) {
    delete item->widget();
    delete item;
  }

  // One row: thumbnail box, name and place, usage, and Locate… or Found.
  auto addRow = [&](const QString& name, const std::string& path, bool offline,
                    const QString& usage, QWidget* thumbnail, std::function<void()> locate,
                    const QString& locateName) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("relinkRow"));
    row->setFixedHeight(sizes.length(50));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(12);
    QWidget* box = filled(new QWidget, Theme::background);
    box->setFixedSize(sizes.length(44), sizes.length(30));
    auto* boxLayout = new QHBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->addWidget(thumbnail, 0, Qt::AlignCenter);
    layout->addWidget(box);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel* nameLabel = label(name, 12, offline ? Theme::textPrimary : Theme::textSecondary,
                              FontWeight::medium);
    nameLabel->setObjectName(QStringLiteral("relinkName"));
    QLabel* place =
        label((offline ? QStringLiteral("Expected in ") : QStringLiteral("Now in ")) +
                  folderOf(path),
              11, Theme::textTertiary);
    place->setObjectName(QStringLiteral("relinkPlace"));
    names->addWidget(nameLabel);
    names->addWidget(place);
    layout->addLayout(names, 1);
    QLabel* usageLabel = label(usage, 11, Theme::textSecondary);
    usageLabel->setObjectName(QStringLiteral("relinkUsage"));
    usageLabel->setFixedWidth(sizes.length(110));
    usageLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(usageLabel);
    QWidget* end;
    if (offline) {
      auto* button = new BarButton(QStringLiteral("Locate…"));
      button->setObjectName(QStringLiteral("Locate…"));
      button->setAccessibleName(locateName);
      button->setEnabled(!busy);
      connect(button, &QPushButton::clicked, this, std::move(locate));
      end = button;
    } else {
      end = label(QStringLiteral("✓ Found"), 11.5, Theme::success, FontWeight::medium);
      end->setObjectName(QStringLiteral("relinkFound"));
    }
    end->setFixedWidth(sizes.length(84));
    layout->addWidget(end);
    rows_->addWidget(row);
    rows_->addWidget(line(0.6));
  };

  offline_ = 0;
  std::int64_t permission = 0;
  const auto& watermark = workspace_.project().overlay.watermark;
  if (listsWatermark_ && watermark && watermark->imagePath) {
    const bool offline = workspace_.missingWatermarkPath().has_value();
    if (offline) ++offline_;
    const std::string& path = *watermark->imagePath;
    const QString name = QString::fromStdString(std::filesystem::path(path).filename().string());
    addRow(name, path, offline, QStringLiteral("Watermark image"),
           new SymbolView(offline ? "photo.badge.exclamationmark" : "signature", sizes.font(12),
                          offline ? Theme::withOpacity(Theme::danger, 0.85) : Theme::textTertiary),
           [this] { workspace_.presentWatermarkLocatePanel(); },
           QStringLiteral("Locate the watermark image ") + name);
  }
  std::int64_t rows = 0;
  for (const Uuid& id : listed_) {
    const auto found = byID.find(id);
    if (found == byID.end()) continue;
    const MediaAsset& asset = found->second;
    ++rows;
    const bool offline = missing.contains(id);
    if (offline) {
      ++offline_;
      // Asked once per refresh, never while painting.
      if (FileAccess::shared().needsPermission(asset.path)) ++permission;
    }
    QWidget* thumbnail;
    if (offline) {
      thumbnail = new SymbolView("photo.badge.exclamationmark", sizes.font(12),
                                 Theme::withOpacity(Theme::danger, 0.85));
    } else if (QImage image = workspace_.thumbnails().image(asset, ThumbnailStore::Size::small);
               !image.isNull()) {
      auto* picture = new QLabel;
      picture->setObjectName(QStringLiteral("relinkThumbnail"));
      picture->setPixmap(QPixmap::fromImage(image.scaled(
          sizes.length(44), sizes.length(30), Qt::KeepAspectRatioByExpanding,
          Qt::SmoothTransformation)));
      picture->setFixedSize(sizes.length(44), sizes.length(30));
      thumbnail = picture;
    } else {
      thumbnail = new SymbolView("photo", sizes.font(12), Theme::textTertiary);
    }
    const auto usage = workspace_.usage().find(id);
    const QString name = QString::fromStdString(asset.fileName);
    addRow(name, asset.path, offline,
           usageText(usage == workspace_.usage().end() ? 0 : usage->second), thumbnail,
           [this, id] { workspace_.presentLocatePanel(id); }, QStringLiteral("Locate ") + name);
  }
  if (rows == 0 && !listsWatermark_) {
    QLabel* nothing = label(QStringLiteral("Nothing is offline."), 12, Theme::textSecondary);
    nothing->setObjectName(QStringLiteral("relinkNothing"));
    nothing->setContentsMargins(30, 30, 30, 30);
    nothing->setAlignment(Qt::AlignCenter);
    rows_->addWidget(nothing);
  }

  const bool permissionCase = offline_ > 0 && offline_ == permission;
  status_->setSymbol(offline_ > 0 ? "photo.badge.exclamationmark" : "checkmark.circle.fill");
  status_->setColour(offline_ > 0 ? Theme::danger : Theme::success);
  if (offline_ == 0) {
    title_->setText(QStringLiteral("All media is online"));
  } else if (permissionCase) {
    title_->setText(offline_ == 1 ? QStringLiteral("1 file needs your permission again")
                                  : QStringLiteral("%1 files need your permission again")
                                        .arg(offline_));
  } else {
    title_->setText(offline_ == 1 ? QStringLiteral("1 file can't be found")
                                  : QStringLiteral("%1 files can't be found").arg(offline_));
  }
  subtitle_->setText(
      permissionCase
          ? QStringLiteral("They are where they were, but the system lets Quorvale read only "
                           "what you choose. Search Folder… and pick their folder.")
          : QStringLiteral("Locate a file, or search a folder to match the rest by name. Clips "
                           "keep their settings."));
  search_->setEnabled(offline_ > 0 && !busy);
}

}  // namespace quorvale::app
