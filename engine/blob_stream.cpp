/*
 * Runs the blob stream by calling TBlobFile with the table's record buffer image and the field's
 * number. Each call that reaches the blob layer first builds an Operation, which enters the table
 * and holds a data file read frame for that call only. The constructor opens the value unless the
 * field is already modified, Read and Write move position_, and Close either marks the field
 * modified or closes the value again. ReadWhole returns a whole value and leaves open values as it
 * found them.
 */
#include "engine/blob_stream.h"

#include <algorithm>

#include "engine/blob/blob_file.h"
#include "engine/filter/dataset_error.h"
#include "engine/errors.h"
#include "engine/field.h"
#include "engine/data/data_file.h"
#include "engine/file/le.h"
#include "engine/file/record_fields.h"
#include "engine/table.h"
#include "engine/file/file_session.h"

namespace isam {

namespace {

TBlobFile& BlobOf(TIsamTable& table, const TIsamField& field) {
  TBlobFile* blob = table.DataFile()->Blob();
  // A data file without a blob file, or a field that is not a blob, throws through
  // ThrowEngineError with kInvalidBlobField.
  if (!blob || !field.IsBlob()) ThrowEngineError(ReportError(kInvalidBlobField, table.Path(), field.FieldName()));
  return *blob;
}

}  // namespace

class TIsamBlobStream::Operation {
 public:
  // The comma operator runs table.Enter() before the read frame is built from the data file; the
  // frame's status then goes through Check.
  explicit Operation(TIsamTable& table) : frame_((table.Enter(), *table.DataFile())) { Check(frame_.status()); }

 private:
  TDataFile::ReadFrame frame_;
};

TIsamBlobStream::TIsamBlobStream(TIsamField& field, TBlobStreamMode mode)
    : field_(field), table_(field.Table()), mode_(mode) {
  table_.CheckActive();
  // bmRead skips both checks; bmWrite and bmReadWrite need a writable field and the table in edit
  // or insert state, and the read-only check comes first.
  if (mode != TBlobStreamMode::bmRead) {
    if (field.ReadOnly()) throw EDatabaseError::WithArg("Field '%s' cannot be modified", field.FieldName());
    TDataSetState state = table_.State();
    if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert) {
      throw EDatabaseError("Dataset not in edit or insert mode");
    }
  }
  Operation operation(table_);
  TBlobFile& blob = BlobOf(table_, field);
  uint8_t* image = table_.buffer_.Image();
  // A field this buffer has modified already holds a handle in the image, so it is not opened
  // again.
  if (!table_.BlobModified(field)) {
    // A record's blocks carry its slot number; a new record has none yet.
    uint32_t record = table_.buffer_.Flag() == bfCurrent ? SlotNumberOf(image) : 0;
    Check(blob.OpenBlob(image, field.FieldNo(), record));
  }
  open_ = true;
  // A write stream truncates at position 0 and so starts empty; bmReadWrite keeps the value.
  if (mode == TBlobStreamMode::bmWrite) Truncate();
}

TIsamBlobStream::~TIsamBlobStream() {
  try {
    Close();
  } catch (...) {
    // Closing cannot report from a destructor; the buffer keeps its state.
  }
}

uint32_t TIsamBlobStream::Read(void* buffer, uint32_t count) {
  if (!open_) return 0;
  Operation operation(table_);
  uint32_t done = 0;
  int rc = BlobOf(table_, field_).ReadBlob(table_.buffer_.Image(), field_.FieldNo(), position_, count, buffer, &done);
  // kInvalidBlobOffset reads as an empty read rather than throwing; kBlobEndedEarly is the normal
  // short read at the end.
  if (rc == kInvalidBlobOffset) return 0;
  if (rc != kOk && rc != kBlobEndedEarly) Check(rc);
  // The position moves by the bytes copied: at 7 of 10, a read of 8 copies 3 and leaves it at 10;
  // at 50 it copies nothing and stays.
  position_ += done;
  return done;
}

uint32_t TIsamBlobStream::Write(const void* buffer, uint32_t count) {
  if (!open_ || mode_ == TBlobStreamMode::bmRead) {
    throw EDatabaseError::WithArg("Field '%s' cannot be modified", field_.FieldName());
  }
  Operation operation(table_);
  Check(BlobOf(table_, field_).WriteBlob(table_.buffer_.Image(), field_.FieldNo(), position_, count, buffer));
  // WriteBlob grows the value as needed, so the position moves by the whole count.
  position_ += count;
  written_ = true;
  return count;
}

uint32_t TIsamBlobStream::Size() const {
  if (!open_) return 0;
  Operation operation(table_);
  uint32_t size = 0;
  Check(BlobOf(table_, field_).GetBlobSize(table_.buffer_.Image(), field_.FieldNo(), &size));
  return size;
}

uint32_t TIsamBlobStream::Seek(int64_t offset, TSeekOrigin origin) {
  // soEnd asks Size(), which builds its own Operation. Example: position 5 with Seek(-100,
  // soCurrent) gives -95, clamped to 0.
  int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? position_ : Size();
  position_ = static_cast<uint32_t>(std::clamp<int64_t>(base + offset, 0, UINT32_MAX));
  return position_;
}

void TIsamBlobStream::Truncate() {
  if (!open_ || mode_ == TBlobStreamMode::bmRead) {
    throw EDatabaseError::WithArg("Field '%s' cannot be modified", field_.FieldName());
  }
  Operation operation(table_);
  // The value is cut at the current position; the constructor's call cuts it at 0.
  Check(BlobOf(table_, field_).SetBlobSize(table_.buffer_.Image(), field_.FieldNo(), position_));
  written_ = true;
}

void TIsamBlobStream::Close() {
  if (!open_) return;
  // open_ is cleared first, so a later Close, such as the destructor's, returns at once even when
  // this one throws.
  open_ = false;
  if (!table_.Active()) return;
  // A written stream leaves its value open and marks the field modified for posting; an unwritten
  // stream over an unmodified field closes the value; one over an already modified field leaves it
  // open.
  if (written_) {
    table_.MarkBlobModified(field_);
  } else if (!table_.BlobModified(field_)) {
    Operation operation(table_);
    // The value may already have gone with the buffer (the cursor moved).
    if (TBlobFile* blob = table_.DataFile()->Blob()) blob->CloseBlob(table_.buffer_.Image(), field_.FieldNo());
  }
}

template <class Bytes>
void TIsamBlobStream::ReadWholeInto(TIsamField& field, Bytes* out) {
  TIsamTable& table = field.Table();
  table.CheckActive();
  {
    Operation operation(table);
    TBlobFile& blob = BlobOf(table, field);
    const uint8_t* image = table.buffer_.Image();
    if (blob.Reference(image, field.FieldNo()) < 0) {
      // Open already (an edit, or a stream that reads on): read it where it
      // is and leave it open; a stream of our own would close it when done.
      uint32_t size = 0, done = 0;
      Check(blob.GetBlobSize(image, field.FieldNo(), &size));
      // The result is sized for the whole value, then cut to the bytes ReadBlob copied.
      out->resize(size);
      int rc = blob.ReadBlob(image, field.FieldNo(), 0, size, out->data(), &done);
      if (rc != kOk && rc != kBlobEndedEarly) Check(rc);
      out->resize(done);
      return;
    }
    // An unopened, unmodified value goes straight from its blocks into out through
    // ReadStoredValue.
    if (!table.BlobModified(field)) {
      uint32_t record = table.buffer_.Flag() == bfCurrent ? SlotNumberOf(image) : 0;
      Check(blob.ReadStoredValue(image, field.FieldNo(), record, out));
      return;
    }
  }
  // The Operation block has ended before this stream is built; the stream's own calls each build
  // one, and closing it leaves the modified field open.
  TIsamBlobStream stream(field, TBlobStreamMode::bmRead);
  out->assign(stream.Size(), 0);
  // out is sized from Size() and then cut to what Read copied.
  out->resize(stream.Read(out->data(), static_cast<uint32_t>(out->size())));
}

void TIsamBlobStream::ReadWhole(TIsamField& field, std::string* text) { ReadWholeInto(field, text); }
void TIsamBlobStream::ReadWhole(TIsamField& field, std::vector<uint8_t>* bytes) { ReadWholeInto(field, bytes); }

}  // namespace isam
