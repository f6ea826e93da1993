// Moving a table cursor, its record buffer, bookmarks and key searches.
//
// The data file is kept on the record the buffer holds: every move that
// fails or runs off an end puts it back (Resync), so that the next move
// starts from the record the caller sees.
#include <algorithm>

#include "engine/blob/blob_file.h"
#include "engine/filter/dataset_error.h"
#include "engine/errors.h"
#include "engine/data/data_file.h"
#include "engine/file/file_session.h"
#include "engine/index/index_file.h"
#include "engine/session.h"
#include "engine/table.h"

namespace isam {

// Makes the table's session current before the data file is used. Every path below that touches
// file_ calls this first. It does nothing while no session is set, as after CloseTable.
void TIsamTable::Enter() const {
  if (session_) session_->MakeCurrent();
}

// ---------------------------------------------------------------- the buffer

void TIsamTable::DiscardBufferBlobs() noexcept {
  // Blobs opened against the buffer's image are closed before that image is swapped away or
  // cleared. This is skipped when there is no file, no blob file, or a buffer with no layout. The
  // modified flags are reset in every case.
  if (file_ && file_->Blob() && buffer_.Size()) file_->Blob()->CloseImageBlobs(buffer_.Image());
  std::fill(blobModified_.begin(), blobModified_.end(), false);
}

void TIsamTable::LoadCurrent() {
  // The record is read into spare_, so a failed read or position lookup leaves buffer_, the record
  // the caller sees, untouched.
  int rc = file_->ReadCurrent(spare_.Image());
  uint32_t position = 0;
  if (rc == kOk) rc = file_->Position(&position);
  if (rc != kOk) RaiseAfterResync(rc);
  spare_.SetRecordNumber(static_cast<int32_t>(position));
  spare_.SetFlag(bfCurrent);
  spare_.SetBookmark(file_->Bookmark());
  DiscardBufferBlobs();
  // The swap hands the freshly read image to buffer_. The old buffer becomes spare_, ready for the
  // next read.
  std::swap(buffer_, spare_);
  modified_ = false;
}

void TIsamTable::LoadEmpty(TBookmarkFlag flag) {
  DiscardBufferBlobs();
  buffer_.ClearAs(flag);
  modified_ = false;
}

void TIsamTable::Resync() noexcept {
  if (!file_) return;
  if (HasCurrentRecord()) {
    // Return codes are ignored here: this runs on error paths and must not throw.
    file_->MoveToBookmark(buffer_.Bookmark());
  } else {
    file_->BeforeFirst();
  }
}

void TIsamTable::RaiseAfterResync(int rc) {
  TFileSession* record = CurrentFileSession();
  // Resync makes file calls of its own, which may record a new error in the session. The first
  // failure's context is saved and put back, so the thrown error describes what actually failed.
  ErrorContext context = record ? record->lastError : ErrorContext{};
  Resync();
  if (record) record->lastError = context;
  ThrowEngineError(rc);
}

void TIsamTable::Moved() {
  LoadCurrent();
  atStart_ = atEnd_ = false;
}

void TIsamTable::EndPendingEdit() {
  switch (State()) {
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
      UpdateRecord();
      // An edit or insert in which no field was written is cancelled rather than posted, which
      // also releases an edit's record lock.
      if (modified_) {
        PostRecord();
      } else {
        CancelRecord();
      }
      break;
    case TDataSetState::dsSetKey: SetState(TDataSetState::dsBrowse); break;
    default: break;
  }
}

// ---------------------------------------------------------------- moves

void TIsamTable::MoveFirst() { MoveToEnd(false); }
void TIsamTable::MoveLast() { MoveToEnd(true); }

void TIsamTable::MoveToEnd(bool last) {
  CheckActive();
  EndPendingEdit();
  Fire(BeforeScroll);
  Enter();
  int rc = last ? file_->MoveLast() : file_->MoveFirst();
  // An empty table gives an end code from either call. The buffer is cleared with the matching
  // flag, and both ends are flagged.
  if (rc == kEndOfFile || rc == kBeginningOfFile) {
    LoadEmpty(last ? bfEOF : bfBOF);
    atStart_ = atEnd_ = true;
  } else {
    if (rc != kOk) RaiseAfterResync(rc);
    Moved();
    (last ? atEnd_ : atStart_) = true;
  }
  Fire(AfterScroll);
  DataEvent(TDataEvent::deDataSetScroll);
}

void TIsamTable::MoveNext() { MoveStep(true); }
void TIsamTable::MovePrior() { MoveStep(false); }

void TIsamTable::MoveStep(bool forward) {
  CheckActive();
  EndPendingEdit();
  Fire(BeforeScroll);
  Enter();
  int rc = forward ? file_->MoveNext() : file_->MovePrior();
  // Running off an end fires BeforeScroll but not AfterScroll or the scroll event, because no
  // record was loaded.
  if (rc == (forward ? kEndOfFile : kBeginningOfFile)) {
    // Past the end: the current record stays what it was.
    (forward ? atEnd_ : atStart_) = true;
    Resync();
    return;
  }
  if (rc != kOk) RaiseAfterResync(rc);
  Moved();
  Fire(AfterScroll);
  DataEvent(TDataEvent::deDataSetScroll);
}

int32_t TIsamTable::RecordNumber() const {
  CheckActive();
  return buffer_.RecordNumber();
}

void TIsamTable::SetRecordNumber(int32_t number) {
  CheckActive();
  EndPendingEdit();
  // Asking for the current number is a no-op, with no scroll events.
  if (number == buffer_.RecordNumber()) return;
  Fire(BeforeScroll);
  Enter();
  // A number of zero or less never reaches the file. The not-found code that ReportError records
  // is raised instead, after a resync.
  int rc = number > 0 ? file_->MoveToPosition(static_cast<uint32_t>(number))
                      : ReportError(kRecordNotFound, path_);
  if (rc != kOk) RaiseAfterResync(rc);
  Moved();
  Fire(AfterScroll);
  DataEvent(TDataEvent::deDataSetScroll);
}

int32_t TIsamTable::CountRecords() {
  CheckActive();
  Enter();
  uint32_t count = 0;
  Check(file_->Count(&count));
  return static_cast<int32_t>(count);
}

bool TIsamTable::IsTableEmpty() { return CountRecords() == 0; }

// ---------------------------------------------------------------- bookmarks

TBookmark TIsamTable::SaveBookmark() const {
  CheckActive();
  // An empty bookmark stands for no record. ReturnToBookmark below ignores it.
  return HasCurrentRecord() ? buffer_.Bookmark() : TBookmark{};
}

void TIsamTable::ReturnToBookmark(const TBookmark& bookmark) {
  CheckActive();
  EndPendingEdit();
  if (bookmark.empty()) return;
  Fire(BeforeScroll);
  Enter();
  int rc = file_->MoveToBookmark(bookmark);
  if (rc != kOk) RaiseAfterResync(rc);
  Moved();
  Fire(AfterScroll);
  DataEvent(TDataEvent::deDataSetScroll);
}

// ---------------------------------------------------------------- key search

void TIsamTable::BeginKeySearch() {
  CheckActive();
  EndPendingEdit();
  // Key buffer 0 is copied so that cancelling the key search can restore it.
  savedKey_ = keyBuffers_[0];
  keyBuffers_[0].Clear();
  SetState(TDataSetState::dsSetKey);
  DataEvent(TDataEvent::deDataSetChange);
}

bool TIsamTable::SeekKey() {
  CheckActive();
  // Leaving dsSetKey keeps the key the caller wrote in keyBuffers_[0].
  if (State() == TDataSetState::dsSetKey) SetState(TDataSetState::dsBrowse);
  EndPendingEdit();
  Enter();
  TIndexFile& index = file_->Index();
  // In physical order the cursor does not move and false is returned.
  if (index.PhysicalOrder()) return false;  // no index, no key
  int slot = index.CurrentIndex();
  const TKeyBuffer& keyBuffer = keyBuffers_[0];
  int fields = static_cast<int>(keyBuffer.FieldCount());
  // A field count of zero means no key field was written, so every field of the index is used.
  // Writing the second field of a three-field index sets the count to 2, and the first two fields
  // are then matched.
  if (fields == 0) fields = index.Descriptor(slot).fieldCount;
  std::vector<uint8_t> key(index.KeyLength(slot));
  size_t length = index.BuildKey(slot, keyBuffer.Image(), 0, key.data(), fields);
  bool exact = false;
  int rc = file_->MoveToKey(key.data(), length, &exact);
  // Only an exact match moves the cursor. A nearest-key position is undone by the Resync below.
  if (rc == kOk && exact) {
    Fire(BeforeScroll);
    Moved();
    Fire(AfterScroll);
    DataEvent(TDataEvent::deDataSetScroll);
    return true;
  }
  // End and not-found codes are ordinary misses. Any other code raises.
  if (rc != kOk && rc != kEndOfFile && rc != kBeginningOfFile && rc != kKeyNotFound) RaiseAfterResync(rc);
  Resync();
  return false;
}

TIsamTable::TReadHold::TReadHold(TIsamTable& table) : table_(table) {
  // Holds nest. Only the first sets the file's read lock, and only the last one's destructor
  // clears it. A hold taken while the table is closed is applied when the file opens.
  if (table_.readHolds_++ == 0 && table_.file_) table_.file_->SetHoldReadLock(true);
}

TIsamTable::TReadHold::~TReadHold() {
  if (--table_.readHolds_ == 0 && table_.file_) table_.file_->SetHoldReadLock(false);
}

}  // namespace isam
