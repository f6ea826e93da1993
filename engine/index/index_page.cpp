/*
 * Converts index pages between the unpacked TPage and the fixed-size page image, and caches
 * unpacked pages per slot. PackingOf decides, for each compressed leaf entry, how many leading
 * bytes it shares with the previous key and how many zero bytes before the suffix it drops.
 * StoredEntryBytes and StoredLeafBytes add up those sizes, and PageFits compares them with the
 * entry area. EncodePage writes that packing, and DecodePage reverses it from the key it rebuilt
 * just before. TPageCache keys pages by slot and offset and stamps every Find and Insert from one
 * counter, so ByAge lists pages least recently used first.
 */
#include "engine/index/index_page.h"

#include <algorithm>
#include <cstring>

#include "engine/file/le.h"

namespace isam {
namespace {

// Length of the shared leading run of a and b within the first limit bytes; both strings must hold
// at least limit bytes. For example, "ABCD" against "ABXD" with limit 4 gives 2.
size_t CommonPrefix(const std::string& a, const std::string& b, size_t limit) {
  const char* pa = a.data();
  return size_t(std::mismatch(pa, pa + limit, b.data()).first - pa);
}

// Counts zero bytes at the end of key[from, to) but stops at from, so the count never overlaps a
// prefix ending there; "AB\0\0" with from 0 and to 4 gives 2.
size_t TrailingZeros(const std::string& key, size_t from, size_t to) {
  const char* p = key.data();
  size_t n = 0;
  while (to > from + n && p[to - 1 - n] == 0) ++n;
  return n;
}

// How one compressed leaf entry is stored: p leading bytes shared with the
// previous key, t zero bytes dropped before the suffix.
struct Packing {
  size_t p = 0;
  size_t t = 0;
  size_t header = 0;  // bytes of the p/t fields
};

// Leading mode compares the whole key, so p may reach into the suffix. Trailing mode counts zeros
// only in the body, so the suffix is kept. Both mode keeps p within the body, counts t from p so
// that p + t never passes body, and caps each at 255 because each is stored in one byte. With no
// previous key p stays 0, and without compression header is 0.
Packing PackingOf(const TPageFormat& format, const std::string* previous, const std::string& key) {
  const size_t k = format.keyLength;
  const size_t body = k - format.suffixLength;
  Packing pack;
  switch (format.compression) {
    case kCompressLeading:
      pack.p = previous ? CommonPrefix(*previous, key, k) : 0;
      pack.header = 2;
      break;
    case kCompressTrailing:
      pack.t = TrailingZeros(key, 0, body);
      pack.header = 2;
      break;
    case kCompressBoth:
      pack.p = previous ? std::min<size_t>(CommonPrefix(*previous, key, body), 255) : 0;
      pack.t = std::min<size_t>(TrailingZeros(key, pack.p, body), 255);
      pack.header = 2;
      break;
    default: break;
  }
  return pack;
}

}  // namespace

// A leaf holds one key per entry; an internal page adds the subtree counts stored in its entries.
uint32_t TPage::KeyCount() const {
  if (IsLeaf()) return static_cast<uint32_t>(entries.size());
  uint32_t total = 0;
  for (const auto& e : entries) total += e.count;
  return total;
}

// Header, then the kept key bytes, then a 4-byte record number. With key length 10 in both mode, p
// 3 and t 2 give 2 + 10 - 3 - 2 + 4 = 11; uncompressed, header 0 gives k + 4.
size_t StoredEntryBytes(const TPageFormat& format, const std::string* previous, const std::string& key) {
  Packing pack = PackingOf(format, previous, key);
  return pack.header + format.keyLength - pack.p - pack.t + 4;
}

// The first entry has no previous key, so it never gets leading compression.
size_t StoredLeafBytes(const TPageFormat& format, const std::vector<TIndexEntry>& entries) {
  size_t total = 0;
  for (size_t i = 0; i < entries.size(); ++i)
    total += StoredEntryBytes(format, i ? &entries[i - 1].key : nullptr, entries[i].key);
  return total;
}

// Uncompressed entries have a fixed size, so a count limit is enough. Compressed leaves are
// measured in bytes, and the sum is cached in the mutable storedBytes until a change resets it to
// kUnknownSize.
bool PageFits(const TPageFormat& format, const TPage& page) {
  if (!page.IsLeaf()) return page.entries.size() <= InternalCapacity(format.keyLength);
  if (!format.CompressedLeaves()) return page.entries.size() <= LeafCapacity(format.keyLength);
  if (page.storedBytes == TPage::kUnknownSize) page.storedBytes = StoredLeafBytes(format, page.entries);
  return page.storedBytes <= kPageEntryBytes;
}

// Zeroing the whole image first leaves the unused tail zero, and byte 11 stays 0 for uncompressed
// pages; raw must hold kIndexPageSize bytes.
bool EncodePage(const TPageFormat& format, const TPage& page, uint8_t* raw) {
  if (!PageFits(format, page)) return false;
  std::memset(raw, 0, kIndexPageSize);
  raw[0] = page.type;
  PutU16(raw + 1, static_cast<uint16_t>(page.entries.size()));
  PutU32(raw + 3, page.prev);
  PutU32(raw + 7, page.next);
  const size_t k = format.keyLength;
  uint8_t* at = raw + kPageEntriesAt;
  if (!page.IsLeaf() || !format.CompressedLeaves()) {
    for (const auto& e : page.entries) {
      std::memcpy(at, e.key.data(), k);
      PutU32(at + k, e.pointer);
      at += k + 4;
      if (!page.IsLeaf()) {
        PutU32(at, e.count);
        at += 4;
      }
    }
    return true;
  }
  const size_t body = k - format.suffixLength;
  for (size_t i = 0; i < page.entries.size(); ++i) {
    const auto& e = page.entries[i];
    Packing pack = PackingOf(format, i ? &page.entries[i - 1].key : nullptr, e.key);
    // Leading and trailing modes store their single count as a u16, while both mode stores p and t
    // in one byte each, which the 255 cap keeps in range.
    switch (format.compression) {
      case kCompressLeading: PutU16(at, static_cast<uint16_t>(pack.p)); break;
      case kCompressTrailing: PutU16(at, static_cast<uint16_t>(pack.t)); break;
      default:
        at[0] = static_cast<uint8_t>(pack.p);
        at[1] = static_cast<uint8_t>(pack.t);
        break;
    }
    at += pack.header;
    // Bytes kept: [p, body - t) then the suffix [body, k).
    size_t keptBody = body - pack.t - std::min(pack.p, body - pack.t);
    std::memcpy(at, e.key.data() + std::min(pack.p, body), keptBody);
    at += keptBody;
    if (pack.p <= body) {
      std::memcpy(at, e.key.data() + body, k - body);
      at += k - body;
    } else {  // leading bytes reach into the suffix (leading compression only)
      std::memcpy(at, e.key.data() + pack.p, k - pack.p);
      at += k - pack.p;
    }
    PutU32(at, e.pointer);
    at += 4;
  }
  // Records the entry length, so DecodePage can check that its walk ends exactly there.
  PutU16(raw + 11, static_cast<uint16_t>(at - (raw + kPageEntriesAt)));
  return true;
}

bool DecodePage(const TPageFormat& format, const uint8_t* raw, TPage& page) {
  // Reset first, so a failed decode never leaves a stale size behind.
  page.storedBytes = TPage::kUnknownSize;
  page.type = raw[0];
  page.prev = GetU32(raw + 3);
  page.next = GetU32(raw + 7);
  page.entries.clear();
  if (page.type > kPageRootLeaf) return false;
  const size_t count = GetU16(raw + 1);
  const size_t k = format.keyLength;
  const uint8_t* at = raw + kPageEntriesAt;
  const uint8_t* end = raw + kIndexPageSize;
  page.entries.resize(count);
  if (!page.IsLeaf() || !format.CompressedLeaves()) {
    const size_t entrySize = k + (page.IsLeaf() ? 4 : 8);
    // Fixed entries are k + 4 bytes in a leaf and k + 8 in an internal page, so this check keeps
    // every read inside the page.
    if (count * entrySize > kPageEntryBytes) return false;
    for (auto& e : page.entries) {
      e.key.assign(reinterpret_cast<const char*>(at), k);
      e.pointer = GetU32(at + k);
      if (!page.IsLeaf()) e.count = GetU32(at + k + 4);
      at += entrySize;
    }
    return true;
  }
  const size_t body = k - format.suffixLength;
  // Holds the last rebuilt key, which supplies the p leading bytes of the next entry.
  std::string previous(k, '\0');
  for (auto& e : page.entries) {
    size_t p = 0, t = 0;
    if (end - at < 2) return false;
    switch (format.compression) {
      case kCompressLeading: p = GetU16(at); break;
      case kCompressTrailing: t = GetU16(at); break;
      default:
        p = at[0];
        t = at[1];
        break;
    }
    at += 2;
    // Rejects counts that PackingOf cannot produce before any copy. p may not exceed the key
    // length, t may not exceed the body, and outside leading mode p + t must fit in the body.
    if (p > k || t > body || (format.compression == kCompressBoth && p + t > body)) return false;
    if (format.compression != kCompressLeading && p + t > body) return false;
    // Starting from a zeroed key means the t dropped bytes come back as zeros.
    e.key.assign(k, '\0');
    std::memcpy(e.key.data(), previous.data(), p);
    size_t stored = k - p - t;
    // The k - p - t stored key bytes and the 4-byte record number must lie inside the page.
    if (static_cast<size_t>(end - at) < stored + 4) return false;
    if (p <= body) {
      size_t keptBody = body - t - p;
      std::memcpy(e.key.data() + p, at, keptBody);
      std::memcpy(e.key.data() + body, at + keptBody, k - body);
    } else {
      std::memcpy(e.key.data() + p, at, k - p);
    }
    at += stored;
    e.pointer = GetU32(at);
    at += 4;
    previous = e.key;
  }
  page.storedBytes = static_cast<size_t>(at - (raw + kPageEntriesAt));
  // Fails when the decoded length disagrees with the u16 at byte 11; on success storedBytes is
  // already set for PageFits.
  return page.storedBytes == GetU16(raw + 11);
}

// A hit refreshes lastUse from the shared clock; a miss returns null and changes nothing.
TPage* TPageCache::Find(int slot, uint32_t offset) {
  auto& map = slots_[slot];
  auto it = map.find(offset);
  if (it == map.end()) return nullptr;
  it->second->lastUse = ++clock_;
  return it->second.get();
}

// The page's own slot and offset are its key. The offset is read before the move, an existing page
// at that offset is replaced and destroyed, and total_ grows only when the offset was new.
TPage* TPageCache::Insert(std::unique_ptr<TPage> page) {
  page->lastUse = ++clock_;
  TPage* raw = page.get();
  auto& map = slots_[page->slot];
  const uint32_t offset = page->offset;
  if (map.insert_or_assign(offset, std::move(page)).second) ++total_;
  return raw;
}

// erase returns 0 or 1, so total_ drops only when the page was present.
void TPageCache::Erase(int slot, uint32_t offset) { total_ -= slots_[slot].erase(offset); }

void TPageCache::Clear() {
  for (auto& map : slots_) map.clear();
  total_ = 0;
}

// Collects pages from every slot and sorts them by offset alone, ignoring the slot.
std::vector<TPage*> TPageCache::ModifiedPages() const {
  std::vector<TPage*> pages;
  for (const auto& map : slots_)
    for (const auto& [offset, page] : map)
      if (page->modified) pages.push_back(page.get());
  std::sort(pages.begin(), pages.end(), [](const TPage* a, const TPage* b) { return a->offset < b->offset; });
  return pages;
}

std::vector<TPage*> TPageCache::ByAge(int slot) const {
  std::vector<TPage*> pages;
  for (const auto& [offset, page] : slots_[slot]) pages.push_back(page.get());
  // Oldest stamp first, so trimming can take pages from the front.
  std::sort(pages.begin(), pages.end(), [](const TPage* a, const TPage* b) { return a->lastUse < b->lastUse; });
  return pages;
}

}  // namespace isam
