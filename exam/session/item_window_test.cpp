// Answering items in the exam window: the item's layout on screen, the
// selectors and answer texts, the stored answers across navigation, the
// learn display, the key in review, and the access keys.
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "exam/presentation/item_pane.h"
#include "exam/session/exam_window_fixture.h"

namespace marvessa {
namespace {

using testing::ExamWindowTest;

// Starts an exam with all questions from the first large button, and gives access to the pane's
// controls and to the response of the record shown.
class ItemWindowTest : public ExamWindowTest {
 protected:
  void StartAllQuestions() {
    StartWith(Ui().LargeButtons[0]);
    ASSERT_EQ(Session().ExamMode(), Answering);
  }
  const TItemPane::Controls& Pane() { return Ui().ScrollBox1->Ui(); }
  isam::TIsamTable& Set() { return Form().Tables().dtCurrentSet; }
  // Responses are looked up by the current set's record number, so this follows navigation.
  ItemResponse& Response() { return Form().Responses().ForRecord(Set().RecordNumber()); }
  // Walks forward to the first item of that type with at least `answers`
  // answers (and exhibits, when asked).
  void GoToItem(bool multiple, int answers, bool withExhibits = false) {
    // An ASSERT in this void helper returns from it when the last item passes without a match,
    // which ends the walk.
    for (;;) {
      const TItemContent item = ReadItemContent(Set());
      int given = 0;
      // Each bool adds 0 or 1, so given is the number of answers present.
      for (int n = 0; n < kAnswerCount; ++n) given += item.HasAnswer(n);
      if (item.multiple == multiple && given >= answers &&
          (!withExhibits || (!item.pict1.isEmpty() && !item.pict2.isEmpty())))
        return;
      ASSERT_TRUE(Ui().NextButton->isEnabled()) << "no such item in the bank";
      Ui().NextButton->click();
    }
  }
  // Reads the radio buttons or the check boxes, whichever kind the item type uses.
  TAnswerFlags Checked(bool multiple) {
    TAnswerFlags f{};
    for (size_t i = 0; i < f.size(); ++i)
      f[i] = multiple ? Pane().CheckBox[i]->isChecked() : Pane().RadioButton[i]->isChecked();
    return f;
  }
  void ClickText(int n) { QTest::mouseClick(Pane().ALabel[static_cast<size_t>(n)], Qt::LeftButton); }
  static TAnswerFlags Flags(std::initializer_list<int> set) {
    TAnswerFlags f{};
    for (int n : set) f[static_cast<size_t>(n)] = true;
    return f;
  }
  bool Aqua(int n) {
    // True when the label's background is the key highlight colour.
    return Pane().ALabel[static_cast<size_t>(n)]->palette().color(QPalette::Window) == TItemPane::kKeyColor;
  }
};

TEST_F(ItemWindowTest, SingleResponseItemOnScreen) {
  StartAllQuestions();
  GoToItem(false, 4);
  const TItemContent item = ReadItemContent(Set());
  const int pane = Ui().ScrollBox1->width();
  for (int n = 0; n < kAnswerCount; ++n) {
    const auto i = static_cast<size_t>(n);
    SCOPED_TRACE(n);
    EXPECT_EQ(Pane().RadioButton[i]->isVisible(), item.HasAnswer(n));
    EXPECT_FALSE(Pane().CheckBox[i]->isVisible());
    EXPECT_EQ(Pane().ALabel[i]->isVisible(), item.HasAnswer(n));
    if (!item.HasAnswer(n)) continue;
    EXPECT_EQ(Pane().ALabel[i]->text(), item.answers[i]);
    // Labels start at x 80 and are pane width minus 110 wide, so they end 30 short of the right
    // edge, level with their radio button.
    EXPECT_EQ(Pane().ALabel[i]->geometry(), QRect(80, Pane().RadioButton[i]->y(), pane - 110,
                                                  Pane().ALabel[i]->height()));
    EXPECT_EQ(Pane().RadioButton[i]->geometry(), QRect(40, Pane().ALabel[i]->y(), 38, 17));
    EXPECT_EQ(Pane().RadioButton[i]->text(), QString("&%1.").arg(QChar(u'a' + n)));
    EXPECT_EQ(Pane().RadioButton[i]->accessibleDescription(), item.answers[i]);  // what a screen reader reads
  }
  EXPECT_EQ(Pane().QText->text(), item.text);
  EXPECT_EQ(Pane().QText->accessibleDescription(), item.text);
  // The first answer row sits 42 below the question panel, whose bottom the one-pixel Shape1 line
  // marks.
  EXPECT_EQ(Pane().ALabel[0]->y(), Pane().QPanel->height() + 42);
  EXPECT_EQ(Pane().Shape1->y(), Pane().QPanel->height());
  EXPECT_FALSE(Pane().ExpText->isVisible());
  EXPECT_EQ(Ui().ScrollBox1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

  // Clicking an answer text is clicking its radio button.
  ClickText(2);
  EXPECT_EQ(Checked(false), Flags({2}));
  EXPECT_EQ(Response().Choice, Flags({2}));
  EXPECT_EQ(Response().Correct, item.key == Flags({2}));
  // A second click on the same text keeps the choice, since a radio button does not uncheck
  // itself.
  ClickText(2);
  EXPECT_EQ(Response().Choice, Flags({2}));
  Pane().RadioButton[0]->click();
  EXPECT_EQ(Checked(false), Flags({0}));
  EXPECT_EQ(Response().Choice, Flags({0}));
  EXPECT_EQ(Response().Correct, item.key == Flags({0}));
}

TEST_F(ItemWindowTest, MultipleResponseAnswerIsKeptAcrossNavigation) {
  StartAllQuestions();
  GoToItem(true, 4);
  const TItemContent item = ReadItemContent(Set());
  // A multiple-response item shows no radio button in any of the first six rows.
  for (size_t i = 0; i < 6; ++i) EXPECT_FALSE(Pane().RadioButton[i]->isVisible());
  Pane().CheckBox[1]->click();
  ClickText(3);
  EXPECT_EQ(Response().Choice, Flags({1, 3}));
  const bool correct = Response().Correct;
  EXPECT_EQ(correct, item.key == Flags({1, 3}));
  // The text of b twice: off and on again, display and answer agreeing.
  ClickText(1);
  EXPECT_EQ(Response().Choice, Flags({3}));
  EXPECT_EQ(Checked(true), Flags({3}));
  ClickText(1);
  EXPECT_EQ(Checked(true), Flags({1, 3}));

  const int record = Set().RecordNumber();
  // The next item starts with nothing checked in either selector kind.
  Ui().NextButton->click();
  EXPECT_EQ(Checked(true), TAnswerFlags{});
  EXPECT_EQ(Checked(false), TAnswerFlags{});
  // Coming back restores the display, the stored choice and its correctness.
  Ui().PrevButton->click();
  ASSERT_EQ(Set().RecordNumber(), record);
  EXPECT_EQ(Checked(true), Flags({1, 3}));
  EXPECT_EQ(Response().Choice, Flags({1, 3}));
  EXPECT_EQ(Response().Correct, correct);
}

TEST_F(ItemWindowTest, ExhibitButtonsAskThroughTheirHooks) {
  StartAllQuestions();
  GoToItem(false, 2, true);  // the bank's one item with two exhibits
  EXPECT_TRUE(Pane().ExhBtnA->isVisible() && Pane().ExhBtnB->isVisible());
  // The exhibit buttons are 93 by 25, 2 below the question panel, at x 1 and 96.
  EXPECT_EQ(Pane().ExhBtnA->geometry(), QRect(1, Pane().QPanel->height() + 2, 93, 25));
  EXPECT_EQ(Pane().ExhBtnB->geometry(), QRect(96, Pane().QPanel->height() + 2, 93, 25));
  int asked1 = 0, asked2 = 0;
  Form().Handlers().Pict1ButtonClick = [&] { ++asked1; };
  Form().Handlers().Pict2ButtonClick = [&] { ++asked2; };
  // Alt+2 presses the second button through its "&2" caption and the first is clicked directly, so
  // each hook is asked once.
  QTest::keyClick(&Form(), Qt::Key_2, Qt::AltModifier);
  Pane().ExhBtnA->click();
  EXPECT_EQ(asked1, 1);
  EXPECT_EQ(asked2, 1);
}

TEST_F(ItemWindowTest, LearnNowShowsTheKeyUntilTheItemChanges) {
  // The setting is in place before the exam starts, which is when the Learn button's visibility is
  // decided.
  settings.SetValue("ShowLearnBtn", "1");
  StartAllQuestions();
  EXPECT_TRUE(Ui().LearnButton->isVisible());
  GoToItem(false, 3);
  const TItemContent item = ReadItemContent(Set());
  // An answer comes first, so the test can check that the Learn display leaves it alone.
  ClickText(0);
  const ItemResponse before = Response();
  Ui().LearnButton->click();
  EXPECT_TRUE(Pane().ExpText->isVisible());
  EXPECT_EQ(Pane().ExpText->text(), item.expl);
  // Exactly the key's labels are highlighted.
  for (int n = 0; n < kAnswerCount; ++n) EXPECT_EQ(Aqua(n), item.key[static_cast<size_t>(n)]) << n;
  EXPECT_EQ(Response().Choice, before.Choice);
  EXPECT_EQ(Response().Correct, before.Correct);
  // Still answerable while the key shows.
  ClickText(1);
  EXPECT_EQ(Response().Choice, Flags({1}));
  // Resizing re-wraps but keeps the key on screen.
  Form().showNormal();
  Form().resize(1100, 700);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Pane().ExpText->isVisible());

  // Moving to another item clears the key, and coming back does not restore it.
  Ui().NextButton->click();
  EXPECT_FALSE(Pane().ExpText->isVisible());
  for (int n = 0; n < kAnswerCount; ++n) EXPECT_FALSE(Aqua(n));
  Ui().PrevButton->click();
  EXPECT_FALSE(Pane().ExpText->isVisible());
}

TEST_F(ItemWindowTest, LearnButtonIsHiddenByDefault) {
  StartAllQuestions();
  EXPECT_FALSE(Ui().LearnButton->isVisible());
}

TEST_F(ItemWindowTest, ReviewingShowsTheKeyAndUndoesEveryClick) {
  StartAllQuestions();
  GoToItem(false, 3);
  const TItemContent item = ReadItemContent(Set());
  // Answer this item right and the next one wrong.
  int right = 0;
  while (!item.key[static_cast<size_t>(right)]) ++right;
  ClickText(right);
  const int record = Set().RecordNumber();
  Ui().NextButton->click();
  Session().MutableView().correctLabelVisible = true;
  Session().SetExamMode(Reviewing);
  EXPECT_TRUE(Ui().CorrectLabel->isVisible());
  // The next item was left unanswered, so it is incorrect and shown in red; the previous one is
  // correct and shown in blue.
  EXPECT_EQ(Ui().CorrectLabel->text(), "Incorrect");
  EXPECT_EQ(Ui().CorrectLabel->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
  EXPECT_TRUE(Pane().ExpText->isVisible());

  Ui().PrevButton->click();
  ASSERT_EQ(Set().RecordNumber(), record);
  EXPECT_EQ(Ui().CorrectLabel->text(), "Correct");
  EXPECT_EQ(Ui().CorrectLabel->palette().color(QPalette::WindowText), QColor(0, 0, 0xFF));
  for (int n = 0; n < kAnswerCount; ++n) EXPECT_EQ(Aqua(n), item.key[static_cast<size_t>(n)]) << n;
  // The key label carries a screen-reader description.
  EXPECT_FALSE(Pane().ALabel[static_cast<size_t>(right)]->accessibleDescription().isEmpty());

  // right is the first key answer of a single-response item, so other is a wrong one.
  const int other = right == 0 ? 1 : 0;
  const TAnswerFlags stored = Response().Choice;
  // Both the text and the radio button are clicked, and review undoes each.
  ClickText(other);
  Pane().RadioButton[static_cast<size_t>(other)]->click();
  EXPECT_EQ(Checked(false), stored);
  EXPECT_EQ(Response().Choice, stored);
  EXPECT_TRUE(Response().Correct);
}

TEST_F(ItemWindowTest, AccessKeysOfTheContentWinOverTheMenuBar) {
  // "&F" of the selection view against "&File".
  Start([this] { QTest::keyClick(&Form(), Qt::Key_F, Qt::AltModifier); });
  // Alt+F chose exam F from the selection view instead of opening the File menu.
  EXPECT_EQ(dialogCaption, "Begin Practice Exam F");
  ASSERT_EQ(Session().ExamMode(), Answering);
  // "&Mark this item" against "Exa&ms"; "&a." picks an answer.
  QTest::keyClick(&Form(), Qt::Key_M, Qt::AltModifier);
  EXPECT_TRUE(Ui().MarkBox->isChecked());
  EXPECT_TRUE(Response().Marked);
  QTest::keyClick(&Form(), Qt::Key_A, Qt::AltModifier);
  EXPECT_TRUE(Response().Choice[0]);
  // The menu bar stays reachable by F10.
  QTest::keyClick(&Form(), Qt::Key_F10);
  EXPECT_EQ(Form().menuBar()->activeAction(), Ui().File1->menuAction());
  Ui().File1->hide();
}

TEST_F(ItemWindowTest, WideningRewrapsAndReturnsToTheTop) {
  // A 724 by 505 window gives a 722-wide pane and answer labels 722 - 110 = 612 wide.
  Form().showNormal();
  Form().resize(724, 505);
  QCoreApplication::processEvents();
  StartAllQuestions();
  GoToItem(false, 4);
  // Scrolling to the bottom first makes the return to 0 after widening show that the relayout goes
  // back to the top.
  Ui().ScrollBox1->verticalScrollBar()->setValue(Ui().ScrollBox1->verticalScrollBar()->maximum());
  const int narrowPane = Ui().ScrollBox1->width();
  EXPECT_EQ(narrowPane, 722);
  EXPECT_EQ(Pane().ALabel[0]->width(), 612);
  EXPECT_EQ(Ui().ScrollBox1->Geometry().explanationWidth, 684);
  const int narrowText = Pane().QText->height();
  Form().resize(1600, 505);
  QCoreApplication::processEvents();
  EXPECT_EQ(Pane().ALabel[0]->width(), Ui().ScrollBox1->width() - 110);
  // Wider text wraps into no more lines.
  EXPECT_LE(Pane().QText->height(), narrowText);
  EXPECT_EQ(Ui().ScrollBox1->verticalScrollBar()->value(), 0);
}

TEST_F(ItemWindowTest, ItemFontsTakeEffectOnTheItemShown) {
  StartAllQuestions();
  GoToItem(false, 4);
  const int before = Pane().ALabel[0]->height();
  // Answer size, explanation style and question colour change while an item is shown.
  TItemFonts fonts = TItemFonts::Defaults();
  fonts.answer.setPointSize(20);
  fonts.explanation.setItalic(true);
  fonts.questionColor = Qt::darkGreen;
  Form().SetItemFonts(fonts);
  EXPECT_EQ(Pane().ALabel[0]->font().pointSize(), 20);
  EXPECT_EQ(Pane().RadioButton[0]->font().pointSize(), 20);
  // The exhibit buttons take the answer font too.
  EXPECT_EQ(Pane().ExhBtnA->font().pointSize(), 20);
  EXPECT_TRUE(Pane().ExpText->font().italic());
  EXPECT_EQ(Pane().QText->palette().color(QPalette::WindowText), QColor(Qt::darkGreen));
  EXPECT_GT(Pane().ALabel[0]->height(), before);
  // Answer rows stay 15 pixels apart once the taller labels are laid out again.
  EXPECT_EQ(Pane().ALabel[1]->y(), Pane().ALabel[0]->y() + Pane().ALabel[0]->height() + 15);
}

}  // namespace
}  // namespace marvessa
