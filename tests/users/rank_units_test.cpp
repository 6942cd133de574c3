// RankUnits against the plain selection with exchanges it replaces, on
// registries with many equal values.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/platform.h"
#include "users/registry.h"

namespace svtest {
namespace {

// The ranking as it was first written: for each place the first greatest
// zhcs from there on, swapped in. Quadratic; kept as the order to match.
void SelectionRank(sv::User_unit** order, long count) {
  for (long j = 0; j + 1 < count; ++j) {
    long po = j;
    for (long k = j + 1; k < count; ++k)
      if (order[k]->zhcs > order[po]->zhcs) po = k;
    if (po != j) std::swap(order[j], order[po]);
  }
}

// Registries whose values come from a small pool: ties everywhere, and
// negatives and the 16-bit extremes among them.
std::vector<sv::User_unit> RandomUnits(std::mt19937& gen, long count, int distinct) {
  static const int16_t kOdd[] = {-32768, -1, 0, 32767};
  std::vector<int16_t> pool(kOdd, kOdd + 4);
  std::uniform_int_distribution<int> any(-32768, 32767);
  while (static_cast<int>(pool.size()) < distinct) pool.push_back(static_cast<int16_t>(any(gen)));
  std::uniform_int_distribution<size_t> pick(0, static_cast<size_t>(distinct) - 1);
  std::vector<sv::User_unit> units(static_cast<size_t>(count));
  for (sv::User_unit& u : units) u.zhcs = pool[pick(gen)];
  return units;
}

std::vector<sv::User_unit*> Pointers(std::vector<sv::User_unit>& units) {
  std::vector<sv::User_unit*> p;
  for (sv::User_unit& u : units) p.push_back(&u);
  return p;
}

TEST(RankUnits, GivenRandomRegistriesWithManyTiesThenTheOrderIsTheSelectionsOrder) {
  std::mt19937 gen(20261231);
  const struct {
    long count;
    int distinct;
  } shapes[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {7, 2}, {50, 1}, {50, 3},
                {200, 5}, {1000, 4}, {1000, 40}, {3000, 600}};
  for (const auto& s : shapes) {
    for (int round = 0; round < 20; ++round) {
      std::vector<sv::User_unit> units = RandomUnits(gen, s.count, s.distinct);
      std::vector<sv::User_unit*> fast = Pointers(units), slow = fast;
      ASSERT_TRUE(sv::RankUnits(fast.data(), s.count, sv::WorkHeap::Host));
      SelectionRank(slow.data(), s.count);
      // Pointers, not values: equal values must stand in the same places.
      ASSERT_EQ(fast, slow) << s.count << " units from " << s.distinct << " values, round " << round;
    }
  }
}

TEST(RankUnits, GivenNoRoomForItsBufferThenItSaysSoAndLeavesTheOrder) {
  std::vector<sv::User_unit> units(3);
  units[2].zhcs = 9;
  std::vector<sv::User_unit*> order = Pointers(units), before = order;
  const unsigned long free_before = sv::coreleft();
  sv::SetFreeMemory(3 * sizeof(uint64_t) - 1);
  EXPECT_FALSE(sv::RankUnits(order.data(), 3, sv::WorkHeap::Tutor));
  EXPECT_EQ(order, before);
  sv::SetFreeMemory(3 * sizeof(uint64_t));
  EXPECT_TRUE(sv::RankUnits(order.data(), 3, sv::WorkHeap::Tutor));
  EXPECT_EQ(sv::coreleft(), 3 * sizeof(uint64_t));  // given back
  EXPECT_EQ(order[0], &units[2]);
  sv::SetFreeMemory(free_before);
}

}  // namespace
}  // namespace svtest
