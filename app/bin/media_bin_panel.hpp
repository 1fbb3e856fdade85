#pragma once

// The window's "Media" panel: a header with the grid and list buttons, the order menu and the
// import button; the search row; the grid, the list or an empty state; the footer. Files
// dragged in from the file manager are imported. The panel keeps no project state: it reads
// and changes the workspace, its editor state and the shared preferences.

#include <QPointer>
#include <QWidget>
#include <filesystem>
#include <vector>

#include "app/bin/bin_services.hpp"
#include "app/kit/panel.hpp"

class QAbstractButton;
class QMenu;
class QMimeData;
class QStackedWidget;

namespace quorvale::app {

class BinEmptyState;
class BinFooter;
class BinGridView;
class BinItemModel;
class BinList;
class BinSearchField;
class IconButton;
class Workspace;

class MediaBinPanel : public Panel {
  Q_OBJECT

 public:
  explicit MediaBinPanel(Workspace& workspace, BinServices services = {},
                         QWidget* parent = nullptr);
  ~MediaBinPanel() override;

  Workspace& workspace() const { return workspace_; }
  BinItemModel& model() const { return *model_; }

  // The parts, for the self-check and tests.
  BinGridView* grid() const { return grid_; }
  BinList* list() const { return list_; }
  BinSearchField* searchField() const { return search_; }
  BinFooter* footer() const { return footer_; }
  BinEmptyState* emptyState() const { return empty_; }
  BinEmptyState* noMatchesState() const { return noMatches_; }
  QWidget* itemArea() const;
  IconButton* gridButton() const { return gridButton_; }
  IconButton* listButton() const { return listButton_; }
  IconButton* importButton() const { return importButton_; }
  QAbstractButton* orderButton() const { return orderButton_; }

  // A new order menu as the order button shows it (the caller owns it).
  QMenu* makeOrderMenu(QWidget* parent = nullptr);

  // The file drop on the content column, as its drag events call it.
  bool isDropTargeted() const { return dropTargeted_; }
  bool dragEntered(const QMimeData& mime);
  void dragLeft();
  bool dropped(const QMimeData& mime);
  // The local files a drag carries, each path taken byte for byte from its URL.
  static std::vector<std::filesystem::path> localFiles(const QMimeData& mime);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Content;
  class Header;
  class Overlay;

  void refresh();
  void refreshNoMatches();
  void watchPresses(QWidget* widget);

  Workspace& workspace_;
  BinServices services_;
  BinItemModel* model_;
  Header* header_;
  IconButton* gridButton_;
  IconButton* listButton_;
  QAbstractButton* orderButton_;
  IconButton* importButton_;
  Content* content_;
  QWidget* searchRow_;
  BinSearchField* search_;
  QStackedWidget* stack_;
  BinEmptyState* empty_;
  BinEmptyState* noMatches_;
  BinGridView* grid_;
  BinList* list_;
  BinFooter* footer_;
  Overlay* dropHighlight_;
  bool dropTargeted_ = false;
  QPoint pressedAt_;
};

}  // namespace quorvale::app
