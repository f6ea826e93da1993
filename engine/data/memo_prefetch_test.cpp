// The read-ahead behind a record miss brings the first blocks of the memo
// fields this table object has been reading, and of no others.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/blob/blob_file.h"
#include "engine/data/data_file.h"
#include "engine/data/table_creator.h"
#include "engine/file/error_codes.h"
#include "engine/file/file_session.h"
#include "testing/temp_dir.h"

namespace isam {
namespace {

constexpr uint16_t kA = 10, kB = 11;
constexpr uint32_t kRecords = 100;

// Q_ID (primary), eight 250-byte fillers so that the record cache holds few
// records and a walk misses every few dozen, then the memos A and B.
TTableDef WideTable() {
  TTableDef def;
  def.fields = {{"Q_ID", kFieldInt32, kSubtypeAutoIncrement}};
  for (int i = 1; i <= 8; ++i) def.fields.push_back({"PAD" + std::to_string(i), kFieldBytes, 0, 250});
  def.fields.push_back({"A", kFieldBlob, kSubtypeMemo});
  def.fields.push_back({"B", kFieldBlob, kSubtypeMemo});
  def.indexes = {{"", {1}, {}, false, false, true, 0, true}};
  return def;
}

std::string Expected(uint16_t field, uint32_t slot) { return (field == kA ? "a" : "b") + std::to_string(slot); }

int PutMemo(TDataFile& file, std::vector<uint8_t>& image, uint16_t field, uint32_t slot) {
  const std::string value = Expected(field, slot);
  if (int rc = file.Blob()->OpenBlob(image.data(), field, slot)) return rc;
  return file.Blob()->WriteBlob(image.data(), field, 0, uint32_t(value.size()), value.data());
}

class MemoPrefetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreateTable(dir_.File("t.DAT"), WideTable()), kOk);
    TDataFile writer;
    writer.SetPath(dir_.File("t.DAT"));
    writer.SetExclusive(true);
    ASSERT_EQ(writer.Open(), kOk);
    std::vector<uint8_t> image(writer.RecordSize());
    // All values of A first, then those of B: no block of B lies right behind
    // one of A, where reading A's block with its neighbours would bring it.
    for (uint32_t slot = 1; slot <= kRecords; ++slot) {
      writer.InitRecord(image.data());
      ASSERT_EQ(PutMemo(writer, image, kA, slot), kOk);
      ASSERT_EQ(writer.AddRecord(image.data()), kOk);
      ASSERT_EQ(writer.CurrentSlot(), slot);
    }
    uint32_t modified = 0;
    for (int rc = writer.MoveFirst(); rc == kOk; rc = writer.MoveNext(), ++modified) {
      ASSERT_EQ(writer.ReadCurrent(image.data(), true), kOk);
      ASSERT_EQ(PutMemo(writer, image, kB, writer.CurrentSlot()), kOk);
      ASSERT_EQ(writer.ModifyCurrent(image.data()), kOk);
    }
    ASSERT_EQ(modified, kRecords);
  }

  // A shared reader with nothing cached.
  std::unique_ptr<TDataFile> OpenReader() {
    auto file = std::make_unique<TDataFile>();
    file->SetPath(dir_.File("t.DAT"));
    EXPECT_EQ(file->Open(), kOk);
    return file;
  }

  // Whether the first block of the current record's value of field is cached.
  static bool Cached(TDataFile& file, uint16_t field) {
    std::vector<uint8_t> image(file.RecordSize());
    EXPECT_EQ(file.ReadCurrent(image.data()), kOk);
    const int32_t first = file.Blob()->Reference(image.data(), field);
    EXPECT_GT(first, 0);
    return file.Blob()->BlockCached(uint32_t(first));
  }

  static std::string Read(TDataFile& file, uint16_t field) {
    std::vector<uint8_t> image(file.RecordSize());
    EXPECT_EQ(file.ReadCurrent(image.data()), kOk);
    std::string value;
    EXPECT_EQ(file.Blob()->ReadStoredValue(image.data(), field, file.CurrentSlot(), &value), kOk);
    return value;
  }

  EngineScope engine_;
  testing_support::TempDir dir_;
};

TEST_F(MemoPrefetchTest, AWalkThatReadsNoMemoBringsNoBlocks) {
  auto reader = OpenReader();
  uint32_t seen = 0;
  for (int rc = reader->MoveFirst(); rc == kOk; rc = reader->MoveNext()) ++seen;
  EXPECT_EQ(seen, kRecords);
  EXPECT_EQ(reader->Blob()->CachedBlocks(), 0u);
}

TEST_F(MemoPrefetchTest, AWalkThatReadsOneMemoGetsItsBlocksAheadAndNotTheOthers) {
  auto reader = OpenReader();
  // Before each read: was A's first block there already? The first run read
  // ahead knew of no memo read; every later one brings A's.
  std::vector<bool> aheadOfRead;
  for (int rc = reader->MoveFirst(); rc == kOk; rc = reader->MoveNext()) {
    aheadOfRead.push_back(Cached(*reader, kA));
    EXPECT_FALSE(Cached(*reader, kB)) << "slot " << reader->CurrentSlot();
    EXPECT_EQ(Read(*reader, kA), Expected(kA, reader->CurrentSlot()));
  }
  ASSERT_EQ(aheadOfRead.size(), kRecords);
  const auto firstAhead = std::find(aheadOfRead.begin(), aheadOfRead.end(), true);
  EXPECT_GT(firstAhead - aheadOfRead.begin(), 1) << "the first run brought no memo";
  EXPECT_LT(firstAhead - aheadOfRead.begin(), kRecords / 2) << "the walk missed again";
  EXPECT_TRUE(std::all_of(firstAhead, aheadOfRead.end(), [](bool b) { return b; }));
}

TEST_F(MemoPrefetchTest, ValuesStayRightWhileTheFieldsReadChange) {
  auto reader = OpenReader();
  // Forward in stretches of A, B and both; then back, reading B only, until
  // A has dropped out of what is read ahead.
  for (int rc = reader->MoveFirst(); rc == kOk; rc = reader->MoveNext()) {
    const uint32_t slot = reader->CurrentSlot();
    const uint32_t stretch = (slot / 7) % 3;
    if (stretch != 1) {
      EXPECT_EQ(Read(*reader, kA), Expected(kA, slot));
    }
    if (stretch != 0) {
      EXPECT_EQ(Read(*reader, kB), Expected(kB, slot));
    }
  }
  auto backwards = OpenReader();
  uint32_t seen = 0;
  bool aAheadAtTheEnd = true, bAheadAtTheEnd = false;
  for (int rc = backwards->MoveLast(); rc == kOk; rc = backwards->MovePrior(), ++seen) {
    const uint32_t slot = backwards->CurrentSlot();
    if (slot == 1) {
      aAheadAtTheEnd = Cached(*backwards, kA);
      bAheadAtTheEnd = Cached(*backwards, kB);
    }
    if (slot > kRecords - 5) {
      EXPECT_EQ(Read(*backwards, kA), Expected(kA, slot));
    }
    EXPECT_EQ(Read(*backwards, kB), Expected(kB, slot));
  }
  EXPECT_EQ(seen, kRecords);
  // Runs of 32 records (half the record cache): the misses at 68, 36 and 4
  // come after the last read of A, which drops out after the second of them.
  EXPECT_FALSE(aAheadAtTheEnd);
  EXPECT_TRUE(bAheadAtTheEnd);
}

}  // namespace
}  // namespace isam
