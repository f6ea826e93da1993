// Grading a practice exam through the exam window: the grade confirmation,
// the score report, the review mode and the items review list.
#include <QChart>
#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>

#include "exam/presentation/item_content.h"
#include "exam/presentation/item_pane.h"

#include "exam/session/exam_window_fixture.h"
#include "exam/session/review_form.h"
#include "exam/session/score_form.h"
#include "exam/session/score_charts.h"
#include "exam/session/time_counter.h"

namespace marvessa {
namespace {

// Each test starts a practice exam from the third round button under a typed name, giving 30
// responses in the answering mode.
class GradingWindowTest : public testing::ExamWindowTest {
 protected:
  void SetUp() override {
    // Set before the exam starts, so grading opens this fixture's score and review windows.
    Form().SetGradingWindows(score, review);
    StartWith(Ui().RoundButtons[2], [](TNameForm& f) { f.Ui().NameEdit->setText("Robin"); });
    ASSERT_EQ(Session().ExamMode(), Answering);
    ASSERT_EQ(Form().Responses().Count(), 30);
  }

  // Clicks `button`; once `window` is shown, `inside` runs and then `leave`
  // is clicked. Returns whether the window was shown.
  template <typename Window>
  bool WhileShown(QPushButton* button, Window& window, const std::function<void()>& inside,
                  QPushButton* leave) {
    bool shown = false;
    // The zero timer fires inside the modal window's own event loop once the window is up. If no
    // window opens, processEvents below runs the timer with shown still false.
    QTimer::singleShot(0, &window, [&] {
      shown = window.isVisible();
      if (inside) inside();
      // leave is not clicked when inside has already closed the window.
      if (leave && window.isVisible()) leave->click();
    });
    button->click();
    QCoreApplication::processEvents();
    return shown;
  }
  bool Graded(const std::function<void()>& inside = {}) {
    // Queues OK for the grade confirmation. BitBtn1 then leaves the report for the review mode.
    box.Answer(mbOK);
    return WhileShown(Ui().GradeButton, score, inside, score.Ui().BitBtn1);
  }
  void SetCorrect(int count) {
    // Marks the first count responses correct and the rest wrong, as grading will count them.
    for (int i = 0; i < Form().Responses().Count(); ++i) Form().Responses()[i].Correct = i < count;
  }

  TScoreForm score{box};
  TReviewForm review;
};

TEST_F(GradingWindowTest, CancelKeepsTheExamOkGradesOnce) {
  // 26 of 30 right: 26 / 30 * 1000 = 866.67, shown as 867 against the 850 pass mark.
  SetCorrect(26);
  // Cancel in the confirmation keeps the clock running and the item shown.
  box.Answer(mbCancel);
  Ui().GradeButton->click();
  EXPECT_EQ(box.Last().kind, TMsgKind::Confirmation);
  EXPECT_EQ(box.Last().text, "This will end your practice exam.\rAre you sure to end this exam?");
  EXPECT_EQ(box.Last().buttons, TMsgButtons(mbOK | mbCancel));
  EXPECT_FALSE(score.isVisible());
  EXPECT_TRUE(Session().Timer1().Enabled());
  EXPECT_TRUE(Ui().TimeLabel->isVisible());
  EXPECT_TRUE(Ui().ScrollBox1->isVisible());

  bool inReport = false;
  EXPECT_TRUE(Graded([&] {
    inReport = true;
    EXPECT_EQ(Session().ExamMode(), Answering);
    EXPECT_FALSE(Ui().ScrollBox1->isVisible());
    EXPECT_FALSE(Ui().TimeLabel->isVisible());
    EXPECT_FALSE(Session().Timer1().Enabled());
    EXPECT_EQ(Ui().GradeButton->text(), "Score Report");
    EXPECT_EQ(score.TotalChart().title(), TitleAsTyped("Robin,  Marvessa,  Practice Exam C"));
    EXPECT_EQ(score.Ui().TotalLabel->text(), "Passing Score: 850   Your Score: 867   Grade: Pass");
  }));
  EXPECT_TRUE(inReport);

  // View Answers: the review mode, from the first item.
  EXPECT_EQ(Session().ExamMode(), Reviewing);
  EXPECT_FALSE(score.isVisible());
  EXPECT_TRUE(Ui().ScrollBox1->isVisible());
  EXPECT_EQ(Ui().Label1->text(), "Item 1 of 30");
  EXPECT_FALSE(Ui().MarkBox->isVisible());
  EXPECT_FALSE(Ui().TimeLabel->isVisible());
  EXPECT_TRUE(Ui().ReviewLabel->isVisible());
  EXPECT_EQ(Ui().ReviewLabel->text(), "Review items");
  EXPECT_TRUE(Ui().CorrectLabel->isVisible());
  EXPECT_FALSE(Ui().LearnButton->isEnabled());

  // "Score Report" shows the same grading again without asking or counting.
  SetCorrect(0);
  box.Clear();
  const size_t before = box.Messages().size();
  std::vector<TChartBar> bars;
  EXPECT_TRUE(WhileShown(Ui().GradeButton, score, [&] { bars = ChartBars(score.TotalChart()); },
                         score.Ui().BitBtn1));
  EXPECT_EQ(box.Messages().size(), before);
  ASSERT_EQ(bars.size(), 2u);
  // Still 866.67 with no response correct any more: the report reuses the stored grading.
  EXPECT_NEAR(bars[0].length, 866.67, 0.01);
  EXPECT_EQ(Session().Grading().correctCount, 26);
  EXPECT_FALSE(Session().Timer1().Enabled());

  // The next exam starts with "Grade Now" and the mark box again.
  box.Answer(mbYes);
  // Yes confirms Exit Exam.
  Ui().Button3->click();
  StartWith(Ui().RoundButtons[0]);
  EXPECT_EQ(Ui().GradeButton->text(), "Grade Now");
  EXPECT_TRUE(Ui().MarkBox->isVisible());
  EXPECT_FALSE(Ui().ReviewLabel->isVisible());
}

TEST_F(GradingWindowTest, TimeRunningOutOffersGrading) {
  // No to going on, then Cancel in the grade confirmation: the exam goes on
  // untimed with 0:00:00 showing.
  box.Answer(mbNo);
  box.Answer(mbCancel);
  // Ninety minutes later one tick ends the time. The queued No and Cancel answer the time-up
  // question and the grade confirmation in turn.
  clock.Set(clock.NowUtc().addSecs(90 * 60));
  Session().Timer1().Tick();
  EXPECT_EQ(box.Last().text, "This will end your practice exam.\rAre you sure to end this exam?");
  EXPECT_EQ(Session().ExamMode(), Answering);
  EXPECT_FALSE(Session().Timer1().Enabled());
  EXPECT_TRUE(Ui().TimeLabel->isVisible());
  // Only zeros and colons remain, whatever the time format.
  EXPECT_TRUE(QString(Ui().TimeLabel->text()).remove('0').remove(':').isEmpty()) << Ui().TimeLabel->text().toStdString();
  // The grade button then grades as usual.
  EXPECT_TRUE(Graded());
  EXPECT_EQ(Session().ExamMode(), Reviewing);
  EXPECT_FALSE(Ui().TimeLabel->isVisible());
}

TEST_F(GradingWindowTest, ExitFromTheReportAsks) {
  box.Answer(mbOK);
  // OK grades; No answers the first exit confirmation, which keeps the report open.
  box.Answer(mbNo);
  bool stayed = false;
  WhileShown(Ui().GradeButton, score, [&] {
    score.Ui().BitBtn3->click();
    stayed = score.isVisible();
    // The second Exit is confirmed and closes the report itself, so no leave button is passed.
    box.Answer(mbYes);
    score.Ui().BitBtn3->click();
  }, nullptr);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(box.Last().text, "Are you sure you wish to end this exam?");
  EXPECT_FALSE(score.isVisible());
  // Ending from the report returns to the start panel and closes the current set's table.
  EXPECT_EQ(Session().ExamMode(), Idle);
  EXPECT_TRUE(Ui().Panel4->isVisible());
  EXPECT_FALSE(Form().Tables().dtCurrentSet.Active());
}

TEST_F(GradingWindowTest, ReviewListWhileAnsweringAndAfterGrading) {
  // Item 1 answered b, item 2 only marked, item 3 answered a and counted correct.
  Form().Responses()[0].Choice[1] = true;
  Form().Responses()[1].Marked = true;
  Form().Responses()[2].Choice[0] = true;
  Form().Responses()[2].Correct = true;
  QListWidget& list = *review.Ui().ListView1;
  QStringList captions;
  std::vector<int> icons;
  auto readList = [&] {
    captions.clear();
    icons.clear();
    for (int i = 0; i < 3; ++i) {
      captions << list.item(i)->text();
      icons.push_back(list.item(i)->data(Qt::UserRole).toInt());
    }
  };
  // Choosing the twelfth entry shows item 12.
  EXPECT_TRUE(WhileShown(Ui().Button1, review, [&] {
    EXPECT_EQ(list.count(), 30);
    EXPECT_FALSE(review.Ui().BitBtn2->isEnabled());
    EXPECT_TRUE(review.Ui().AnsweringLegend->isVisible());
    readList();
    // Rows count from zero, so row 11 opens item 12.
    list.setCurrentRow(11);
  }, review.Ui().BitBtn2));
  // Each caption is the item number, two spaces and the chosen letters.
  EXPECT_EQ(captions, QStringList({"1  B", "2  ", "3  A"}));
  // While answering, a marked item shows as marked and an answered one as complete.
  EXPECT_EQ(icons, (std::vector<int>{riComplete, riMarked, riComplete}));
  EXPECT_EQ(Ui().Label1->text(), "Item 12 of 30");
  EXPECT_EQ(Session().ExamMode(), Answering);

  ASSERT_TRUE(Graded());
  EXPECT_TRUE(WhileShown(Ui().Button1, review, [&] {
    EXPECT_TRUE(review.Ui().GradedLegend->isVisible());
    readList();
    list.setCurrentRow(29);
  }, review.Ui().BitBtn2));
  // After grading only correctness counts: item 1 (answered but wrong) and item 2 (unanswered)
  // both show incorrect.
  EXPECT_EQ(icons, (std::vector<int>{riIncorrect, riIncorrect, riComplete}));
  EXPECT_EQ(Ui().Label1->text(), "Item 30 of 30");
  EXPECT_EQ(Session().ExamMode(), Reviewing);
}

TEST_F(GradingWindowTest, ReviewShowsTheGradedAnswersAndKeepsThem) {
  // The first item answered right through its selectors, the second wrong.
  const TItemPane::Controls& pane = Ui().ScrollBox1->Ui();
  auto selector = [&](const TItemContent& item, size_t n) -> QAbstractButton* {
    return item.multiple ? static_cast<QAbstractButton*>(pane.CheckBox[n]) : pane.RadioButton[n];
  };
  isam::TIsamTable& set = Form().Tables().dtCurrentSet;
  const TItemContent first = ReadItemContent(set);
  // The first item's key is clicked through the selector kind its type uses, so its response is
  // right.
  for (size_t n = 0; n < first.key.size(); ++n)
    if (first.key[n]) selector(first, n)->click();
  ASSERT_TRUE(Form().Responses()[0].Correct);
  Ui().NextButton->click();
  const TItemContent second = ReadItemContent(set);
  size_t wrong = 0;
  while (second.key[wrong] || !second.HasAnswer(int(wrong))) ++wrong;
  selector(second, wrong)->click();
  ASSERT_FALSE(Form().Responses()[1].Correct);

  ASSERT_TRUE(Graded());
  // Review starts at record 1 with the verdict and the explanation shown.
  EXPECT_EQ(set.RecordNumber(), 1);
  EXPECT_TRUE(Ui().CorrectLabel->isVisible());
  EXPECT_EQ(Ui().CorrectLabel->text(), "Correct");
  EXPECT_TRUE(pane.ExpText->isVisible());
  // A click in review puts the stored choice back.
  const TAnswerFlags stored = Form().Responses()[0].Choice;
  size_t other = 0;
  while (first.key[other] || !first.HasAnswer(int(other))) ++other;
  // A click on a wrong answer in review is undone: the stored choice, its check and the verdict
  // all stay.
  selector(first, other)->click();
  EXPECT_EQ(Form().Responses()[0].Choice, stored);
  EXPECT_FALSE(selector(first, other)->isChecked());
  EXPECT_TRUE(Form().Responses()[0].Correct);

  Ui().NextButton->click();
  EXPECT_EQ(Ui().CorrectLabel->text(), "Incorrect");
  // The second item shows the wrong choice that was stored.
  EXPECT_TRUE(selector(second, wrong)->isChecked());
  // Exit Exam of the window: the verdict goes with the review mode.
  box.Answer(mbYes);
  Ui().Button3->click();
  EXPECT_FALSE(Ui().CorrectLabel->isVisible());
  EXPECT_FALSE(Ui().ReviewLabel->isVisible());
}

}  // namespace
}  // namespace marvessa
