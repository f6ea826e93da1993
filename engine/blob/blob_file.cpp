// TBlobFile: opening, closing, the header, writing back and emptying.
#include "engine/blob/blob_file.h"

#include <algorithm>

#include "engine/blob/blob_buffer.h"
#include "engine/blob/block_cache.h"
#include "engine/file/error_codes.h"
#include "engine/file/file_session.h"
#include "engine/file/cipher.h"
#include "engine/file/le.h"

namespace isam {

int CreateBlobFile(const std::string& path, bool enciphered, const std::string& errorPath) {
  TFileHandler file(".BLB");
  if (int rc = file.SetPath(path)) return rc;
  file.SetErrorPath(errorPath);
  if (int rc = file.Create()) return rc;
  uint8_t raw[kBlobHeaderSize];
  EncodeBlobHeader(TBlobHeader{}, false, raw);
  if (enciphered) ApplyCipher(raw, sizeof raw, kDataBlockCipher);
  int rc = file.Write(0, raw, sizeof raw);
  file.Close();
  return rc;
}

// The block size is only normalised here; whether it is usable is checked in Open, so construction
// cannot fail.
TBlobFile::TBlobFile(TTableHost& host, uint32_t blockSize)
    : TFileHandler(".BLB"), host_(host), blockSize_(EffectiveBlobBlockSize(blockSize)) {}

// Close frees the open values and writes back only when this object may write; otherwise pending
// changes are dropped.
TBlobFile::~TBlobFile() { TBlobFile::Close(); }

// Errors name the data file, not this ".BLB" file.
int TBlobFile::Fail(int code) const { return ReportError(code, host_.DataFilePath()); }

int TBlobFile::Open() {
  if (IsOpen()) return kOk;
  // An unusable block size is rejected before any file is opened.
  if (!ValidBlobBlockSize(blockSize_)) return Fail(kBlobFieldLimits);
  SetErrorPath(host_.DataFilePath());
  if (int rc = TFileHandler::Open()) return rc;
  int rc = ReadHeader();
  // A wrong version names this file's own path, unlike Fail.
  if (rc == kOk && header_.version != kBlobVersion) rc = ReportError(kWrongVersion, Path());
  // The handler is closed again on failure, so IsOpen stays false and a later Open starts over.
  if (rc != kOk) {
    TFileHandler::Close();
    return rc;
  }
  headerModified_ = false;
  size_t capacity = std::min(kBlobCacheBytes / blockSize_, kBlobCacheMaxBlocks);
  // The max keeps readAhead_ at 1 or more: were kBlobReadAheadBytes smaller than blockSize_, the
  // division would give 0.
  readAhead_ = std::max<uint32_t>(1, kBlobReadAheadBytes / blockSize_);
  cache_ = std::make_unique<TBlockCache>(DataAreaSize(), std::max<size_t>(capacity, 1));
  return kOk;
}

void TBlobFile::Close() {
  // Open values go first, and their unsaved bytes are lost: only SaveAll turns them into chains.
  DiscardAll();
  // cache_ exists only after a successful Open.
  bool pending = cache_ && (headerModified_ || cache_->HasModified());
  if (IsOpen() && pending && !ReadOnly() && (Exclusive() || host_.HoldsTableLock())) {
    // Shared and unlocked, nothing may be written: another user could be
    // writing, and every change of ours was written back when it was made.
    Flush(false);
  }
  cache_.reset();
  headerModified_ = false;
  TFileHandler::Close();
}

int TBlobFile::ReadHeader() {
  uint8_t raw[kBlobHeaderSize];
  if (int rc = Read(0, raw, sizeof raw)) return rc;
  if (host_.Enciphered()) ApplyCipher(raw, sizeof raw, kDataBlockCipher);
  header_ = DecodeBlobHeader(raw);
  return kOk;
}

int TBlobFile::WriteHeader() {
  // The counter is raised before encoding so other users see a change; a failed write lowers it
  // again, keeping memory equal to disk.
  ++header_.counter;
  uint8_t raw[kBlobHeaderSize];
  EncodeBlobHeader(header_, headerModified_, raw);
  if (host_.Enciphered()) ApplyCipher(raw, sizeof raw, kDataBlockCipher);
  if (int rc = Write(0, raw, sizeof raw)) {
    --header_.counter;
    return rc;
  }
  headerModified_ = false;
  return kOk;
}

int TBlobFile::ReadDiskCounter(uint32_t* counter) {
  uint8_t raw[4];
  // Only the first four bytes, the counter, are read: the change check costs one small read.
  if (int rc = ReadHead(0, raw, sizeof raw)) return rc;
  if (host_.Enciphered()) ApplyCipher(raw, sizeof raw, kDataBlockCipher);
  *counter = GetU32(raw);
  return kOk;
}

int TBlobFile::Reload() {
  // Unlike DropCaches, a header modified in memory is discarded unconditionally.
  if (cache_) cache_->DropAll();
  headerModified_ = false;
  return ReadHeader();
}

int TBlobFile::DropCaches() {
  if (cache_) cache_->DropAll();
  if (!headerModified_) return kOk;
  // Blocks appended or freed in memory are gone with the cache, so the
  // header that counted them must go too.
  headerModified_ = false;
  return ReadHeader();
}

int TBlobFile::Flush(bool forceHeader) {
  if (!IsOpen() || !cache_) return kOk;
  // Blocks go to disk before the header, so a header is never written ahead of the blocks it
  // counts; a failed block write leaves the header unwritten.
  if (int rc = WriteBlocks()) return rc;
  if (headerModified_ || forceHeader) {
    if (int rc = WriteHeader()) return rc;
  }
  cache_->Trim();
  return kOk;
}

int TBlobFile::Empty() {
  if (int rc = Write(kBlobFirstBlock, nullptr, 0)) return rc;
  if (cache_) cache_->DropAll();
  header_.version = kBlobVersion;
  header_.freeHead = 0;
  header_.endOffset = kBlobFirstBlock;
  headerModified_ = true;
  // Open values forget their chains, so SaveAll allocates fresh blocks instead of walking offsets
  // that no longer exist.
  for (auto& buffer : open_) buffer->firstBlock = 0;
  return kOk;
}

// With blockSize_ 512 and endOffset 1536, offsets 512 and 1024 pass; 1536 (the end) and 700 (off a
// boundary) fail.
bool TBlobFile::ValidBlockOffset(uint32_t offset) const {
  return offset >= kBlobFirstBlock && offset < header_.endOffset &&
         (offset - kBlobFirstBlock) % blockSize_ == 0;
}

// Before Open or after Close there is no cache: 0 and false.
size_t TBlobFile::CachedBlocks() const { return cache_ ? cache_->Size() : 0; }
size_t TBlobFile::CacheCapacity() const { return cache_ ? cache_->Capacity() : 0; }
bool TBlobFile::BlockCached(uint32_t offset) const { return cache_ && cache_->Find(offset); }

}  // namespace isam
