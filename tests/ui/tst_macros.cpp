// The macro manager: listing the folder's .script entries, creating, loading, saving
// and deleting macro files, the unsaved-changes marker, and names that would leave
// the folder.
#include "ui/dialogs/MacroManager.h"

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

// Texts come in row order and repeats are kept, so comparing the result checks order and
// duplicates as well as names.
QStringList Items(const QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  return items;
}

}  // namespace

// Qt Test calls init() before a test function or data row and cleanup() after it, so a test starts
// with a new form and a newly set up fixture. A test normally writes its files first, then calls
// Show(), because the list is filled when the form is shown. Answers to message and input boxes
// are queued with f_.Modal->Expect() before the action that opens the box, in the order the boxes
// appear.
class TMacrosTest : public QObject {
  Q_OBJECT

private:
  std::string Path(const std::string& name) const { return f_.Path(name); }
  QString Folder() const { return QString::fromStdString(f_.Dir->Dir().string()); }

  // The folder has to be set before show(), since showing reads it into the list. Without
  // SetScriptFolder() the form would work in the program's own folder.
  void Show() {
    form_->SetScriptFolder(Folder());
    form_->show();
  }

  // "Новый" with the input box answered by typing name (or cancelled).
  void New(const QString& name, bool confirm = true) {
    // Queued before the click because the box opens and is answered inside click().
    f_.Modal->Expect(f_.Modal->Type(name, confirm));
    form_->NewButton()->click();
    // A failing QVERIFY returns from this helper alone; the calling test goes on, with the failure
    // recorded.
    QVERIFY(f_.Modal->AllAnswered());
  }

  // The user types text at the end of the editor.
  void Type(const QString& text) {
    // Typed keys go in at the cursor, so it is first put behind the loaded text: "alpha" and
    // Type("!") give "alpha!".
    form_->Editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(form_->Editor(), text);
  }

  // Declared before form_ and therefore destroyed after it, the same order that cleanup() follows.
  TTableWindowFixture f_;
  std::unique_ptr<TMacroManager> form_;

private slots:
  // The fixture is set up before the form is built and torn down after the form is gone.
  void init() {
    f_.Init();
    form_ = std::make_unique<TMacroManager>();
  }
  void cleanup() {
    // The form goes first, so that it no longer exists when the fixture cleans up; anything in the
    // list that Cleanup() returns fails the test.
    form_.reset();
    QCOMPARE(f_.Cleanup(), QStringList());
  }

  // No folder is set here, so the form reports its default, which is expected with a slash at the
  // end.
  void DefaultFolderIsTheProgramsOwn() {
    form_->show();
    QCOMPARE(form_->ScriptFolder(), QCoreApplication::applicationDirPath() + "/");
  }

  // A folder the program cannot write (here one that does not exist, which no user,
  // root neither, can write into) sends the macros to the user's data folder.
  void MacroFolderIsTheProgramsOwnOnlyWhileWritable_data() {
    // Qt Test calls a _data function before init(), so Folder() cannot be used for the rows. An
    // empty program or expected stands for the temporary folder, and any other expected value is a
    // path below it.
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("xdgDataHome");
    QTest::addColumn<QString>("expected");
    QTest::newRow("writable") << "" << true << "";
    QTest::newRow("not writable, XDG_DATA_HOME set") << "/missing/bin" << true << "xdg/dbf-derbalon";
    // With XDG_DATA_HOME unset the user's data folder is .local/share below HOME, the default of
    // the XDG base directory specification.
    QTest::newRow("not writable, no XDG_DATA_HOME")
        << "/missing/bin" << false << "home/.local/share/dbf-derbalon";
    // The superuser may write there: a system folder is never the macro folder.
    QTest::newRow("/usr/bin") << "/usr/bin" << true << "xdg/dbf-derbalon";
    QTest::newRow("/usr/local/bin") << "/usr/local/bin" << true << "xdg/dbf-derbalon";
    QTest::newRow("/opt") << "/opt/dbf-derbalon/bin" << false << "home/.local/share/dbf-derbalon";
    QTest::newRow("/bin") << "/bin" << true << "xdg/dbf-derbalon";
  }

  void SystemFoldersAreKnownThroughTheirLinks_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("system");
    QTest::newRow("/usr") << "/usr" << true;
    QTest::newRow("/usr/bin") << "/usr/bin" << true;
    QTest::newRow("/opt/x") << "/opt/x" << true;
    // The path is not in its shortest form, so the answer must not depend on how the folder is
    // spelled.
    QTest::newRow("/usr/../usr/bin") << "/usr/../usr/bin" << true;
    // Begins with the same letters as /usr but is a different folder, so comparing the start of
    // the text without regard to the separator would give a wrong true.
    QTest::newRow("/usrlocal") << "/usrlocal/bin" << false;
    QTest::newRow("/home") << "/home/user/bin" << false;
    // Empty stands for the test's temporary folder, whose path is not known yet when the rows are
    // made.
    QTest::newRow("temporary folder") << "" << false;
  }

  void SystemFoldersAreKnownThroughTheirLinks() {
    QFETCH(QString, folder);
    QFETCH(bool, system);
    QCOMPARE(IsSystemFolder(folder.isEmpty() ? Folder() : folder), system);
    // A link in the user's folder to a system folder is that folder.
    if (folder == QStringLiteral("/usr/bin")) {
      // The link lies in the temporary folder, which by itself is no system folder, so the answer
      // can be true only if the link is followed to /usr/bin.
      QVERIFY(QFile::link(folder, Folder() + "/bin"));
      QVERIFY(IsSystemFolder(Folder() + "/bin"));
    }
  }

  void MacroFolderIsTheProgramsOwnOnlyWhileWritable() {
    QFETCH(QString, program);
    QFETCH(bool, xdgDataHome);
    QFETCH(QString, expected);
    // Both variables belong to the whole process. They are read before being changed so that later
    // tests find the environment as it was.
    const QByteArray savedXdg = qgetenv("XDG_DATA_HOME"), savedHome = qgetenv("HOME");
    // qgetenv() returns an empty value both for an unset and for an empty variable, so whether it
    // was set is kept separately for the restore.
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    if (xdgDataHome)
      qputenv("XDG_DATA_HOME", QFile::encodeName(Folder() + "/xdg"));
    else
      qunsetenv("XDG_DATA_HOME");
    // HOME is redirected in all rows. A row with XDG_DATA_HOME set thus also shows that this
    // variable goes before HOME, as the two lead to different folders.
    qputenv("HOME", QFile::encodeName(Folder() + "/home"));
    const QString folder = MacroFolderFor(program.isEmpty() ? Folder() : program);
    // The environment is restored before the comparison: a failing QCOMPARE leaves the function at
    // once and would skip anything after it.
    hadXdg ? qputenv("XDG_DATA_HOME", savedXdg) : qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", savedHome);
    // For the row "/opt", expected is "home/.local/share/dbf-derbalon", so the full path is the
    // temporary folder, a slash and that text. For "writable" it is the temporary folder
    // unchanged.
    QCOMPARE(folder, expected.isEmpty() ? Folder() : Folder() + "/" + expected);
  }

  void ShowingCreatesTheFolderAndSaysWhereItIs() {
    // Neither "share" nor the folder in it exists yet, so showing has to create both levels.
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
    QCOMPARE(form_->NewButton()->text(), QStringLiteral("Новый"));
    QCOMPARE(form_->DeleteButton()->text(), QStringLiteral("Удалить выделенный"));
    QCOMPARE(form_->SaveButton()->text(), QStringLiteral("Сохранить"));
    QCOMPARE(form_->RunButton()->text(), QStringLiteral("Выполнить"));
    QCOMPARE(form_->ModifiedMark()->text(), QStringLiteral("*"));
    QVERIFY(form_->ModifiedMark()->isHidden());
    QCOMPARE(form_->MacroList()->count(), 0);
    // No macro is selected, yet typing raises the marker: it follows the editor's text and not the
    // selection.
    Type("text");
    QVERIFY(form_->ModifiedMark()->isVisible());
    // Without a selection, Save and Delete must neither touch the folder nor open a box, as no
    // answer is queued. The Run button is disabled, and click() does nothing on a disabled button.
    for (QPushButton* b : {form_->SaveButton(), form_->DeleteButton(), form_->RunButton()})
      b->click();
    QVERIFY(std::filesystem::is_empty(f_.Dir->Dir()));
    QCOMPARE(form_->Editor()->toPlainText(), QStringLiteral("text"));
    QVERIFY(form_->ModifiedMark()->isVisible());
  }

  void ListsScriptEntriesInDirectoryOrder() {
    // The names try the edges of the *.script pattern: "c.txt" and "d.script.bak" do not match,
    // while ".script" does, although it is a hidden file on Unix.
    for (const char* name : {"b.script", "a.script", "c.txt", "d.script.bak", ".script"})
      WriteFileBytes(Path(name), "x");
    // A folder whose name ends in .script is listed like a file; selecting it is covered by
    // UnreadableEntryReachesErrorBox.
    std::filesystem::create_directory(Path("folder.script"));
    Show();
    // The order of an unsorted listing depends on the file system, so the expected order is read
    // in the same way instead of being written down. The sorted copy below then fixes which names
    // must be there.
    const QDir dir(Folder(), "*.script", QDir::Unsorted,
                   QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(Items(form_->MacroList()), dir.entryList());
    QStringList sorted = Items(form_->MacroList());
    sorted.sort();
    QCOMPARE(sorted, (QStringList{".script", "a.script", "b.script", "folder.script"}));
    QVERIFY(form_->MacroList()->selectedItems().isEmpty());
  }

  void NewWithPresetNameTwiceListsTwiceAndTruncates() {
    WriteFileBytes(Path("first.script"), "1");
    Show();
    QString title, prompt;
    // This handler runs while the box is open. It copies the title and prompt, which are gone once
    // the box closes, and then passes the same box to the ordinary Confirm() answer.
    f_.Modal->Expect([&](QWidget* w) {
      auto* input = qobject_cast<QInputDialog*>(w);
      QVERIFY(input);
      title = input->windowTitle();
      prompt = input->labelText();
      f_.Modal->Confirm()(w);
    });
    form_->NewButton()->click();
    QCOMPARE(title, QStringLiteral("Создание нового скрипта"));
    QCOMPARE(prompt, QStringLiteral("Введите имя скрипта"));
    QCOMPARE(f_.Modal->InitialTexts, QStringList{"Новый макрос"});
    QCOMPARE(ReadFileBytes(Path("Новый макрос.script")), std::string());
    // Content is put into the new file from outside, so that the second creation under the same
    // name can be seen to empty it.
    WriteFileBytes(Path("Новый макрос.script"), "old text\r\n");
    // Selecting row 0 loads "1" into the editor, which gives the checks at the end something to
    // find unchanged.
    form_->MacroList()->setCurrentRow(0);
    f_.Modal->Expect(f_.Modal->Confirm());
    form_->NewButton()->click();
    QCOMPARE(Items(form_->MacroList()),
             (QStringList{"first.script", "Новый макрос.script", "Новый макрос.script"}));
    QCOMPARE(ReadFileBytes(Path("Новый макрос.script")), std::string());
    // The selection and the editor stay as they were.
    QCOMPARE(form_->MacroList()->currentRow(), 0);
    QCOMPARE(form_->Editor()->toPlainText(), QStringLiteral("1"));
  }

  void CancelledNewCreatesNothing() {
    Show();
    New("Other", false);
    QCOMPARE(form_->MacroList()->count(), 0);
    QVERIFY(std::filesystem::is_empty(f_.Dir->Dir()));
  }

  void NamesLeavingTheFolderAreRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << "../escaped";
    QTest::newRow("sub folder") << "sub/escaped";
    QTest::newRow("absolute") << "/tmp/escaped";
    // The zero character is added as a QChar because a plain C string would end there. Were the
    // name cut at it, a file named "escaped" could appear, which the last check of the test looks
    // for.
    QTest::newRow("nul") << QStringLiteral("escaped") + QChar(u'\0') + "x";
  }
  void NamesLeavingTheFolderAreRefused() {
    QFETCH(QString, name);
    // The sub folder exists, so "sub/escaped" could really be created there; its refusal is not
    // just the result of a missing folder.
    std::filesystem::create_directory(Path("sub"));
    Show();
    // Two boxes follow one click: the input box that takes the name and then the message that
    // refuses it. The answers are queued in that order.
    f_.Modal->Expect(f_.Modal->Type(name));
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    form_->NewButton()->click();
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages.size(), 1);
    QVERIFY(f_.Modal->Messages.first().startsWith(QStringLiteral("Недопустимое имя скрипта")));
    QCOMPARE(form_->MacroList()->count(), 0);
    QVERIFY(!QFileInfo::exists(Folder() + "/../escaped.script"));
    QVERIFY(std::filesystem::is_empty(Path("sub")));
    QVERIFY(!QFileInfo::exists(Folder() + "/escaped"));
  }

  void DotsWithoutSeparatorStayInTheFolder() {
    Show();
    // The extension is added to the name as typed, so ".." gives "...script", an ordinary file
    // name with no separator in it.
    New("..");
    QCOMPARE(Items(form_->MacroList()), QStringList{"...script"});
    QVERIFY(QFileInfo(Folder() + "/...script").isFile());
  }

  void SaveEndsEveryLineWithCrLf_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // Each line gets its own CR LF, the last one too. An empty text is written as no bytes at all,
    // while "a\n" counts as two lines, "a" and an empty one, and so ends in two breaks.
    QTest::newRow("three lines") << "a\nbb\nccc" << QByteArray("a\r\nbb\r\nccc\r\n");
    QTest::newRow("empty text") << "" << QByteArray();
    QTest::newRow("empty last line") << "a\n" << QByteArray("a\r\n\r\n");
    QTest::newRow("cyrillic in 1251") << "при" << QByteArray("\xEF\xF0\xE8\r\n");
  }
  void SaveEndsEveryLineWithCrLf() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    WriteFileBytes(Path("m.script"), "old");
    Show();
    form_->MacroList()->setCurrentRow(0);
    // Selecting all and inserting replaces the loaded "old" as an edit, the way a user's paste
    // would.
    form_->Editor()->selectAll();
    form_->Editor()->insertPlainText(text);
    form_->SaveButton()->click();
    QCOMPARE(QByteArray::fromStdString(ReadFileBytes(Path("m.script"))), bytes);
    QVERIFY(form_->ModifiedMark()->isHidden());
    // Saving must leave the marker ready to work again: the next edit has to bring it back.
    Type("x");
    QVERIFY(form_->ModifiedMark()->isVisible());
  }

  void LoadSplitsLinesAtAnyBreakAndDecodes1251() {
    // Holds CR LF, a lone CR and a lone LF in one file. The break at the end closes the fourth
    // line and does not open an empty fifth, and byte EF is read as "п".
    WriteFileBytes(Path("m.script"), "a\r\nb\rc\nd\xEF\r\n");
    Show();
    form_->MacroList()->setCurrentRow(0);
    QCOMPARE(form_->Editor()->toPlainText(), QStringLiteral("a\nb\nc\ndп"));
    QVERIFY(form_->ModifiedMark()->isHidden());
    // Saved back, every line gets CR LF.
    Type("!");
    form_->SaveButton()->click();
    QCOMPARE(ReadFileBytes(Path("m.script")), std::string("a\r\nb\r\nc\r\nd\xEF!\r\n"));
  }

  void EditingThenClickingAnotherDiscardsEdits() {
    WriteFileBytes(Path("a.script"), "alpha\r\n");
    WriteFileBytes(Path("b.script"), "beta\r\n");
    Show();
    const int a = Items(form_->MacroList()).indexOf("a.script");
    // The listing order is not fixed, so the row of "a.script" is looked up. With two entries the
    // other row is 1 - a: 1 for 0, and 0 for 1.
    const int b = 1 - a;
    form_->MacroList()->setCurrentRow(a);
    QCOMPARE(form_->Editor()->toPlainText(), QStringLiteral("alpha"));
    QVERIFY(form_->ModifiedMark()->isHidden());
    Type(" edited");
    QVERIFY(form_->ModifiedMark()->isVisible());
    // A click on the other entry.
    const QRect rect = form_->MacroList()->visualItemRect(form_->MacroList()->item(b));
    // visualItemRect() gives coordinates of the viewport, so the click is sent there and not to
    // the list itself.
    QTest::mouseClick(form_->MacroList()->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(form_->MacroList()->currentRow(), b);
    QCOMPARE(form_->Editor()->toPlainText(), QStringLiteral("beta"));
    QVERIFY(form_->ModifiedMark()->isHidden());
    // Going back reads the file again, which shows that " edited" was neither kept in memory nor,
    // by the last check, written to disk.
    form_->MacroList()->setCurrentRow(a);
    QCOMPARE(form_->Editor()->toPlainText(), QStringLiteral("alpha"));
    QCOMPARE(ReadFileBytes(Path("a.script")), std::string("alpha\r\n"));
  }

  void DeletingLastEntryEmptiesEditorAndHidesMarker() {
    WriteFileBytes(Path("only.script"), "text\r\n");
    Show();
    form_->MacroList()->setCurrentRow(0);
    Type(" more");
    QVERIFY(form_->ModifiedMark()->isVisible());
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    form_->DeleteButton()->click();
    QCOMPARE(f_.Modal->Messages, QStringList{"Удалить макрос «only.script»?"});
    QVERIFY(!QFileInfo::exists(QString::fromStdString(Path("only.script"))));
    QCOMPARE(form_->MacroList()->count(), 0);
    QCOMPARE(form_->Editor()->toPlainText(), QString());
    QVERIFY(form_->ModifiedMark()->isHidden());
    // The marker must still react to typing after the deletion has emptied the editor and hidden
    // it.
    Type("x");
    QVERIFY(form_->ModifiedMark()->isVisible());
  }

  // No deletes the file nor the entry, and the editor keeps its text and marker.
  void DeleteAsksFirstAndNoKeepsTheMacro() {
    WriteFileBytes(Path("keep.script"), "text\r\n");
    Show();
    form_->MacroList()->setCurrentRow(0);
    Type(" more");
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::No));
    form_->DeleteButton()->click();
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages, QStringList{"Удалить макрос «keep.script»?"});
    // The file still holds the text without " more": answering No does not save the edits either.
    QCOMPARE(ReadFileBytes(Path("keep.script")), std::string("text\r\n"));
    QCOMPARE(Items(form_->MacroList()), QStringList{"keep.script"});
    QCOMPARE(form_->Editor()->toPlainText(), QStringLiteral("text more"));
    QVERIFY(form_->ModifiedMark()->isVisible());
  }

  // Nothing runs a macro: the button is shown disabled and says why.
  void RunButtonIsDisabledAndSaysMacrosAreNotRun() {
    Show();
    QVERIFY(!form_->RunButton()->isEnabled());
    QCOMPARE(form_->RunButton()->toolTip(), QStringLiteral("Макросы хранятся как текст и не выполняются"));
  }

  void DeletingEntryLoadsTheOneSelectedNext() {
    // std::string(name, 1) takes the first letter, so "b.script" holds "b". The loaded text can
    // then be checked against the entry's name whatever the listing order is.
    for (const char* name : {"a.script", "b.script", "c.script"})
      WriteFileBytes(Path(name), std::string(name, 1) + "\r\n");
    Show();
    // The middle row has a neighbour on both sides. The test does not fix which of them is
    // selected next, only that one is and that its text is loaded.
    form_->MacroList()->setCurrentRow(1);
    // Copied before the deletion, since the item is gone from the list afterwards.
    const QString deleted = form_->MacroList()->item(1)->text();
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Yes));
    form_->DeleteButton()->click();
    QVERIFY(!QFileInfo::exists(Folder() + "/" + deleted));
    QCOMPARE(form_->MacroList()->count(), 2);
    QVERIFY(!Items(form_->MacroList()).contains(deleted));
    QListWidgetItem* selected = form_->MacroList()->currentItem();
    QVERIFY(selected && selected->isSelected());
    QCOMPARE(form_->Editor()->toPlainText(), selected->text().left(1));
    QVERIFY(form_->ModifiedMark()->isHidden());
  }

  void ShowingAgainRebuildsListAndKeepsEditor() {
    WriteFileBytes(Path("a.script"), "alpha");
    Show();
    form_->MacroList()->setCurrentRow(0);
    Type("!");
    form_->hide();
    // Added while the form is hidden, so it can get into the list only by the reading done on the
    // next show.
    WriteFileBytes(Path("b.script"), "beta");
    form_->show();
    QCOMPARE(form_->MacroList()->count(), 2);
    QVERIFY(form_->MacroList()->selectedItems().isEmpty());
    QCOMPARE(form_->Editor()->toPlainText(), QStringLiteral("alpha!"));
    QVERIFY(form_->ModifiedMark()->isVisible());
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
    // Removed after the listing, so the entry is still in the list but its file can no longer be
    // read.
    if (!folder) std::filesystem::remove(Path("gone.script"));
    // Gives the editor a known text, to show that a failed load leaves it as it was.
    form_->Editor()->setPlainText("kept");
    f_.Modal->Expect(f_.Modal->Press(QMessageBox::Ok));
    // Selecting the row starts the load, and the error box opens and is answered inside this call.
    form_->MacroList()->setCurrentRow(0);
    QVERIFY(f_.Modal->AllAnswered());
    QCOMPARE(f_.Modal->Messages.size(), 1);
    QVERIFY(f_.Modal->Messages.first().contains("gone.script"));
    QCOMPARE(form_->Editor()->toPlainText(), QStringLiteral("kept"));
  }
};

// Supplies main() with a QApplication. The .moc file is included below because the class with
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TMacrosTest)
#include "tst_macros.moc"
