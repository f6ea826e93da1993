// TDataFile: adding, modifying and deleting records under the write lock.
#include "engine/data/data_file.h"

#include <cstring>

#include "engine/blob/blob_file.h"
#include "engine/file/error_codes.h"
#include "engine/file/file_session.h"
#include "engine/file/le.h"
#include "engine/file/record_fields.h"
#include "engine/index/index_file.h"

namespace isam {

namespace {
// Slot numbers stop below this: with nextRecord at 99 999 999 that slot is still handed out, and
// the next add fails with kFileFull since 100 000 000 + 1 exceeds it.
constexpr uint32_t kMaxRecordNumber = 100000000;
// Bounds the bytes of the record slots, not counting header and descriptors: with 100-byte
// records, nextRecord 20 000 001 gives 2 000 000 100 and the add fails.
constexpr uint64_t kMaxFileBytes = 2000000000;
}  // namespace

namespace {

// Releases the parts of the write lock (and a record lock) when an add,
// modify or delete ends, also on failure.
class WriteFrame {
 public:
  // Takes no lock itself; the operation locks after creating it, so every return from then on
  // passes through the destructor.
  explicit WriteFrame(TTableLocks& locks) : locks_(locks) {}
  ~WriteFrame() {
    // Cleanup must not replace the error of the operation that failed.
    TFileSession* session = CurrentFileSession();
    ErrorContext saved = session ? session->lastError : ErrorContext{};
    if (record_) locks_.UnlockRecord(record_);
    locks_.UnlockWrite();
    if (session) session->lastError = saved;
  }
  // Slot 0 means no record lock to release.
  void HoldRecord(uint32_t slot) { record_ = slot; }

 private:
  TTableLocks& locks_;
  uint32_t record_ = 0;
};

}  // namespace

// Only predicts, leaving the header untouched, so that the record lock, validation and unique
// check can run first; TakeSlot must make the same choice, and AddRecord checks that it did.
int TDataFile::DecideSlot(uint32_t* slot) const {
  if (header_.freeHead != 0 && index_->HasPrimary()) {
    *slot = header_.freeHead;
    return kOk;
  }
  *slot = header_.nextRecord;
  return kOk;
}

int TDataFile::TakeSlot(uint32_t* slot) {
  // Freed slots are reused only with a primary index; their deleted images chain the free list.
  if (header_.freeHead != 0 && index_->HasPrimary()) {
    *slot = header_.freeHead;
    if (*slot > header_.SlotCount()) return Fail(kHeaderCorrupt);
    if (int rc = Fetch(*slot, 0)) return rc;
    TRecord* entry = cache_.Peek(*slot);
    // The free head must name a deleted slot, or the header no longer matches the file.
    if (!entry || !SlotIsDeleted(entry->image.data())) return Fail(kHeaderCorrupt);
    header_.freeHead = FreeListLink(entry->image.data());
    headerChanged_ = true;
    return kOk;
  }
  if (uint64_t(header_.nextRecord) + 1 > kMaxRecordNumber ||
      uint64_t(header_.nextRecord) * header_.recordSize > kMaxFileBytes) {
    return Fail(kFileFull);
  }
  *slot = header_.nextRecord++;
  headerChanged_ = true;
  return kOk;
}

int TDataFile::SaveBlobs(uint32_t slot, uint8_t* image) {
  if (!blob_ || blob_->OpenBlobCount() == 0) return kOk;
  if (int rc = blob_->SaveAll(slot)) return rc;
  blob_->StoreReferences(image);
  return kOk;
}

// Called with the write lock held; the index is resynced and the cursor moved before
// WriteThroughAll, so both see the stored image.
int TDataFile::FinishChange(uint32_t slot, uint8_t* stored, uint8_t* image) {
  // The open blob values of the posted record reach the blob file, and both
  // images get their first-block offsets in place of the open handles.
  if (int rc = SaveBlobs(slot, stored)) return rc;
  if (blob_) {
    blob_->StoreReferences(image);
    blob_->DiscardAll();
  }
  currentSlot_ = slot;
  index_->Resync(slot, stored);
  return WriteThroughAll();
}

int TDataFile::AddRecord(uint8_t* image) {
  // Declared before the write frame, so it is destroyed after it: the write lock goes first, and
  // the read lock and the owed reload listener are then handled by this frame.
  ReadFrame frame(*this);
  if (ReadOnly()) return Fail(kAccessDenied);
  WriteFrame write(*locks_);
  if (int rc = locks_->LockWrite()) return rc;
  bool changed = false;
  // No reposition: an add does not need the current record, only a header re-read so that freeHead
  // and nextRecord are current.
  if (int rc = CheckForChanges(&changed, false)) return rc;

  uint32_t slot = 0;
  DecideSlot(&slot);
  if (int rc = locks_->LockRecord(slot)) return rc;
  write.HoldRecord(slot);
  if (int rc = Validate(image)) return rc;

  // Wraps to 1 after 2147483647; e.g. last 5 gives 6. The header keeps the new value only once the
  // index insert has succeeded.
  uint32_t autoValue = header_.lastAutoIncrement >= 2147483647u ? 1 : header_.lastAutoIncrement + 1;
  SetAutoIncrementOf(image, autoValue);
  SetSlotStatus(image, kSlotLive);
  if (int rc = index_->CheckUnique(image)) return rc;

  uint32_t taken = 0;
  if (int rc = TakeSlot(&taken)) return rc;
  if (taken != slot) return Fail(kHeaderCorrupt);
  SetSlotNumberOf(image, slot);
  if (int rc = index_->InsertRecord(slot, image)) return rc;

  TRecord* entry = nullptr;
  if (int rc = TakeEntry(slot, &entry)) return rc;
  header_.lastAutoIncrement = autoValue;
  headerChanged_ = true;
  // The cached copy is marked modified; WriteThroughAll writes it at once on a shared table.
  std::memcpy(entry->image.data(), image, header_.recordSize);
  entry->modified = true;
  return FinishChange(slot, entry->image.data(), image);
}

int TDataFile::LockWriteOnCurrent(uint32_t* slot) {
  // The change check runs after the write lock, so the slot it leaves cannot change again before
  // the record is written.
  if (int rc = locks_->LockWrite()) return rc;
  bool changed = false;
  if (int rc = CheckForChanges(&changed, true)) return rc;
  *slot = currentSlot_;  // the check may have found the record gone
  return *slot == 0 ? Fail(kRecordNotFound) : kOk;
}

int TDataFile::ModifyCurrent(uint8_t* image, bool releaseRecordLock) {
  ReadFrame frame(*this);
  if (ReadOnly()) return Fail(kAccessDenied);
  // A change check since the record was read (opening its blob reads the
  // blob file) drops the cache and forgets the current slot; the index
  // cursor still knows the record, as it does for ReadCurrent.
  if (currentSlot_ == 0) currentSlot_ = index_->CurrentRecord();
  if (currentSlot_ == 0) return Fail(kRecordNotFound);
  WriteFrame write(*locks_);
  uint32_t slot = 0;
  if (int rc = LockWriteOnCurrent(&slot)) return rc;
  // With releaseRecordLock false the frame leaves the record lock alone, so one taken before the
  // modify stays.
  if (releaseRecordLock) write.HoldRecord(slot);
  if (int rc = Validate(image)) return rc;
  // Direction 0: on a cache miss only this slot is read.
  if (int rc = Fetch(slot, 0)) return rc;
  TRecord* entry = cache_.Peek(slot);
  if (!entry) return Fail(kRecordBuffersCorrupt);
  // A copy, because the index needs the old keys while the entry is looked up again after the
  // index work rather than trusted across it.
  std::vector<uint8_t> old = entry->image;
  std::memcpy(image, old.data(), kRecordPrefixSize);  // the slot's prefix stays as stored
  if (int rc = index_->CheckUniqueChanged(old.data(), image, slot)) return rc;
  if (int rc = index_->ModifyRecord(slot, old.data(), image)) return rc;
  entry = cache_.Peek(slot);
  if (!entry) return Fail(kRecordBuffersCorrupt);
  // Only the bytes after the prefix change, so slot status and number stay as stored.
  std::memcpy(entry->image.data() + kRecordPrefixSize, image + kRecordPrefixSize,
              header_.recordSize - kRecordPrefixSize);
  entry->modified = true;
  return FinishChange(slot, entry->image.data(), image);
}

int TDataFile::DeleteCurrent() {
  ReadFrame frame(*this);
  if (ReadOnly()) return Fail(kAccessDenied);
  if (currentSlot_ == 0) currentSlot_ = index_->CurrentRecord();  // as in ModifyCurrent
  if (currentSlot_ == 0) return Fail(kRecordNotFound);
  WriteFrame write(*locks_);
  uint32_t slot = 0;
  if (int rc = LockWriteOnCurrent(&slot)) return rc;
  // Unlike a modify, a delete takes the record lock itself.
  if (int rc = locks_->LockRecord(slot)) return rc;
  write.HoldRecord(slot);
  if (int rc = Fetch(slot, 0)) return rc;
  TRecord* entry = cache_.Peek(slot);
  if (!entry) return Fail(kRecordBuffersCorrupt);
  std::vector<uint8_t> image = entry->image;
  if (int rc = index_->DeleteRecord(slot, image.data())) return rc;

  if (blob_) {
    for (const TFieldDesc& f : fields_) {
      // An offset of 0 means the field has no blob; any other is shrunk to 0 and saved.
      if (!f.IsBlob() || GetI32(image.data() + f.DataOffset()) == 0) continue;
      if (int rc = blob_->OpenBlob(image.data(), f.number, slot)) return rc;
      if (int rc = blob_->SetBlobSize(image.data(), f.number, 0)) return rc;
      if (int rc = blob_->SaveAll(slot)) return rc;
      if (int rc = blob_->CloseBlob(image.data(), f.number)) return rc;
    }
  }
  SetSlotStatus(image.data(), kSlotDeleted);
  // Without a primary index DecideSlot ignores the free list, so the link stays 0.
  SetFreeListLink(image.data(), index_->HasPrimary() ? header_.freeHead : 0);
  header_.freeHead = slot;
  headerChanged_ = true;
  // Looked up again; a new entry is taken when the record left the cache meanwhile.
  entry = cache_.Peek(slot);
  if (!entry) {
    if (int rc = TakeEntry(slot, &entry)) return rc;
  }
  entry->image = image;
  entry->modified = true;
  currentSlot_ = 0;  // the cursor layer moves on from the deleted record
  return WriteThroughAll();
}

int TDataFile::RemoveAll() {
  // Only on an exclusive table, since no other user may hold records or positions in it.
  if (!Exclusive()) return Fail(kNeedsExclusive);
  if (ReadOnly()) return Fail(kAccessDenied);
  if (int rc = Write(kDataHeaderSize + kFieldDescriptorSize * fields_.size(), nullptr, 0)) return rc;
  header_.updateCounter = 0;
  header_.freeHead = 0;
  header_.lastAutoIncrement = 0;
  header_.nextRecord = 1;
  headerChanged_ = true;
  // Dropped without write-back: modified images of the removed records are discarded.
  cache_.DropAll();
  if (int rc = index_->Empty()) return rc;
  if (blob_) {
    if (int rc = blob_->Empty()) return rc;
  }
  BeforeFirst();
  return kOk;
}

}  // namespace isam
