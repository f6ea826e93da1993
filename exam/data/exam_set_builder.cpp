#include "exam/data/exam_set_builder.h"

#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/field.h"
#include "engine/table.h"
#include "exam/data/random_generator.h"
#include "prefs/clock.h"

namespace marvessa {

namespace {

// One field of a question and where it goes in the current exam set. The
// pairs are looked up once per set, not once per record.
struct TFieldCopy {
  enum class TKind { Integer, Boolean, String };
  const isam::TIsamField& from;
  isam::TIsamField& to;
  TKind kind;

  void Copy() const {
    switch (kind) {
      case TKind::Integer: to.SetIntegerValue(from.IntegerValue()); break;
      case TKind::Boolean: to.SetBooleanValue(from.BooleanValue()); break;
      case TKind::String: to.SetStringValue(from.StringValue()); break;
    }
  }
};

// The fields of one question, in the order the copy writes them; the user
// set has no exam number, Q_SIM or exhibits to give.
std::vector<TFieldCopy> CopyPlan(isam::TIsamTable& from, isam::TIsamTable& to, bool fromBank) {
  using TKind = TFieldCopy::TKind;
  std::vector<TFieldCopy> plan;
  auto add = [&](const char* fromName, const char* toName, TKind kind) {
    plan.push_back({from.FieldNamed(fromName), to.FieldNamed(toName), kind});
  };
  auto same = [&](const std::string& name, TKind kind) { add(name.c_str(), name.c_str(), kind); };
  if (fromBank) same("Q_EXAM_N", TKind::Integer);
  same("Q_SECT", TKind::Integer);
  same("Q_TEXT", TKind::String);
  same("Q_EXPL", TKind::String);
  same("Q_TYPE", TKind::Boolean);
  for (int n = 1; n <= 6; ++n) same("Q" + std::to_string(n), TKind::String);
  if (fromBank) same("Q_SIM", TKind::String);
  for (int n = 1; n <= 6; ++n) same("A" + std::to_string(n), TKind::Boolean);
  if (fromBank) {
    same("PICT1", TKind::String);
    same("PICT2", TKind::String);
  }
  add("Q_ID", "Q_OR_NUMBER", TKind::Integer);
  same("U_MEMO", TKind::String);
  return plan;
}

}  // namespace

TExamSetResult TExamSetBuilder::BuildExamSet(isam::TIsamTable& bank) {
  return Build(bank, true, -1);
}

TExamSetResult TExamSetBuilder::BuildRandomSet(isam::TIsamTable& bank, int count) {
  return Build(bank, true, count);
}

TExamSetResult TExamSetBuilder::BuildUserSet(isam::TIsamTable& userSet) {
  return Build(userSet, false, -1);
}

TExamSetResult TExamSetBuilder::Build(isam::TIsamTable& source, bool fromBank, int count) {
  progress.Show();
  // The progress window has no close box: it goes also when an error ends
  // the preparation.
  struct CloseProgress {
    IProgress& progress;
    ~CloseProgress() { progress.Close(); }
  } closeProgress{progress};
  // The source is read with one read lock and change check for the whole
  // preparation instead of one per record that misses the caches.
  isam::TIsamTable::TReadHold readHold(source);
  const int n = source.CountRecords();
  if (count < 0) count = n;

  // Bank records are looked up again by their record number (which equals
  // their Q_ID); the user set may have gaps, so it is collected by Q_ID.
  isam::TIsamField& sourceId = source.FieldNamed("Q_ID");
  std::vector<int32_t> candidates;
  candidates.reserve(static_cast<size_t>(n));
  if (!source.IsTableEmpty()) {
    source.MoveFirst();
    while (!source.AtEnd() && static_cast<int>(candidates.size()) < n) {
      candidates.push_back(fromBank ? source.RecordNumber() : sourceId.IntegerValue());
      source.MoveNext();
    }
  }

  random.SeedFrom(clock.NowUtc());
  std::vector<int32_t> order = DrawOrder(candidates, count, random);

  currentSet.SetExclusive(true);
  currentSet.RemoveAllRecords();
  currentSet.Open();

  const std::vector<TFieldCopy> plan = CopyPlan(source, currentSet, fromBank);
  progress.SetMaximum(static_cast<int>(order.size()));
  for (size_t k = 0; k < order.size(); ++k) {
    source.BeginKeySearch();
    sourceId.SetIntegerValue(order[k]);
    // A question that is not found means a damaged table; copying on would
    // repeat the previous question in its place.
    if (!source.SeekKey())
      throw isam::EDatabaseError("Question " + std::to_string(order[k]) + " (Q_ID) is missing from " +
                                 source.TableName() + "; the question table is damaged");
    progress.SetPosition(static_cast<int>(k));
    currentSet.BeginAppend();
    for (const TFieldCopy& field : plan) field.Copy();
    currentSet.PostRecord();
  }

  currentSet.MoveFirst();
  return {currentSet.RecordNumber(), currentSet.CountRecords()};
}

}  // namespace marvessa
