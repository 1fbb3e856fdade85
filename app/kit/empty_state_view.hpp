#pragma once

// What a panel shows where it has nothing to show: a large symbol, a one-line statement of what
// is missing, a wrapped and centred explanation, and the buttons that help. Callers centre the
// view in their area; it is at most 300 points wide (scaled).

#include <QWidget>
#include <string>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quorvale::app {

class SymbolView;

class EmptyStateView : public QWidget {
  Q_OBJECT

 public:
  EmptyStateView(std::string systemImage, const QString& title, const QString& message,
                 QWidget* parent = nullptr);

  // Appends a button (or any widget) to the row under the message; the view owns it.
  void addAction(QWidget* action);

  void setTitle(const QString& title);
  void setMessage(const QString& message);

  SymbolView* symbol() const { return symbol_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* messageLabel() const { return message_; }
  QWidget* actions() const { return actions_; }

 private:
  void refresh();

  QVBoxLayout* layout_;
  SymbolView* symbol_;
  QLabel* title_;
  QLabel* message_;
  QWidget* actions_;
  QHBoxLayout* actionsLayout_;
};

}  // namespace quorvale::app
