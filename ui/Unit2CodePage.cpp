// Unit2: the code page of the table window's text, found at each load or chosen by
// the user, and shown on the information page and in the menu.
#include "ui/Unit2.h"

#include <QAction>
#include <QLabel>

#include "ui/StringGrid.h"

namespace {

QString CodePageText(const TDetectedCodePage& detected, bool chosen) {
  const char* name = detected.CodePage == TableCodePage1251 ? "1251 (Windows)" : "866 (DOS)";
  const char* source = chosen ? "выбрана вручную"
                       : detected.Source == TCodePageSource::LanguageDriver ? "по заголовку таблицы"
                       : detected.Source == TCodePageSource::CpgFile        ? "по файлу .cpg"
                                                                            : "по умолчанию";
  return QString::fromUtf8(name) + QString::fromUtf8(", ") + QString::fromUtf8(source);
}

}  // namespace

void TForm2::TakeCodePage(const uint8_t* header) {
  if (!codePageChosen_) codePage_ = DetectTableCodePage(header, EngineBasePath());
  L_[8]->setText(CodePageText(codePage_, codePageChosen_));
  (codePage_.CodePage == TableCodePage1251 ? N24 : N23)->setChecked(true);
  SG->SetTextCodePage(codePage_.CodePage);
}

void TForm2::ChooseCodePage(TTableCodePage codePage) {
  codePageChosen_ = true;
  codePage_.CodePage = codePage;
  LoadTable(1);
}

void TForm2::N23Click() { ChooseCodePage(TableCodePage866); }

void TForm2::N24Click() { ChooseCodePage(TableCodePage1251); }
