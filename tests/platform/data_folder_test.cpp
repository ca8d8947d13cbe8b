#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/data_folder.hpp"
#include "support/temp_folder.hpp"

namespace brovik::platform {
namespace {

using brovik::testing::ScopedEnv;
using brovik::testing::TempFolder;
namespace fs = std::filesystem;

TEST(LocalAppDataFolder, XdgWhenAbsoluteElseHome) {
  struct Case {
    std::string_view name;
    std::optional<std::string> xdg, home;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"xdg absolute", "/data/xdg", "/home/k", fs::path("/data/xdg")},
      {"xdg relative falls back", "data/xdg", "/home/k", fs::path("/home/k/.local/share")},
      {"xdg empty falls back", "", "/home/k", fs::path("/home/k/.local/share")},
      {"xdg unset", std::nullopt, "/home/k", fs::path("/home/k/.local/share")},
      {"nothing absolute", "rel", "also-rel", std::nullopt},
      {"nothing set", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(local_app_data_folder(), c.expected);
  }
}

// Every test program runs in folders of its own (support/own_home.hpp): the data folder a test
// reaches without setting one is a new one under the temporary folder, never the user's.
TEST(LocalAppDataFolder, ATestProgramsIsItsOwnAndNotTheUsers) {
  const struct passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  const auto folder = local_app_data_folder();
  ASSERT_TRUE(folder);
  const auto under = [](const fs::path& path, const fs::path& parent) {
    const auto relative = path.lexically_relative(parent);
    return !relative.empty() && *relative.begin() != "..";
  };
  EXPECT_TRUE(under(*folder, fs::temp_directory_path())) << *folder;
  EXPECT_FALSE(under(*folder, user->pw_dir)) << *folder;
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
    SCOPED_TRACE(variable);
    const char* value = getenv(variable);
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(under(value, fs::temp_directory_path())) << value;
  }
  EXPECT_STREQ(getenv("DBUS_SESSION_BUS_ADDRESS"), "disabled:");
}

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

TEST(CreatePrivateFolders, CreatesEveryMissingFolderForTheUserAlone) {
  TempFolder tmp;
  const fs::path base = tmp.path() / "share" / "deeper";
  const auto made = create_private_folders(base, {"Brovik.retail", "15-204"});
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(*made, base / "Brovik.retail" / "15-204");
  for (const fs::path& p : {tmp.path() / "share", base, base / "Brovik.retail", *made}) EXPECT_EQ(mode_of(p), 0700u) << p;
  // Again: existing folders are taken as they are.
  EXPECT_EQ(create_private_folders(base, {"Brovik.retail", "15-204"}), made);
}

TEST(CreatePrivateFolders, RefusesALinkOrAFileWhereAFolderOfItsOwnBelongs) {
  TempFolder tmp;
  const fs::path elsewhere = tmp.path() / "elsewhere";
  fs::create_directory(elsewhere);
  {
    SCOPED_TRACE("link in place of the application folder");
    const fs::path base = tmp.path() / "a";
    fs::create_directory(base);
    fs::create_directory_symlink(elsewhere, base / "Brovik.retail");
    EXPECT_FALSE(create_private_folders(base, {"Brovik.retail", "15-204"}).has_value());
    EXPECT_FALSE(fs::exists(elsewhere / "15-204"));
  }
  {
    SCOPED_TRACE("link in place of the account folder");
    const fs::path base = tmp.path() / "b";
    fs::create_directories(base / "Brovik.retail");
    fs::create_directory_symlink(elsewhere, base / "Brovik.retail" / "15-204");
    EXPECT_FALSE(create_private_folders(base, {"Brovik.retail", "15-204"}).has_value());
  }
  {
    SCOPED_TRACE("file in place of the account folder");
    const fs::path base = tmp.path() / "c";
    fs::create_directories(base / "Brovik.retail");
    std::ofstream(base / "Brovik.retail" / "15-204") << "x";
    EXPECT_FALSE(create_private_folders(base, {"Brovik.retail", "15-204"}).has_value());
  }
  {
    SCOPED_TRACE("the user's own base may be reached through a link");
    const fs::path base = tmp.path() / "linked-share";
    fs::create_directory_symlink(elsewhere, base);
    EXPECT_TRUE(create_private_folders(base, {"Brovik.retail"}).has_value());
    EXPECT_TRUE(fs::is_directory(elsewhere / "Brovik.retail"));
  }
}

TEST(CreatePrivateFolders, RefusesANameThatIsNotOneFolder) {
  TempFolder tmp;
  for (const std::string_view bad : {"", ".", "..", "a/b"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(create_private_folders(tmp.path(), {bad}).has_value());
  }
  EXPECT_FALSE(create_private_folders("relative/base", {"x"}).has_value());
}

}  // namespace
}  // namespace brovik::platform
