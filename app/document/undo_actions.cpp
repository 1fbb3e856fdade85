#include "app/document/undo_actions.hpp"

#include <QAction>
#include <QKeySequence>

#include "app/document/quorvale_document.hpp"

namespace quorvale::app {

namespace {

QAction* createStepAction(QuorvaleDocument& document, QObject* parent, bool isUndo) {
  auto* action = new QAction(parent);
  action->setShortcut(isUndo ? QKeySequence::Undo : QKeySequence::Redo);
  const QString verb = isUndo ? QStringLiteral("Undo") : QStringLiteral("Redo");
  // Every connection ends with the document, and the action is disabled when it goes.
  QuorvaleDocument* target = &document;
  QObject::connect(&document, &QObject::destroyed, action, [action] { action->setEnabled(false); });
  const auto refresh = [action, target, isUndo, verb] {
    QUndoStack* stack = target->undoStack();
    const QString name = stack ? (isUndo ? stack->undoText() : stack->redoText()) : QString();
    // The key a menu shows after the tab stays as the title changes.
    const QString text = action->text();
    const qsizetype tab = text.indexOf(u'\t');
    const QString key = tab < 0 ? QString() : text.mid(tab);
    action->setText((name.isEmpty() ? verb : verb + QLatin1Char(' ') + name) + key);
    action->setEnabled(isUndo ? target->canUndo() : target->canRedo());
  };
  QObject::connect(action, &QAction::triggered, &document, [target, isUndo] {
    if (isUndo) {
      target->undo();
    } else {
      target->redo();
    }
  });
  QObject::connect(&document, &QuorvaleDocument::transactionChanged, action, refresh);
  // The stack outlives the document in a closing window and empties itself as it goes, so its
  // connection ends with the document as well.
  if (QUndoStack* stack = document.undoStack()) {
    const auto indexChanged = QObject::connect(stack, &QUndoStack::indexChanged, action, refresh);
    QObject::connect(&document, &QObject::destroyed, action,
                     [indexChanged] { QObject::disconnect(indexChanged); });
  }
  refresh();
  return action;
}

}  // namespace

QAction* createUndoAction(QuorvaleDocument& document, QObject* parent) {
  return createStepAction(document, parent, true);
}

QAction* createRedoAction(QuorvaleDocument& document, QObject* parent) {
  return createStepAction(document, parent, false);
}

}  // namespace quorvale::app
