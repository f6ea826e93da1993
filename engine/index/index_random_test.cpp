// Random inserts, edits and deletes against a plain in-memory model, with
// every invariant of the trees checked after each batch, for each kind of
// leaf compression. MARVESSA_INDEX_STRESS=1 runs a much longer series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/file/error_codes.h"
#include "engine/index/test_index_fixture.h"

namespace isam {
namespace {

using namespace testing_index;

// One record's fields, each of which may be blank; Image passes {} as the argument between text
// and longText.
struct Row {
  std::optional<int32_t> number;
  std::optional<std::string> text;
  std::optional<std::string> longText;
  std::vector<uint8_t> Image(uint32_t record) const {
    return testing_index::Image(record, number, text, {}, longText);
  }
};

// ASCII-only uppercasing, which the model uses for the case-insensitive ByText index.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The expected order of each index, computed without the engine's keys.
std::vector<uint32_t> ModelOrder(int slot, const std::map<uint32_t, Row>& rows) {
  using Key = std::tuple<int, std::string, int64_t, int64_t, uint32_t>;
  // Tuples compare field by field: first the present flag (blank 0 sorts first), then the values,
  // then the record number, which breaks ties between equal keys. Slot 0 therefore orders by
  // record number alone.
  std::multiset<Key> keys;
  for (const auto& [record, row] : rows) {
    switch (slot) {
      case 0: keys.insert({0, "", 0, 0, record}); break;
      case 1: keys.insert({row.number ? 1 : 0, "", row.number.value_or(0), 0, record}); break;
      case 2: keys.insert({row.text ? 1 : 0, row.text ? Upper(*row.text) : "", 0, 0, record}); break;
      default:  // long text ascending, then number descending (blank last)
        // Descending order is modelled by negating the number. A blank number gets flag 1, so it
        // sorts after every present number under the same long text; 5, -3 and blank order as 5,
        // -3, blank.
        keys.insert({row.longText ? 1 : 0, row.longText.value_or(""), row.number ? 0 : 1,
                     row.number ? -int64_t(*row.number) : 0, record});
        break;
    }
  }
  std::vector<uint32_t> order;
  for (const auto& key : keys) order.push_back(std::get<4>(key));
  return order;
}

// Four indexes, in the slot order that ModelOrder assumes, all sharing the compression under test.
std::vector<TIndexDef> Defs(uint8_t compression) {
  TIndexDef primary = Def("", {kFieldAuto}, true, true, compression);
  TIndexDef byNumber = Def("ByNumber", {kFieldNumber}, false, false, compression);
  TIndexDef byText = Def("ByText", {kFieldText}, false, false, compression);
  byText.caseInsensitive = true;
  TIndexDef byLong = Def("ByLong", {kFieldLong, kFieldNumber}, false, false, compression);
  byLong.fieldDescending = {false, true};
  return {primary, byNumber, byText, byLong};
}

class RandomIndexTest : public ::testing::TestWithParam<uint8_t> {};

TEST_P(RandomIndexTest, MatchesModelAndKeepsInvariants) {
  // Only whether the variable is set matters, not its value.
  const bool stress = std::getenv("MARVESSA_INDEX_STRESS") != nullptr;
  const int batches = stress ? 40 : 14;
  const int batchSize = stress ? 5000 : 1000;
  const size_t targetSize = stress ? 3000 : 600;
  IndexFixture fx(Defs(GetParam()));
  ASSERT_EQ(fx.openResult, 0);
  // The seed differs for each compression, yet every rerun repeats the same sequence.
  std::mt19937 rng(20240611 + GetParam());
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  auto randomRow = [&] {
    Row row;
    // Each field is blank about one time in ten, when pick(10) returns 0.
    if (pick(10)) row.number = pick(101) - 50;
    if (pick(10)) {
      std::string s;
      // At most ten characters drawn from "aBcD", so many rows carry texts that differ only in
      // case.
      for (int i = pick(11); i > 0; --i) s += "aBcD"[pick(4)];
      row.text = s;
    }
    if (pick(10)) {
      // The loop redraws its limit on each pass while doubling the text. "Q12" becomes "Q12Q12"
      // and so on, capped at 200 bytes, which gives keys with long shared leading runs.
      std::string s = "Q" + std::to_string(pick(37));
      while (int(s.size()) < pick(60)) s += s;
      row.longText = s.substr(0, 200);
    }
    return row;
  };

  std::map<uint32_t, Row> rows;
  std::vector<uint32_t> freeSlots;
  for (int batch = 0; batch < batches; ++batch) {
    // Odd batches run as under a table lock: caches grow, nothing is evicted.
    fx.host.tableLock = batch % 2 == 1;
    for (int op = 0; op < batchSize; ++op) {
      int what = pick(100);
      // Above the target size, 90 falls into the delete branch, which bounds the row count.
      if (rows.size() > targetSize) what = 90;
      // Roughly 45% inserts, 30% modifies and 25% deletes; an empty model forces an insert because
      // the other branches need an existing row.
      if (rows.empty() || what < 45) {
        uint32_t record;
        if (!freeSlots.empty()) {
          record = freeSlots.back();
          freeSlots.pop_back();
        } else {
          // New record numbers raise host.slots, which also sizes the bitmap below.
          record = ++fx.host.slots;
        }
        Row row = randomRow();
        ASSERT_EQ(fx.file->InsertRecord(record, row.Image(record).data()), 0);
        rows[record] = row;
      } else {
        auto it = rows.begin();
        std::advance(it, pick(int(rows.size())));
        const uint32_t record = it->first;
        if (what < 75) {
          Row row = randomRow();
          ASSERT_EQ(fx.file->ModifyRecord(record, it->second.Image(record).data(), row.Image(record).data()), 0);
          it->second = row;
        } else {
          ASSERT_EQ(fx.file->DeleteRecord(record, it->second.Image(record).data()), 0);
          rows.erase(it);
          freeSlots.push_back(record);
        }
      }
    }
    // Runs after batches 1, 4, 7 and so on.
    if (batch % 3 == 1) {  // through the disk: write back and read again
      ASSERT_EQ(fx.file->Flush(false), 0);
      fx.file->DropCaches();
    }
    // The visitor feeds every model row to the checker, which returns a list of problem
    // descriptions.
    auto problems = CheckIndexFile(*fx.file, [&](const TRecordVisitor& visit) {
      for (const auto& [record, row] : rows) visit(record, row.Image(record).data());
      return 0;
    });
    ASSERT_TRUE(problems.empty()) << "batch " << batch << ": " << problems.front();
    for (int slot = 0; slot < 4; ++slot) {
      fx.file->SelectIndex(slot);
      auto expected = ModelOrder(slot, rows);
      ASSERT_EQ(fx.Walk(), expected) << "slot " << slot << " batch " << batch;
      uint32_t count = 0;
      ASSERT_EQ(fx.file->Count(&count), 0);
      ASSERT_EQ(count, expected.size());
      // Positions are 1-based: GoToPosition must land on that entry of the model order, and
      // Position must report the same number back.
      for (int probe = 0; probe < 5 && !expected.empty(); ++probe) {
        uint32_t position = 1 + pick(int(expected.size())), record = 0, back = 0;
        ASSERT_EQ(fx.file->GoToPosition(position, &record), 0);
        ASSERT_EQ(record, expected[position - 1]);
        ASSERT_EQ(fx.file->Position(&back), 0);
        ASSERT_EQ(back, position);
      }
    }
    // A range of numbers on ByNumber, walked plain and through a visible
    // bitmap that hides about a third of the records.
    const int32_t lo = pick(101) - 50, hi = lo + pick(30);
    // The bounds start as all 0x00 and all 0xFF bytes of index 1's key length, before BuildKey
    // fills them from records with numbers lo and hi.
    std::vector<uint8_t> low(fx.file->KeyLength(1), 0x00), high(fx.file->KeyLength(1), 0xFF);
    fx.file->BuildKey(1, Image(1, lo).data(), 0, low.data(), 1);
    fx.file->BuildKey(1, Image(1, hi).data(), 0, high.data(), 1);
    fx.file->SelectIndex(1);
    ASSERT_EQ(fx.file->SetRange(low.data(), high.data()), 0);
    std::vector<uint32_t> inRange, visibleInRange;
    // Sized to host.slots, with each record hidden one time in three.
    TRecordBitmap visible(fx.host.slots, true);
    for (uint32_t record = 1; record <= fx.host.slots; ++record)
      if (pick(3) == 0) visible.Clear(record);
    // Taking the range from the model order keeps the expected lists in index order.
    for (uint32_t record : ModelOrder(1, rows)) {
      const auto& number = rows[record].number;
      if (number && *number >= lo && *number <= hi) {
        inRange.push_back(record);
        if (visible.Test(record)) visibleInRange.push_back(record);
      }
    }
    uint32_t count = 0;
    // The count comes before the bitmap is attached, so it covers the whole range.
    ASSERT_EQ(fx.file->Count(&count), 0);
    ASSERT_EQ(count, inRange.size());
    ASSERT_EQ(fx.Walk(), inRange);
    fx.file->SetVisibleBitmap(&visible);
    ASSERT_EQ(fx.Walk(), visibleInRange);
    // Bitmap and range are both cleared, so the next batch checks whole indexes.
    fx.file->SetVisibleBitmap(nullptr);
    ASSERT_EQ(fx.file->CancelRange(), 0);
  }
  // The trees reached more than two levels in the long-key index.
  fx.file->SelectIndex(3);
  const TPage* root = nullptr;
  ASSERT_EQ(fx.file->ReadPage(3, fx.file->Descriptor(3).root, &root), 0);
  // Type kPageRoot is an internal root, so the root is not a leaf.
  EXPECT_EQ(root->type, kPageRoot);
}

// A cursor keeps its place in the leaf between moves. Keys inserted, changed
// and deleted around it between its steps (in the same leaf, in others,
// before it and after it) must show at once: each step lands on the key the
// model orders next, and the position it reports is a fresh count.
TEST_P(RandomIndexTest, CursorStepsSeeChangesMadeBetweenThem) {
  IndexFixture fx(Defs(GetParam()));
  ASSERT_EQ(fx.openResult, 0);
  std::mt19937 rng(7130 + GetParam());
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  std::map<uint32_t, Row> rows;
  auto row = [&] {
    Row r;
    r.number = pick(40);
    // Long text is present three times in four, with up to 149 trailing 'x' bytes.
    if (pick(4)) r.longText = "L" + std::to_string(pick(9)) + std::string(size_t(pick(150)), 'x');
    return r;
  };
  // Numbers in 0..39 give many duplicate keys.
  for (int i = 0; i < 500; ++i) {  // more than one leaf of each index
    const uint32_t record = ++fx.host.slots;
    rows[record] = row();
    ASSERT_EQ(fx.file->InsertRecord(record, rows[record].Image(record).data()), 0);
  }
  // 20000 covers every record this test can create: 500 plus at most 4 × 150 inserts.
  TRecordBitmap visible(20000, true);
  for (uint32_t record = 1; record < 20000; ++record)
    if (pick(3) == 0) visible.Clear(record);
  for (int slot : {1, 3}) {
    for (bool filtered : {false, true}) {
      fx.file->SelectIndex(slot);
      fx.file->SetVisibleBitmap(filtered ? &visible : nullptr);
      auto shown = [&](const std::vector<uint32_t>& order, size_t from, bool forward) -> uint32_t {
        // Walking backward, i wraps past zero to a huge value, which fails i < order.size() and
        // ends the loop.
        for (size_t i = from; i < order.size(); forward ? ++i : --i)
          if (!filtered || visible.Test(order[i])) return order[i];
        return 0;
      };
      uint32_t current = 0;
      ASSERT_EQ(fx.file->First(&current), 0);
      for (int step = 0; step < 150; ++step) {
        // A change of another record: an insert, a key change or a delete.
        const int what = pick(10);
        auto it = rows.begin();
        std::advance(it, pick(int(rows.size())));
        // When the picked row is the current one, an insert is made instead, so the cursor's
        // record always stays in the model.
        if (what < 4 || it->first == current) {
          const uint32_t record = ++fx.host.slots;
          rows[record] = row();
          ASSERT_EQ(fx.file->InsertRecord(record, rows[record].Image(record).data()), 0);
        } else if (what < 7) {
          Row changed = row();
          ASSERT_EQ(fx.file->ModifyRecord(it->first, it->second.Image(it->first).data(),
                                          changed.Image(it->first).data()), 0);
          it->second = changed;
        } else {
          ASSERT_EQ(fx.file->DeleteRecord(it->first, it->second.Image(it->first).data()), 0);
          rows.erase(it);
        }
        if (pick(20) == 0) {  // as after another user's change: pages come from the disk
          ASSERT_EQ(fx.file->Flush(false), 0);
          fx.file->DropCaches();
        }
        const std::vector<uint32_t> order = ModelOrder(slot, rows);
        const size_t at = std::find(order.begin(), order.end(), current) - order.begin();
        ASSERT_LT(at, order.size());
        const bool forward = pick(4) != 0;
        // Moving backward from index 0 has nothing before it, so 0 is expected.
        const uint32_t expected = forward ? shown(order, at + 1, true) : at ? shown(order, at - 1, false) : 0;
        uint32_t record = 0, position = 0;
        const int rc = forward ? fx.file->Next(&record) : fx.file->Prior(&record);
        ASSERT_EQ(record, expected) << "slot " << slot << " step " << step << (forward ? " next" : " prior") << " rc " << rc;
        if (expected == 0) {
          ASSERT_EQ(rc, forward ? kEndOfFile : kBeginningOfFile);
          // After falling off an end, the cursor is placed on the last or first record so that
          // current names a real entry.
          ASSERT_EQ(forward ? fx.file->Last(&current) : fx.file->First(&current), 0);
          continue;
        }
        ASSERT_EQ(rc, 0);
        current = record;
        ASSERT_EQ(fx.file->Position(&position), 0);
        // The position is compared with the unfiltered model order, even while the bitmap hides
        // records.
        ASSERT_EQ(position, size_t(std::find(order.begin(), order.end(), record) - order.begin()) + 1)
            << "slot " << slot << " step " << step;
      }
    }
  }
  // Detached before the local bitmap is destroyed, since visible is declared after fx and goes
  // first.
  fx.file->SetVisibleBitmap(nullptr);
}

std::string CompressionName(const ::testing::TestParamInfo<uint8_t>& info) {
  // Looked up by the parameter's numeric value, so each compression constant must equal its index
  // here.
  static const char* const kNames[] = {"None", "Leading", "Trailing", "Both"};
  return kNames[info.param];
}

// Every test runs once for each compression mode.
INSTANTIATE_TEST_SUITE_P(Compressions, RandomIndexTest,
                         ::testing::Values(kCompressNone, kCompressLeading, kCompressTrailing, kCompressBoth),
                         CompressionName);

}  // namespace
}  // namespace isam
