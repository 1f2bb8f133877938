// The list of what a change would lose, shown before anything is written
// (TLossListDialog): a summary line with the count, the first rows in a table, and
// the choice to go on or to stop. Stop is the default answer: Enter, Escape and
// closing the dialog stop.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QTableWidget;

class TLossListDialog : public QDialog {
  Q_OBJECT
public:
  // summary: the count and the question; headers: the columns of rows; goOnCaption:
  // the button that goes on (accepts). The stop button is "Остановить".
  TLossListDialog(QWidget* parent, const QString& summary, const QStringList& headers, const QList<QStringList>& rows,
                  const QString& goOnCaption);

  QLabel* Summary() const { return summary_; }
  QTableWidget* List() const { return list_; }
  QPushButton* GoOnButton() const { return goOn_; }
  QPushButton* StopButton() const { return stop_; }

private:
  QLabel* summary_ = nullptr;
  QTableWidget* list_ = nullptr;
  QPushButton* goOn_ = nullptr;
  QPushButton* stop_ = nullptr;
};

// Shows the dialog modal over parent; true when the user chose to go on.
bool AskToGoOnDespiteLosses(QWidget* parent, const QString& summary, const QStringList& headers,
                            const QList<QStringList>& rows, const QString& goOnCaption);
