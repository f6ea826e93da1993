/*
 * Keeps one slot's counted B+-tree on pages fetched from the index file's cache, with the root
 * offset kept in the file header. Each internal entry holds a separator key, a child pointer and
 * the number of keys under that child, so counting, positional lookup and totals need only one
 * descent. Insert and Remove first record the root-to-leaf path with Descend and change the leaf.
 * They then adjust the counts along that path and work back up it through PropagateFirstKey, Split
 * or Rebalance. Pages on one level are chained through prev and next, which Step follows between
 * leaves. Every descent stops at 64 levels and reports corruption.
 */
#include "engine/index/index_tree.h"

#include <algorithm>

#include "engine/file/error_codes.h"
#include "engine/file/file_session.h"
#include "engine/index/index_file.h"

namespace isam {
// spec_ and format_ are taken once from the file for this slot and are not re-read afterwards.
TIndexTree::TIndexTree(TIndexFile& file, int slot)
    : file_(file), slot_(slot), spec_(file.SpecOf(slot)), format_(file.FormatOf(slot)) {}

int TIndexTree::Fetch(uint32_t offset, TPage** page) { return file_.FetchPage(slot_, offset, page); }

size_t TIndexTree::Capacity(const TPage& page) const {
  // The capacity is counted in entries and depends on the page kind and the key length; only
  // Rebalance uses it, and only for uncompressed pages.
  return page.IsLeaf() ? LeafCapacity(format_.keyLength) : InternalCapacity(format_.keyLength);
}

int TIndexTree::Height(int* height) {
  *height = 0;
  // Follows the first entry of each page down to a leaf, counting levels; an empty index (root 0)
  // yields 0, and a chain that reaches 64 levels is treated as a cycle and reported as corrupt.
  for (uint32_t offset = file_.header_.indexes[slot_].root; offset && *height < 64;) {
    TPage* page;
    if (int rc = Fetch(offset, &page)) return rc;
    ++*height;
    if (page->IsLeaf()) return kOk;
    if (page->entries.empty()) return file_.Corrupt();
    offset = page->entries.front().pointer;
  }
  return *height < 64 ? int(kOk) : file_.Corrupt();
}

int TIndexTree::Total(uint32_t* total) {
  *total = 0;
  uint32_t root = file_.header_.indexes[slot_].root;
  if (root == 0) return kOk;
  TPage* page;
  if (int rc = Fetch(root, &page)) return rc;
  *total = page->KeyCount();
  return kOk;
}

int TIndexTree::CountBelow(const uint8_t* key, size_t length, bool orEqual, uint32_t* count) {
  Place place;
  return DescendCounting(key, length, orEqual, &place, count);
}

int TIndexTree::Locate(const uint8_t* key, size_t length, bool orEqual, Place* place, uint32_t* below,
                       const TIndexEntry** entry) {
  *entry = nullptr;
  *place = Place{};
  if (int rc = DescendCounting(key, length, orEqual, place, below)) return rc;
  if (place->leaf == 0) return kOk;  // an empty index
  TPage* page;
  if (int rc = Fetch(place->leaf, &page)) return rc;
  if (place->index < page->entries.size()) {
    *entry = &page->entries[place->index];
    return kOk;
  }
  // Past the leaf's last key: the next leaf's first one.
  place->index = page->entries.empty() ? 0 : page->entries.size() - 1;
  return Step(place, true, entry);
}

// Counts the keys ordered before key over length bytes (or equal to it, for
// orEqual) and notes the leaf place just after them; that predicate is
// monotone, so each page needs one binary search.
int TIndexTree::DescendCounting(const uint8_t* key, size_t length, bool orEqual, Place* place,
                                uint32_t* count) {
  *count = 0;
  uint32_t offset = file_.header_.indexes[slot_].root;
  if (offset == 0) return kOk;
  auto below = [&](const TIndexEntry& e) {
    int c = Compare(e.key, key, length);
    return orEqual ? c <= 0 : c < 0;
  };
  for (int depth = 0; depth < 64; ++depth) {
    TPage* page;
    if (int rc = Fetch(offset, &page)) return rc;
    auto& entries = page->entries;
    // partition_point needs the entries sorted so that the predicate is true for a prefix and
    // false after it; split is the length of that prefix.
    size_t split = std::partition_point(entries.begin(), entries.end(), below) - entries.begin();
    if (page->IsLeaf()) {
      *count += static_cast<uint32_t>(split);
      place->leaf = page->offset;
      place->index = split;
      return kOk;
    }
    if (entries.empty()) return file_.Corrupt();
    // Keys below can also sit in the subtree of the last separator below.
    size_t follow = split ? split - 1 : 0;
    for (size_t i = 0; i < follow; ++i) *count += entries[i].count;
    offset = entries[follow].pointer;
  }
  return file_.Corrupt();
}

int TIndexTree::AtPosition(uint32_t position, Place* place, const TIndexEntry** entry) {
  uint32_t offset = file_.header_.indexes[slot_].root;
  // Positions are 1-based, so position 0, or any position in an empty index, is reported as
  // corrupt.
  if (offset == 0 || position == 0) return file_.Corrupt();
  for (int depth = 0; depth < 64; ++depth) {
    TPage* page;
    if (int rc = Fetch(offset, &page)) return rc;
    if (page->IsLeaf()) {
      if (position > page->entries.size()) return file_.Corrupt();
      place->leaf = page->offset;
      place->index = position - 1;
      *entry = &page->entries[position - 1];
      return kOk;
    }
    size_t i = 0;
    while (i < page->entries.size() && position > page->entries[i].count) position -= page->entries[i++].count;
    if (i == page->entries.size()) return file_.Corrupt();
    offset = page->entries[i].pointer;
  }
  return file_.Corrupt();
}

int TIndexTree::Step(Place* place, bool forward, const TIndexEntry** entry) {
  *entry = nullptr;
  // The slot's cached pages are shed before anything is fetched, so Step counts as the start of a
  // new operation with respect to earlier page pointers.
  file_.ShedPages(slot_);
  TPage* page;
  if (int rc = Fetch(place->leaf, &page)) return rc;
  if (forward && place->index + 1 < page->entries.size()) {
    *entry = &page->entries[++place->index];
    return kOk;
  }
  // The upper bound admits index == size, a place just past the leaf's end, from which a backward
  // step lands on the last entry.
  if (!forward && place->index > 0 && place->index <= page->entries.size()) {
    *entry = &page->entries[--place->index];
    return kOk;
  }
  // Empty leaves are passed over; a loop of them is corruption.
  for (uint32_t hops = 0; hops <= file_.header_.endOffset / kIndexPageSize; ++hops) {
    uint32_t neighbour = forward ? page->next : page->prev;
    // Running off an end returns kOk with *entry null and *place unchanged.
    if (neighbour == 0) return kOk;
    if (int rc = Fetch(neighbour, &page)) return rc;
    if (page->entries.empty()) continue;
    place->leaf = page->offset;
    place->index = forward ? 0 : page->entries.size() - 1;
    *entry = &page->entries[place->index];
    return kOk;
  }
  return file_.Corrupt();
}

int TIndexTree::Contains(const uint8_t* key, size_t length, bool* found) {
  // One descent: the first key not ordered before key either equals it or
  // orders after it.
  *found = false;
  Place place;
  uint32_t below;
  const TIndexEntry* entry;
  // With orEqual false, Locate gives the first key not below key, so key is present exactly when
  // that entry compares equal.
  if (int rc = Locate(key, length, false, &place, &below, &entry)) return rc;
  *found = entry && Compare(entry->key, key, length) == 0;
  return kOk;
}

// Follows, in each internal page, the last entry whose key is <= key (the
// first entry when key is smaller than all), down to a leaf; the leaf is the
// last step, its index unset.
int TIndexTree::Descend(const uint8_t* key, std::vector<PathStep>* path) {
  path->clear();
  uint32_t offset = file_.header_.indexes[slot_].root;
  for (int depth = 0; depth < 64; ++depth) {
    TPage* page;
    if (int rc = Fetch(offset, &page)) return rc;
    if (page->IsLeaf()) {
      path->push_back({page, 0});
      return kOk;
    }
    auto& entries = page->entries;
    if (entries.empty()) return file_.Corrupt();
    // Equal keys count as not greater, so an equal separator is followed and duplicates go to the
    // rightmost candidate subtree.
    size_t split = std::partition_point(entries.begin(), entries.end(), [&](const TIndexEntry& e) {
                     return Compare(e.key, key, format_.keyLength) <= 0;
                   }) - entries.begin();
    size_t follow = split ? split - 1 : 0;
    path->push_back({page, follow});
    offset = entries[follow].pointer;
  }
  return file_.Corrupt();
}

// After a page's first key changed, its separator in the parent follows,
// and so on up while the entry is its page's first.
void TIndexTree::PropagateFirstKey(std::vector<PathStep>& path, size_t level) {
  // Climbs while the parent's entry lags behind the child's first key; it stops at a matching key
  // or when that parent entry is not its page's first, since then the parent's own first key is
  // unchanged.
  for (size_t l = level; l > 0; --l) {
    TPage* child = path[l].page;
    if (child->entries.empty()) return;
    TPage* parent = path[l - 1].page;
    TIndexEntry& entry = parent->entries[path[l - 1].index];
    if (entry.key == child->entries.front().key) return;
    entry.key = child->entries.front().key;
    parent->modified = true;
    if (path[l - 1].index != 0) return;
  }
}

int TIndexTree::Insert(const uint8_t* key, uint32_t recordNumber) {
  file_.KeysChanged();
  TIndexDescriptor& desc = file_.header_.indexes[slot_];
  // Copies exactly keyLength bytes from key, whatever length the caller intended.
  std::string stored(reinterpret_cast<const char*>(key), format_.keyLength);
  // The first key of an empty index gets a single page that is both root and leaf.
  if (desc.root == 0) {
    TPage* page;
    if (int rc = file_.AllocatePage(slot_, kPageRootLeaf, &page)) return rc;
    page->entries.push_back({stored, recordNumber, 0});
    desc.root = page->offset;
    file_.headerModified_ = true;
    return kOk;
  }
  std::vector<PathStep> path;
  if (int rc = Descend(key, &path)) return rc;
  // A split needs at most one new page per level plus a new root: refuse
  // before changing anything when the file cannot grow that far.
  if (desc.freeHead == 0 &&
      uint64_t(file_.header_.endOffset) + kIndexPageSize * (path.size() + 1) > kMaxIndexFileOffset) {
    return ReportError(kFileFull, file_.host_.DataFilePath());
  }
  TPage* leaf = path.back().page;
  auto& entries = leaf->entries;
  // Using <= places a duplicate after the keys equal to it.
  size_t at = std::partition_point(entries.begin(), entries.end(), [&](const TIndexEntry& e) {
                return Compare(e.key, key, format_.keyLength) <= 0;
              }) - entries.begin();
  entries.insert(entries.begin() + at, TIndexEntry{stored, recordNumber, 0});
  leaf->modified = true;
  // With prefix-packed leaves, an entry's size depends on its predecessor. The new entry is sized
  // after its predecessor, and the following entry's cost is re-based from the old predecessor
  // onto the new key. kUnknownSize leaves the size to be worked out elsewhere.
  if (format_.CompressedLeaves() && leaf->storedBytes != TPage::kUnknownSize) {
    // Only the new entry and the one after it are packed differently.
    const std::string* before = at ? &entries[at - 1].key : nullptr;
    leaf->storedBytes += StoredEntryBytes(format_, before, stored);
    if (at + 1 < entries.size())
      leaf->storedBytes += StoredEntryBytes(format_, &stored, entries[at + 1].key) -
                           StoredEntryBytes(format_, before, entries[at + 1].key);
  }
  path.back().index = at;
  // Counts are raised before any split, so Split copies already-correct KeyCounts into the parent
  // entries.
  for (size_t l = 0; l + 1 < path.size(); ++l) {
    path[l].page->entries[path[l].index].count++;
    path[l].page->modified = true;
  }
  if (at == 0) PropagateFirstKey(path, path.size() - 1);
  // Works upward from the leaf; a split adds an entry to the parent, which the next iteration then
  // checks, and the loop ends at the first level that fits.
  for (size_t level = path.size(); level-- > 0;) {
    if (PageFits(format_, *path[level].page)) break;
    if (int rc = Split(path, level)) return rc;
  }
  return kOk;
}

int TIndexTree::Split(std::vector<PathStep>& path, size_t level) {
  TIndexDescriptor& desc = file_.header_.indexes[slot_];
  TPage* page = path[level].page;
  const bool leaf = page->IsLeaf();
  const bool wasRoot = page->IsRoot();
  TPage* right;
  if (int rc = file_.AllocatePage(slot_, leaf ? kPageLeaf : kPageInternal, &right)) return rc;
  right->prev = page->offset;
  right->next = page->next;
  if (page->next) {
    TPage* after;
    if (int rc = Fetch(page->next, &after)) return rc;
    after->prev = right->offset;
    after->modified = true;
  }
  page->next = right->offset;

  auto& entries = page->entries;
  // Example: 7 entries move 3 to the new right page and keep 4 in the original page.
  size_t move = entries.size() / 2;
  right->entries.assign(entries.end() - move, entries.end());
  entries.resize(entries.size() - move);
  // Both stored sizes are marked unknown so that PageFits works them out from the entries.
  page->storedBytes = right->storedBytes = TPage::kUnknownSize;
  if (leaf && format_.CompressedLeaves()) {
    // Halves by count may not fit by bytes: shift entries across the
    // boundary until both pages fit.
    while (!PageFits(format_, *page) && entries.size() > 1) {
      right->entries.insert(right->entries.begin(), entries.back());
      entries.pop_back();
      page->storedBytes = right->storedBytes = TPage::kUnknownSize;
    }
    while (!PageFits(format_, *right) && right->entries.size() > 1) {
      entries.push_back(right->entries.front());
      right->entries.erase(right->entries.begin());
      page->storedBytes = right->storedBytes = TPage::kUnknownSize;
    }
    if (!PageFits(format_, *page) || !PageFits(format_, *right)) return file_.Corrupt();
  }
  // A split root becomes a plain page of its kind; the new root created below takes the root type.
  page->type = right->type = leaf ? kPageLeaf : kPageInternal;
  page->modified = right->modified = true;

  if (wasRoot) {
    TPage* root;
    if (int rc = file_.AllocatePage(slot_, kPageRoot, &root)) return rc;
    // The new root gets two entries, one per half, each carrying its first key and key count.
    root->entries.push_back({entries.front().key, page->offset, page->KeyCount()});
    root->entries.push_back({right->entries.front().key, right->offset, right->KeyCount()});
    desc.root = root->offset;
    file_.headerModified_ = true;
    return kOk;
  }
  TPage* parent = path[level - 1].page;
  size_t index = path[level - 1].index;
  // The parent entry followed on the path keeps pointing at the left half with its reduced count;
  // the right half is inserted just after it.
  parent->entries[index].count = page->KeyCount();
  parent->entries.insert(parent->entries.begin() + index + 1,
                         TIndexEntry{right->entries.front().key, right->offset, right->KeyCount()});
  parent->modified = true;
  return kOk;
}

int TIndexTree::Remove(const uint8_t* key) {
  file_.KeysChanged();
  TIndexDescriptor& desc = file_.header_.indexes[slot_];
  auto notFound = [&] {
    return ReportError(kKeyNotFound, file_.host_.DataFilePath(), "", file_.IndexErrorName(slot_));
  };
  if (desc.root == 0) return notFound();
  std::vector<PathStep> path;
  if (int rc = Descend(key, &path)) return rc;
  TPage* leaf = path.back().page;
  auto& entries = leaf->entries;
  // Finds the first key not below key in the leaf that Descend reached; if there is none, or it
  // differs, the result is kKeyNotFound.
  size_t at = std::partition_point(entries.begin(), entries.end(), [&](const TIndexEntry& e) {
                return Compare(e.key, key, format_.keyLength) < 0;
              }) - entries.begin();
  if (at == entries.size() || Compare(entries[at].key, key, format_.keyLength) != 0) return notFound();
  // Mirrors Insert's accounting: the removed entry's packed size is dropped, and its successor is
  // re-based onto the removed entry's predecessor.
  if (format_.CompressedLeaves() && leaf->storedBytes != TPage::kUnknownSize) {
    const std::string* before = at ? &entries[at - 1].key : nullptr;
    leaf->storedBytes -= StoredEntryBytes(format_, before, entries[at].key);
    if (at + 1 < entries.size())
      leaf->storedBytes += StoredEntryBytes(format_, before, entries[at + 1].key) -
                           StoredEntryBytes(format_, &entries[at].key, entries[at + 1].key);
  }
  entries.erase(entries.begin() + at);
  leaf->modified = true;
  path.back().index = at;
  for (size_t l = 0; l + 1 < path.size(); ++l) {
    path[l].page->entries[path[l].index].count--;
    path[l].page->modified = true;
  }
  if (at == 0) PropagateFirstKey(path, path.size() - 1);
  // Rebalancing starts at the leaf, after the counts and first keys along the path already reflect
  // the removal.
  return Rebalance(path, path.size() - 1);
}

// Splices the page out of its level's chain; the page's own prev and next are left as they were.
int TIndexTree::Unlink(TPage* page) {
  if (page->prev) {
    TPage* before;
    if (int rc = Fetch(page->prev, &before)) return rc;
    before->next = page->next;
    before->modified = true;
  }
  if (page->next) {
    TPage* after;
    if (int rc = Fetch(page->next, &after)) return rc;
    after->prev = page->prev;
    after->modified = true;
  }
  return kOk;
}

int TIndexTree::Rebalance(std::vector<PathStep>& path, size_t level) {
  TIndexDescriptor& desc = file_.header_.indexes[slot_];
  for (;;) {
    TPage* page = path[level].page;
    if (level == 0) {
      // The last key is gone, so the root page is freed and the index becomes empty.
      if (page->entries.empty()) {  // the last key went: the index is empty
        desc.root = 0;
        file_.headerModified_ = true;
        file_.FreePage(page);
        return kOk;
      }
      // A root with a single child is replaced by that child, repeatedly. The child loses its
      // neighbour links and takes the root type matching its kind.
      while (page->type == kPageRoot && page->entries.size() == 1) {
        TPage* child;
        if (int rc = Fetch(page->entries.front().pointer, &child)) return rc;
        child->type = child->IsLeaf() ? kPageRootLeaf : kPageRoot;
        child->prev = child->next = 0;
        child->modified = true;
        desc.root = child->offset;
        file_.headerModified_ = true;
        file_.FreePage(page);
        page = child;
      }
      return kOk;
    }
    TPage* parent = path[level - 1].page;
    const size_t j = path[level - 1].index;
    const bool compressedLeaf = page->IsLeaf() && format_.CompressedLeaves();
    const size_t capacity = Capacity(*page);
    // An empty page is dropped when it is a compressed leaf (these are never merged) or the
    // parent's only child; dropping it can leave the parent short, so the loop moves up one level.
    const bool dropEmpty = page->entries.empty() && (compressedLeaf || parent->entries.size() == 1);
    if (dropEmpty) {
      if (int rc = Unlink(page)) return rc;
      file_.FreePage(page);
      parent->entries.erase(parent->entries.begin() + j);
      parent->modified = true;
      path[level - 1].index = 0;
      if (j == 0) PropagateFirstKey(path, level - 1);
      --level;
      continue;
    }
    // No further work is needed when the page is a compressed leaf, is at least half full, or has
    // no sibling to merge or share with.
    if (compressedLeaf || page->entries.size() >= capacity / 2 || parent->entries.size() == 1) return kOk;

    // Work with the left neighbour, or the right one for a first child.
    const bool withLeft = j > 0;
    const size_t li = withLeft ? j - 1 : 0;
    TPage* left;
    TPage* right;
    if (withLeft) {
      if (int rc = Fetch(parent->entries[li].pointer, &left)) return rc;
      right = page;
    } else {
      left = page;
      if (int rc = Fetch(parent->entries[1].pointer, &right)) return rc;
    }
    const size_t total = left->entries.size() + right->entries.size();
    // Example: with capacity 10, pages of 3 and 6 entries (total 9) merge, while pages of 4 and 6
    // (total 10) share their entries instead.
    if (total < capacity) {
      // Merge into the neighbour; this page goes.
      TPage* survivor = withLeft ? left : right;
      if (withLeft)
        left->entries.insert(left->entries.end(), right->entries.begin(), right->entries.end());
      else
        right->entries.insert(right->entries.begin(), left->entries.begin(), left->entries.end());
      page->entries.clear();
      survivor->modified = true;
      if (int rc = Unlink(page)) return rc;
      file_.FreePage(page);
      parent->entries.erase(parent->entries.begin() + j);
      // For a first child (j = 0), erasing entry 0 shifts the right neighbour's entry down to
      // index 0, which is li, so kept always refers to the survivor.
      TIndexEntry& kept = parent->entries[li];
      kept.count = survivor->KeyCount();
      kept.key = survivor->entries.front().key;
      parent->modified = true;
      path[level - 1].index = li;
      if (li == 0) PropagateFirstKey(path, level - 1);
      --level;
      continue;
    }
    // Redistribute: the neighbour ends with ceil(total / 2) entries.
    const size_t leftWant = withLeft ? (total + 1) / 2 : total - (total + 1) / 2;
    while (left->entries.size() > leftWant) {
      right->entries.insert(right->entries.begin(), left->entries.back());
      left->entries.pop_back();
    }
    while (left->entries.size() < leftWant) {
      left->entries.push_back(right->entries.front());
      right->entries.erase(right->entries.begin());
    }
    left->modified = right->modified = parent->modified = true;
    parent->entries[li].count = left->KeyCount();
    parent->entries[li].key = left->entries.front().key;
    parent->entries[li + 1].count = right->KeyCount();
    parent->entries[li + 1].key = right->entries.front().key;
    path[level - 1].index = li;
    // A new first key in the leftmost child may need to be carried into the separators above.
    if (li == 0) PropagateFirstKey(path, level - 1);
    return kOk;
  }
}

}  // namespace isam
