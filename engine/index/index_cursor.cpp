// The cursor over the current index: moves by key, positions from subtree
// counts, ranges, and physical record order.
#include <algorithm>
#include <cstring>

#include "engine/file/error_codes.h"
#include "engine/file/file_session.h"
#include "engine/file/le.h"
#include "engine/index/index_file.h"
#include "engine/index/index_tree.h"

namespace isam {
namespace {

// Lets a key kept in a std::string be passed to the tree as bytes.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace

// An unusable slot falls back to slot 0. Physical order is kept as chosen, and so is slot 0 when
// the header says there is no primary index. Each change clears the range, the cached bounds and
// the cursor, so the next move starts before the first key.
int TIndexFile::SelectIndex(int slot) {
  if (slot != kPhysicalOrder && !(slot == 0 && header_.noPrimary) && !IndexInUse(slot)) slot = 0;
  if (slot == kRecordIndexSlot) slot = 0;
  slot_ = slot;
  range_ = Range{};
  bounds_ = Bounds{};
  cursor_ = Cursor{};
  return kOk;
}

int TIndexFile::SelectIndexByName(std::string_view name) {
  int slot = FindIndex(name);
  // An unknown name selects slot 0.
  return SelectIndex(slot < 0 ? 0 : slot);
}

void TIndexFile::BeforeFirst() { cursor_ = Cursor{}; }

void TIndexFile::AfterLast() {
  cursor_ = Cursor{};
  cursor_.state = CursorState::kAfterLast;
}

// Running off forward leaves the cursor after the last key with kEndOfFile; running off backward
// leaves it before the first with kBeginningOfFile. The record is 0 either way.
int TIndexFile::OffTheEnd(bool forward, uint32_t* record) {
  cursor_ = Cursor{};
  cursor_.state = forward ? CursorState::kAfterLast : CursorState::kBeforeFirst;
  *record = 0;
  return forward ? kEndOfFile : kBeginningOfFile;
}

// The kept leaf place and 1-based position are trusted later only while keyStamp_ still equals the
// stamp saved here.
int TIndexFile::SetOnEntry(const TIndexEntry& entry, const TLeafPlace& place, uint32_t position,
                           uint32_t* record) {
  cursor_.state = CursorState::kOnKey;
  cursor_.key = entry.key;
  cursor_.record = entry.pointer;
  cursor_.place = place;
  cursor_.position = position;
  cursor_.stamp = keyStamp_;
  *record = entry.pointer;
  return kOk;
}

// The leaf is fetched again and the stamp checked after the fetch, because the fetch itself can
// move it. A failed check zeroes the cursor's stamp.
int TIndexFile::KeptPlace(TIndexTree& tree, bool* kept) {
  *kept = false;
  if (cursor_.state != CursorState::kOnKey || cursor_.stamp != keyStamp_) return kOk;
  TPage* page;
  if (int rc = FetchPage(slot_, cursor_.place.leaf, &page)) return rc;
  // A fetch that found another user's change dropped the caches and moved
  // the stamp; the leaf must still hold the key where it was kept.
  *kept = cursor_.stamp == keyStamp_ && page->IsLeaf() && cursor_.place.index < page->entries.size() &&
          tree.Compare(page->entries[cursor_.place.index].key, Bytes(cursor_.key), tree.KeyLength()) == 0;
  if (!*kept) cursor_.stamp = 0;
  return kOk;
}

// With the place kept, a current key at position 5 gives 5 when orEqual is set and 4 otherwise;
// without it, the tree counts by key.
int TIndexFile::CountBelowCurrent(TIndexTree& tree, bool orEqual, uint32_t* count) {
  bool kept = false;
  if (int rc = KeptPlace(tree, &kept)) return rc;
  // Keys are unique within an index (non-unique ones end in the record
  // number), so the kept position counts the keys up to and with this one.
  if (kept) {
    *count = orEqual ? cursor_.position : cursor_.position - 1;
    return kOk;
  }
  return tree.CountBelow(Bytes(cursor_.key), tree.KeyLength(), orEqual, count);
}

// Bounds are 1-based positions in the whole index. Example: with keys 10, 20, 30, 40, a low of 20
// gives first 2 (one key below) and a high of 30 gives last 3 (three keys at or below). An empty
// range leaves last below first.
int TIndexFile::RangeBounds(TIndexTree& tree, uint32_t* first, uint32_t* last) {
  if (bounds_.stamp == keyStamp_) {
    *first = bounds_.first;
    *last = bounds_.last;
    return kOk;
  }
  const uint16_t k = tree.KeyLength();
  *first = 1;
  if (int rc = tree.Total(last)) return rc;
  if (range_.active) {
    if (!range_.low.empty()) {
      uint32_t below;
      if (int rc = tree.CountBelow(Bytes(range_.low), k, false, &below)) return rc;
      *first = below + 1;
    }
    if (!range_.high.empty()) {
      if (int rc = tree.CountBelow(Bytes(range_.high), k, true, last)) return rc;
    }
  }
  // A fetch above may have found another user's change: keep the bounds
  // only when they were counted under the stamp they are kept with.
  bounds_ = Bounds{keyStamp_, *first, *last};
  return kOk;
}

// Positions outside the range, or 0, run off in the direction of travel.
int TIndexFile::SeekVisible(TIndexTree& tree, uint32_t position, bool forward, uint32_t first,
                            uint32_t last, uint32_t* record) {
  if (position < first || position > last || position == 0) return OffTheEnd(forward, record);
  TIndexTree::Place place;
  const TIndexEntry* entry;
  if (int rc = tree.AtPosition(position, &place, &entry)) return rc;
  return WalkVisible(tree, place, entry, position, forward, first, last, record);
}

int TIndexFile::WalkVisible(TIndexTree& tree, TLeafPlace place, const TIndexEntry* entry, uint32_t position,
                            bool forward, uint32_t first, uint32_t last, uint32_t* record) {
  // Keys whose record is not visible are passed over, with the position tracking each step.
  while (!Visible(entry->pointer)) {
    position = forward ? position + 1 : position - 1;
    if (position < first || position > last) return OffTheEnd(forward, record);
    if (int rc = tree.Step(&place, forward, &entry)) return rc;
    // A missing entry inside the counted bounds means the tree and its counts disagree.
    if (!entry) return Corrupt();
  }
  return SetOnEntry(*entry, place, position, record);
}

int TIndexFile::SeekKeyVisible(TIndexTree& tree, const uint8_t* key, size_t length, bool orEqual,
                               uint32_t first, uint32_t last, uint32_t* record) {
  TIndexTree::Place place;
  uint32_t below;
  const TIndexEntry* entry;
  if (int rc = tree.Locate(key, length, orEqual, &place, &below, &entry)) return rc;
  // Locate reports the keys below the found one, so the found key's position is one more.
  const uint32_t position = below + 1;
  // A key sorting before the range starts at the range's first visible key.
  if (position < first) return SeekVisible(tree, first, true, first, last, record);
  if (position > last) return OffTheEnd(true, record);
  if (!entry) return Corrupt();
  return WalkVisible(tree, place, entry, position, true, first, last, record);
}

// Steps from the kept leaf place instead of descending the tree again.
int TIndexFile::StepVisible(TIndexTree& tree, bool forward, uint32_t first, uint32_t last, uint32_t* record) {
  const uint32_t position = forward ? cursor_.position + 1 : cursor_.position - 1;
  if (position < first || position > last) return OffTheEnd(forward, record);
  TLeafPlace place = cursor_.place;
  const TIndexEntry* entry;
  if (int rc = tree.Step(&place, forward, &entry)) return rc;
  if (!entry) return Corrupt();
  return WalkVisible(tree, place, entry, position, forward, first, last, record);
}

// Collects up to max visible records beyond the current one without moving the cursor. Errors stop
// the scan quietly: the session's last error is saved and restored, and the records already
// gathered stay.
void TIndexFile::PeekAhead(bool forward, uint32_t max, std::vector<uint32_t>* records) {
  records->clear();
  if (max == 0 || cursor_.state != CursorState::kOnKey || PhysicalOrder()) return;
  TFileSession* session = CurrentFileSession();
  const ErrorContext saved = session ? session->lastError : ErrorContext{};
  TIndexTree tree(*this, slot_);
  uint32_t first, last;
  bool kept = false;
  int rc = RangeBounds(tree, &first, &last);
  if (rc == kOk) rc = KeptPlace(tree, &kept);
  TIndexTree::Place place;
  const TIndexEntry* entry = nullptr;
  uint32_t position = 0;
  if (rc == kOk && kept) {
    place = cursor_.place;
    position = cursor_.position;
    rc = tree.Step(&place, forward, &entry);
    position = forward ? position + 1 : position - 1;
  } else if (rc == kOk) {
    uint32_t below;
    // When the place is not kept, the counts still find the neighbours even if the current key is
    // gone. With the key at position 5, forward counts keys at or below it (5) and looks at 6;
    // backward counts keys below it (4) and looks at 4.
    rc = tree.CountBelow(Bytes(cursor_.key), tree.KeyLength(), forward, &below);
    // The position after the current key (forward) or before it.
    position = forward ? below + 1 : below;
    if (rc == kOk && position >= first && position <= last && position != 0)
      rc = tree.AtPosition(position, &place, &entry);
  }
  while (rc == kOk && entry && records->size() < max) {
    if (position < first || position > last || position == 0) break;
    if (Visible(entry->pointer)) records->push_back(entry->pointer);
    position = forward ? position + 1 : position - 1;
    if (position < first || position > last) break;
    rc = tree.Step(&place, forward, &entry);
  }
  if (session) session->lastError = saved;
}

int TIndexFile::IndexMove(Move how, int64_t n, uint32_t* record) {
  *record = 0;
  TIndexTree tree(*this, slot_);
  uint32_t first, last;
  if (int rc = RangeBounds(tree, &first, &last)) return rc;
  const bool onKey = cursor_.state == CursorState::kOnKey;
  bool kept = false;
  // Only the moves that step from the current place need to know whether it is still valid.
  if (onKey && (how == Move::kNext || how == Move::kPrior)) {
    if (int rc = KeptPlace(tree, &kept)) return rc;
  }
  uint32_t count = 0;
  switch (how) {
    case Move::kFirst: return SeekVisible(tree, first, true, first, last, record);
    case Move::kLast: return SeekVisible(tree, last, false, first, last, record);
    case Move::kNext:
      if (AtEnd()) return OffTheEnd(true, record);
      // Off a key but not at the end means before the first, so Next lands on the first visible
      // key.
      if (!onKey) return SeekVisible(tree, first, true, first, last, record);
      if (kept) return StepVisible(tree, true, first, last, record);
      // The current key may have gone (deleted by this or another user):
      // the first key after where it was.
      return SeekKeyVisible(tree, Bytes(cursor_.key), tree.KeyLength(), true, first, last, record);
    case Move::kPrior:
      if (AtStart()) return OffTheEnd(false, record);
      if (!onKey) return SeekVisible(tree, last, false, first, last, record);
      if (kept) return StepVisible(tree, false, first, last, record);
      // With the current key gone, the keys below it end at the one before it, clamped to the
      // range's end.
      if (int rc = tree.CountBelow(Bytes(cursor_.key), tree.KeyLength(), false, &count)) return rc;
      return SeekVisible(tree, std::min(count, last), false, first, last, record);
    case Move::kTo: {
      if (n <= 0) return OffTheEnd(false, record);
      // n counts from the range's start: first 5 and n 2 give index position 6.
      int64_t position = int64_t(first) + n - 1;
      if (position > int64_t(last)) return OffTheEnd(true, record);
      int rc = SeekVisible(tree, uint32_t(position), true, first, last, record);
      // Hidden records may leave nothing visible from the target on; the nearest visible record
      // before it is taken instead.
      if (rc == kEndOfFile && UsesBitmaps())
        rc = SeekVisible(tree, uint32_t(position), false, first, last, record);
      return rc;
    }
    case Move::kBy: {
      // A zero move reports the current record, or which end the cursor is off.
      if (n == 0) {
        if (onKey) *record = cursor_.record;
        return onKey ? kOk : AtEnd() ? kEndOfFile : kBeginningOfFile;
      }
      const bool forward = n > 0;
      // Position arithmetic would count hidden keys, so each step is a separate Next or Prior.
      if (UsesBitmaps()) {
        // Only visible records count as steps; hidden keys are passed over.
        for (int64_t steps = forward ? n : -n; steps > 0; --steps)
          if (int rc = IndexMove(forward ? Move::kNext : Move::kPrior, 0, record)) return rc;
        return kOk;
      }
      int64_t target;
      if (forward) {
        if (AtEnd()) return OffTheEnd(true, record);
        if (!onKey) {
          // From before the first, n 1 lands on first.
          target = int64_t(first) + n - 1;
        } else {
          if (int rc = CountBelowCurrent(tree, true, &count)) return rc;
          // The count includes the current key: at position 4, n 3 targets 7.
          target = int64_t(count) + n;
        }
        if (target > int64_t(last)) return OffTheEnd(true, record);
        target = std::max<int64_t>(target, first);
      } else {
        if (AtStart()) return OffTheEnd(false, record);
        if (!onKey) {
          // From after the last, n -1 lands on last.
          target = int64_t(last) + n + 1;
        } else {
          if (int rc = CountBelowCurrent(tree, false, &count)) return rc;
          // The count below plus one is the current position: at 7, n -2 targets 5.
          target = int64_t(count) + 1 + n;
        }
        if (target < int64_t(first)) return OffTheEnd(false, record);
        target = std::min<int64_t>(target, last);
      }
      return SeekVisible(tree, uint32_t(target), forward, first, last, record);
    }
  }
  return kOk;
}

// The visible bitmap wins when set; otherwise a bitmap of live records is built on first use and
// reused while ownLiveValid_ stays true.
int TIndexFile::PhysicalSet(const TRecordBitmap** set) {
  if (visible_) {
    *set = visible_;
    return kOk;
  }
  if (!ownLiveValid_) {
    if (int rc = BuildLiveBitmap(ownLive_)) return rc;
    ownLiveValid_ = true;
  }
  *set = &ownLive_;
  return kOk;
}

int TIndexFile::PhysicalMove(Move how, int64_t n, uint32_t* record) {
  *record = 0;
  const TRecordBitmap* set;
  if (int rc = PhysicalSet(&set)) return rc;
  // Physical positions are record numbers, so the cursor keeps no key and a zero stamp.
  auto land = [&](uint32_t found, bool forward) {
    if (!found) return OffTheEnd(forward, record);
    cursor_.state = CursorState::kOnKey;
    cursor_.record = found;
    cursor_.stamp = 0;
    cursor_.key.clear();
    *record = found;
    return int(kOk);
  };
  const bool onKey = cursor_.state == CursorState::kOnKey;
  switch (how) {
    // Starting at 0 searches from before the first set slot for NextSet and, as Last uses it, from
    // past the last for PrevSet.
    case Move::kFirst: return land(set->NextSet(0), true);
    case Move::kLast: return land(set->PrevSet(0), false);
    case Move::kNext:
      if (AtEnd()) return OffTheEnd(true, record);
      return land(set->NextSet(onKey ? cursor_.record : 0), true);
    case Move::kPrior:
      if (AtStart()) return OffTheEnd(false, record);
      return land(onKey ? set->PrevSet(cursor_.record) : set->PrevSet(0), false);
    case Move::kTo: {
      if (n <= 0) return OffTheEnd(false, record);
      if (n > int64_t(set->slots())) return OffTheEnd(true, record);
      uint32_t at = uint32_t(n);
      // n is a record number: a missing record moves to the next live one, or to the previous one
      // when none follows.
      if (set->Test(at)) return land(at, true);
      uint32_t found = set->NextSet(at);
      return land(found ? found : set->PrevSet(at), true);
    }
    case Move::kBy: {
      if (n == 0) {
        if (onKey) *record = cursor_.record;
        return onKey ? kOk : AtEnd() ? kEndOfFile : kBeginningOfFile;
      }
      // Each step is a separate Next or Prior, so only records in the set count.
      for (int64_t steps = n > 0 ? n : -n; steps > 0; --steps)
        if (int rc = PhysicalMove(n > 0 ? Move::kNext : Move::kPrior, 0, record)) return rc;
      return kOk;
    }
  }
  return kOk;
}

int TIndexFile::AnyMove(Move how, int64_t n, uint32_t* record) {
  return PhysicalOrder() ? PhysicalMove(how, n, record) : IndexMove(how, n, record);
}

// Each move runs inside Retrying, which can run it more than once.
int TIndexFile::First(uint32_t* record) { return Retrying([&] { return AnyMove(Move::kFirst, 0, record); }); }
int TIndexFile::Last(uint32_t* record) { return Retrying([&] { return AnyMove(Move::kLast, 0, record); }); }
int TIndexFile::Next(uint32_t* record) { return Retrying([&] { return AnyMove(Move::kNext, 0, record); }); }
int TIndexFile::Prior(uint32_t* record) { return Retrying([&] { return AnyMove(Move::kPrior, 0, record); }); }
int TIndexFile::GoToPosition(uint32_t position, uint32_t* record) {
  return Retrying([&] { return AnyMove(Move::kTo, position, record); });
}
int TIndexFile::MoveBy(int32_t n, uint32_t* record) {
  // Stepwise moves change the cursor as they go, so a restart must begin from the saved cursor.
  Cursor start = cursor_;
  return Retrying([&] {
    cursor_ = start;  // a restart repeats the whole move from where it began
    return AnyMove(Move::kBy, n, record);
  });
}

// A partial key is allowed; its length is cut to the index's key length. The cursor lands on the
// first visible key not below it, and exact reports whether that key starts with the given bytes.
// Physical order has no keys to search.
int TIndexFile::Find(const uint8_t* key, size_t length, bool* exact, uint32_t* record) {
  *exact = false;
  *record = 0;
  if (PhysicalOrder()) return kKeyNotFound;
  return Retrying([&] {
    TIndexTree tree(*this, slot_);
    length = std::min<size_t>(length, tree.KeyLength());
    uint32_t first, last;
    if (int rc = RangeBounds(tree, &first, &last)) return rc;
    int rc = SeekKeyVisible(tree, key, length, false, first, last, record);
    if (rc == kOk) *exact = tree.Compare(cursor_.key, key, length) == 0;
    return rc;
  });
}

// Puts the cursor on a record just written, with its key rebuilt from the image. The stamp
// survives only for the same record with the same key; otherwise the next move searches by key.
int TIndexFile::Resync(uint32_t recordNumber, const uint8_t* image) {
  std::string key;
  if (!PhysicalOrder()) {
    key.assign(KeyLength(slot_), '\0');
    BuildKey(slot_, image, recordNumber, reinterpret_cast<uint8_t*>(key.data()));
  }
  // An edit that changed no key of any index keeps the place: the stamp
  // did not move.
  const bool same = cursor_.state == CursorState::kOnKey && cursor_.record == recordNumber && cursor_.key == key;
  if (!same) cursor_.stamp = 0;
  cursor_.state = CursorState::kOnKey;
  cursor_.record = recordNumber;
  cursor_.key = std::move(key);
  return kOk;
}

// Positions are 1-based within the range and 0 off a key or outside it: with first 3 and 4 keys
// below, index position 5 reports 3. Physical order reports the record number.
int TIndexFile::Position(uint32_t* position) {
  *position = 0;
  if (cursor_.state != CursorState::kOnKey) return kOk;
  if (PhysicalOrder()) {
    *position = cursor_.record;
    return kOk;
  }
  return Retrying([&] {
    TIndexTree tree(*this, slot_);
    uint32_t first, last, below;
    if (int rc = RangeBounds(tree, &first, &last)) return rc;
    if (int rc = CountBelowCurrent(tree, false, &below)) return rc;
    *position = below + 1 >= first && below + 1 <= last ? below + 1 - first + 1 : 0;
    return int(kOk);
  });
}

// The visible bitmap is checked first, so it overrides both physical order and ranges.
int TIndexFile::Count(uint32_t* count) {
  if (UsesBitmaps()) {
    *count = visible_->Count();
    return kOk;
  }
  if (PhysicalOrder()) {
    *count = header_.recordCount;
    return kOk;
  }
  return Retrying([&] {
    TIndexTree tree(*this, slot_);
    uint32_t first, last;
    if (int rc = RangeBounds(tree, &first, &last)) return rc;
    *count = last >= first ? last - first + 1 : 0;
    return int(kOk);
  });
}

// In physical order the bookmark is the record number as four bytes from PutU32; otherwise it is
// the cursor's key.
std::string TIndexFile::CurrentKey() const {
  if (cursor_.state != CursorState::kOnKey) return {};
  if (!PhysicalOrder()) return cursor_.key;
  std::string bookmark(4, '\0');
  PutU32(reinterpret_cast<uint8_t*>(bookmark.data()), cursor_.record);
  return bookmark;
}

int TIndexFile::GoToKey(std::string_view bookmark, uint32_t* record) {
  *record = 0;
  if (PhysicalOrder()) {
    if (bookmark.size() != 4) return kRecordNotFound;
    uint32_t at = GetU32(reinterpret_cast<const uint8_t*>(bookmark.data()));
    const TRecordBitmap* set = nullptr;
    int rc = Retrying([&] { return PhysicalSet(&set); });
    if (rc) return rc;
    if (!set->Test(at)) return kRecordNotFound;
    cursor_.state = CursorState::kOnKey;
    cursor_.record = *record = at;
    cursor_.stamp = 0;
    cursor_.key.clear();
    return kOk;
  }
  // An index bookmark must be a whole key and must match exactly; a near key is reported as not
  // found.
  if (bookmark.size() != KeyLength(slot_)) return kRecordNotFound;
  bool exact = false;
  int rc = Find(reinterpret_cast<const uint8_t*>(bookmark.data()), bookmark.size(), &exact, record);
  if (rc == kOk && !exact) return kRecordNotFound;
  return rc;
}

// Each non-null bound is copied for a full key's length, so it must point at that many bytes. A
// null bound stays empty and leaves that end open; physical order copies nothing.
int TIndexFile::SetRange(const uint8_t* low, const uint8_t* high) {
  const uint16_t k = slot_ == kPhysicalOrder ? 0 : KeyLength(slot_);
  range_.active = true;
  range_.low = low ? std::string(reinterpret_cast<const char*>(low), k) : std::string();
  range_.high = high ? std::string(reinterpret_cast<const char*>(high), k) : std::string();
  bounds_ = Bounds{};
  cursor_ = Cursor{};
  return kOk;
}

// Clears the range and, with it, the cached bounds and the cursor.
int TIndexFile::CancelRange() {
  range_ = Range{};
  bounds_ = Bounds{};
  cursor_ = Cursor{};
  return kOk;
}

}  // namespace isam
