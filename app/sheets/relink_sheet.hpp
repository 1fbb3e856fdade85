#pragma once

// The sheet that lists the photos, the watermark image and the soundtrack the project can't
// read and hands
// locating or searching for them to the workspace. The list is fixed when the sheet opens, so
// media found while it is open keep their rows, marked "Found".

#include <QDialog>
#include <cstdint>
#include <vector>

#include "core/base/uuid.hpp"

class QLabel;
class QVBoxLayout;

namespace quorvale::app {

class Workspace;
class BarButton;
class SymbolView;
class RelinkRowList;

class RelinkSheet : public QDialog {
  Q_OBJECT

 public:
  RelinkSheet(Workspace& workspace, QWidget* parent = nullptr);

  // Listed items offline now (the watermark and the soundtrack count once each), and of those the
  // photos that are where they were but may not be read.
  std::int64_t offlineCount() const { return offline_; }

 private:
  void refresh();

  Workspace& workspace_;
  std::vector<Uuid> listed_;
  bool listsWatermark_ = false;
  bool listsSoundtrack_ = false;
  std::int64_t offline_ = 0;
  SymbolView* status_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* subtitle_ = nullptr;
  RelinkRowList* rows_ = nullptr;
  QLabel* nothing_ = nullptr;
  BarButton* search_ = nullptr;
};

}  // namespace quorvale::app
