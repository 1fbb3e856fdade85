#include "app/kit/alert.hpp"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "app/workspace/sheet_host.hpp"

namespace quorvale::app {

namespace {
constexpr int minimumLineCharacters = 40;
}  // namespace

QMessageBox* presentAlert(QWidget* window, const Alert& alert, AlertAnswer answered) {
  QWidget* over = window != nullptr ? window->window() : nullptr;
  auto* box = new QMessageBox(alert.icon, alert.title, alert.text, QMessageBox::NoButton, over);
  box->setObjectName(alert.name);
  // Qt sizes a message box to its text and leaves its title only a little more than its own
  // width, so a short text (the About box) shows the title cut short beside the window's
  // buttons. The text takes at least a line of some forty characters of the font, which
  // follows the text size.
  if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
    label->setMinimumWidth(QFontMetrics(box->font()).averageCharWidth() * minimumLineCharacters);
  if (!alert.detail.isEmpty()) box->setInformativeText(alert.detail);
  std::vector<QPointer<QAbstractButton>> buttons;
  const std::vector<AlertButton> asked =
      alert.buttons.empty() ? std::vector<AlertButton>{{{}, {}, QMessageBox::Ok}} : alert.buttons;
  for (const AlertButton& button : asked) {
    QAbstractButton* made = nullptr;
    if (button.standard != QMessageBox::NoButton) {
      made = box->addButton(button.standard);
      if (!button.text.isEmpty()) made->setText(button.text);
    } else {
      made = box->addButton(button.text, button.role);
    }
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
