#include "platform/file_lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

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
    EXPECT_FALSE(ensure_private_file(path));
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "target"));  // the link was not followed
  EXPECT_TRUE(ensure_private_file(folder.path() / "journal"));
  EXPECT_TRUE(ensure_private_file(folder.path() / "journal"));  // an existing one is kept
}

TEST(FileLock, BothFilesAreTheOwnersAloneWhateverTheUmask) {
  testing::TempFolder folder;
  const testing::ScopedUmask umask(022);
  using testing::file_mode;
  const auto lock_path = folder.path() / "device.lock";
  const auto file = folder.path() / "journal";
  { ASSERT_TRUE(FileLock::try_acquire(lock_path)); }
  ASSERT_TRUE(ensure_private_file(file));
  EXPECT_EQ(file_mode(lock_path), 0600u);
  EXPECT_EQ(file_mode(file), 0600u);

  // A file an earlier program left readable by others loses those rights and keeps its bytes.
  const auto earlier = folder.path() / "earlier";
  std::ofstream(earlier) << "kept";
  ASSERT_EQ(::chmod(earlier.c_str(), 0664), 0);
  ASSERT_EQ(::chmod(lock_path.c_str(), 0644), 0);
  ASSERT_TRUE(ensure_private_file(earlier));
  { ASSERT_TRUE(FileLock::try_acquire(lock_path)); }
  EXPECT_EQ(file_mode(earlier), 0600u);
  EXPECT_EQ(file_mode(lock_path), 0600u);
  std::string kept;
  std::ifstream(earlier) >> kept;
  EXPECT_EQ(kept, "kept");
}

}  // namespace
}  // namespace brovik::platform
