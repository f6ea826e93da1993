/*
 * Seeds a generator from the UTC time of day and uses its draws to pick distinct nonzero values,
 * in random order, from a candidate list.
 */
#include "exam/data/random_generator.h"

#include <algorithm>
#include <unordered_set>

namespace marvessa {

// The seed is milliseconds since UTC midnight: 01:02:03.004 gives ((1*60+2)*60+3)*1000+4 =
// 3723004.
void TRandomGenerator::SeedFrom(const QDateTime& utc) {
  QTime t = utc.toUTC().time();
  seed_ = static_cast<uint32_t>(((t.hour() * 60 + t.minute()) * 60 + t.second()) * 1000 + t.msec());
}

// One multiply-add step that wraps modulo 2^32. The top 32 bits of seed times n then give a value
// in [0, n); a new seed of 2^31 with n 10 gives 5.
uint32_t TRandomGenerator::Draw(uint32_t n) {
  seed_ = seed_ * 134775813u + 1u;
  return static_cast<uint32_t>((static_cast<uint64_t>(seed_) * n) >> 32);
}

std::vector<int32_t> DrawOrder(const std::vector<int32_t>& candidates, int count, TRandomGenerator& random) {
  // The unfilled positions of the order count as chosen value 0, so a
  // candidate 0 is never taken; leave it out of the distinct count.
  std::vector<int32_t> distinct(candidates);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  std::erase(distinct, 0);
  if (count > static_cast<int>(distinct.size())) count = static_cast<int>(distinct.size());
  if (count < 0) count = 0;
  std::vector<int32_t> order(static_cast<size_t>(count), 0);
  std::unordered_set<int32_t> chosen{0};
  chosen.reserve(static_cast<size_t>(count) + 1);
  const auto n = static_cast<uint32_t>(candidates.size());
  // Each slot redraws until an unchosen value turns up. The index runs over the full list, so a
  // repeated candidate is drawn more often.
  for (auto& slot : order) {
    int32_t v;
    do {
      v = candidates[random.Draw(n)];
    } while (!chosen.insert(v).second);
    slot = v;
  }
  return order;
}

}  // namespace marvessa
