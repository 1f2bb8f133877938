// The commands of the main window's and the table window's menus.
#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QString>

#include "ui/ErrorGuard.h"

// Adds a command to owner: an action with objectName name, caption and shortcut, added
// to owner, so that its shortcut works in context also while the menu is not shown, and
// listed at the end of menu, which owns it; without a menu owner owns it. Triggering it
// runs handler through GuardedCall.
template <class TOwner>
QAction* AddCommand(TOwner* owner, QMenu* menu, const char* name, const QString& caption,
                    const QKeySequence& shortcut, void (TOwner::*handler)(),
                    Qt::ShortcutContext context = Qt::WindowShortcut) {
  auto* action = new QAction(caption, menu ? static_cast<QObject*>(menu) : owner);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(shortcut);
  action->setShortcutContext(context);
  owner->addAction(action);
  if (menu) menu->addAction(action);
  QObject::connect(action, &QAction::triggered, owner,
                   [owner, handler] { GuardedCall(owner, [owner, handler] { (owner->*handler)(); }); });
  return action;
}
