#include "instance/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_env.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

constexpr uid_t OTHER_USER = 65534;

// A stand-in for the system's root: run/user/{uid} and home.
struct Places {
  testing::TempDir root;
  ClaimPlaces places{root.path() / "run" / "user" / std::to_string(::geteuid()),
                     root.path() / "home", "host-1"};
  fs::path home_claim() const { return places.home / ".local" / "state" / "Orvane" / "host-1"; }
};

void make_folder(const fs::path& folder, mode_t mode) {
  fs::create_directories(folder);
  ::chmod(folder.c_str(), mode);
}

unsigned mode_of(const fs::path& folder) {
  struct stat info {};
  ::lstat(folder.c_str(), &info);
  return info.st_mode & 07777;
}

// The runtime folder where it is the user's own; else a folder under the
// user's home, made private; never a place another user could take.
TEST(InstanceFolder, TheRuntimeFolderWhenPrivateElseOneUnderTheHome) {
  const bool as_root = ::geteuid() == 0;
  struct Case {
    const char* what;
    void (*arrange)(Places&);
    bool in_runtime;
  };
  const Case cases[] = {
      {"a private runtime folder", [](Places& p) { make_folder(p.places.runtime, 0700); }, true},
      {"no runtime folder", [](Places&) {}, false},
      {"a runtime folder open to others", [](Places& p) { make_folder(p.places.runtime, 0755); },
       false},
      {"a runtime folder that is a link",
       [](Places& p) {
         make_folder(p.root.path() / "elsewhere", 0700);
         fs::create_directories(p.places.runtime.parent_path());
         fs::create_directory_symlink(p.root.path() / "elsewhere", p.places.runtime);
       },
       false},
      {"a runtime folder another user made",
       [](Places& p) {
         make_folder(p.places.runtime, 0700);
         if (::chown(p.places.runtime.c_str(), OTHER_USER, OTHER_USER) != 0) {
         }
       },
       false},
  };
  for (const Case& c : cases) {
    if (std::string(c.what) == "a runtime folder another user made" && !as_root) continue;
    Places p;
    make_folder(p.places.home, 0755);
    c.arrange(p);
    const auto folder = private_instance_folder(p.places);
    ASSERT_TRUE(folder) << c.what << ": " << folder.error();
    if (c.in_runtime) {
      EXPECT_EQ(*folder, p.places.runtime.string()) << c.what;
    } else {
      EXPECT_EQ(*folder, p.home_claim().string()) << c.what;
      EXPECT_EQ(mode_of(p.home_claim()), 0700U) << c.what;
    }
  }
}

TEST(InstanceFolder, WithoutAUsableHomeThereIsNone) {
  Places missing;
  EXPECT_FALSE(private_instance_folder(missing.places));
  Places none;
  none.places.home.clear();
  EXPECT_EQ(private_instance_folder(none.places).error(), "the user has no home folder");
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  Places foreign;
  make_folder(foreign.places.home, 0755);
  ASSERT_EQ(::chown(foreign.places.home.c_str(), OTHER_USER, OTHER_USER), 0);
  EXPECT_EQ(private_instance_folder(foreign.places).error(),
            foreign.places.home.string() + " is not this user's folder");
  // A claim folder there that another user made is refused too.
  Places taken;
  make_folder(taken.home_claim(), 0700);
  ASSERT_EQ(::chown(taken.home_claim().c_str(), OTHER_USER, OTHER_USER), 0);
  EXPECT_EQ(private_instance_folder(taken.places).error(),
            taken.home_claim().string() + " belongs to another user");
}

// The places come from the user, whatever the environment says.
TEST(InstanceFolder, ThePlacesDoNotFollowTheEnvironment) {
  testing::ScopedEnv env;
  env.unset("ORVANE_TEST_USER_ROOT");
  const ClaimPlaces before = claim_places();
  env.set("XDG_RUNTIME_DIR", "/tmp/elsewhere");
  env.set("HOME", "/tmp/another-home");
  env.set("TMPDIR", "/tmp/another-tmp");
  const ClaimPlaces after = claim_places();
  EXPECT_EQ(after.runtime, before.runtime);
  EXPECT_EQ(after.home, before.home);
  EXPECT_EQ(after.runtime, fs::path("/run/user") / std::to_string(::geteuid()));
  EXPECT_NE(after.home, fs::path("/tmp/another-home"));
  EXPECT_FALSE(after.host.empty());
  env.set("ORVANE_TEST_USER_ROOT", "/tmp/root-of-a-test");
  EXPECT_EQ(claim_places().home, fs::path("/tmp/root-of-a-test/home"));
}

}  // namespace
}  // namespace orvane
