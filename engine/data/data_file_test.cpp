/*
 * Tests TDataFile's on-disk layout and its record operations. Each test creates a table with
 * CreateTable in a fresh temporary directory, opens it shared or exclusive through OpenTable, and
 * adds rows with Add. It then checks either the raw file bytes read with FileBytes or what the
 * cursor and Current return. Damage and wrap-around cases patch the bytes with WriteBytes and
 * reopen. Failures print the file session's last error through LastMessage, and a FaultyFileSystem
 * injects a disk-full failure where a write error is wanted.
 */
#include "engine/data/data_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/blob/blob_file.h"
#include "engine/errors.h"
#include "engine/file/file_session.h"
#include "engine/file/le.h"
#include "engine/file/record_fields.h"
#include "engine/index/index_check.h"
#include "engine/index/index_file.h"
#include "engine/data/table_creator.h"
#include "testing/faulty_file_system.h"
#include "testing/temp_dir.h"

namespace isam {
namespace {

// A question-like table: Q_ID (auto-increment, primary), N (int32, non-unique
// index), NAME (string 20), FLAG (Boolean), MEMO (memo).
TTableDef SmallTable(bool withBlob = true, bool primary = true) {
  // Field numbers in index definitions start at 1, so {1} is Q_ID and {2} is N, while Fields() is
  // indexed from 0.
  TTableDef def;
  def.fields = {{"Q_ID", kFieldInt32, kSubtypeAutoIncrement},
                {"N", kFieldInt32},
                {"NAME", kFieldString, 0, 20},
                {"FLAG", kFieldBoolean}};
  if (withBlob) def.fields.push_back({"MEMO", kFieldBlob, kSubtypeMemo});
  if (primary) def.indexes.push_back({"", {1}, {}, false, false, true, 0, true});
  def.indexes.push_back({"ByN", {2}, {}, false, false, false, 0, false});
  return def;
}

// A missing or unreadable file yields an empty vector, because the stream iterator stops at once.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// trunc lets a shorter image, as in the truncated-header case, really shrink the file.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class DataFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.File("t.DAT"); }

  // The ASSERT returns only from this helper, so a failed create marks the test failed but does
  // not stop its body.
  void Create(const TTableDef& def) { ASSERT_EQ(CreateTable(Path(), def), kOk) << LastMessage(); }

  // EXPECT rather than ASSERT because the helper returns a value; a failed open still hands back
  // the unopened object.
  std::unique_ptr<TDataFile> OpenTable(bool exclusive = false) {
    auto file = std::make_unique<TDataFile>();
    file->SetPath(Path());
    file->SetExclusive(exclusive);
    EXPECT_EQ(file->Open(), kOk) << LastMessage();
    return file;
  }

  static std::string LastMessage() {
    const ErrorContext& c = CurrentFileSession()->lastError;
    return ErrorMessage(c.code, c);
  }

  // Adds a record with N and NAME; returns its slot.
  uint32_t Add(TDataFile& file, int32_t n, const char* name) {
    std::vector<uint8_t> image(file.RecordSize());
    file.InitRecord(image.data());
    uint8_t data[4];
    PutI32(data, n);
    PutFieldData(file.Fields()[1], image.data(), data);
    PutFieldString(file.Fields()[2], image.data(), name);
    EXPECT_EQ(file.AddRecord(image.data()), kOk) << LastMessage();
    return file.CurrentSlot();
  }

  std::vector<uint8_t> Current(TDataFile& file) {
    std::vector<uint8_t> image(file.RecordSize());
    EXPECT_EQ(file.ReadCurrent(image.data()), kOk) << LastMessage();
    return image;
  }

  EngineScope engine_;
  testing_support::TempDir dir_;
};

// R traces the record: a 9-byte prefix (status byte, slot number, auto-increment value), then N 5,
// NAME 22, FLAG 3 and MEMO 5, giving 44. The file holds a 127-byte header and one 768-byte
// descriptor for each of the 5 fields, and no records yet.
TEST_F(DataFileTest, CreatedFileHasTheDocumentedLayout) {
  Create(SmallTable());
  auto bytes = FileBytes(Path());
  // Q_ID sits in the prefix; N 4+1, NAME 21+1, FLAG 2+1, MEMO 4+1.
  const uint16_t R = 9 + 5 + 22 + 3 + 5;
  ASSERT_EQ(bytes.size(), 127u + 5 * 768);
  EXPECT_EQ(bytes[8], 3);                  // version
  EXPECT_EQ(GetU32(&bytes[13]), 1u);       // next record number
  EXPECT_EQ(GetU16(&bytes[21]), R);        // record size
  EXPECT_EQ(GetU16(&bytes[23]), 5);        // field count
  EXPECT_NE(GetU16(&bytes[25]), 0);        // has blobs
  EXPECT_EQ(GetU16(&bytes[111]), 0);
  // q is the first field descriptor: its number at offset 0, its name's length at 2 and the name
  // from 3.
  const uint8_t* q = &bytes[127];
  EXPECT_EQ(GetU16(q), 1);
  EXPECT_EQ(q[2], 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(q + 3), 4), "Q_ID");
  EXPECT_EQ(q[84], 6);
  EXPECT_EQ(q[85], 29);
  EXPECT_EQ(GetU16(q + 90), 5);            // auto-increment offset
  const uint8_t* name = &bytes[127 + 2 * 768];
  EXPECT_EQ(name[86], 20);                 // declared size
  EXPECT_EQ(name[88], 21);                 // stored size
  EXPECT_EQ(GetU16(name + 90), 9 + 5);     // after N's flag and data
  EXPECT_TRUE(std::ifstream(dir_.File("t.IDX")).good());
  EXPECT_TRUE(std::ifstream(dir_.File("t.BLB")).good());
}

TEST_F(DataFileTest, RecordsRoundTripThroughTheFile) {
  // Without the memo R is 39, and the records start after 4 descriptors, at 127 + 3072 = 3199.
  Create(SmallTable(false));
  {
    auto file = OpenTable();
    EXPECT_EQ(Add(*file, 7, "abc   "), 1u);
    EXPECT_EQ(Add(*file, 3, "   "), 2u);
  }
  auto bytes = FileBytes(Path());
  const size_t R = 9 + 5 + 22 + 3;
  const size_t first = 127 + 4 * 768;
  ASSERT_EQ(bytes.size(), first + 2 * R);
  const uint8_t* rec1 = &bytes[first];
  EXPECT_EQ(rec1[0], 0);                    // active
  EXPECT_EQ(GetU32(rec1 + 1), 1u);          // own slot number
  EXPECT_EQ(GetU32(rec1 + 5), 1u);          // auto-increment value
  EXPECT_EQ(rec1[9], 1);                    // N has a value
  EXPECT_EQ(GetI32(rec1 + 10), 7);
  // Record bytes: N's flag is at 9 and its data at 10; NAME's flag is at 14 and its data at 15.
  EXPECT_EQ(rec1[14], 1);                   // NAME: trailing blanks cut
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec1 + 15)), "abc");
  const uint8_t* rec2 = &bytes[first + R];
  EXPECT_EQ(GetU32(rec2 + 5), 2u);
  EXPECT_EQ(rec2[14], 0);                   // blanks only: null
  EXPECT_EQ(GetU32(&bytes[17]), 2u);        // last auto-increment value

  auto file = OpenTable();
  ASSERT_EQ(file->MoveFirst(), kOk);
  EXPECT_EQ(GetI32(Current(*file).data() + 10), 7);
  ASSERT_EQ(file->MoveNext(), kOk);
  // Stepping past the second and last record reports kEndOfFile.
  EXPECT_EQ(file->MoveNext(), kEndOfFile);
  uint32_t count = 0;
  ASSERT_EQ(file->Count(&count), kOk);
  EXPECT_EQ(count, 2u);
}

TEST_F(DataFileTest, DeletedSlotsChainAndAreReused) {
  Create(SmallTable(false));
  auto file = OpenTable();
  for (int i = 1; i <= 8; ++i) Add(*file, i, "x");
  auto deleteSlot = [&](uint32_t slot) {
    // The cursor's position and the slot agree only while no earlier slot has been deleted, hence
    // the check on CurrentSlot.
    ASSERT_EQ(file->MoveToPosition(slot), kOk);
    ASSERT_EQ(file->CurrentSlot(), slot);
    ASSERT_EQ(file->DeleteCurrent(), kOk) << LastMessage();
  };
  deleteSlot(3);
  // Positions count keys in Q_ID order; slot 7 is now at position 6.
  ASSERT_EQ(file->MoveToPosition(6), kOk);
  ASSERT_EQ(file->CurrentSlot(), 7u);
  ASSERT_EQ(file->DeleteCurrent(), kOk);
  // Deleted slots form a chain, with the newest at its head. After deleting 3 and then 7, slot 7
  // carries status 1 and links to 3.
  EXPECT_EQ(file->Header().freeHead, 7u);
  std::vector<uint8_t> slot7(file->RecordSize());
  ASSERT_EQ(file->ReadSlot(7, slot7.data()), kOk);
  EXPECT_EQ(slot7[0], 1);
  EXPECT_EQ(GetU32(slot7.data() + 1), 3u);
  // The add takes the head of the chain, slot 7, and leaves 3 at the head. Auto-increment values
  // are not reused, so it gets 9. Count: 8 − 2 + 1 = 7.
  EXPECT_EQ(Add(*file, 9, "reuse"), 7u);
  EXPECT_EQ(file->Header().freeHead, 3u);
  EXPECT_EQ(GetU32(Current(*file).data() + 5), 9u);  // a fresh auto-increment value
  uint32_t count = 0;
  file->Count(&count);
  EXPECT_EQ(count, 7u);
}

TEST_F(DataFileTest, AutoIncrementWrapsToOne) {
  // No primary index here, so the wrapped value 1 cannot collide with record 1's key.
  Create(SmallTable(false, false));
  {
    auto file = OpenTable();
    Add(*file, 1, "a");
  }
  auto bytes = FileBytes(Path());
  // Header offset 17 holds the last auto-increment value; here it is set to the largest int32, so
  // the next value wraps.
  PutU32(&bytes[17], 2147483647u);
  WriteBytes(Path(), bytes);
  auto file = OpenTable();
  Add(*file, 2, "b");
  EXPECT_EQ(GetU32(Current(*file).data() + 5), 1u);
}

TEST_F(DataFileTest, ModifyKeepsTheAutoIncrementValueAndUpdatesIndexes) {
  Create(SmallTable(false));
  auto file = OpenTable();
  Add(*file, 5, "five");
  Add(*file, 6, "six");
  ASSERT_EQ(file->MoveFirst(), kOk);
  auto image = Current(*file);
  // Offset 5 is the auto-increment value in the record prefix, and offset 10 is N's data.
  PutI32(image.data() + 5, 999);  // a caller's auto-increment value is ignored
  PutI32(image.data() + 10, 50);
  ASSERT_EQ(file->ModifyCurrent(image.data()), kOk) << LastMessage();
  EXPECT_EQ(GetU32(Current(*file).data() + 5), 1u);
  ASSERT_EQ(file->Index().SelectIndexByName("ByN"), kOk);
  // N went from 5 to 50, so in ByN order the first record becomes the last.
  ASSERT_EQ(file->MoveLast(), kOk);
  EXPECT_EQ(GetI32(Current(*file).data() + 10), 50);
}

TEST_F(DataFileTest, RemoveAllCutsTheFileAndResetsTheHeader) {
  Create(SmallTable());
  {
    auto file = OpenTable();
    Add(*file, 1, "a");
    // A shared handle is refused, and the record it added stays.
    EXPECT_EQ(file->RemoveAll(), kNeedsExclusive);
  }
  {
    auto file = OpenTable(true);
    ASSERT_EQ(file->RemoveAll(), kOk);
    uint32_t count = 1;
    file->Count(&count);
    EXPECT_EQ(count, 0u);
  }
  auto bytes = FileBytes(Path());
  ASSERT_EQ(bytes.size(), 127u + 5 * 768);
  EXPECT_EQ(GetU32(&bytes[0]), 1u);   // counter reset, then written once
  // Offset 13 is the next record number and offset 17 the last auto-increment value: both are back
  // to their values in a new file.
  EXPECT_EQ(GetU32(&bytes[13]), 1u);
  EXPECT_EQ(GetU32(&bytes[17]), 0u);
}

TEST_F(DataFileTest, AnEmptiedExclusiveTableFillsFromSlotOne) {
  Create(SmallTable());
  {
    auto file = OpenTable();
    Add(*file, 1, "a");
    Add(*file, 2, "b");
  }
  auto file = OpenTable(true);
  ASSERT_EQ(file->RemoveAll(), kOk);
  // The emptied header on disk is stale until close: it is no other user's change.
  EXPECT_EQ(Add(*file, 3, "again"), 1u);
  // A new Q_ID numbering starts at 1 as well, because RemoveAll reset the header the handle holds.
  EXPECT_EQ(GetU32(Current(*file).data() + 5), 1u);
  ASSERT_EQ(file->MoveFirst(), kOk);
  ASSERT_EQ(file->DeleteCurrent(), kOk);
  // Deleting the only record leaves slot 0, which no record occupies since slots start at 1.
  EXPECT_EQ(file->CurrentSlot(), 0u);
}

TEST_F(DataFileTest, ExclusiveWritesSurviveEvictionFromASmallCache) {
  TTableDef def;
  def.fields = {{"Q_ID", kFieldInt32, kSubtypeAutoIncrement}, {"N", kFieldInt32}};
  // Each 250-character string takes 251 bytes plus a flag byte. R = 9 + 5 + 8 × 252 = 2030, and
  // 131 070 / 2030 rounds down to 64 images.
  for (int i = 0; i < 8; ++i) def.fields.push_back({"S" + std::to_string(i), kFieldString, 0, 250});
  def.indexes = {{"", {1}, {}, false, false, true, 0, true}};
  // The cache holds 131 070 / R = 64 images; after the adds only a few of
  // them are clean, fewer than a run of 16 slots needs. After 100 adds the
  // first of two runs read ahead leaves the second none but its own records.
  for (const int records : {100, 250}) {
    SCOPED_TRACE(records);
    // Clears the .DAT and its index and blob files, so the second pass creates the table afresh.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) std::filesystem::remove(entry.path());
    Create(def);
    {
      auto file = OpenTable(true);
      for (int i = 1; i <= records; ++i) Add(*file, i, ("r" + std::to_string(i)).c_str());
      // Nothing is written through in exclusive mode: the file grows only by evictions.
      EXPECT_LT(FileBytes(Path()).size(), 127u + 10 * 768 + size_t(records) * file->RecordSize());
      // Reading runs back while the cache is full of unwritten records.
      int walked = 0;
      for (int rc = file->MoveFirst(); rc == kOk; rc = file->MoveNext()) {
        // Offset 10 is N, which Add set to the loop counter, so the walk in Q_ID order must see 1,
        // 2, 3 and so on.
        ASSERT_EQ(GetI32(Current(*file).data() + 10), ++walked);
      }
      EXPECT_EQ(walked, records) << LastMessage();
    }
    // Reopening shared after the exclusive handle closed checks that closing wrote every cached
    // record. Offset 15 is S0's text.
    auto file = OpenTable();
    uint32_t count = 0;
    ASSERT_EQ(file->Count(&count), kOk);
    EXPECT_EQ(count, uint32_t(records));
    int expected = 1;
    for (int rc = file->MoveFirst(); rc == kOk; rc = file->MoveNext(), ++expected) {
      auto image = Current(*file);
      ASSERT_EQ(GetI32(image.data() + 10), expected);
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(image.data() + 15)), "r" + std::to_string(expected));
    }
    EXPECT_EQ(expected, records + 1);
  }
}

TEST_F(DataFileTest, AFailedWriteBackOfAFullCacheIsReportedAsTheWriteError) {
  TTableDef def;
  def.fields = {{"Q_ID", kFieldInt32, kSubtypeAutoIncrement}, {"N", kFieldInt32}};
  for (int i = 0; i < 8; ++i) def.fields.push_back({"S" + std::to_string(i), kFieldString, 0, 250});
  def.indexes = {{"", {1}, {}, false, false, true, 0, true}};
  Create(def);
  testing_support::FaultyFileSystem faulty;
  testing_support::ScopedFileSystem installed(faulty);
  auto file = OpenTable(true);  // exclusive: adds stay in the cache until it is full
  // The adds go on until one of them needs a dirty image written back; that failure must come back
  // as kWriteError.
  faulty.DiskFullAfter(0);
  int rc = kOk;
  for (int i = 1; i <= 200 && rc == kOk; ++i) {
    std::vector<uint8_t> image(file->RecordSize());
    file->InitRecord(image.data());
    rc = file->AddRecord(image.data());
  }
  EXPECT_EQ(rc, kWriteError) << LastMessage();
  // The file system is healed before the handle is destroyed, so its close runs against working
  // writes.
  faulty.Heal();
  file.reset();
}

TEST_F(DataFileTest, ValidationRefusesRequiredAndOutOfRangeValues) {
  TTableDef def = SmallTable(false);
  def.fields[1].required = true;
  def.fields[1].minText = "0";
  def.fields[1].maxText = "99";
  Create(def);
  auto file = OpenTable();
  std::vector<uint8_t> image(file->RecordSize());
  file->InitRecord(image.data());
  // An initialised record leaves N null, which the required flag refuses.
  EXPECT_EQ(file->AddRecord(image.data()), kValueRequired);
  EXPECT_EQ(LastMessage(), "ISAM Engine Error # 9732 A value must be provided for the field N in data file " + Path());
  uint8_t data[4];
  // The range is 0 to 99: −1 and 100 are refused, 99 is stored, so only one record exists.
  for (auto [value, code] : {std::pair{-1, kBelowMinimum}, {100, kAboveMaximum}, {99, kOk}}) {
    PutI32(data, value);
    PutFieldData(file->Fields()[1], image.data(), data);
    EXPECT_EQ(file->AddRecord(image.data()), code) << value;
  }
  uint32_t count = 0;
  file->Count(&count);
  EXPECT_EQ(count, 1u);
}

// This table has no auto-increment field, so CODE 42 is the whole key and the same image can be
// added twice.
TEST_F(DataFileTest, DuplicatePrimaryKeysAreRefused) {
  TTableDef def;
  def.fields = {{"CODE", kFieldInt32}, {"NAME", kFieldString, 0, 10}};
  def.indexes = {{"", {1}, {}, false, false, true, 0, true}};
  Create(def);
  auto file = OpenTable();
  std::vector<uint8_t> image(file->RecordSize());
  file->InitRecord(image.data());
  uint8_t data[4];
  PutI32(data, 42);
  PutFieldData(file->Fields()[0], image.data(), data);
  ASSERT_EQ(file->AddRecord(image.data()), kOk);
  EXPECT_EQ(file->AddRecord(image.data()), kDuplicateKey);
  // The unnamed primary index is reported by the name Primary.
  EXPECT_EQ(LastMessage(), "ISAM Engine Error # 9729 Duplicate key found in index Primary of data file " + Path());
  // The refused record took no slot.
  EXPECT_EQ(file->Header().SlotCount(), 1u);
}

// Every unique index is asked before any key goes in: a record refused by
// the second unique index leaves the primary index without its key, in a
// table open exclusively (a bulk load) and in a shared one alike.
TEST_F(DataFileTest, ADuplicateInALaterUniqueIndexLeavesEveryIndexUnchanged) {
  TTableDef def;
  def.fields = {{"CODE", kFieldInt32}, {"NAME", kFieldString, 0, 10}, {"GROUP", kFieldInt32}};
  def.indexes = {{"", {1}, {}, false, false, true, 0, true},
                 {"ByGroup", {3}, {}, false, false, false, 0, false},
                 {"ByName", {2}, {}, false, false, true, 0, false}};
  for (bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "shared");
    std::filesystem::remove(Path());
    Create(def);
    auto file = OpenTable(exclusive);
    auto add = [&](int32_t code, const std::string& name) {
      std::vector<uint8_t> image(file->RecordSize());
      file->InitRecord(image.data());
      uint8_t data[4];
      PutI32(data, code);
      PutFieldData(file->Fields()[0], image.data(), data);
      // GROUP gets the same value as CODE, so ByGroup never refuses anything.
      PutFieldData(file->Fields()[2], image.data(), data);
      PutFieldData(file->Fields()[1], image.data(), reinterpret_cast<const uint8_t*>(name.c_str()));
      return file->AddRecord(image.data());
    };
    for (int32_t code = 1; code <= 300; ++code) ASSERT_EQ(add(code, "n" + std::to_string(code)), kOk);
    // Code 301 is new to the primary index, but the name n7 is already used by record 7, so the
    // unique ByName index refuses it.
    EXPECT_EQ(add(301, "n7"), kDuplicateKey);
    EXPECT_EQ(CurrentFileSession()->lastError.indexName, "ByName");
    EXPECT_TRUE(CheckIndexFile(file->Index()).empty());
    for (int slot : {0, 1, 2}) {
      uint32_t count = 0;
      // Index slots 0, 1 and 2 each still hold exactly the 300 keys that were added.
      ASSERT_EQ(file->Index().CountKeyRange(slot, nullptr, 0, nullptr, 0, &count), kOk);
      EXPECT_EQ(count, 300u) << "index " << slot;
    }
    // Code 301 never reached the primary index.
    EXPECT_EQ(add(301, "n301"), kOk);
    EXPECT_EQ(file->Header().SlotCount(), 301u);
  }
}

TEST_F(DataFileTest, DamagedFilesAreRefusedWithTheirCodes) {
  Create(SmallTable(false));
  {
    auto file = OpenTable();
    Add(*file, 1, "a");
  }
  const auto good = FileBytes(Path());
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    int code;
  } cases[] = {
      {"version", [](auto& b) { b[8] = 4; }, kWrongVersion},
      {"partial record", [](auto& b) { b.push_back(0); }, kHeaderCorrupt},
      {"slot count", [](auto& b) { PutU32(&b[13], 5); }, kHeaderCorrupt},
      {"record size", [](auto& b) { PutU16(&b[21], 40); }, kHeaderCorrupt},
      {"offset 111", [](auto& b) { b[111] = 1; }, kHeaderCorrupt},
      {"field number", [](auto& b) { b[127 + 768] = 9; }, kHeaderCorrupt},
      {"field offset", [](auto& b) { b[127 + 768 + 90] = 10; }, kHeaderCorrupt},
      {"field count", [](auto& b) { PutU16(&b[23], 0); }, kHeaderCorrupt},
      {"huge field count", [](auto& b) { PutU16(&b[23], 60000); }, kHeaderCorrupt},
      {"truncated header", [](auto& b) { b.resize(60); }, kReadError},
      {"locale", [](auto& b) { PutU16(&b[103], 0x7FFF); }, kLanguageDriverMissing},
      // A string of size 255 needs 256 bytes; as a stored size that would be 0,
      // and the file below is consistent with that.
      {"string of size 255",
       [](auto& b) {
         // NAME's declared size becomes 255. FLAG's offset, the record size and the one record
         // each shrink by NAME's 21 stored bytes, so everything agrees with a stored size of 0.
         b[127 + 768 * 2 + 86] = 255;
         PutU16(&b[127 + 768 * 3 + 90], uint16_t(GetU16(&b[127 + 768 * 3 + 90]) - 21));
         PutU16(&b[21], uint16_t(GetU16(&b[21]) - 21));
         b.resize(b.size() - 21);
       },
       kHeaderCorrupt},
  };
  for (const Case& c : cases) {
    // Each case starts again from the good image, so the damage does not add up from one case to
    // the next.
    auto bytes = good;
    c.damage(bytes);
    WriteBytes(Path(), bytes);
    TDataFile file;
    file.SetPath(Path());
    EXPECT_EQ(file.Open(), c.code) << c.what;
    // A refused open must not leave the handle open.
    EXPECT_FALSE(file.IsOpen()) << c.what;
  }
}

TEST_F(DataFileTest, PasswordIsAskedUntilRegistered) {
  TTableDef def = SmallTable();
  def.password = "Secret";
  Create(def);
  auto raw = FileBytes(Path());
  EXPECT_EQ(raw[86], 1);
  EXPECT_EQ(raw[87], 6);
  EXPECT_NE(std::string(reinterpret_cast<const char*>(&raw[88]), 6), "Secret");

  TDataFile refused;
  refused.SetPath(Path());
  // With no callback and no registered password, the open fails.
  EXPECT_EQ(refused.Open(), kPasswordRequired);

  int asked = 0;
  TDataFile file;
  file.SetPath(Path());
  file.SetPasswordCallback([&] {
    ++asked;
    // The callback runs once for each failed attempt. Passwords are compared by case, so "secret"
    // fails and "Secret" succeeds on the second call.
    CurrentFileSession()->passwords.Add(asked == 1 ? "secret" : "Secret");
    return true;
  });
  ASSERT_EQ(file.Open(), kOk);
  EXPECT_EQ(asked, 2);  // the lower-case password did not match
  Add(file, 4, "hidden");
  file.Close();
  // Records are enciphered on disk, plain in the cache.
  auto bytes = FileBytes(Path());
  std::string all(bytes.begin(), bytes.end());
  EXPECT_EQ(all.find("hidden"), std::string::npos);
  // No callback is needed here, because the password stays registered in the current file session.
  auto again = OpenTable();
  ASSERT_EQ(again->MoveFirst(), kOk);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Current(*again).data() + 15)), "hidden");
}

TEST_F(DataFileTest, ReadOnlyTablesRefuseChanges) {
  Create(SmallTable(false));
  TDataFile file;
  file.SetPath(Path());
  file.SetReadOnly(true);
  ASSERT_EQ(file.Open(), kOk);
  std::vector<uint8_t> image(file.RecordSize());
  file.InitRecord(image.data());
  // The read-only open succeeds; only the change is refused.
  EXPECT_EQ(file.AddRecord(image.data()), kAccessDenied);
}

TEST_F(DataFileTest, MemoValuesAreSavedWithTheRecordAndFreedWithIt) {
  Create(SmallTable());
  auto file = OpenTable();
  std::vector<uint8_t> image(file->RecordSize());
  file->InitRecord(image.data());
  // The Blob API numbers MEMO as field 5, while Fields() has it at 4. Slot 0 is used because the
  // record has no slot yet.
  ASSERT_EQ(file->Blob()->OpenBlob(image.data(), 5, 0), kOk);
  std::string text(1500, 'm');
  ASSERT_EQ(file->Blob()->WriteBlob(image.data(), 5, 0, static_cast<uint32_t>(text.size()), text.data()), kOk);
  ASSERT_EQ(file->AddRecord(image.data()), kOk) << LastMessage();
  auto stored = Current(*file);
  const TFieldDesc& memo = file->Fields()[4];
  int32_t reference = GetI32(stored.data() + memo.DataOffset());
  EXPECT_EQ(reference, 512);
  // Once its value is stored, the memo reference makes the field non-null.
  EXPECT_FALSE(file->IsNull(memo, stored.data()));
  ASSERT_EQ(file->Blob()->OpenBlob(stored.data(), 5, file->CurrentSlot()), kOk);
  std::string back(text.size(), 0);
  uint32_t done = 0;
  ASSERT_EQ(file->Blob()->ReadBlob(stored.data(), 5, 0, static_cast<uint32_t>(back.size()), back.data(), &done), kOk);
  EXPECT_EQ(back, text);
  ASSERT_EQ(file->Blob()->CloseBlob(stored.data(), 5), kOk);
  ASSERT_EQ(file->DeleteCurrent(), kOk) << LastMessage();
  // Deleting the record frees its memo blocks, so the blob file's free chain is no longer empty.
  EXPECT_NE(file->Blob()->Header().freeHead, 0u);
}

}  // namespace
}  // namespace isam
