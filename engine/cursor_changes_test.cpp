// A table cursor walking an index while another user changes its keys: the
// walk goes on in the new order and every record number it shows is the one
// a fresh count gives, whether the change came from another table object of
// this process or from another process.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/test_tables.h"
#include "testing/child_process.h"

namespace isam {
namespace {

using testing_tables::CodeOf;
using testing_tables::TableTest;

constexpr int kRecords = 600;  // more than one leaf of the index on Q_EXAM_N
constexpr int kExamOf10 = 100;

int ExamOf(int id) { return (id % 30) * 10; }

// Around the walker's record (Q_ID 10, the first of exam 100): the record
// it would show next (Q_ID 40) goes, a new one of exam 100 (Q_ID 601) takes
// its slot and so its place in the order, and one of exam 5 comes before.
int ChangeKeys(const std::string& dir, const std::string& name, const std::string& session = {}) {
  TIsamTable table;
  if (!session.empty()) table.SetSessionName(session);
  table.SetDatabaseName(dir);
  table.SetTableName(name);
  return CodeOf([&] {
    table.Open();
    table.BeginKeySearch();
    table.FieldNamed("Q_ID").SetIntegerValue(40);
    if (!table.SeekKey()) throw EIsamEngineError(kRecordNotFound, ErrorContext{});
    table.DeleteRecord();
    for (int exam : {kExamOf10, 5}) {
      table.BeginAppend();
      table.FieldNamed("Q_EXAM_N").SetIntegerValue(exam);
      table.FieldNamed("Q_SECT").SetIntegerValue(exam % 7 + 1);
      table.PostRecord();
    }
  });
}

MARVESSA_CHILD(key_changer) { return ChangeKeys(args.at(0), args.at(1)); }

using Shown = std::vector<std::pair<int, int>>;  // Q_ID, record number

class CursorChangesTest : public TableTest {
 protected:
  void Make(const std::string& name) {
    Create(name);
    TIsamTable writer;
    Bind(writer, name);
    writer.SetExclusive(true);
    writer.Open();
    std::vector<int> exams;
    for (int id = 1; id <= kRecords; ++id) exams.push_back(ExamOf(id));
    Fill(writer, exams);
  }

  void OpenWalker(TIsamTable& table, const std::string& name, bool filtered) {
    Bind(table, name);
    table.SetStrictChangeDetection(true);  // every move checks for other users' changes
    table.SetIndexName("ByExam");
    table.Open();
    if (filtered) {
      table.SetFilter("Q_SECT <> 2");  // hides exams 50, 120, ...
      table.SetFiltered(true);
    }
  }

  // What a cursor shows from its current record (excluded) to the end.
  static Shown Rest(TIsamTable& table) {
    Shown shown;
    for (table.MoveNext(); !table.AtEnd(); table.MoveNext())
      shown.emplace_back(table.FieldNamed("Q_ID").IntegerValue(), table.RecordNumber());
    return shown;
  }

  // The same from a table object opened after the changes.
  Shown FreshRestAfter(const std::string& name, int id, bool filtered) {
    TIsamTable fresh;
    OpenWalker(fresh, name, filtered);
    fresh.BeginKeySearch();
    fresh.FieldNamed("Q_EXAM_N").SetIntegerValue(ExamOf(id));
    EXPECT_TRUE(fresh.SeekKey());
    EXPECT_EQ(fresh.FieldNamed("Q_ID").IntegerValue(), id);
    return Rest(fresh);
  }
};

TEST_F(CursorChangesTest, AWalkFollowsKeysChangedByAnotherUserMidWalk) {
  struct Case {
    const char* name;
    bool filtered;
    bool otherProcess;
  };
  const Case cases[] = {{"table object", false, false},
                        {"table object, filtered", true, false},
                        {"process", false, true},
                        {"process, filtered", true, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "q" + std::to_string(++n) + ".DAT";
    Make(name);
    TIsamTable walker;
    OpenWalker(walker, name, c.filtered);
    // Walk into the middle, stepping along the leaves, to Q_ID 10.
    walker.MoveFirst();
    while (!walker.AtEnd() && walker.FieldNamed("Q_ID").IntegerValue() != 10) walker.MoveNext();
    ASSERT_FALSE(walker.AtEnd());
    const int before = walker.RecordNumber();

    if (c.otherProcess) {
      ASSERT_EQ(testing_support::RunChild("key_changer", {dir_.path(), name}), 0);
    } else {
      ASSERT_EQ(ChangeKeys(dir_.path(), name, sessionName_), 0);
    }

    const Shown rest = Rest(walker);
    ASSERT_FALSE(rest.empty());
    // 40's place, one further on for the exam 5 record before it.
    EXPECT_EQ(rest.front(), std::make_pair(kRecords + 1, before + 2));
    EXPECT_EQ(rest, FreshRestAfter(name, 10, c.filtered));
    walker.Close();
  }
}

}  // namespace
}  // namespace isam
