#include "core/desktop/second_instance.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/fake_shell.h"

namespace orvane {
namespace {

using testing::FakeShell;

TEST(SecondInstance, OpensTheIslandOrClicksTheHandedTrayItem) {
  const struct {
    const char* name;
    std::optional<std::string> item;
    std::vector<std::string> clicks;
    std::size_t opens;
  } cases[] = {
      {"a plain start", std::nullopt, {}, 1},
      {"pause", "pause", {"pause"}, 0},
      {"quit", "quit", {"quit"}, 0},
      {"an item no menu entry offers", "donate", {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeShell shell;
    std::vector<std::string> clicks;
    on_second_instance(shell, c.item, [&](const std::string& id) { clicks.push_back(id); });
    EXPECT_EQ(clicks, c.clicks);
    const auto trays = shell.events_named("tray");
    ASSERT_EQ(trays.size(), c.opens);
    if (c.opens) {
      EXPECT_EQ(trays[0].target, EventTarget::window("island"));
      EXPECT_EQ(trays[0].payload, "\"open\"");
    }
  }
}

TEST(SecondInstance, AStartsOwnTrayItemWaitsForTheIslandsBoot) {
  StartTrayClick click("pause");
  EXPECT_EQ(click.take_after({"settings", "boot", {}}), std::nullopt);
  EXPECT_EQ(click.take_after({"island", "set_island_rect", {}}), std::nullopt);
  EXPECT_EQ(click.take_after({"island", "boot", {}}), "pause");
  EXPECT_EQ(click.take_after({"island", "boot", {}}), std::nullopt);
  StartTrayClick none(std::nullopt);
  EXPECT_EQ(none.take_after({"island", "boot", {}}), std::nullopt);
}

}  // namespace
}  // namespace orvane
