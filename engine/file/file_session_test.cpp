/*
 * Tests the session-level helpers: the password list's exact, length-limited matching, the file
 * list that never reports a file in memory, starting and stopping the engine with the per-session
 * error record, and the table cipher's bytes, wrap-around and self-inverse property. The engine
 * test stops any running engine first, so it does not depend on test order.
 */
#include "engine/file/file_session.h"

#include <gtest/gtest.h>

#include "engine/file/cipher.h"

namespace isam {
namespace {

// Entries keep insertion order. A duplicate or empty entry is not added, matching is case- and
// space-sensitive, and removing an absent entry does nothing.
TEST(PasswordListTest, ComparesExactlyAndIgnoresEmptyAndRepeatedEntries) {
  TPasswordList list;
  list.Add("Secret");
  list.Add("Secret");
  list.Add("");
  list.Add("other");
  EXPECT_EQ(list.entries(), (std::vector<std::string>{"Secret", "other"}));
  EXPECT_TRUE(list.Contains("Secret"));
  for (const char* near : {"secret", "SECRET", "Secret ", " Secret", "Secre", ""}) {
    EXPECT_FALSE(list.Contains(near)) << '"' << near << '"';
  }
  list.Remove("secret");  // no such entry
  list.Remove("Secret");
  EXPECT_EQ(list.entries(), (std::vector<std::string>{"other"}));
  list.Clear();
  EXPECT_TRUE(list.entries().empty());
}

// A 300-character password is stored as its first 255 characters; lookups and removal cut the
// argument the same way, so the long text still matches.
TEST(PasswordListTest, LongPasswordsAreShortStrings) {
  TPasswordList list;
  std::string longText(300, 'p');
  list.Add(longText);
  ASSERT_EQ(list.entries().size(), 1u);
  EXPECT_EQ(list.entries()[0].size(), 255u);
  // Both sides are compared as short strings.
  EXPECT_TRUE(list.Contains(longText));
  EXPECT_TRUE(list.Contains(std::string(255, 'p')));
  list.Remove(longText);
  EXPECT_TRUE(list.entries().empty());
}

TEST(MemoryFileListTest, NothingIsEverInMemory) {
  TMemoryFileList files;
  EXPECT_FALSE(files.Contains("ces.DAT"));
  // Even the empty name is reported absent.
  EXPECT_FALSE(files.Contains(""));
}

TEST(EngineRecordTest, StartsStopsAndCarriesTheErrorContext) {
  StopEngine();  // whatever an earlier test left running
  EXPECT_EQ(CurrentFileSession(), nullptr);
  // With no session to store into, the code comes back unchanged.
  EXPECT_EQ(ReportError(kReadError, "a.DAT"), kReadError);  // nowhere to store: harmless
  {
    // The scope starts the engine for this block and stops it on exit, which the checks after the
    // block confirm.
    EngineScope engine;
    TFileSession* record = EngineRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(StartEngine(), record);  // already running: the same record
    EXPECT_EQ(CurrentFileSession(), record);

    TFileSession other;
    // A session set as current takes the reported errors in place of the engine record; setting
    // nullptr falls back to the record.
    SetCurrentFileSession(&other);
    ReportError(kWriteError, "b.DAT", "F", "I", "x");
    EXPECT_EQ(other.lastError.code, kWriteError);
    EXPECT_EQ(other.lastError.fileName, "b.DAT");
    EXPECT_EQ(record->lastError.code, 0);
    SetCurrentFileSession(nullptr);
    EXPECT_EQ(CurrentFileSession(), record);

    ReportError(kReadError, "a.DAT");
    ReportError(kEngineNotInitialized, "c.DAT");  // stores nothing
    EXPECT_EQ(record->lastError.code, kReadError);
    ReportError(kLockFailure, "d.DAT");  // clears what was there
    EXPECT_EQ(record->lastError.fileName, "d.DAT");
    EXPECT_EQ(record->lastError.fieldName, "");
  }
  EXPECT_FALSE(EngineStarted());
  EXPECT_EQ(CurrentFileSession(), nullptr);
}

TEST(CipherTest, KnownBytesOfBothParameterSets) {
  // Zero bytes show the key stream: x ^ y with x rising and y falling.
  uint8_t data[4] = {};
  // The first data-block bytes are 0xA7 ^ 0x3D = 0x9A, then 0xA8 ^ 0x3C = 0x94.
  ApplyCipher(data, sizeof data, kDataBlockCipher);
  EXPECT_EQ(std::vector<uint8_t>(data, data + 4), (std::vector<uint8_t>{0x9A, 0x94, 0x92, 0x90}));
  uint8_t password[4] = {'a', 'b', 'c', 'd'};
  // The password seeds give equal pairs: 0x5C ^ 0xE1 and 0x5D ^ 0xE0 are both 0xBD, and the next
  // two are both 0x81.
  ApplyCipher(password, sizeof password, kPasswordCipher);
  EXPECT_EQ(std::vector<uint8_t>(password, password + 4),
            (std::vector<uint8_t>{'a' ^ 0xBD, 'b' ^ 0xBD, 'c' ^ 0x81, 'd' ^ 0x81}));
}

TEST(CipherTest, SeedsWrapAndEveryCallStartsFromThem) {
  std::vector<uint8_t> buffer(300, 0);
  ApplyCipher(buffer.data(), buffer.size(), kDataBlockCipher);
  // At byte 62, x is 0xA7 + 62 = 0xE5 and y is 0x3D - 62, which wraps to 0xFF; at byte 89, x wraps
  // to 0x00 and y is 0xE4.
  EXPECT_EQ(buffer[62], 0xE5 ^ 0xFF);  // y passed 0
  EXPECT_EQ(buffer[89], 0x00 ^ 0xE4);  // x passed 255
  EXPECT_EQ(buffer[256], buffer[0]);   // period 256
  std::vector<uint8_t> again(300, 0);
  ApplyCipher(again.data(), again.size(), kDataBlockCipher);
  EXPECT_EQ(again, buffer);
}

TEST(CipherTest, IsItsOwnInverse) {
  std::vector<uint8_t> plain(1000);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 37 + 11);
  for (CipherParameters seeds : {kDataBlockCipher, kPasswordCipher}) {
    std::vector<uint8_t> buffer = plain;
    ApplyCipher(buffer.data(), buffer.size(), seeds);
    EXPECT_NE(buffer, plain);
    ApplyCipher(buffer.data(), buffer.size(), seeds);
    EXPECT_EQ(buffer, plain);
  }
  uint8_t untouched = 0x42;
  // A zero length must touch nothing.
  ApplyCipher(&untouched, 0, kDataBlockCipher);
  EXPECT_EQ(untouched, 0x42);
}

TEST(CipherTest, EveryLengthAndAlignmentGivesTheBytesOfTheDefinition) {
  // The cipher works on words; the file bytes are those of the byte rule.
  std::vector<uint8_t> plain(1100);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 131 + 7);
  for (CipherParameters seeds : {kDataBlockCipher, kPasswordCipher})
    for (size_t offset : {0u, 1u, 3u, 7u})
      for (size_t length : {1u, 7u, 8u, 9u, 255u, 256u, 257u, 1000u}) {
        std::vector<uint8_t> buffer = plain;
        // Offsets 1, 3 and 7 misalign the eight-byte loads, and lengths around 8 and 256 exercise
        // the byte tail and the restart of the key stream. Bytes outside the span must stay
        // unchanged.
        ApplyCipher(buffer.data() + offset, length, seeds);
        uint8_t x = seeds.x, y = seeds.y;
        for (size_t i = 0; i < plain.size(); ++i) {
          uint8_t expected = plain[i];
          // The reference applies the byte rule directly, one byte at a time.
          if (i >= offset && i < offset + length) expected = static_cast<uint8_t>(plain[i] ^ x++ ^ y--);
          ASSERT_EQ(buffer[i], expected) << "offset " << offset << " length " << length << " byte " << i;
        }
      }
}

}  // namespace
}  // namespace isam
