// The undo and redo steps of a table window.
#include "ui/UndoStack.h"

void TUndoStack::Push(TUndoStep step) {
  undo_.push_back(std::move(step));
  redo_.clear();
}

void TUndoStack::Undone() {
  if (undo_.empty()) return;
  redo_.push_back(std::move(undo_.back()));
  undo_.pop_back();
}

void TUndoStack::Redone() {
  if (redo_.empty()) return;
  undo_.push_back(std::move(redo_.back()));
  redo_.pop_back();
}

void TUndoStack::Clear() {
  undo_.clear();
  redo_.clear();
}
