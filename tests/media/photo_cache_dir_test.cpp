#include <gtest/gtest.h>

#include "media/photo_cache_dir.hpp"
#include "media/texts.hpp"
#include "support/temp_folder.hpp"

namespace brovik::media {
namespace {

using Outcome = Result<std::optional<PhotoCache>, std::string>;

TEST(PhotoCacheDir, ResolvesTheFolderAndQuotaOrSaysWhatIsWrong) {
  testing::ScopedEnv xdg("XDG_DATA_HOME", "/home/k/data");
  const auto invalid = fail(std::string(text::photo_settings_invalid));
  const auto cache = [](const char* folder, std::uint64_t mb) {
    return Outcome(std::optional<PhotoCache>(PhotoCache{folder, mb * 1'048'576}));
  };
  struct Case {
    std::string_view name;
    PhotoSettings settings;
    std::uint64_t client, user;
    Outcome expected;
  };
  const Case cases[] = {
      {"default folder", {true, false, "", 1024}, 12, 34, cache("/home/k/data/Brovik.retail-photos/12-34", 1024)},
      {"chosen folder trimmed", {true, true, "\u3000 /srv/фото \t", 128}, 12, 34,
       cache("/srv/фото/Brovik.retail-photos/12-34", 128)},
      {"largest quota", {true, false, "/p", 8192}, 1, 2, cache("/p/Brovik.retail-photos/1-2", 8192)},
      {"off", {false, false, "", 1024}, 12, 34, Outcome(std::optional<PhotoCache>())},
      {"off still checks the quota", {false, false, "", 127}, 12, 34, invalid},
      {"quota too large", {true, false, "", 8193}, 12, 34, invalid},
      {"no account", {true, false, "", 1024}, 0, 34, invalid},
      {"no user", {false, false, "", 1024}, 12, 0, invalid},
      {"directory of 4097 bytes", {false, false, std::string(4097, 'd'), 1024}, 12, 34, invalid},
      {"relative folder", {true, false, "photos", 1024}, 12, 34,
       fail(std::string(text::photo_folder_not_absolute))},
      {"relative folder while off", {false, false, "photos", 1024}, 12, 34, Outcome(std::optional<PhotoCache>())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = photo_cache_dir(c.settings, c.client, c.user);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got.has_value()) {
      EXPECT_EQ(*got, *c.expected);
    } else {
      EXPECT_EQ(got.error(), c.expected.error());
    }
  }
}

TEST(PhotoCacheDir, NoDataFolderOnlyMattersForTheDefaultFolder) {
  testing::ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
  testing::ScopedEnv home("HOME", std::nullopt);
  EXPECT_EQ(photo_cache_dir({true, false, " ", 1024}, 1, 2).error(), text::photo_data_folder_not_found);
  EXPECT_TRUE(photo_cache_dir({true, false, "/p", 1024}, 1, 2).has_value());
}

}  // namespace
}  // namespace brovik::media
