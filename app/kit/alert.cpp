#include "app/kit/alert.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "app/kit/kit_buttons.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/platform/symbol_icons.hpp"
#include "app/workspace/sheet_host.hpp"

namespace quorvale::app {

namespace {

constexpr int minimumLineCharacters = 40;
constexpr double iconPoints = 40;

// The kit's symbol of an alert's kind, in its colour; the application's icon for none.
QPixmap iconOf(QMessageBox::Icon icon, qreal ratio) {
  const double side = currentSizes().length(iconPoints);
  switch (icon) {
    case QMessageBox::NoIcon:
      return applicationIconPixmap(side, ratio);
    case QMessageBox::Information:
    case QMessageBox::Question:
      return symbolPixmap("info.circle", side, Theme::textSecondary, ratio);
    case QMessageBox::Warning:
      return symbolPixmap("exclamationmark.triangle.fill", side, Theme::accent, ratio);
    case QMessageBox::Critical:
      return symbolPixmap("xmark.circle.fill", side, Theme::danger, ratio);
  }
  return {};
}

// The text Qt gives a standard button.
QString standardText(QMessageBox::StandardButton standard) {
  QMessageBox probe;
  const QAbstractButton* button = probe.addButton(standard);
  return button != nullptr ? button->text() : QString();
}

}  // namespace

QMessageBox* presentAlert(QWidget* window, const Alert& alert, AlertAnswer answered) {
  QWidget* over = window != nullptr ? window->window() : nullptr;
  auto* box =
      new QMessageBox(QMessageBox::NoIcon, alert.title, alert.text, QMessageBox::NoButton, over);
  box->setObjectName(alert.name);
  // Qt's own icons are raster images of another look, blurred at a fractional scale.
  box->setIconPixmap(
      iconOf(alert.icon, over != nullptr ? over->devicePixelRatioF() : qApp->devicePixelRatio()));
  // Qt sizes a message box to its text and leaves its title only a little more than its own
  // width, so a short text (the About box) shows the title cut short beside the window's
  // buttons. The text takes at least a line of some forty characters of the font, which
  // follows the text size, and a longer headline wraps instead of running out of the box.
  if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    label->setMinimumWidth(QFontMetrics(box->font()).averageCharWidth() * minimumLineCharacters);
    label->setWordWrap(true);
    QFont headline = label->font();
    headline.setWeight(QFont::DemiBold);
    label->setFont(headline);
  }
  if (!alert.detail.isEmpty()) box->setInformativeText(alert.detail);
  std::vector<QPointer<QAbstractButton>> buttons;
  const std::vector<AlertButton> asked =
      alert.buttons.empty() ? std::vector<AlertButton>{{{}, {}, QMessageBox::Ok}} : alert.buttons;
  for (std::size_t i = 0; i < asked.size(); ++i) {
    const AlertButton& button = asked[i];
    const bool standard = button.standard != QMessageBox::NoButton;
    const QString text =
        button.text.isEmpty() && standard ? standardText(button.standard) : button.text;
    const QMessageBox::ButtonRole role = button.role;
    auto* made = new BarButton(text, alert.defaultButton == i);
    made->setDestructive(role == QMessageBox::DestructiveRole);
    // Return presses the focused button, as the desktop's alerts do.
    made->setAutoDefault(true);
    box->addButton(made, role);
    buttons.emplace_back(made);
  }
  if (alert.defaultButton && *alert.defaultButton < buttons.size())
    if (auto* push = qobject_cast<QPushButton*>(buttons[*alert.defaultButton].data()))
      box->setDefaultButton(push);
  const auto finished = [box, buttons, answered = std::move(answered)] {
    if (!answered) return;
    std::optional<std::size_t> answer;
    for (std::size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i] && buttons[i] == box->clickedButton()) answer = i;
    answered(answer);
  };
  if (over != nullptr) {
    SheetHost::forWindow(over).presentInFront(box, finished);
  } else {
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::finished, box, finished);
    box->open();
  }
  return box;
}

}  // namespace quorvale::app
