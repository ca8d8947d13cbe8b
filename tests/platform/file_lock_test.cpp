#include "platform/file_lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_folder.hpp"

namespace brovik::platform {
namespace {

using Kind = FileLockError::Kind;

TEST(FileLock, TwoOpensConflictEvenInOneProcessUntilTheFirstGoes) {
  testing::TempFolder folder;
  const auto path = folder.path() / "device.lock";
  {
    auto first = FileLock::try_acquire(path);
    ASSERT_TRUE(first);
    auto second = FileLock::try_acquire(path);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind, Kind::Held);
  }
  EXPECT_TRUE(FileLock::try_acquire(path));
  EXPECT_TRUE(std::filesystem::is_regular_file(path));  // the file stays
}

TEST(FileLock, OnlyARegularFileOfItsOwnIsTaken) {
  testing::TempFolder folder;
  const auto dir = folder.path() / "dir";
  const auto link = folder.path() / "link";
  const auto fifo = folder.path() / "fifo";
  std::filesystem::create_directory(dir);
  std::filesystem::create_symlink(folder.path() / "target", link);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const auto& path : {dir, link, fifo}) {
    SCOPED_TRACE(path.filename().string());
    auto lock = FileLock::try_acquire(path);
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().kind, Kind::NotUsable);
    EXPECT_FALSE(ensure_regular_file(path));
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "target"));  // the link was not followed
  EXPECT_TRUE(ensure_regular_file(folder.path() / "journal"));
  EXPECT_TRUE(ensure_regular_file(folder.path() / "journal"));  // an existing one is kept
}

}  // namespace
}  // namespace brovik::platform
