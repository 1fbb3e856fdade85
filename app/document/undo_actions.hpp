#pragma once

// The Edit menu's Undo and Redo items of a document: named after the step they act on
// ("Undo Move Clip"), disabled while there is none or while an edit transaction (a drag, a
// trim) is open.

class QAction;
class QObject;

namespace quorvale::app {

class QuorvaleDocument;

QAction* createUndoAction(QuorvaleDocument& document, QObject* parent);
QAction* createRedoAction(QuorvaleDocument& document, QObject* parent);

}  // namespace quorvale::app
