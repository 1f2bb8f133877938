// The code page of the table window's text, found at each load or chosen by the user,
// and shown on the information page and in the menu.
#include "ui/TableWindow.h"

#include <QAction>
#include <QLabel>

#include "ui/CodePageTitle.h"
#include "ui/StringGrid.h"

namespace {

QString CodePageText(const TDetectedCodePage& detected, bool chosen) {
  const QString name = CodePageTitle(detected.CodePage);
  const char* source = chosen ? "выбрана вручную"
                       : detected.Source == TCodePageSource::LanguageDriver ? "по заголовку таблицы"
                       : detected.Source == TCodePageSource::CpgFile ? "по файлу .cpg"
                                                                     : "по умолчанию";
  return name + QStringLiteral(", ") + QString::fromUtf8(source);
}

}  // namespace

void TTableWindow::ShowCodePage() {
  // The other code page a table names stays on offer once the user chose another.
  if (!session_.CodePageChosen() && IsOtherCodePage(session_.CodePage())) {
    tableCodePage_ = session_.CodePage();
    tableCodePageItem_->setText(CodePageTitle(tableCodePage_));
    tableCodePageItem_->setVisible(true);
  }
  infoValues_[8]->setText(CodePageText(session_.FoundCodePage(), session_.CodePageChosen()));
  (session_.CodePage() == TableCodePage1251  ? codePage1251Item_
   : session_.CodePage() == TableCodePage866 ? codePage866Item_
                                             : tableCodePageItem_)
      ->setChecked(true);
  dataGrid_->SetTextCodePage(session_.CodePage());
}

void TTableWindow::ChooseCodePage(TTableCodePage codePage) {
  session_.ChooseCodePage(codePage);
  LoadTable(1);
  SaveView();
}

void TTableWindow::UseCodePage866() { ChooseCodePage(TableCodePage866); }

void TTableWindow::UseCodePage1251() { ChooseCodePage(TableCodePage1251); }

void TTableWindow::UseTableCodePage() { ChooseCodePage(tableCodePage_); }
