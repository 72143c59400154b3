#include "platform/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "support/temp_dir.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

mode_t Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

// The two forms, each asked to make the target hold `bytes`.
struct Form {
  const char* name;
  void (*replace)(const std::string& target, const std::string& bytes);
};
const Form kForms[] = {
    {"bytes", [](const std::string& target, const std::string& bytes) { ReplaceFileContents(target, bytes); }},
    {"writer",
     [](const std::string& target, const std::string& bytes) {
       ReplaceFileFromWriter(target, [&bytes](const std::string& path) { Write(path, bytes); });
     }},
};

class ReplaceFile : public ::testing::Test {
 protected:
  // Names in the folder other than `keep`: temporary files left behind.
  std::vector<std::string> Others(const std::set<std::string>& keep) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
      if (!keep.count(entry.path().filename().string())) names.push_back(entry.path().filename().string());
    return names;
  }
  TempDir dir{"zv-replace"};
  TempDir elsewhere{"zv-victim"};
};

TEST_F(ReplaceFile, NewAndExistingTargetsHoldTheBytesWithMode0600) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    const std::string target = dir.File(std::string("out-") + form.name + ".txt");
    form.replace(target, "first\n");
    EXPECT_EQ(Read(target), "first\n");
    EXPECT_EQ(Mode(target) & 07777, 0600u);
    // An earlier, longer file of 0644 is replaced, not rewritten in place.
    fs::permissions(target, fs::perms(0644));
    Write(target, std::string(10000, 'x'));
    form.replace(target, "second");
    EXPECT_EQ(Read(target), "second");
    EXPECT_EQ(Mode(target) & 07777, 0600u);
  }
  EXPECT_EQ(Others({"out-bytes.txt", "out-writer.txt"}), std::vector<std::string>{});
}

// Another user's link at the target: replaced by our file; what it points
// to keeps its bytes and its mode.
TEST_F(ReplaceFile, APlantedLinkIsReplacedNeverFollowed) {
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    const std::string victim = elsewhere.File(std::string("victim-") + form.name);
    Write(victim, "precious bytes");
    fs::permissions(victim, fs::perms(0640));
    const std::string target = dir.File("ares.txt");
    fs::remove(target);
    fs::create_symlink(victim, target);
    form.replace(target, "ours");
    EXPECT_EQ(Read(victim), "precious bytes");
    EXPECT_EQ(Mode(victim) & 07777, 0640u);
    EXPECT_TRUE(S_ISREG(Mode(target))) << "still a link";
    EXPECT_EQ(Mode(target) & 07777, 0600u);
    EXPECT_EQ(Read(target), "ours");
  }
}

TEST_F(ReplaceFile, TheWriterGetsAFreshPathInAPrivateFolderThatIsRemovedAfterwards) {
  const std::string target = dir.File("export.xlsx");
  std::string given;
  ReplaceFileFromWriter(target, [&](const std::string& path) {
    given = path;
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(fs::path(path).filename(), "export.xlsx");  // a library may look at the extension
    const std::string folder = fs::path(path).parent_path().string();
    EXPECT_NE(folder, dir.path());
    struct stat st {};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    Write(path, "PK");
  });
  EXPECT_EQ(Read(target), "PK");
  EXPECT_FALSE(fs::exists(fs::path(given).parent_path()));
}

TEST_F(ReplaceFile, FailuresLeaveTheTargetAsItWasAndNameIt) {
  const std::string target = dir.File("kept.txt");
  Write(target, "old");
  // A writer that fails: its error passes through, its folder goes.
  std::string given;
  EXPECT_THROW(ReplaceFileFromWriter(target,
                                     [&](const std::string& path) {
                                       given = path;
                                       Write(path, "half");
                                       throw std::runtime_error("the library failed");
                                     }),
               std::runtime_error);
  EXPECT_FALSE(fs::exists(fs::path(given).parent_path()));
  // A writer that makes nothing.
  EXPECT_THROW(ReplaceFileFromWriter(target, [](const std::string&) {}), std::system_error);
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(Others({"kept.txt"}), std::vector<std::string>{});

  // A folder that isn't there: the message names the target.
  const std::string missing = dir.File("no-such-folder/ares.txt");
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    try {
      form.replace(missing, "x");
      ADD_FAILURE() << "no error";
    } catch (const std::system_error& error) {
      EXPECT_EQ(error.code().value(), ENOENT);
      EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace zv
