// The filter dialog "Фильтр": the expression of a table window's filter, applied with
// "Применить" (Enter), taken off with "Снять фильтр". A wrong expression keeps the
// dialog open with its message below the text and the caret where it is wrong.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

// A filter's error: its message and the position (from 1) in the text.
struct TFilterProblem {
  QString Message;
  int Position = 1;
};

class TFilterDialog : public QDialog {
  Q_OBJECT
public:
  // apply applies a text (empty: no filter) and gives its error, if any. fieldNames
  // are listed below the text as help.
  using TApply = std::function<std::optional<TFilterProblem>(const QString&)>;
  TFilterDialog(QWidget* parent, const QString& text, const QString& fieldNames, TApply apply);

private slots:
  void Apply();
  void Clear();

private:
  void Run(const QString& text);

  TApply apply_;
  QLineEdit* text_ = nullptr;
  QLabel* problem_ = nullptr;
};
