// A row of named push buttons for a dialog, laid out left to right. The buttons are
// not auto-default: Enter in the dialog's inputs must not press a button as well.
#pragma once

#include <QHBoxLayout>
#include <QPushButton>
#include <QString>
#include <QWidget>

class TButtonRow {
public:
  // The buttons belong to owner; Layout() is to be added to one of owner's layouts.
  explicit TButtonRow(QWidget* owner) : owner_(owner), layout_(new QHBoxLayout) {}

  QPushButton* Add(const char* objectName, const QString& caption) {
    auto* button = new QPushButton(caption, owner_);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAutoDefault(false);
    layout_->addWidget(button);
    return button;
  }
  // Space that pushes the buttons added after it to the right end.
  void AddStretch() { layout_->addStretch(1); }
  QHBoxLayout* Layout() const { return layout_; }

private:
  QWidget* owner_;
  QHBoxLayout* layout_;
};
