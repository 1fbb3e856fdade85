#pragma once

// The self-painting buttons of the panels and inspectors. Bar and inspector buttons are
// QPushButtons, so a dialog's default and Escape buttons keep working.

#include <QAbstractButton>
#include <QPushButton>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace quorvale::app {

// A command-bar or sheet button: a filled accent button when prominent, a filled danger button
// when destructive (it removes or throws something away), else raised and outlined.
class BarButton : public QPushButton {
  Q_OBJECT

 public:
  explicit BarButton(const QString& title, bool prominent = false, QWidget* parent = nullptr);
  bool isProminent() const { return prominent_; }
  void setDestructive(bool destructive);
  bool isDestructive() const { return destructive_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  virtual double fontPoints() const { return 12; }
  virtual double heightPoints() const { return 26; }
  virtual double radius() const { return 5; }
  virtual int padding() const { return 10; }
  virtual std::string symbol() const { return {}; }
  virtual double symbolPoints() const { return 0; }

 private:
  bool prominent_;
  bool destructive_ = false;
};

// A bar button with its symbol before the title.
class SymbolBarButton : public BarButton {
  Q_OBJECT

 public:
  SymbolBarButton(const QString& title, std::string symbol, bool prominent = false,
                  QWidget* parent = nullptr)
      : BarButton(title, prominent, parent), symbol_(std::move(symbol)) {}

 protected:
  std::string symbol() const override { return symbol_; }
  double symbolPoints() const override { return 12; }

 private:
  std::string symbol_;
};

// A full-width inspector button, optionally with a symbol before its title.
class InspectorButton : public BarButton {
  Q_OBJECT

 public:
  InspectorButton(const QString& title, std::string systemImage = {}, bool prominent = false,
                  QWidget* parent = nullptr);

 protected:
  double fontPoints() const override { return 11; }
  double heightPoints() const override { return 22; }
  double radius() const override { return 4; }
  int padding() const override { return 9; }
  std::string symbol() const override { return systemImage_; }
  double symbolPoints() const override { return 10; }

 private:
  std::string systemImage_;
};

// The square symbol button of panel and section headers.
class IconButton : public QAbstractButton {
  Q_OBJECT

 public:
  IconButton(std::string systemImage, const QString& help, int size = 22,
             QWidget* parent = nullptr);
  void setOn(bool on);
  bool isOn() const { return on_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string systemImage_;
  int size_;
  bool on_ = false;
};

// A square on/off button; `isOn` absent shows a selection that disagrees.
class IconToggle : public QAbstractButton {
  Q_OBJECT

 public:
  IconToggle(std::string systemImage, const QString& label, int width = 28,
             QWidget* parent = nullptr);
  void setState(std::optional<bool> isOn);
  std::optional<bool> state() const { return isOn_; }
  void setSymbol(std::string systemImage);
  const std::string& symbol() const { return systemImage_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::string systemImage_;
  int width_;
  std::optional<bool> isOn_ = false;
};

// A small capsule switch; a click asks for the opposite state, which the caller passes back.
class MiniSwitch : public QAbstractButton {
  Q_OBJECT

 public:
  explicit MiniSwitch(const QString& label, QWidget* parent = nullptr);
  std::function<void(bool)> action;
  void setOn(bool on);
  bool isOn() const { return on_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();
  QString label_;
  bool on_ = false;
  double knob_ = 0;  // 0 at the leading end, 1 at the trailing end
};

// The small outlined text button of section headers ("Apply to All").
class SectionTextButton : public QAbstractButton {
  Q_OBJECT

 public:
  SectionTextButton(const QString& title, const QString& help, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorvale::app
