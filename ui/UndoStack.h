// The steps a table window can undo and redo: each the records one command changed,
// every record with the field it changed (or its deletion mark) and its bytes
// before and after. Steps last for as long as the window is open.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// One record as a step changed it: the fields it changed, -1 for the deletion mark.
struct TUndoEdit {
  uint32_t Record = 0;
  std::vector<int> Fields;
  std::vector<uint8_t> Before;
  std::vector<uint8_t> After;
};

struct TUndoStep {
  QString Caption;  // what the step did: "изменение NAME в записи 17"
  std::vector<TUndoEdit> Edits;
};

class TUndoStack {
public:
  // A new step: the steps undone before it can no longer be redone.
  void Push(TUndoStep step);
  // The step the next undo (redo) takes back (does again); null when there is none.
  const TUndoStep* NextUndo() const { return undo_.empty() ? nullptr : &undo_.back(); }
  const TUndoStep* NextRedo() const { return redo_.empty() ? nullptr : &redo_.back(); }
  // The next undo (redo) was done: its step moves to the other side.
  void Undone();
  void Redone();
  // Forgets every step (the records were renumbered: a pack, an in-file sort).
  void Clear();

private:
  std::vector<TUndoStep> undo_;
  std::vector<TUndoStep> redo_;
};
