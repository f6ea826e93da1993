/*
 * Keeps a table's index file: the header with one descriptor per index slot, a page cache that
 * FetchPage and AllocatePage fill and that TrimCaches, ShedPages and DropCaches empty, and the
 * record operations that build each index's key from a record image and hand it to TIndexTree.
 * Changes only mark pages and header as modified. Flush later writes the modified pages in runs,
 * then the header with its counter incremented. ReadPage and the uniqueness checks go through
 * Retrying, while InsertRecord, ModifyRecord and DeleteRecord turn kRestart into a corruption
 * error and finish with TrimCaches.
 */
#include "engine/index/index_file.h"

#include <algorithm>
#include <cstring>

#include "engine/file/error_codes.h"
#include "engine/file/file_session.h"
#include "engine/file/cipher.h"
#include "engine/file/le.h"
#include "engine/index/index_tree.h"
#include "engine/text/names.h"

namespace isam {
namespace {

// Upper bound on how many consecutive pages WritePages joins into a single write.
constexpr size_t kPagesPerWrite = 16;

}  // namespace

// The cache is created once for the object's lifetime; Close and DropCaches only clear it.
TIndexFile::TIndexFile(TTableHost& host)
    : TFileHandler(".IDX"), host_(host), cache_(std::make_unique<TPageCache>()) {}

TIndexFile::~TIndexFile() { Close(); }

// An already open file returns kOk without reading the header again or resetting the cursor.
int TIndexFile::Open() {
  if (IsOpen()) return kOk;
  SetErrorPath(host_.DataFilePath());
  if (int rc = TFileHandler::Open()) return rc;
  if (int rc = ReadHeader()) {
    // A rejected header closes the file again, so the object is never left open with no valid
    // header.
    TFileHandler::Close();
    return rc;
  }
  // DropCaches also moves the key stamp, so no cursor place or range bound kept from an earlier
  // open is trusted.
  DropCaches();
  slot_ = 0;
  range_ = Range{};
  cursor_ = Cursor{};
  ownLiveValid_ = false;
  pagesRead_ = 0;
  return kOk;
}

void TIndexFile::Close() {
  if (!IsOpen()) return;
  // Modified pages and header go out before the cache is cleared; a read-only handle has nothing
  // to write.
  if (!ReadOnly()) Flush(false);
  cache_->Clear();
  ownLiveValid_ = false;
  TFileHandler::Close();
}

// The record index slot exists only with a primary index. Slots beyond secondaryCount are unused,
// and so is slot 0 without a primary. Otherwise a zero key length marks an empty slot: with
// secondaryCount 2, only slots 0 to 2 can be in use.
bool TIndexFile::IndexInUse(int slot) const {
  if (slot == kRecordIndexSlot) return !header_.noPrimary;
  if (slot < 0 || slot > header_.secondaryCount || slot >= kRecordIndexSlot) return false;
  if (slot == 0 && header_.noPrimary) return false;
  return header_.indexes[slot].keyLength != 0;
}

int TIndexFile::FindIndex(std::string_view name) const {
  // The first matching slot wins, and the record index slot is never returned.
  for (int slot = 0; slot <= header_.secondaryCount && slot < kRecordIndexSlot; ++slot) {
    const std::string& own = header_.indexes[slot].name;
    if (IndexInUse(slot) && SameName(own, name)) return slot;
  }
  return -1;
}

std::string TIndexFile::IndexErrorName(int slot) const {
  // Slot 0 is always reported as "Primary", whatever name it stores.
  return slot == 0 ? std::string("Primary") : header_.indexes[slot].name;
}

int TIndexFile::Corrupt() const { return ReportError(kIndexBuffersCorrupt, host_.DataFilePath()); }

// ---- Header, change detection, writing back ----

// Keys are built into buffers of the stored key length: a descriptor whose
// fields would build a different length must not be trusted.
bool TIndexFile::HeaderFitsFields(const TIndexHeader& header) const {
  // endOffset must be a whole number of pages and at least the header page: 3 * kIndexPageSize
  // passes, one byte more fails.
  if (header.endOffset < kIndexPageSize || header.endOffset % kIndexPageSize ||
      header.secondaryCount > kMaxSecondaryIndexes)
    return false;
  const auto& fields = host_.Fields();
  // Field numbers are 1-based positions in the host's field list.
  for (int slot = header.noPrimary ? 1 : 0; slot <= header.secondaryCount; ++slot) {
    const TIndexDescriptor& desc = header.indexes[slot];
    if (desc.fieldCount == 0 || desc.compression > kCompressBoth) return false;
    size_t length = 0;
    for (int i = 0; i < desc.fieldCount; ++i) {
      if (desc.fields[i] < 1 || desc.fields[i] > fields.size()) return false;
      length += KeyPartSize(fields[desc.fields[i] - 1]);
    }
    // A non-unique secondary key carries the record number, so records with equal field values
    // still get distinct keys. For example, fields of 4 and 8 bytes need a keyLength of 12 +
    // kRecordNumberKeySize.
    if (slot != 0 && !desc.unique) length += kRecordNumberKeySize;
    if (length != desc.keyLength) return false;
  }
  // The record index's fixed key length is checked only when a primary index exists.
  return header.noPrimary || header.indexes[kRecordIndexSlot].keyLength == kRecordIndexKeyLength;
}

int TIndexFile::ReadHeader() {
  std::vector<uint8_t> raw(kIndexPageSize);
  if (int rc = Read(0, raw.data(), raw.size())) return rc;
  if (host_.Enciphered()) ApplyCipher(raw.data(), raw.size(), kDataBlockCipher);
  TIndexHeader header;
  // The header is decoded into a local, so a wrong version or a corrupt descriptor leaves header_
  // unchanged.
  DecodeIndexHeader(raw.data(), header);
  if (header.version != kIndexVersion) return ReportError(kWrongVersion, Path());
  if (!HeaderFitsFields(header)) return ReportError(kHeaderCorrupt, host_.DataFilePath());
  header_ = header;
  headerModified_ = false;
  return kOk;
}

int TIndexFile::WriteHeader() {
  // The counter moves on every header write. A ReadDiskCounter result that differs from Counter()
  // therefore shows that the file was written since this object last read or wrote the header.
  ++header_.counter;
  std::vector<uint8_t> raw(kIndexPageSize);
  EncodeIndexHeader(header_, headerModified_, raw.data());
  if (host_.Enciphered()) ApplyCipher(raw.data(), raw.size(), kDataBlockCipher);
  if (int rc = Write(0, raw.data(), raw.size())) return rc;
  headerModified_ = false;
  return kOk;
}

int TIndexFile::ReadDiskCounter(uint32_t* counter) {
  uint8_t raw[4];
  // Only the first four bytes are read and deciphered, so a change check costs no full header
  // read.
  if (int rc = ReadHead(0, raw, sizeof raw)) return rc;
  if (host_.Enciphered()) ApplyCipher(raw, sizeof raw, kDataBlockCipher);
  *counter = GetU32(raw);
  return kOk;
}

int TIndexFile::Reload() {
  // Caches go first, so no page decoded under the old header survives the new one.
  DropCaches();
  return ReadHeader();
}

void TIndexFile::DropCaches() {
  cache_->Clear();
  ownLiveValid_ = false;
  KeysChanged();  // the pages may come back as another user left them
}

int TIndexFile::WritePages(const std::vector<TPage*>& pages) {
  std::vector<uint8_t> run;
  // Pages are taken in the given order. Offsets 4096, 8192, 12288 and 20480 become a run of three
  // and a run of one.
  for (size_t i = 0; i < pages.size();) {
    // Pages at consecutive offsets go out in one write of at most 16 pages:
    // the system caches a file in pieces as large as the writes that filled
    // it, and each later one-page write costs in proportion to its piece.
    size_t end = i + 1;
    while (end < pages.size() && end - i < kPagesPerWrite &&
           pages[end]->offset == pages[end - 1]->offset + kIndexPageSize)
      ++end;
    run.assign((end - i) * kIndexPageSize, 0);
    for (size_t p = i; p < end; ++p) {
      uint8_t* raw = run.data() + (p - i) * kIndexPageSize;
      // A page that fails to encode stops the loop; runs written before it stay written and marked
      // clean.
      if (!EncodePage(FormatOf(pages[p]->slot), *pages[p], raw)) return Corrupt();
      if (host_.Enciphered()) ApplyCipher(raw, kIndexPageSize, kDataBlockCipher);
    }
    if (int rc = Write(pages[i]->offset, run.data(), run.size())) return rc;
    // Pages are marked clean only after their run's write succeeds.
    for (size_t p = i; p < end; ++p) pages[p]->modified = false;
    i = end;
  }
  return kOk;
}

int TIndexFile::Flush(bool forceHeader) {
  // Only inserts, deletes and key changes modify pages: an edit of other
  // fields skips looking through every cached page for modified ones.
  if (pagesModified_) {
    // The header, with its new counter, is written only after every page run succeeds; a page
    // write error returns before it.
    if (int rc = WritePages(cache_->ModifiedPages())) return rc;
    pagesModified_ = false;
  }
  if (headerModified_ || forceHeader) return WriteHeader();
  return kOk;
}

void TIndexFile::TrimCaches() {
  // With the default of 1024 pages the limit is 1088, and a slot holding 1100 pages is cut back by
  // 76, oldest first.
  const size_t limit = cachedPages_ + cachedPages_ / 16;
  // Runs after every operation: no slot can be over when all are not.
  if (cache_->TotalSize() <= limit || host_.HoldsTableLock()) return;
  for (int slot = 0; slot < kIndexSlots; ++slot) {
    // Cut back only past a sixteenth more: sorting the pages by age for
    // every page read cost more than the read itself.
    if (cache_->Size(slot) <= limit) continue;
    std::vector<TPage*> pages = cache_->ByAge(slot);
    size_t excess = pages.size() - cachedPages_;
    for (TPage* page : pages) {
      if (excess == 0) break;
      // A modified page is written before it is dropped; if that write fails, the page stays and
      // the next older one is tried instead.
      if (page->modified && WritePages({page}) != kOk) continue;
      cache_->Erase(slot, page->offset);
      --excess;
    }
  }
}

void TIndexFile::ShedPages(int slot) {
  // Nothing is shed below four times the per-index allowance (4096 pages by default). Only clean
  // pages are dropped, so modified ones wait for Flush.
  if (cache_->Size(slot) <= 4 * cachedPages_ || host_.HoldsTableLock()) return;
  for (TPage* page : cache_->ByAge(slot))
    if (!page->modified) cache_->Erase(slot, page->offset);
}

// ---- Pages ----

TKeySpec TIndexFile::SpecOf(int slot) const {
  // Built afresh on every call from the descriptor, the host's fields and locale, so each BuildKey
  // and CompareKeys pays for it.
  return MakeKeySpec(header_.indexes[slot], slot, host_.Fields(), host_.Locale());
}

TPageFormat TIndexFile::FormatOf(int slot) const {
  TPageFormat format;
  format.keyLength = header_.indexes[slot].keyLength;
  // Record index pages are never compressed, whatever its descriptor holds.
  format.compression = slot == kRecordIndexSlot ? uint8_t(kCompressNone) : header_.indexes[slot].compression;
  format.suffixLength = SpecOf(slot).SuffixLength();
  return format;
}

int TIndexFile::FetchPage(int slot, uint32_t offset, TPage** page) {
  // An offset must be page-aligned, past the header page and below endOffset; anything else is
  // corruption, checked before the cache is consulted.
  if (offset < kIndexPageSize || offset % kIndexPageSize || offset >= header_.endOffset) return Corrupt();
  if ((*page = cache_->Find(slot, offset))) return kOk;
  if (int rc = host_.BeforeDiskRead()) return rc;  // kRestart: every cache is gone
  std::vector<uint8_t> raw(kIndexPageSize);
  if (int rc = Read(offset, raw.data(), raw.size())) return rc;
  // Counts disk reads only; cache hits do not move it.
  ++pagesRead_;
  if (host_.Enciphered()) ApplyCipher(raw.data(), raw.size(), kDataBlockCipher);
  auto fresh = std::make_unique<TPage>();
  fresh->slot = slot;
  fresh->offset = offset;
  // A page that fails to decode is never cached.
  if (!DecodePage(FormatOf(slot), raw.data(), *fresh)) return Corrupt();
  *page = cache_->Insert(std::move(fresh));
  return kOk;
}

int TIndexFile::ReadPage(int slot, uint32_t offset, const TPage** page) {
  TPage* found = nullptr;
  // On kRestart FetchPage is tried again, up to 64 times, and the cache is trimmed afterwards. On
  // error *page is null.
  int rc = Retrying([&] { return FetchPage(slot, offset, &found); });
  *page = found;
  return rc;
}

int TIndexFile::AllocatePage(int slot, uint8_t type, TPage** page) {
  TIndexDescriptor& desc = header_.indexes[slot];
  // The free list is linked through each free page's next field, so taking the head exposes the
  // following free page.
  if (desc.freeHead) {
    if (int rc = FetchPage(slot, desc.freeHead, page)) return rc;
    desc.freeHead = (*page)->next;
  } else {
    // Checked in 64 bits, so endOffset plus a page cannot wrap before it is compared.
    if (uint64_t(header_.endOffset) + kIndexPageSize > kMaxIndexFileOffset)
      return ReportError(kFileFull, host_.DataFilePath());
    auto fresh = std::make_unique<TPage>();
    fresh->slot = slot;
    fresh->offset = header_.endOffset;
    header_.endOffset += kIndexPageSize;
    *page = cache_->Insert(std::move(fresh));
  }
  // Both paths end with an empty, unlinked page. The header is marked modified because either
  // freeHead or endOffset changed.
  TPage* p = *page;
  p->type = type;
  p->prev = p->next = 0;
  p->entries.clear();
  p->storedBytes = TPage::kUnknownSize;
  p->modified = true;
  pagesModified_ = true;
  headerModified_ = true;
  return kOk;
}

// The page goes to the front of its slot's free list and stays cached, to be written on the next
// flush.
void TIndexFile::FreePage(TPage* page) {
  TIndexDescriptor& desc = header_.indexes[page->slot];
  page->entries.clear();
  page->storedBytes = TPage::kUnknownSize;
  page->type = kPageRoot;
  page->prev = 0;
  page->next = desc.freeHead;
  page->modified = true;
  pagesModified_ = true;
  desc.freeHead = page->offset;
  headerModified_ = true;
}

// ---- Keys ----

size_t TIndexFile::BuildKey(int slot, const uint8_t* image, uint32_t recordNumber, uint8_t* key,
                            int fieldCount) const {
  return BuildIndexKey(SpecOf(slot), image, recordNumber, key, fieldCount);
}

int TIndexFile::CompareKeys(int slot, const uint8_t* a, const uint8_t* b, size_t length) const {
  return CompareIndexKeys(SpecOf(slot), a, b, length);
}

// ---- Record operations ----

int TIndexFile::ForEachIndex(const std::function<int(int slot)>& action) const {
  // Runs slot 0 through secondaryCount in order, skipping unused slots and stopping at the first
  // nonzero result. The record index slot is never visited, so callers handle it themselves.
  for (int slot = 0; slot <= header_.secondaryCount && slot < kRecordIndexSlot; ++slot)
    if (IndexInUse(slot))
      if (int rc = action(slot)) return rc;
  return kOk;
}

int TIndexFile::CheckUnique(const uint8_t* newImage) { return CheckUniqueChanged(nullptr, newImage, 0); }

// Only slot 0 and unique secondaries are checked. With an old image, an index whose key did not
// change is skipped, because the record already owns that key. CheckUnique passes no old image and
// record 0. Nothing is modified, and the whole pass restarts on kRestart.
int TIndexFile::CheckUniqueChanged(const uint8_t* oldImage, const uint8_t* newImage, uint32_t recordNumber) {
  return Retrying([&] {
    return ForEachIndex([&](int slot) {
      if (slot != 0 && !header_.indexes[slot].unique) return int(kOk);
      const uint16_t k = KeyLength(slot);
      std::vector<uint8_t> key(k), old(k);
      BuildKey(slot, newImage, recordNumber, key.data());
      if (oldImage) {
        BuildKey(slot, oldImage, recordNumber, old.data());
        if (old == key) return int(kOk);
      }
      TIndexTree tree(*this, slot);
      bool found = false;
      if (int rc = tree.Contains(key.data(), k, &found)) return rc;
      return found ? ReportError(kDuplicateKey, host_.DataFilePath(), "", IndexErrorName(slot)) : int(kOk);
    });
  });
}

// One insert can split every level and add a root, so each index may need height + 1 new pages.
// Heights 2 and 3 need 7 pages past endOffset. A slot with free pages counts none.
int TIndexFile::EnsureRoomForKeys() {
  uint64_t pages = 0;
  auto count = [&](int slot) {
    if (header_.indexes[slot].freeHead) return int(kOk);  // splits there take freed pages first
    int height = 0;
    if (int rc = TIndexTree(*this, slot).Height(&height)) return rc;
    pages += height + 1;
    return int(kOk);
  };
  int rc = ForEachIndex(count);
  if (rc == kOk && HasPrimary()) rc = count(kRecordIndexSlot);
  if (rc) return rc;
  if (header_.endOffset + pages * kIndexPageSize > kMaxIndexFileOffset)
    return ReportError(kFileFull, host_.DataFilePath());
  return kOk;
}

int TIndexFile::InsertRecord(uint32_t recordNumber, const uint8_t* image) {
  // Set before any tree changes, so Flush looks for modified pages even if a later step fails part
  // way.
  pagesModified_ = true;
  int rc = EnsureRoomForKeys();
  if (rc == kOk) rc = ForEachIndex([&](int slot) {
    std::vector<uint8_t> key(KeyLength(slot));
    BuildKey(slot, image, recordNumber, key.data());
    return TIndexTree(*this, slot).Insert(key.data(), recordNumber);
  });
  // The record index holds a live key or a deleted key per record number; insertion replaces a
  // deleted key if present with the live one.
  if (rc == kOk && HasPrimary()) {
    // A reused slot has its deleted key; a new slot has none yet.
    TIndexTree records(*this, kRecordIndexSlot);
    uint8_t key[kRecordIndexKeyLength];
    BuildRecordIndexKey(true, recordNumber, key);
    bool found = false;
    rc = records.Contains(key, sizeof key, &found);
    if (rc == kOk && found) rc = records.Remove(key);
    BuildRecordIndexKey(false, recordNumber, key);
    if (rc == kOk) rc = records.Insert(key, recordNumber);
  }
  if (rc == kOk) {
    // The count moves only when every index took its key.
    ++header_.recordCount;
    headerModified_ = true;
    if (ownLiveValid_) {
      // Grown first, since recordNumber may exceed the host's current slot count.
      ownLive_.Resize(std::max(host_.SlotCount(), recordNumber));
      ownLive_.Set(recordNumber);
    }
  }
  // Changes run inside the write lock, where the host never restarts; a
  // restart here would leave changes half applied, so it is an error.
  if (rc == kRestart) rc = Corrupt();
  TrimCaches();
  return rc;
}

int TIndexFile::ModifyRecord(uint32_t recordNumber, const uint8_t* oldImage, const uint8_t* newImage) {
  int rc = EnsureRoomForKeys();
  // Only indexes whose key changed are touched. The record index is left alone, because the record
  // number stays the same.
  if (rc == kOk) rc = ForEachIndex([&](int slot) {
    const uint16_t k = KeyLength(slot);
    std::vector<uint8_t> old(k), key(k);
    BuildKey(slot, oldImage, recordNumber, old.data());
    BuildKey(slot, newImage, recordNumber, key.data());
    if (old == key) return int(kOk);
    pagesModified_ = true;
    TIndexTree tree(*this, slot);
    if (int rc = tree.Remove(old.data())) return rc;
    return tree.Insert(key.data(), recordNumber);
  });
  // Changes run inside the write lock, where the host never restarts; a
  // restart here would leave changes half applied, so it is an error.
  if (rc == kRestart) rc = Corrupt();
  TrimCaches();
  return rc;
}

int TIndexFile::DeleteRecord(uint32_t recordNumber, const uint8_t* image) {
  pagesModified_ = true;
  // Every index loses the record's key, and the record index then swaps the live key for the
  // deleted key, the reverse of InsertRecord.
  int rc = ForEachIndex([&](int slot) {
    std::vector<uint8_t> key(KeyLength(slot));
    BuildKey(slot, image, recordNumber, key.data());
    return TIndexTree(*this, slot).Remove(key.data());
  });
  if (rc == kOk && HasPrimary()) {
    TIndexTree records(*this, kRecordIndexSlot);
    uint8_t key[kRecordIndexKeyLength];
    BuildRecordIndexKey(false, recordNumber, key);
    rc = records.Remove(key);
    BuildRecordIndexKey(true, recordNumber, key);
    if (rc == kOk) rc = records.Insert(key, recordNumber);
  }
  if (rc == kOk) {
    // Guarded so a count already at zero does not wrap.
    if (header_.recordCount) --header_.recordCount;
    headerModified_ = true;
    if (ownLiveValid_) ownLive_.Clear(recordNumber);
  }
  // Changes run inside the write lock, where the host never restarts; a
  // restart here would leave changes half applied, so it is an error.
  if (rc == kRestart) rc = Corrupt();
  TrimCaches();
  return rc;
}

int TIndexFile::Empty() {
  // With every root and free list cleared and endOffset back at one page, each later allocation
  // appends right after the header. The header is written at once, with its counter incremented.
  if (int rc = Write(kIndexPageSize, nullptr, 0)) return rc;
  for (auto& desc : header_.indexes) desc.root = desc.freeHead = 0;
  header_.endOffset = kIndexPageSize;
  header_.recordCount = 0;
  headerModified_ = true;
  DropCaches();
  cursor_ = Cursor{};
  return WriteHeader();
}

}  // namespace isam
