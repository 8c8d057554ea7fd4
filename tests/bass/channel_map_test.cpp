// Which speaker each slot carries, from the channel map a device reports.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "bass/linux/channel_map.h"

namespace bass_test {
namespace {

using bass::Speaker;
using Layout = std::vector<std::optional<Speaker>>;

// One device's report and the layout wanted from it. With `reported` false the test passes a null
// map and `positions` goes unused. In `expected`, nullopt marks a slot that carries none of the
// eight speakers.
struct MapCase {
  const char* name;
  bool reported;
  std::vector<unsigned> positions;
  Layout expected;
};

// Found by GoogleTest through the argument's namespace, so that a failure shows the case's name.
void PrintTo(const MapCase& value, std::ostream* out) {
  *out << value.name;
}

// Also the fallback: the layout wanted whenever the map is absent or of no use.
const Layout alsa_order{Speaker::front_left, Speaker::front_right, Speaker::rear_left,
                        Speaker::rear_right, Speaker::centre,      Speaker::lfe,
                        Speaker::side_left,  Speaker::side_right};

class ChannelMap : public testing::TestWithParam<MapCase> {};

TEST_P(ChannelMap, GivesTheLayout) {
  const MapCase& given = GetParam();
  // Lays out memory as ALSA's map does, a count followed by that many positions: OfAnotherSize
  // becomes {2, FR, FL}. The map only points into `words`, which has to outlive the call.
  std::vector<unsigned> words{static_cast<unsigned>(given.positions.size())};
  words.insert(words.end(), given.positions.begin(), given.positions.end());
  const auto* map = reinterpret_cast<const snd_pcm_chmap_t*>(words.data());
  EXPECT_EQ(bass::layout_of_map(given.reported ? map : nullptr, 8), given.expected);
}

constexpr unsigned unknown = SND_CHMAP_UNKNOWN;
constexpr unsigned not_available = SND_CHMAP_NA;

// A usable map is followed slot by slot: in SomeSlotsOfOtherPositions slots 2, 3 and 6 stay empty,
// and slot 7 is still side right despite its phase flag. A map that names none of the eight
// speakers gives ALSA's order instead of eight empty slots. So does one whose count differs from
// the 8 channels asked for: its FR, FL must not swap the front pair.
INSTANTIATE_TEST_SUITE_P(
    Alsa, ChannelMap,
    testing::Values(
        MapCase{"NoneReported", false, {}, alsa_order},
        MapCase{"ServerOrder",
                true,
                {SND_CHMAP_FL, SND_CHMAP_FR, SND_CHMAP_FC, SND_CHMAP_LFE, SND_CHMAP_RL,
                 SND_CHMAP_RR, SND_CHMAP_SL, SND_CHMAP_SR},
                {Speaker::front_left, Speaker::front_right, Speaker::centre, Speaker::lfe,
                 Speaker::rear_left, Speaker::rear_right, Speaker::side_left, Speaker::side_right}},
        MapCase{"SomeSlotsOfOtherPositions",
                true,
                {SND_CHMAP_FL, SND_CHMAP_FR, SND_CHMAP_FLC, SND_CHMAP_FRC, SND_CHMAP_RL,
                 SND_CHMAP_RR, unknown, SND_CHMAP_SR | SND_CHMAP_PHASE_INVERSE},
                {Speaker::front_left, Speaker::front_right, std::nullopt, std::nullopt,
                 Speaker::rear_left, Speaker::rear_right, std::nullopt, Speaker::side_right}},
        MapCase{"AllUnknown",
                true,
                {unknown, unknown, unknown, unknown, unknown, unknown, unknown, unknown},
                alsa_order},
        MapCase{"NoneOfTheEight",
                true,
                {not_available, SND_CHMAP_MONO, SND_CHMAP_FLC, SND_CHMAP_FRC, SND_CHMAP_RC,
                 SND_CHMAP_TC, unknown, not_available},
                alsa_order},
        MapCase{"OfAnotherSize", true, {SND_CHMAP_FR, SND_CHMAP_FL}, alsa_order}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace bass_test
