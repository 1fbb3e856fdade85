#include "app/keys/key_router.hpp"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>

#include "app/keys/focus_keys.hpp"
#include "app/keys/key_chord_bridge.hpp"
#include "app/keys/selection_keys.hpp"
#include "app/workspace/sheet_host.hpp"
#include "app/workspace/welcome_flow.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "core/editor/shortcut_catalog.hpp"
#include "core/editor/tour_step.hpp"

namespace quorvale::app {

namespace {

KeyRouter* router = nullptr;

// The single keys the router serves: the transport's commands, and Return, which adds the
// bin's selected photos to the timeline while the bin is the active panel.
bool serves(ShortcutID id) {
  return workspaceCommand(id).has_value() || id == ShortcutID::addToTimeline;
}

}  // namespace

std::optional<TourKeyAction> tourKeyAction(const QKeyEvent& event) {
  const auto chord = keyChord(event);
  if (!chord || !chord->modifiers().isEmpty()) return std::nullopt;
  switch (chord->key().kind) {
    case KeyKind::returnKey:
    case KeyKind::rightArrow:
      return TourKeyAction::next;
    case KeyKind::escape:
      return TourKeyAction::end;
    case KeyKind::leftArrow:
      return TourKeyAction::back;
    default:
      return std::nullopt;
  }
}

namespace {
constexpr const char* tourCardProperty = "quorvale.tourCard";
constexpr const char* tourButtonProperty = "quorvale.tourButtonAction";
}  // namespace

void setTourButtonAction(QWidget* button, TourKeyAction action) {
  button->setProperty(tourButtonProperty, static_cast<int>(action));
}

void markTourCard(QWidget* card) {
  card->setProperty(tourCardProperty, true);
}

bool isInTourCard(const QWidget* widget) {
  for (; widget != nullptr; widget = widget->parentWidget())
    if (widget->property(tourCardProperty).toBool()) return true;
  return false;
}

bool isEditableField(const QWidget* widget) {
  if (widget == nullptr) return false;
  if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(line->parentWidget()))
      return !spin->isReadOnly();
    return !line->isReadOnly();
  }
  if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
  if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) return !spin->isReadOnly();
  return false;
}

KeyRouter::KeyRouter(KeyRouterOptions options) : options_(std::move(options)) {
  if (!options_.workspaceFor)
    options_.workspaceFor = [](QWidget* window) {
      return WorkspaceRegistry::shared().workspaceAs<Workspace>(window);
    };
}

KeyRouter& KeyRouter::install(KeyRouterOptions options) {
  if (router == nullptr) {
    router = new KeyRouter(std::move(options));
    router->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(router);
    connect(router, &QObject::destroyed, [] { router = nullptr; });
  }
  return *router;
}

KeyRouter* KeyRouter::installed() {
  return router;
}

KeyRouter::Decision KeyRouter::decide(QWidget* receiver, const QKeyEvent& event,
                                      Workspace** workspace) const {
  // A key an open menu passes on to its bar (an arrow walking to the next menu, a key no item
  // took) is the bar's, as is any key while the bar holds the focus.
  if (qobject_cast<QMenuBar*>(receiver) != nullptr) return Decision::pass;
  QWidget* window = receiver->window();
  if (window == nullptr || !options_.workspaceFor || SheetHost::showsSheet(window))
    return Decision::pass;
  *workspace = options_.workspaceFor(window);
  if (*workspace == nullptr) return Decision::pass;
  const FocusKind focus = focusKind(window->focusWidget());
  const bool taken = takesKey(focus, event.key(), event.modifiers());

  if (const auto tourKey = tourKeyAction(event); tourKey && (*workspace)->editor().tour()) {
    // The tour's keys are its own: in its card (Return doing what its focused button does),
    // and elsewhere but for the keys of a text field.
    if (isInTourCard(window->focusWidget()) || focus != FocusKind::field) return Decision::tour;
  }

  const auto chord = keyChord(event);
  if (!chord) return Decision::pass;
  const Shortcut* shortcut = ShortcutCatalog::match(*chord);
  if (shortcut == nullptr || !shortcut->isPlainKey()) return Decision::pass;
  if (!serves(shortcut->id)) return Decision::pass;
  if (taken) return Decision::toControl;
  return servesSingleKeys(focus) ? Decision::command : Decision::pass;
}

bool KeyRouter::route(QWidget* receiver, QKeyEvent& event) {
  Workspace* workspace = nullptr;
  switch (decide(receiver, event, &workspace)) {
    case Decision::pass:
    case Decision::toControl:
      return false;
    case Decision::tour: {
      WelcomeFlow& flow = WelcomeFlow::of(*workspace);
      TourKeyAction action = *tourKeyAction(event);
      // Return does what the card's focused button does (Back goes back, Skip ends).
      const QWidget* focused = receiver->window()->focusWidget();
      if (event.key() != Qt::Key_Right && action == TourKeyAction::next && focused != nullptr &&
          isInTourCard(focused))
        if (const QVariant own = focused->property(tourButtonProperty); own.isValid())
          action = static_cast<TourKeyAction>(own.toInt());
      switch (action) {
        case TourKeyAction::back:
          flow.previousTourStep();
          break;
        case TourKeyAction::next:
          flow.nextTourStep();
          break;
        case TourKeyAction::end:
          flow.endTour();
          break;
      }
      return true;
    }
    case Decision::command: {
      const Shortcut* shortcut = ShortcutCatalog::match(*keyChord(event));
      if (const auto command = workspaceCommand(shortcut->id))
        workspace->perform(*command);
      else
        addBinSelectionFromBin(*workspace);
      return true;
    }
  }
  return false;
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
  // Keys reach the window object first and are then forwarded to the focused widget; they
  // are looked at there.
  auto* receiver = qobject_cast<QWidget*>(watched);
  if (receiver == nullptr) return false;
  auto& key = static_cast<QKeyEvent&>(*event);
  if (type == QEvent::ShortcutOverride) {
    // A key the router serves, or one the focused control takes, is a key press: no shortcut
    // takes it.
    Workspace* workspace = nullptr;
    const Decision decision = decide(receiver, key, &workspace);
    if (decision == Decision::pass) return false;
    event->accept();
    return decision != Decision::toControl;
  }
  return route(receiver, key);
}

}  // namespace quorvale::app
