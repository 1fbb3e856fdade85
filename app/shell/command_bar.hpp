#pragma once

// The strip across the top of a document window: Import, the sort menu that reorders the
// timeline, Export, and the sequence summary centred over the whole bar. It holds no state:
// everything it shows comes from the workspace and every action is one call on it.

#include <QPointer>
#include <QWidget>

#include "app/workspace/workspace.hpp"

class QPushButton;
class QMenu;

namespace quorvale::app {

class BarButton;
class SequenceSummary;

class CommandBar : public QWidget {
  Q_OBJECT

 public:
  explicit CommandBar(Workspace& workspace, QWidget* parent = nullptr);

  BarButton* importButton() const { return import_; }
  BarButton* exportButton() const { return export_; }
  QPushButton* sortButton() const { return sort_; }
  // The sort menu as it reads now (its header follows the selection).
  QMenu* sortMenu() const { return menu_; }

  // Whether the timeline has clips and no export runs.
  static bool canExport(Workspace& workspace);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();
  void relayout();
  void rebuildMenu();
  void placeSummary();

  QPointer<Workspace> workspace_;
  BarButton* import_;
  QPushButton* sort_;
  QMenu* menu_;
  BarButton* export_;
  SequenceSummary* summary_;
};

}  // namespace quorvale::app
