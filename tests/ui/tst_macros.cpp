// The macro manager: listing the folder's .script entries, creating, loading, saving
// and deleting macro files, the unsaved-changes marker, and names that would leave
// the folder.
#include "ui/dialogs/Unit6.h"

#include "tests/ui/tst_tablewindow_support.h"

#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>

namespace {

// Keeps the row order, so an index in the result can be used as a row number of the list.
QStringList Items(const QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  return items;
}

}  // namespace

// Each test starts with a fresh fixture and form. It puts files into the fixture's folder, shows
// the form, works its buttons, list and editor as a user would, and then checks the widgets as
// well as the bytes on disk. Answers to modal boxes are queued before the action that opens them.
class TMacrosTest : public QObject {
  Q_OBJECT

private:
  std::string Path(const std::string& name) const { return f_.Path(name); }
  QString Folder() const { return QString::fromStdString(f_.Dir->Dir().string()); }

  // The folder has to be set before show(), because showing is what fills the list. Files that a
  // test wants listed must therefore be written before this call.
  void Show() {
    form_->SetScriptFolder(Folder());
    form_->show();
  }

  // "Новый" with the input box answered by typing name (or cancelled).
  void New(const QString& name, bool confirm = true) {
    // Queued ahead of the click: the box opens inside click(), which does not return until the box
    // has been answered.
    f_.Modal->Expect(f_.Modal->Type(name, confirm));
    form_->Button1->click();
    QVERIFY(f_.Modal->AllAnswered());
  }

  // The user types text at the end of the editor.
  void Type(const QString& text) {
    // Key clicks insert at the cursor, and loading a text leaves the cursor at its start. Without
    // this move, "alpha" followed by typing " edited" would become " editedalpha".
    form_->M->moveCursor(QTextCursor::End);
    QTest::keyClicks(form_->M, text);
  }

  TTableWindowFixture f_;
  std::unique_ptr<TForm6> form_;

private slots:
  // Runs before every test function and again before every row of a data-driven one, so rows share
  // no files and no form.
  void init() {
    f_.Init();
    form_ = std::make_unique<TForm6>();
  }
  void cleanup() {
    // The form goes before the fixture cleans up. Strings returned by the fixture's cleanup fail
    // the test and are printed by the comparison.
    form_.reset();
    QCOMPARE(f_.Cleanup(), QStringList());
  }

  // SetScriptFolder is deliberately not called here, so the form's own default shows. Its closing
  // slash is part of the expected value.
  void DefaultFolderIsTheProgramsOwn() {
    form_->show();
    QCOMPARE(form_->ScriptFolder(), QCoreApplication::applicationDirPath() + "/");
  }

  // A folder the program cannot write (here one that does not exist, which no user,
  // root neither, can write into) sends the macros to the user's data folder.
  void MacroFolderIsTheProgramsOwnOnlyWhileWritable_data() {
    // The test's folder is known only at run time, so the rows work relative to it: an empty
    // program means that folder itself, and expected is a path below it, or empty for the folder.
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("xdgDataHome");
    QTest::addColumn<QString>("expected");
    QTest::newRow("writable") << "" << true << "";
    QTest::newRow("not writable, XDG_DATA_HOME set") << "/missing/bin" << true << "xdg/dbf-derbalon";
    QTest::newRow("not writable, no XDG_DATA_HOME")
        << "/missing/bin" << false << "home/.local/share/dbf-derbalon";
  }

  void MacroFolderIsTheProgramsOwnOnlyWhileWritable() {
    QFETCH(QString, program);
    QFETCH(bool, xdgDataHome);
    QFETCH(QString, expected);
    // The environment belongs to the whole process, so both values are kept for restoring. The
    // separate hadXdg flag is needed because qgetenv returns an empty array for an unset variable
    // as well as for one set to nothing.
    const QByteArray savedXdg = qgetenv("XDG_DATA_HOME"), savedHome = qgetenv("HOME");
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    if (xdgDataHome)
      qputenv("XDG_DATA_HOME", QFile::encodeName(Folder() + "/xdg"));
    else
      qunsetenv("XDG_DATA_HOME");
    // Set in every row, so that a fall back to the home folder still lands inside the temporary
    // folder.
    qputenv("HOME", QFile::encodeName(Folder() + "/home"));
    // The result is stored and compared after the environment is restored. A failing QCOMPARE
    // leaves the function at once and would otherwise pass the changed variables on to later
    // tests.
    const QString folder = MacroFolderFor(program.isEmpty() ? Folder() : program);
    hadXdg ? qputenv("XDG_DATA_HOME", savedXdg) : qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", savedHome);
    QCOMPARE(folder, expected.isEmpty() ? Folder() : Folder() + "/" + expected);
  }

  void ShowingCreatesTheFolderAndSaysWhereItIs() {
    // Two levels that do not exist yet, so showing the form has to create the whole path and not
    // just its last part.
    const QString folder = Folder() + "/share/dbf-derbalon";
    form_->SetScriptFolder(folder);
    form_->show();
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(ControlOf<QLabel>(form_.get(), "LPath")->text(), "Папка макросов: " + folder);
    New("first");
    QVERIFY(QFileInfo::exists(folder + "/first.script"));
  }

  void EmptyFolderListsNothingAndSaveDeleteDoNothing() {
    Show();
    QCOMPARE(form_->windowTitle(), QStringLiteral("Макросы"));
    QCOMPARE(form_->Button1->text(), QStringLiteral("Новый"));
    QCOMPARE(form_->Button2->text(), QStringLiteral("Удалить выделенный"));
    QCOMPARE(form_->Button3->text(), QStringLiteral("Сохранить"));
    QCOMPARE(form_->Button4->text(), QStringLiteral("Выполнить"));
    QCOMPARE(form_->L->text(), QStringLiteral("*"));
    QVERIFY(form_->L->isHidden());
    QCOMPARE(form_->LB->count(), 0);
    // Typing with no entry selected already counts as a change and brings up the marker.
    Type("text");
    QVERIFY(form_->L->isVisible());
    // With nothing selected, none of the three buttons has a file to work on: no file appears, and
    // the text and the marker stay as they are.
    for (QPushButton* b : {form_->Button3, form_->Button2, form_->Button4}) b->click();
    QVERIFY(std::filesystem::is_empty(f_.Dir->Dir()));
    QCOMPARE(form_->M->toPlainText(), QStringLiteral("text"));
    QVERIFY(form_->L->isVisible());
  }

  void ListsScriptEntriesInDirectoryOrder() {
    // Three of these five fit *.script. The asterisk also matches nothing at all, which lets the
    // hidden ".script" in, while "c.txt" and "d.script.bak" end differently.
    for (const char* name : {"b.script", "a.script", "c.txt", "d.script.bak", ".script"})
      WriteFileBytes(Path(name), "x");
    std::filesystem::create_directory(Path("folder.script"));
    Show();
    // Directory order depends on the file system, so the expected order comes from an unsorted
    // listing of the same folder. Hidden and Dirs are needed for ".script" and "folder.script".
    // The sorted copy further down then pins which names are present.
    const QDir dir(Folder(), "*.script", QDir::Unsorted,
                   QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(Items(form_->LB), dir.entryList());
    QStringList sorted = Items(form_->LB);
    sorted.sort();
    QCOMPARE(sorted, (QStringList{".script", "a.script", "b.script", "folder.script"}));
    QVERIFY(form_->LB->selectedItems().isEmpty());
  }

  void NewWithPresetNameTwiceListsTwiceAndTruncates() {
    WriteFileBytes(Path("first.script"), "1");
    Show();
    QString title, prompt;
    // Answered by hand instead of through New, because the title and the prompt can be read only
    // while the box is open. Confirm then accepts the preset name unchanged.
    f_.Modal->Expect([&](QWidget* w) {
      auto* input = qobject_cast<QInputDialog*>(w);
      QVERIFY(input);
      title = input->windowTitle();
      prompt = input->labelText();
      f_.Modal->Confirm()(w);
    });
    form_->Button1->click();
    QCOMPARE(title, QStringLiteral("Создание нового скрипта"));
    QCOMPARE(prompt, QStringLiteral("Введите имя скрипта"));
    QCOMPARE(f_.Modal->InitialTexts, QStringList{"NoName"});
    QCOMPARE(ReadFileBytes(Path("NoName.script")), std::string());
    // Gives the file some content, so that the second creation under the same name can be seen to
    // empty it.
    WriteFileBytes(Path("NoName.script"), "old text\r\n");
    // Row 0 is first.script, the one file present when the list was filled. New entries are added
    // after it, a repeated name included.
    form_->LB->setCurrentRow(0);
    f_.Modal->Expect(f_.Modal->Confirm());
    form_->Button1->click();
    QCOMPARE(Items(form_->LB), (QStringList{"first.script", "NoName.script", "NoName.script"}));
    QCOMPARE(ReadFileBytes(Path("NoName.script")), std::string());
    // The selection and the editor stay as they were.
    QCOMPARE(form_->LB->currentRow(), 0);
    QCOMPARE(form_->M->toPlainText(), QStringLiteral("1"));
  }

  void CancelledNewCreatesNothing() {
    Show();
    New("Other", false);
    QCOMPARE(form_->LB->count(), 0);
    QVERIFY(std::filesystem::is_empty(f_.Dir->Dir()));
  }

  void NamesLeavingTheFolderAreRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << "../escaped";
    QTest::newRow("sub folder") << "sub/escaped";
    QTest::newRow("absolute") << "/tmp/escaped";
    // The NUL is joined on as a QChar so that the string goes on after it. A C path would stop
    // there and name a file "escaped" without extension, which the last check of the test looks
    // for.
    QTest::newRow("nul") << QStringLiteral("escaped") + QChar(u'\0') + "x";
  }
  void NamesLeavingTheFolderAreRefused() {
    QFETCH(QString, name);
    // The sub folder exists, so "sub/escaped" could be created if the name were accepted. The
    // refusal must come from the name.
    std::filesystem::create_directory(Path("sub"));
    Show();
    // Two boxes follow one click, answered in this order: the input box, then the message about
    // the name.
    f_.Modal->Expect(f_.Modal->Type(name));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    form_->Button1->click();
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages.size(), 1);
    QVERIFY(f_.Modal->Messages.first().startsWith(QStringLiteral("Недопустимое имя скрипта")));
    QCOMPARE(form_->LB->count(), 0);
    QVERIFY(!QFileInfo::exists(Folder() + "/../escaped.script"));
    QVERIFY(std::filesystem::is_empty(Path("sub")));
    QVERIFY(!QFileInfo::exists(Folder() + "/escaped"));
  }

  void DotsWithoutSeparatorStayInTheFolder() {
    Show();
    // The extension is appended to the name as typed, so ".." gives "...script", an ordinary file
    // name that no longer means the parent folder.
    New("..");
    QCOMPARE(Items(form_->LB), QStringList{"...script"});
    QVERIFY(QFileInfo(Folder() + "/...script").isFile());
  }

  void SaveEndsEveryLineWithCrLf_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("three lines") << "a\nbb\nccc" << QByteArray("a\r\nbb\r\nccc\r\n");
    // No text means no line, so the file becomes empty and gets no lone CR LF.
    QTest::newRow("empty text") << "" << QByteArray();
    // A line feed at the end opens a second, empty line, which is ended too: "a" CR LF, then CR
    // LF.
    QTest::newRow("empty last line") << "a\n" << QByteArray("a\r\n\r\n");
    QTest::newRow("cyrillic in 1251") << "при" << QByteArray("\xEF\xF0\xE8\r\n");
  }
  void SaveEndsEveryLineWithCrLf() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    WriteFileBytes(Path("m.script"), "old");
    Show();
    form_->LB->setCurrentRow(0);
    // Replaces the loaded "old" through the cursor, as an edit. In the empty row this leaves an
    // empty document to save over a file of three bytes.
    form_->M->selectAll();
    form_->M->insertPlainText(text);
    form_->Button3->click();
    QCOMPARE(QByteArray::fromStdString(ReadFileBytes(Path("m.script"))), bytes);
    QVERIFY(form_->L->isHidden());
    // Saving must not switch the marker off for good: the next key brings it back.
    Type("x");
    QVERIFY(form_->L->isVisible());
  }

  void LoadSplitsLinesAtAnyBreakAndDecodes1251() {
    // CR LF, a lone CR and a lone LF each count as one break. The break at the end closes the
    // fourth line and does not add an empty fifth. Byte EF is "п" in code page 1251.
    WriteFileBytes(Path("m.script"), "a\r\nb\rc\nd\xEF\r\n");
    Show();
    form_->LB->setCurrentRow(0);
    QCOMPARE(form_->M->toPlainText(), QStringLiteral("a\nb\nc\ndп"));
    QVERIFY(form_->L->isHidden());
    // Saved back, every line gets CR LF.
    Type("!");
    form_->Button3->click();
    QCOMPARE(ReadFileBytes(Path("m.script")), std::string("a\r\nb\r\nc\r\nd\xEF!\r\n"));
  }

  void EditingThenClickingAnotherDiscardsEdits() {
    WriteFileBytes(Path("a.script"), "alpha\r\n");
    WriteFileBytes(Path("b.script"), "beta\r\n");
    Show();
    // The list is unsorted, so the row is looked up. With two entries the other one is 1 - a: row
    // 1 for a = 0, row 0 for a = 1.
    const int a = Items(form_->LB).indexOf("a.script");
    const int b = 1 - a;
    form_->LB->setCurrentRow(a);
    QCOMPARE(form_->M->toPlainText(), QStringLiteral("alpha"));
    QVERIFY(form_->L->isHidden());
    Type(" edited");
    QVERIFY(form_->L->isVisible());
    // A click on the other entry.
    const QRect rect = form_->LB->visualItemRect(form_->LB->item(b));
    // Sent to the viewport, since visualItemRect gives viewport coordinates.
    QTest::mouseClick(form_->LB->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(form_->LB->currentRow(), b);
    QCOMPARE(form_->M->toPlainText(), QStringLiteral("beta"));
    QVERIFY(form_->L->isHidden());
    form_->LB->setCurrentRow(a);
    QCOMPARE(form_->M->toPlainText(), QStringLiteral("alpha"));
    // The edits were dropped from the editor and were not written to the file on the way.
    QCOMPARE(ReadFileBytes(Path("a.script")), std::string("alpha\r\n"));
  }

  void DeletingLastEntryEmptiesEditorAndHidesMarker() {
    WriteFileBytes(Path("only.script"), "text\r\n");
    Show();
    form_->LB->setCurrentRow(0);
    Type(" more");
    QVERIFY(form_->L->isVisible());
    form_->Button2->click();
    QVERIFY(!QFileInfo::exists(QString::fromStdString(Path("only.script"))));
    QCOMPARE(form_->LB->count(), 0);
    QCOMPARE(form_->M->toPlainText(), QString());
    QVERIFY(form_->L->isHidden());
    Type("x");
    QVERIFY(form_->L->isVisible());
  }

  void DeletingEntryLoadsTheOneSelectedNext() {
    // Each file holds the first letter of its name, so the text in the editor tells which file was
    // loaded.
    for (const char* name : {"a.script", "b.script", "c.script"})
      WriteFileBytes(Path(name), std::string(name, 1) + "\r\n");
    Show();
    form_->LB->setCurrentRow(1);
    // Taken before the click, because the item is gone from the list afterwards.
    const QString deleted = form_->LB->item(1)->text();
    form_->Button2->click();
    QVERIFY(!QFileInfo::exists(Folder() + "/" + deleted));
    QCOMPARE(form_->LB->count(), 2);
    QVERIFY(!Items(form_->LB).contains(deleted));
    // Which neighbour follows is left open. Whichever it is must be current, selected and loaded.
    QListWidgetItem* selected = form_->LB->currentItem();
    QVERIFY(selected && selected->isSelected());
    QCOMPARE(form_->M->toPlainText(), selected->text().left(1));
    QVERIFY(form_->L->isHidden());
  }

  void ShowingAgainRebuildsListAndKeepsEditor() {
    WriteFileBytes(Path("a.script"), "alpha");
    Show();
    form_->LB->setCurrentRow(0);
    Type("!");
    form_->hide();
    // Written while the form is hidden, so it can be listed only if showing reads the folder
    // again. The unsaved "alpha!" has to survive that.
    WriteFileBytes(Path("b.script"), "beta");
    form_->show();
    QCOMPARE(form_->LB->count(), 2);
    QVERIFY(form_->LB->selectedItems().isEmpty());
    QCOMPARE(form_->M->toPlainText(), QStringLiteral("alpha!"));
    QVERIFY(form_->L->isVisible());
  }

  void UnreadableEntryReachesErrorBox_data() {
    QTest::addColumn<bool>("folder");
    QTest::newRow("removed file") << false;
    QTest::newRow("folder entry") << true;
  }
  void UnreadableEntryReachesErrorBox() {
    QFETCH(bool, folder);
    if (folder)
      std::filesystem::create_directory(Path("gone.script"));
    else
      WriteFileBytes(Path("gone.script"), "x");
    Show();
    // The file must exist while the list is filled and be gone when its entry is chosen. A folder
    // needs no such step, since it is listed but cannot be read as a file.
    if (!folder) std::filesystem::remove(Path("gone.script"));
    form_->M->setPlainText("kept");
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    // Choosing the row starts the load, so the error box opens and is answered inside this call.
    // The failed load must leave the editor's text alone.
    form_->LB->setCurrentRow(0);
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages.size(), 1);
    QVERIFY(f_.Modal->Messages.first().contains("gone.script"));
    QCOMPARE(form_->M->toPlainText(), QStringLiteral("kept"));
  }
};

QTEST_MAIN(TMacrosTest)
#include "tst_macros.moc"
