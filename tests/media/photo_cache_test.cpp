#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "media/image_samples.hpp"
#include "media/photo_cache.hpp"
#include "media/texts.hpp"
#include "platform/test_seams.hpp"
#include "store/forked_child.hpp"
#include "support/temp_folder.hpp"

namespace brovik::media {
namespace {

namespace fs = std::filesystem;
using testing::ForkedChild;
using testing::TempFolder;

constexpr std::uint64_t kMiB = 1'048'576;
const std::string kUrl = "https://ir.ozone.ru/s3/p.jpg";

void write_file(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class PhotoCacheTest : public ::testing::Test {
 protected:
  PhotoCache cache(std::uint64_t quota = 128 * kMiB) const { return {folder(), quota}; }
  fs::path folder() const { return base_.path() / "Brovik.retail-photos" / "12-34"; }
  ScannedPhotoCache scanned(std::uint64_t quota = 128 * kMiB) const {
    auto s = scan_photo_cache(cache(quota));
    EXPECT_TRUE(s.has_value());
    return std::move(s).value();
  }
  std::string outcome_of_scan(const PhotoCache& c) const {
    auto s = scan_photo_cache(c);
    return s ? "used " + std::to_string(s->used) : s.error();
  }
  fs::path file_of(std::uint64_t product, std::string_view url = kUrl) const { return photo_file_name(folder(), product, url); }

  TempFolder base_;
};

TEST_F(PhotoCacheTest, NamesAFileByProductAndTheDigestOfItsAddress) {
  EXPECT_EQ(photo_file_name("/c", 7, "abc"), fs::path("/c/7-ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad.png"));
  EXPECT_NE(photo_file_name("/c", 7, "abc"), photo_file_name("/c", 7, "abd"));
}

TEST_F(PhotoCacheTest, ScanCreatesTheFoldersPrivately) {
  ASSERT_EQ(outcome_of_scan(PhotoCache{base_.path() / "a" / "b" / "Brovik.retail-photos" / "1-2", kMiB}), "used 0");
  struct stat st {};
  ASSERT_EQ(::stat((base_.path() / "a" / "b" / "Brovik.retail-photos" / "1-2").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PhotoCacheTest, ScanCountsEveryEntryWithoutFollowingLinks) {
  fs::create_directories(folder());
  write_file(folder() / "1-a.png", std::string(10, 'x'));
  write_file(folder() / ".tmpAbC123", std::string(20, 'x'));  // a save that was cut off
  write_file(base_.path() / "outside", std::string(5000, 'x'));
  fs::create_symlink(base_.path() / "outside", folder() / "2-b.png");
  fs::create_directory(folder() / "sub");
  struct stat sub {};
  ASSERT_EQ(::lstat((folder() / "sub").c_str(), &sub), 0);
  const auto link_size = (base_.path() / "outside").string().size();
  EXPECT_EQ(outcome_of_scan(cache()), "used " + std::to_string(30 + link_size + sub.st_size));
}

TEST_F(PhotoCacheTest, ScanRefusesWhatIsNotARealFolder) {
  const fs::path photos = base_.path() / "Brovik.retail-photos";
  const fs::path elsewhere = base_.path() / "elsewhere";
  struct Case {
    std::string_view name;
    std::function<void()> plant;
    std::string_view expected;
  };
  const Case cases[] = {
      {"a file in place of the cache level", [&] { write_file(photos, "x"); }, text::photo_folder_not_a_folder},
      {"a link in place of the cache level",
       [&] {
         fs::create_directories(elsewhere / "12-34");
         fs::create_directory_symlink(elsewhere, photos);
       },
       text::photo_folder_not_a_folder},
      {"a link in place of the account folder",
       [&] {
         fs::create_directories(elsewhere);
         fs::create_directories(photos);
         fs::create_directory_symlink(elsewhere, folder());
       },
       text::photo_folder_not_a_folder},
      {"a file in place of the account folder",
       [&] {
         fs::create_directories(photos);
         write_file(folder(), "x");
       },
       text::photo_folder_not_a_folder},
      {"a dangling link in place of the account folder",
       [&] {
         fs::create_directories(photos);
         fs::create_directory_symlink(base_.path() / "gone", folder());
       },
       text::photo_folder_not_a_folder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(photos);
    fs::remove_all(elsewhere);
    c.plant();
    EXPECT_EQ(outcome_of_scan(cache()), c.expected);
  }
  fs::remove_all(photos);
  write_file(base_.path() / "file", "x");
  EXPECT_EQ(outcome_of_scan(PhotoCache{base_.path() / "file" / "Brovik.retail-photos" / "1-2", kMiB}),
            text::photo_folder_not_created);
  EXPECT_EQ(outcome_of_scan(PhotoCache{"/", kMiB}), text::photo_folder_invalid);
  EXPECT_EQ(outcome_of_scan(PhotoCache{"1-2", kMiB}), text::photo_folder_invalid);
}

TEST_F(PhotoCacheTest, ScanTakesAtMost50000Entries) {
  fs::create_directories(folder());
  const auto add = [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      const std::string name = (folder() / std::to_string(i)).string();
      ::close(::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    }
  };
  add(0, 50'000);
  EXPECT_EQ(outcome_of_scan(cache()), "used 0");
  add(50'000, 50'001);
  EXPECT_EQ(outcome_of_scan(cache()), text::photo_folder_too_many_files);
}

// What read_cached_photo makes of the file at the photo's name.
std::string read_outcome(const ScannedPhotoCache& s, std::uint64_t product) {
  auto got = read_cached_photo(s, product, kUrl);
  if (!got) return got.error();
  return *got ? "bytes " + std::to_string((*got)->size()) : "none";
}

TEST_F(PhotoCacheTest, ReadsOnlyARegularFileOfItsOwn) {
  const ScannedPhotoCache s = scanned();
  const fs::path secret = base_.path() / "secret";
  write_file(secret, "not a photo");
  struct Case {
    std::string_view name;
    std::function<void(const fs::path&)> plant;
    std::string expected;
  };
  std::vector<Case> cases = {
      {"nothing", [](const fs::path&) {}, "none"},
      {"a photo", [](const fs::path& p) { write_file(p, "12345"); }, "bytes 5"},
      {"4,194,304 bytes", [](const fs::path& p) { fs::resize_file((write_file(p, ""), p), 4'194'304); }, "bytes 4194304"},
      {"4,194,305 bytes", [](const fs::path& p) { fs::resize_file((write_file(p, ""), p), 4'194'305); },
       std::string(text::cached_photo_unfit)},
      {"a link to a file elsewhere", [&](const fs::path& p) { fs::create_symlink(secret, p); },
       std::string(text::cached_photo_unfit)},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, std::string(text::cached_photo_unfit)},
      {"a pipe nobody writes to", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); },
       std::string(text::cached_photo_unfit)},
  };
  if (::geteuid() == 0) {
    cases.push_back({"a file of another user",
                     [](const fs::path& p) {
                       write_file(p, "12345");
                       EXPECT_EQ(::chown(p.c_str(), 4242, 4242), 0);
                     },
                     std::string(text::cached_photo_unfit)});
  }
  std::uint64_t product = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.plant(file_of(product));
    EXPECT_EQ(read_outcome(s, product), c.expected);
    ++product;
  }
  EXPECT_EQ(read_file(secret), "not a photo");
}

TEST_F(PhotoCacheTest, SavesWithinTheQuotaAndNeverOverwrites) {
  const std::uint64_t quota = 1000;
  write_file((fs::create_directories(folder()), folder() / "old"), std::string(quota - 10, 'o'));
  ScannedPhotoCache s = scanned(quota);
  ASSERT_EQ(s.used, quota - 10);

  EXPECT_EQ(save_cached_photo(s, 1, kUrl, std::string(11, 'a')).error(), text::photo_folder_full);
  EXPECT_EQ(s.used, quota - 10);
  EXPECT_FALSE(fs::exists(file_of(1)));
  ASSERT_TRUE(save_cached_photo(s, 1, kUrl, std::string(10, 'a')).has_value());
  EXPECT_EQ(s.used, quota);
  EXPECT_EQ(read_file(file_of(1)), std::string(10, 'a'));

  // Anything already at the name stays as it is, even a damaged file or a link; no quota used.
  ASSERT_TRUE(save_cached_photo(s, 1, kUrl, "").has_value());
  EXPECT_EQ(read_file(file_of(1)), std::string(10, 'a'));
  write_file(base_.path() / "target", "mine");
  fs::create_symlink(base_.path() / "target", file_of(2));
  ASSERT_TRUE(save_cached_photo(s, 2, kUrl, "").has_value());
  EXPECT_EQ(read_file(base_.path() / "target"), "mine");
  EXPECT_EQ(s.used, quota);
  EXPECT_EQ(names_in(folder()).size(), 3u);  // old, 1-..., 2-...: no temporary file left behind
}

TEST_F(PhotoCacheTest, ANewAddressOfAProductIsASecondFile) {
  ScannedPhotoCache s = scanned();
  ASSERT_TRUE(save_cached_photo(s, 5, "https://ir.ozone.ru/a.jpg", "first").has_value());
  ASSERT_TRUE(save_cached_photo(s, 5, "https://ir.ozone.ru/b.jpg", "second").has_value());
  EXPECT_EQ(names_in(folder()).size(), 2u);
  EXPECT_EQ(s.used, 11u);
  EXPECT_EQ(scanned().used, 11u);
}

TEST_F(PhotoCacheTest, ARenameOntoANameTakenMeanwhileFailsAndLeavesBoth) {
  ScannedPhotoCache s = scanned();
  auto pending = prepare_cached_photo(s, 3, kUrl, "ours");
  ASSERT_TRUE(pending.has_value() && pending->has_value());
  write_file(file_of(3), "theirs");  // another workstation sharing the folder was quicker
  EXPECT_EQ(finish_cached_photo(s, std::move(**pending)).error(), text::photo_save_not_finished);
  EXPECT_EQ(read_file(file_of(3)), "theirs");
  EXPECT_EQ(s.used, 0u);
  EXPECT_EQ(names_in(folder()).size(), 1u);
}

TEST_F(PhotoCacheTest, AFailedWriteLeavesNoTemporaryFile) {
  const ScannedPhotoCache first = scanned();
  ForkedChild child([&] {
    // The disk "fills" after 100 bytes.
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ScannedPhotoCache s = scanned();
    const auto saved = save_cached_photo(s, 1, kUrl, std::string(1000, 'x'));
    return !saved && saved.error() == text::photo_not_written ? 0 : 1;
  });
  const int status = child.wait();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(names_in(folder()).empty());
}

TEST_F(PhotoCacheTest, ASaveCutOffLeavesOnlyATemporaryFileThatCounts) {
  (void)scanned();
  ForkedChild child([&] {
    const std::string armed = std::string(platform::fault_name::photo_cache_temporary_written) + ":1";
    ::setenv("BROVIK_FAULT_POINT", armed.c_str(), 1);
    ScannedPhotoCache s = scanned();
    (void)save_cached_photo(s, 1, kUrl, std::string(700, 'x'));
    return 3;  // not reached: the fault point kills the process
  });
  const int status = child.wait();
  ASSERT_TRUE(WIFSIGNALED(status));
  const auto names = names_in(folder());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names[0].starts_with(".tmp"));
  EXPECT_EQ(names[0].size(), 10u);
  EXPECT_EQ(scanned().used, 700u);
}

TEST_F(PhotoCacheTest, AScanPassesOverASaveThatAnotherProcessEndsWhileItIsListed) {
  // Another workstation sharing the folder has a save under way, its temporary file the
  // folder's only entry; a scan is held just after listing it while that save ends.
  const std::string bytes(700, 'x');
  struct Case {
    std::string_view name;
    std::function<void(ScannedPhotoCache&, std::optional<PendingPhoto>&)> end_the_save;
    std::uint64_t used_after;
  };
  const Case cases[] = {
      {"the save is finished",
       [](ScannedPhotoCache& theirs, std::optional<PendingPhoto>& pending) {
         ASSERT_TRUE(finish_cached_photo(theirs, std::move(*pending)).has_value());
       },
       bytes.size()},
      {"the save is given up", [](ScannedPhotoCache&, std::optional<PendingPhoto>& pending) { pending.reset(); }, 0},
  };
  std::uint64_t product = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder());
    ScannedPhotoCache theirs = scanned();
    auto pending = prepare_cached_photo(theirs, product++, kUrl, bytes);
    ASSERT_TRUE(pending.has_value() && pending->has_value());
    const fs::path outcome = base_.path() / "outcome";
    ForkedChild scan([&] {
      const std::string armed = std::string(platform::fault_name::photo_cache_entry_listed) + ":1:stop";
      ::setenv("BROVIK_FAULT_POINT", armed.c_str(), 1);
      write_file(outcome, outcome_of_scan(cache()));
      return 0;
    });
    const int held = scan.wait_until_stopped();
    ASSERT_TRUE(WIFSTOPPED(held)) << "the scan never reached its first entry";
    c.end_the_save(theirs, *pending);
    scan.resume();
    const int status = scan.wait();
    ASSERT_TRUE(WIFEXITED(status));
    // The listing may or may not reach the photo's new name; either count is the folder's.
    const std::string got = read_file(outcome);
    EXPECT_TRUE(got == "used 0" || got == "used " + std::to_string(c.used_after)) << got;
    EXPECT_EQ(scanned().used, c.used_after);
  }
}

TEST_F(PhotoCacheTest, TwoProcessesShareTheFolderWithoutHarm) {
  (void)scanned();
  // Both writers save the same photos in the same order, as two workstations of one cashier
  // preloading the same catalogue into one shared folder; a reader reads along.
  constexpr int kPhotos = 40;
  const auto bytes_of = [](int i) { return testing::png_of(testing::pattern(8 + i, 8)); };
  testing::Pipe go;
  // A child ends with 2 when a scan failed, 1 when a save or a read did.
  const auto writer = [&] {
    go.receive();
    auto s = scan_photo_cache(cache());
    if (!s) return 2;
    for (int i = 0; i < kPhotos; ++i) {
      const auto saved = save_cached_photo(*s, i, kUrl, bytes_of(i));
      if (!saved && saved.error() != text::photo_save_not_finished) return 1;  // losing a race is the only failure
    }
    return 0;
  };
  const auto reader = [&] {
    go.receive();
    for (int round = 0; round < 20; ++round) {
      // Scanned anew each round, as after a change of the settings, while the writers' saves
      // come and go in the folder.
      const auto s = scan_photo_cache(cache());
      if (!s) return 2;
      for (int i = 0; i < kPhotos; ++i) {
        const auto got = read_cached_photo(*s, i, kUrl);
        if (!got || (*got && **got != bytes_of(i))) return 1;  // never half a file
      }
    }
    return 0;
  };
  std::vector<ForkedChild> children;
  children.emplace_back(writer);
  children.emplace_back(writer);
  children.emplace_back(reader);
  go.close_read();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(go.send());
  for (auto& child : children) {
    const int status = child.wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  const auto names = names_in(folder());
  EXPECT_EQ(names.size(), std::size_t{kPhotos});
  for (int i = 0; i < kPhotos; ++i) EXPECT_EQ(read_file(file_of(i)), bytes_of(i));
}

}  // namespace
}  // namespace brovik::media
