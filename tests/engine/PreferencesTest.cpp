/*
 * Checks the preference store, from single values up to a process killed while it saves. One
 * parameterised suite runs the same get, set and delete rules against the in-memory and the
 * file-backed store. The remaining tests use the file store alone: they prepare a file or
 * directory in some state, open a store on it, and compare values, captured error lines and the
 * names left in the directory. The last test forks a writer that saves without pause, kills it at
 * varying moments and reopens the file. Each test has its own temporary directory and a silent,
 * capturing log.
 */
#include "engine/FileWrite.h"
#include "engine/Preferences.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Value = PreferenceTable::Value;

class TempDirectory {
 public:
  TempDirectory() {
    std::string pattern = (fs::temp_directory_path() / "gravitag-prefs-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot create a temporary directory");
    }
    path_ = pattern;
  }
  ~TempDirectory() {
    std::error_code ec;
    // Some tests take rights away from the directory. Without giving them back here, a test that
    // stops early would leave files that cannot be deleted.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Binary mode and a single copy of the stream buffer keep each byte as it is, zero bytes included.
// A missing file reads as an empty string.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  // The temporary stream is closed when the statement ends, so the bytes can be read by the next
  // line of the test.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Comparing the full set of names also catches leftovers, such as a temporary file that should be
// gone.
std::set<std::string> Names(const fs::path& directory) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The order is whatever the directory iteration yields, so callers either expect a single file or
// search the result.
std::vector<fs::path> BadFiles(const fs::path& directory) {
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    if (entry.path().filename().string().starts_with("preferences.json.bad-")) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// Tells whether the file was replaced: a save puts a new file in place, which has another number
// even if the bytes are equal. Returns 0 if there is no such file.
ino_t Inode(const fs::path& file) {
  struct stat status {};
  return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

std::vector<std::string> Errors(const Log& log) { return log.CapturedTexts(LogLevel::Error); }

void Quiet(Log& log) {
  log.SetEchoToStderr(false);
  log.StartCapture();
}

struct Entry {
  std::string key;
  Value value;
};

// Picks the setter from the type the value holds, which lets one table of entries drive all three.
void Set(PreferenceStore& store, const Entry& entry) {
  if (const int* i = std::get_if<int>(&entry.value)) {
    store.SetInt(entry.key, *i);
  } else if (const float* f = std::get_if<float>(&entry.value)) {
    store.SetFloat(entry.key, *f);
  } else {
    store.SetString(entry.key, std::get<std::string>(entry.value));
  }
}

// The value comes back from the get of its own type, bit for bit for floats,
// and the gets of the other two types return their defaults.
void ExpectHolds(const PreferenceStore& store, const Entry& entry) {
  SCOPED_TRACE("key \"" + entry.key + "\"");
  EXPECT_TRUE(store.HasKey(entry.key));
  // None of these three defaults occurs among the tested values, so a returned default cannot pass
  // for a stored one.
  constexpr int kIntDefault = -424242;
  constexpr float kFloatDefault = -4.25f;
  const std::string stringDefault = "absent";
  if (const int* i = std::get_if<int>(&entry.value)) {
    EXPECT_EQ(store.GetInt(entry.key, kIntDefault), *i);
  } else {
    EXPECT_EQ(store.GetInt(entry.key, kIntDefault), kIntDefault);
  }
  if (const float* f = std::get_if<float>(&entry.value)) {
    // Comparing bits tells -0.0 from 0.0, which compare equal as floats.
    EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat(entry.key, kFloatDefault)), std::bit_cast<uint32_t>(*f))
        << store.GetFloat(entry.key, kFloatDefault) << " vs " << *f;
  } else {
    EXPECT_EQ(store.GetFloat(entry.key, kFloatDefault), kFloatDefault);
  }
  if (const std::string* s = std::get_if<std::string>(&entry.value)) {
    EXPECT_EQ(store.GetString(entry.key, stringDefault), *s);
  } else {
    EXPECT_EQ(store.GetString(entry.key, stringDefault), stringDefault);
  }
}

void ExpectAbsent(const PreferenceStore& store, const std::string& key) {
  SCOPED_TRACE("key \"" + key + "\"");
  EXPECT_FALSE(store.HasKey(key));
  // HasKey alone would not show a leftover value, so all three gets must hand back their defaults
  // as well.
  EXPECT_EQ(store.GetInt(key, 17), 17);
  EXPECT_EQ(store.GetFloat(key, 2.5f), 2.5f);
  EXPECT_EQ(store.GetString(key, "fallback"), "fallback");
}

// Values the game keeps plus the awkward ones: float digits that a naive
// writer loses, quotes, escapes, text beyond ASCII and embedded zero bytes.
const std::vector<Entry>& AwkwardEntries() {
  // Built once and returned by reference, so tests can index it repeatedly. The ZeroByte text
  // gives its length, 6 + 1 + 5 = 12, because construction from a plain literal would stop at the
  // zero.
  static const std::vector<Entry> entries = {
      {"PlayerCount", 4},
      {"BotCount", 0},
      {"Lowest", std::numeric_limits<int>::min()},
      {"Highest", std::numeric_limits<int>::max()},
      {"SoundVolume", -12.5f},
      {"Tenth", 0.1f},
      {"One", 1.0f},
      {"NegativeZero", -0.0f},
      {"Largest", std::numeric_limits<float>::max()},
      {"Smallest", std::numeric_limits<float>::denorm_min()},
      // Its shortest digits, read through a double, land on the next float.
      {"DoubleRounding", 7.038531e-26f},
      {"Third", 1.0f / 3.0f},
      {"PlayModeCL", std::string("Countdown")},
      {"ColorPlayer0", std::string("#FF8800FF")},
      {"Empty", std::string()},
      {"Quoted", std::string("say \"hi\" \\ back\\slash /")},
      {"Lines", std::string("one\ntwo\r\n\tthree")},
      {"Unicode", std::string("Spieler ✓ 日本語 🎮")},
      {"ZeroByte", std::string("before\0after", 12)},
      {"Schlüssel ✓", 9},
      {"", std::string("empty key")},
  };
  return entries;
}

// Both stores through the interface: the tests run against the one in memory
// must mean the same for the one the game runs on.
struct StoreKind {
  const char* name = "";
  // Both factories take the same arguments so that the fixture can call either; the in-memory one
  // ignores them.
  std::function<std::unique_ptr<PreferenceStore>(const fs::path& directory, Log& log)> make;
};

class AnyPreferenceStore : public testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override {
    // Silenced before the store is made, because opening a file can already log errors.
    Quiet(log_);
    store_ = GetParam().make(directory_.Path(), log_);
  }
  void TearDown() override {
    EXPECT_TRUE(store_->Flush());
    // Released while the directory and the log still exist, since a file store may still save from
    // its destructor.
    store_.reset();
  }

  TempDirectory directory_;
  Log log_;
  std::unique_ptr<PreferenceStore> store_;
};

// Each entry is checked right after it is set, and all are checked again after the flush, so
// neither later sets nor a save may disturb an earlier one.
TEST_P(AnyPreferenceStore, GetReturnsTheDefaultUntilSetThenTheValueForItsTypeOnly) {
  for (const Entry& entry : AwkwardEntries()) {
    ExpectAbsent(*store_, entry.key);
    Set(*store_, entry);
    ExpectHolds(*store_, entry);
  }
  EXPECT_TRUE(store_->Flush());
  for (const Entry& entry : AwkwardEntries()) {
    ExpectHolds(*store_, entry);
  }
}

TEST_P(AnyPreferenceStore, SetReplacesValueAndType) {
  // Moves one key through all three types and back. ExpectHolds also asks for the other types, so
  // a value left over from the previous type would show.
  const Entry sequence[] = {{"k", 3}, {"k", std::string("three")}, {"k", 3.0f}, {"k", 4}, {"k", 3.5f}};
  for (const Entry& entry : sequence) {
    Set(*store_, entry);
    ExpectHolds(*store_, entry);
  }
}

TEST_P(AnyPreferenceStore, DeleteKeyRemovesOneAndDeleteAllRemovesEvery) {
  for (const Entry& entry : AwkwardEntries()) {
    Set(*store_, entry);
  }
  // The loop below starts at 1 and so relies on the deleted key being the first entry.
  ASSERT_EQ(AwkwardEntries()[0].key, "PlayerCount");
  store_->DeleteKey("PlayerCount");
  // Deleting an unknown key must leave the others as they are.
  store_->DeleteKey("never set");
  ExpectAbsent(*store_, "PlayerCount");
  for (size_t i = 1; i < AwkwardEntries().size(); ++i) {
    ExpectHolds(*store_, AwkwardEntries()[i]);
  }

  store_->DeleteAll();
  for (const Entry& entry : AwkwardEntries()) {
    ExpectAbsent(*store_, entry.key);
  }
}

TEST_P(AnyPreferenceStore, RefusesFloatsThatCannotBeKept) {
  store_->SetFloat("SoundVolume", 1.5f);
  store_->SetFloat("SoundVolume", std::numeric_limits<float>::quiet_NaN());
  store_->SetFloat("SoundVolume", -std::numeric_limits<float>::infinity());
  store_->SetFloat("Other", std::numeric_limits<float>::infinity());
  // A refused value leaves the earlier one standing; it does not clear the key.
  EXPECT_EQ(store_->GetFloat("SoundVolume"), 1.5f);
  // A refused value for a new key does not create the key either.
  ExpectAbsent(*store_, "Other");
}

INSTANTIATE_TEST_SUITE_P(
    Stores, AnyPreferenceStore,
    testing::Values(StoreKind{"Memory", [](const fs::path&, Log&) -> std::unique_ptr<PreferenceStore> {
                                return std::make_unique<MemoryPreferenceStore>();
                              }},
                    StoreKind{"File",
                              [](const fs::path& directory, Log& log) -> std::unique_ptr<PreferenceStore> {
                                return std::make_unique<FilePreferenceStore>(directory / "preferences.json", log);
                              }}),
    [](const testing::TestParamInfo<StoreKind>& info) { return std::string(info.param.name); });

class FilePreferences : public testing::Test {
 protected:
  void SetUp() override { Quiet(log_); }

  TempDirectory directory_;
  // Initialised from directory_, so it has to be declared after it.
  fs::path path_ = directory_.Path() / "preferences.json";
  Log log_;
};

TEST_F(FilePreferences, ValuesAndTheirTypesSurviveAReopen) {
  {
    FilePreferenceStore store(path_, log_);
    for (const Entry& entry : AwkwardEntries()) {
      Set(store, entry);
    }
    // No Flush: the destructor saves what is pending.
  }
  FilePreferenceStore reopened(path_, log_);
  for (const Entry& entry : AwkwardEntries()) {
    ExpectHolds(reopened, entry);
  }
  EXPECT_TRUE(Errors(log_).empty());
  // A finished save leaves no temporary file, and a clean reopen sets nothing aside.
  EXPECT_EQ(Names(directory_.Path()), std::set<std::string>{"preferences.json"});
}

TEST_F(FilePreferences, WritesOneSortedMemberPerKeyWithFloatsThatStayFloats) {
  FilePreferenceStore store(path_, log_);
  store.SetString("PlayModeCL", "Lives");
  store.SetFloat("SoundVolume", 1.0f);
  store.SetInt("BotCount", 10);
  store.SetFloat("Tenth", 0.1f);
  ASSERT_TRUE(store.Flush());
  // The keys were set in another order, so the sorting is the store's. The ".0" in 1.0 is what
  // lets a reopened store see a float instead of an int, and 0.1 shows that the shortest digits
  // are written.
  EXPECT_EQ(ReadBytes(path_),
            "{\n"
            "  \"BotCount\": 10,\n"
            "  \"PlayModeCL\": \"Lives\",\n"
            "  \"SoundVolume\": 1.0,\n"
            "  \"Tenth\": 0.1\n"
            "}\n");
}

TEST_F(FilePreferences, RewritesTheFileOnlyWhenSomethingChanged) {
  FilePreferenceStore store(path_, log_);
  store.SetInt("PlayerCount", 3);
  store.SetFloat("SoundVolume", 0.5f);
  store.SetString("PlayModeCL", "Lives");
  ASSERT_TRUE(store.Flush());
  const ino_t written = Inode(path_);
  // Inode gives 0 for a missing file, so without this check the comparisons below could hold with
  // nothing ever saved.
  ASSERT_NE(written, 0u);

  // Same values and types again, and deletes of what is not there.
  store.SetInt("PlayerCount", 3);
  store.SetFloat("SoundVolume", 0.5f);
  store.SetString("PlayModeCL", "Lives");
  store.DeleteKey("never set");
  EXPECT_TRUE(store.Flush());
  // Flush reports success here although it had nothing to write.
  EXPECT_EQ(Inode(path_), written);
  {
    FilePreferenceStore reader(path_, log_);
    EXPECT_EQ(reader.GetInt("PlayerCount"), 3);
  }
  EXPECT_EQ(Inode(path_), written) << "loading alone must not rewrite the file";

  // The same number as another type is a change.
  store.SetFloat("PlayerCount", 3.0f);
  EXPECT_TRUE(store.Flush());
  const ino_t rewritten = Inode(path_);
  // The value was the int 3 and is now the float 3.0, so comparing numbers alone would miss the
  // change.
  EXPECT_NE(rewritten, written);
  EXPECT_EQ(FilePreferenceStore(path_, log_).GetFloat("PlayerCount"), 3.0f);

  store.DeleteAll();
  EXPECT_TRUE(store.Flush());
  EXPECT_NE(Inode(path_), rewritten);
  // With all keys deleted the file stays and holds an empty object.
  EXPECT_EQ(ReadBytes(path_), "{}\n");
  EXPECT_TRUE(Errors(log_).empty());
}

// Builds the time part of a bad file's name, in UTC: time 0 gives 19700101T000000Z. That is 16
// characters, well within the buffer.
std::string UtcStamp(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  return stamp;
}

struct CorruptCase {
  const char* name = "";
  // A std::string and not a pointer, because the garbage case has a zero byte in the middle; its
  // 19 bytes are counted explicitly.
  std::string bytes;
  // Our own wording of the problem; empty where the JSON reader words it.
  std::string reason;
};

TEST_F(FilePreferences, CorruptFileIsMovedAsideIntactAndTheStoreStartsFromDefaults) {
  const CorruptCase cases[] = {
      {"garbage", std::string("\x89PNG\r\n\x1a\n\0\xff\xfe garbage", 19), ""},
      {"truncated", "{\"PlayerCount\": 3, \"SoundVolume\": 0.5", ""},
      {"empty", "", ""},
      {"invalid UTF-8", "{\"PlayModeCL\": \"\xc3\x28\"}", ""},
      {"deeply nested", std::string(100000, '[') + std::string(100000, ']'), "expected an object, found array"},
      {"array", "[{\"PlayerCount\": 3}]", "expected an object, found array"},
      {"string", "\"PlayerCount\"", "expected an object, found string"},
      {"object value", "{\"BotCount\": 2, \"PlayerCount\": {\"value\": 3}}", "the value of PlayerCount is an object"},
      {"array value", "{\"ColorPlayer0\": [255, 136, 0]}", "the value of ColorPlayer0 is an array"},
  };
  // The deeply nested case opens 100000 arrays, and it must end in the same ordinary error line as
  // a flat array. The last two cases are valid JSON, but a container as a value still counts as
  // corruption of the whole file.
  for (const CorruptCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The captured lines are cleared for each case, because exactly one error is expected below.
    log_.ClearCaptured();
    WriteBytes(path_, c.bytes);
    // The clock is read before and after the store opens, since the second may change in between.
    // A name stamped with either of these seconds, or one between them, is accepted.
    const std::time_t before = std::time(nullptr);
    {
      FilePreferenceStore store(path_, log_);
      const std::time_t after = std::time(nullptr);
      ExpectAbsent(store, "PlayerCount");
      ExpectAbsent(store, "BotCount");

      const std::vector<fs::path> bad = BadFiles(directory_.Path());
      ASSERT_EQ(bad.size(), 1u);
      EXPECT_FALSE(fs::exists(path_));
      // The file must be moved, not rewritten, so its bytes are compared with the original.
      EXPECT_EQ(ReadBytes(bad[0]), c.bytes);
      std::set<std::string> namesNow;
      for (std::time_t t = before; t <= after; ++t) {
        namesNow.insert("preferences.json.bad-" + UtcStamp(t));
      }
      EXPECT_TRUE(namesNow.contains(bad[0].filename().string())) << bad[0];

      const std::string start = "preferences file " + path_.string() + " is corrupt (";
      const std::string end = "); moved it to " + bad[0].string() + " and starting from defaults";
      ASSERT_EQ(Errors(log_).size(), 1u);
      const std::string line = Errors(log_)[0];
      if (!c.reason.empty()) {
        // Where the store words the problem itself the whole line is fixed. Otherwise only the
        // parts around the parser's own message are compared.
        EXPECT_EQ(line, start + c.reason + end);
      } else {
        EXPECT_TRUE(line.starts_with(start + "parse error") && line.ends_with(end)) << line;
      }

      // The next save makes a fresh file and leaves the bad one alone.
      store.SetInt("PlayerCount", 2);
      EXPECT_TRUE(store.Flush());
      EXPECT_EQ(ReadBytes(bad[0]), c.bytes);
      // Removed so that the next case again finds exactly one bad file.
      fs::remove(bad[0]);
    }
    // Read by a new store after the first one closed, so the value must have come from the fresh
    // file.
    EXPECT_EQ(FilePreferenceStore(path_, log_).GetInt("PlayerCount"), 2);
  }
}

TEST_F(FilePreferences, NeverReplacesAnEarlierBadFile) {
  // Earlier bad files for this second and the next, in case the clock ticks.
  const std::time_t now = std::time(nullptr);
  const std::vector<fs::path> earlier = {path_.string() + ".bad-" + UtcStamp(now),
                                         path_.string() + ".bad-" + UtcStamp(now + 1)};
  for (const fs::path& file : earlier) {
    // Each file contains its own name, so overwriting or swapping the two would be noticed.
    WriteBytes(file, "earlier " + file.string());
  }
  WriteBytes(path_, "not json");
  FilePreferenceStore store(path_, log_);

  for (const fs::path& file : earlier) {
    EXPECT_EQ(ReadBytes(file), "earlier " + file.string());
  }
  const std::vector<fs::path> bad = BadFiles(directory_.Path());
  // The two earlier files plus the one just moved aside.
  ASSERT_EQ(bad.size(), 3u);
  bool foundNumbered = false;
  for (const fs::path& file : bad) {
    // The plain names end in the Z of the time stamp, so only a name with an added number can
    // match.
    if (file.string().ends_with("-1")) {
      foundNumbered = true;
      EXPECT_EQ(ReadBytes(file), "not json");
    }
  }
  EXPECT_TRUE(foundNumbered);
}

TEST_F(FilePreferences, EntriesOfUnsupportedTypeAreDroppedAloneWithAnErrorLine) {
  // The refused numbers lie just outside or far beyond their type: -2147483649 is one below the
  // smallest int, 10000000000 is above the largest, and 1e39 exceeds the largest float, about
  // 3.4e38.
  WriteBytes(path_,
             "{\"PlayerCount\": 4, \"Flag\": true, \"Nothing\": null, \"Huge\": 10000000000,"
             " \"Negative\": -2147483649, \"Big\": 1e39, \"Largest\": 3.4028235e38,"
             " \"SoundVolume\": -6.5, \"PlayModeCL\": \"Lives\"}");
  FilePreferenceStore store(path_, log_);

  // The lines come in key order, not in the order of the file, where Flag stands before Big.
  EXPECT_EQ(Errors(log_), (std::vector<std::string>{
                              "dropping preference Big: unsupported value",
                              "dropping preference Flag: unsupported value",
                              "dropping preference Huge: unsupported value",
                              "dropping preference Negative: unsupported value",
                              "dropping preference Nothing: unsupported value",
                          }));
  ExpectHolds(store, {"PlayerCount", 4});
  ExpectHolds(store, {"Largest", std::numeric_limits<float>::max()});
  ExpectHolds(store, {"SoundVolume", -6.5f});
  ExpectHolds(store, {"PlayModeCL", std::string("Lives")});
  for (const char* key : {"Flag", "Nothing", "Huge", "Negative", "Big"}) {
    ExpectAbsent(store, key);
  }
  // Unlike an object or array value, an unsupported scalar costs only its own entry, and the file
  // stays where it is.
  EXPECT_TRUE(BadFiles(directory_.Path()).empty());
}

TEST_F(FilePreferences, NonFiniteFloatIsReported) {
  FilePreferenceStore store(path_, log_);
  store.SetFloat("SoundVolume", std::numeric_limits<float>::quiet_NaN());
  // Setting a bad value gives the same wording as loading one.
  EXPECT_EQ(Errors(log_), std::vector<std::string>{"dropping preference SoundVolume: unsupported value"});
}

TEST_F(FilePreferences, DirectoryAtThePathIsReportedAndNeverReplaced) {
  fs::create_directory(path_);
  // A file inside lets the test prove later that the directory was not emptied or replaced.
  WriteBytes(path_ / "inside", "keep me");
  FilePreferenceStore store(path_, log_);
  EXPECT_EQ(Errors(log_), std::vector<std::string>{"could not read preferences file " + path_.string() +
                                                   ": it is a directory; starting from defaults"});

  store.SetInt("PlayerCount", 5);
  EXPECT_FALSE(store.Flush());
  EXPECT_FALSE(store.Flush());
  // One line comes from opening and one from the first failed save; the second flush adds none.
  EXPECT_EQ(Errors(log_).size(), 2u) << "a failure repeated every frame is reported once";
  EXPECT_EQ(Errors(log_).back(), "could not save preferences to " + path_.string() + ": replacing " +
                                     path_.string() + ": Is a directory");
  // A failed save does not touch the values in memory.
  EXPECT_EQ(store.GetInt("PlayerCount"), 5);
  EXPECT_EQ(ReadBytes(path_ / "inside"), "keep me");
  EXPECT_EQ(Names(directory_.Path()), std::set<std::string>{"preferences.json"}) << "no temporary file left";
}

TEST_F(FilePreferences, FailedSaveKeepsTheValuesAndTheNextFlushRetries) {
  const fs::path blocker = directory_.Path() / "config";
  WriteBytes(blocker, "a file where the directory should be");
  // The parent directory would have to be created below a regular file, which fails for any user,
  // so this test needs no check for the superuser.
  const fs::path path = blocker / "gravitag" / "preferences.json";
  FilePreferenceStore store(path, log_);
  store.SetInt("PlayerCount", 6);
  store.SetString("PlayModeCL", "Lives");

  EXPECT_FALSE(store.Flush());
  EXPECT_FALSE(store.Flush());
  // Two failed flushes, one line.
  EXPECT_EQ(Errors(log_), std::vector<std::string>{"could not save preferences to " + path.string() + ": creating " +
                                                   path.parent_path().string() + ": Not a directory"});
  EXPECT_EQ(store.GetInt("PlayerCount"), 6);

  // Once the way is clear the same store saves, creating the directories.
  fs::remove(blocker);
  // Nothing was set since the failure, so this succeeds only if the store still knows it has
  // unsaved changes.
  EXPECT_TRUE(store.Flush());
  FilePreferenceStore reopened(path, log_);
  EXPECT_EQ(reopened.GetInt("PlayerCount"), 6);
  EXPECT_EQ(reopened.GetString("PlayModeCL"), "Lives");
  // Still only the line from the failed save: neither the retry nor the reopen logs an error.
  EXPECT_EQ(Errors(log_).size(), 1u);
}

TEST_F(FilePreferences, UnreadableFileIsMovedAsideIntact) {
  // The superuser can read a file whatever its mode, so the failure this test needs would not
  // occur.
  if (::geteuid() == 0) {
    GTEST_SKIP() << "permissions do not bind the superuser";
  }
  WriteBytes(path_, "{\"PlayerCount\": 7}");
  // Renaming depends on the rights of the directory, not of the file, so the store can move a file
  // aside that it cannot read.
  fs::permissions(path_, fs::perms::none);
  FilePreferenceStore store(path_, log_);
  ExpectAbsent(store, "PlayerCount");
  const std::vector<fs::path> bad = BadFiles(directory_.Path());
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(Errors(log_), std::vector<std::string>{"could not read preferences file " + path_.string() +
                                                   ": Permission denied (moved it to " + bad[0].string() +
                                                   "); starting from defaults"});
  // Reading is allowed again only so that the test can compare the contents.
  fs::permissions(bad[0], fs::perms::owner_read);
  EXPECT_EQ(ReadBytes(bad[0]), "{\"PlayerCount\": 7}");
}

TEST_F(FilePreferences, BadFileThatCannotBeMovedAsideIsNeverOverwritten) {
  if (::geteuid() == 0) {
    GTEST_SKIP() << "permissions do not bind the superuser";
  }
  WriteBytes(path_, "{\"PlayerCount\": ");
  // Without write permission on the directory, the file in it can still be read but not renamed,
  // and no new file can be created beside it.
  fs::permissions(directory_.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  FilePreferenceStore store(path_, log_);
  ASSERT_EQ(Errors(log_).size(), 1u);
  const std::string line = Errors(log_)[0];
  EXPECT_TRUE(line.starts_with("could not read preferences file " + path_.string() + ": corrupt (parse error"));
  EXPECT_TRUE(line.ends_with(", and it could not be moved aside (Permission denied); starting from defaults")) << line;

  store.SetInt("PlayerCount", 3);
  // The save must fail as long as the bad file cannot be put aside; replacing it would lose its
  // contents.
  EXPECT_FALSE(store.Flush());
  EXPECT_EQ(ReadBytes(path_), "{\"PlayerCount\": ");

  // Once the directory is writable again the bad file goes aside first.
  fs::permissions(directory_.Path(), fs::perms::owner_all);
  EXPECT_TRUE(store.Flush());
  const std::vector<fs::path> bad = BadFiles(directory_.Path());
  ASSERT_EQ(bad.size(), 1u);
  // The truncated text survives in the moved file, while the pending value goes into a new one.
  EXPECT_EQ(ReadBytes(bad[0]), "{\"PlayerCount\": ");
  EXPECT_EQ(FilePreferenceStore(path_, log_).GetInt("PlayerCount"), 3);
}

// Returns the id of a process that has ended. The child leaves through _exit, so it runs none of
// the test program's exit handlers, and waitpid reaps it, since an ended child that was not waited
// for still occupies its id.
pid_t DeadProcessId() {
  const pid_t child = ::fork();
  if (child == 0) {
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST_F(FilePreferences, TemporaryFileOfADeadWriterIsNeverReadAndIsRemoved) {
  WriteBytes(path_, "{\"PlayerCount\": 8}");
  // A writer's temporary file carries its process id after ".tmp-", which lets another store tell
  // whether its owner still runs.
  const fs::path dead = path_.string() + ".tmp-" + std::to_string(DeadProcessId());
  // The parent of the test program serves as a process that is certainly not this one and is
  // normally still running.
  const fs::path alive = path_.string() + ".tmp-" + std::to_string(::getppid());
  // Both temporary files hold a number other than 8, so reading either by mistake would show in
  // the value.
  WriteBytes(dead, "{\"PlayerCount\": 99, \"half");
  WriteBytes(alive, "{\"PlayerCount\": 98}");

  FilePreferenceStore store(path_, log_);
  EXPECT_EQ(store.GetInt("PlayerCount"), 8);
  EXPECT_TRUE(Errors(log_).empty());
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(alive)) << "a live writer's file is its own business";
}

TEST_F(FilePreferences, OpenPreferenceStoreUsesTheOverrideElseTheDefaultPath) {
  const std::unique_ptr<PreferenceStore> overridden = OpenPreferenceStore(path_, log_);
  // The interface does not expose the path, so the test casts to the concrete store, which also
  // proves that the file-backed kind was made.
  const auto* file = dynamic_cast<const FilePreferenceStore*>(overridden.get());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Path(), path_);

  const std::unique_ptr<PreferenceStore> standard = OpenPreferenceStore(std::nullopt, log_);
  file = dynamic_cast<const FilePreferenceStore*>(standard.get());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Path(), FilePreferenceStore::DefaultPath());
  EXPECT_EQ(FilePreferenceStore::DefaultPath().filename(), "preferences.json");
}

// A writer that saves a new generation as fast as it can: a payload of many
// pages, whose every byte names its generation, and the generation number
// beside it, so a file mixing two saves cannot pass for either.
constexpr size_t kPayloadBytes = 64 * 1024;

// Generation 27 is filled with 'b', since 27 % 26 is 1, and has "<27>" written over the first and
// last four bytes. The marks tell apart generations that share a letter, and the length stays the
// same.
std::string Payload(int generation) {
  std::string payload(kPayloadBytes, static_cast<char>('a' + generation % 26));
  const std::string mark = "<" + std::to_string(generation) + ">";
  payload.replace(0, mark.size(), mark);
  payload.replace(payload.size() - mark.size(), mark.size(), mark);
  return payload;
}

// Runs in the forked child and leaves only through _exit, so the child never returns into the test
// framework it inherited. Exit code 2 means a failed save, 3 a failed write to the pipe.
[[noreturn]] void RunWriter(const fs::path& path, int readyPipe) {
  Log log;
  log.SetEchoToStderr(false);
  FilePreferenceStore store(path, log);
  // Carries on from the number in the file, so generations keep rising from round to round.
  int generation = store.GetInt("generation", 0);
  for (int save = 0; save < 1000000; ++save) {
    ++generation;
    store.SetString("payload", Payload(generation));
    store.SetInt("generation", generation);
    if (!store.Flush()) {
      ::_exit(2);
    }
    // A single byte after the first completed save tells the parent that it may start watching.
    // The pipe then stays open and silent until the process ends.
    if (save == 0) {
      const char ready = 'r';
      if (::write(readyPipe, &ready, 1) != 1) {
        ::_exit(3);
      }
    }
  }
  ::_exit(0);
}

// Kills and reaps the writer however the test leaves the round.
class Writer {
 public:
  explicit Writer(pid_t pid) : pid_(pid) {}
  ~Writer() { Kill(); }
  // A copy would signal the same process id a second time, when it might already belong to another
  // process.
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  // Returns the wait status, from which the caller sees how the process ended. A second call does
  // nothing and returns 0.
  int Kill() {
    int status = 0;
    // Guards the signal as well: kill with -1 would reach all processes the user may signal.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      // Forgets the id once the child is reaped, so the destructor does not signal it again.
      pid_ = -1;
    }
    return status;
  }

 private:
  pid_t pid_ = -1;
};

// Waits until a file named `name` is created in the watched directory, or
// the writer's end of `alivePipe` closes. Returns whether the file appeared.
bool WaitForCreation(int inotifyFd, int alivePipe, const std::string& name) {
  // The kernel fills this with inotify_event records that are read in place, so the buffer needs
  // their alignment.
  alignas(inotify_event) char buffer[4096];
  while (true) {
    pollfd waits[2] = {{inotifyFd, POLLIN, 0}, {alivePipe, POLLIN, 0}};
    // The timeout is only a safety net for a writer that hangs; a save takes
    // milliseconds.
    if (::poll(waits, 2, 30000) <= 0 || (waits[1].revents & (POLLHUP | POLLIN)) != 0) {
      // Reached on a timeout, on a poll error, or when the pipe reports something: its one byte
      // was read earlier, so any news there means the writer is gone.
      return false;
    }
    const ssize_t got = ::read(inotifyFd, buffer, sizeof buffer);
    // One read can return several events. If it fails, got is negative and the loop is skipped, so
    // polling simply continues.
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // An event's name is zero-terminated and may be padded, so it is compared as a C string and
      // not by its length field.
      if (event->len > 0 && name == event->name) {
        return true;
      }
      // The name's length varies, so the next event starts after the header plus this event's own
      // len.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

TEST_F(FilePreferences, WriterKilledMidSaveLeavesTheOldOrTheNewFile) {
  // A kill right as a save creates its temporary file mostly lands inside
  // the save; later ones land anywhere in the cycle, the rename included. On
  // a RAM disk a save can end before the kill arrives, so the rounds go on
  // until enough kills landed inside one.
  constexpr int kMinRounds = 40;
  constexpr int kMaxRounds = 150;
  constexpr int kWantedKillsMidSave = 5;
  // A fixed seed repeats the same delays in each run, though where in a save the kills land still
  // depends on timing.
  std::mt19937 random(20240611);
  // A draw of zero or below means no wait, so about half of the kills follow the creation at once
  // and the rest are spread over 1.5 milliseconds.
  std::uniform_int_distribution<int> delayMicroseconds(-1500, 1500);
  int lastGeneration = 0;
  int roundsKilledMidSave = 0;

  int round = 0;
  // Runs at least 40 rounds, then goes on until 5 kills have landed inside a save, but stops at
  // 150.
  for (; round < kMaxRounds && (round < kMinRounds || roundsKilledMidSave < kWantedKillsMidSave); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int ready[2] = {-1, -1};
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      RunWriter(path_, ready[1]);
    }
    // Takes charge of the child at once, so a failed assertion below still kills it. The parent
    // then closes its own copy of the pipe's write end; while that stayed open, the writer's death
    // would not show as a hang-up.
    Writer writer(pid);
    ::close(ready[1]);
    const FileDescriptor alive(ready[0]);
    // The first save is done before the watch starts, so the creation seen
    // next belongs to a save in progress.
    char byte = 0;
    // Blocks until the byte arrives. If the writer dies first, its end closes and read returns 0.
    ASSERT_EQ(::read(alive.Get(), &byte, 1), 1) << "the writer failed before its first save";
    const FileDescriptor watch(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    ASSERT_GE(watch.Get(), 0);
    ASSERT_GE(::inotify_add_watch(watch.Get(), directory_.Path().c_str(), IN_CREATE), 0);
    // The child's id is part of the name, so files from earlier rounds or other processes do not
    // match.
    const std::string temporaryName = "preferences.json.tmp-" + std::to_string(pid);
    ASSERT_TRUE(WaitForCreation(watch.Get(), alive.Get(), temporaryName)) << "the writer stopped saving";
    const int delay = delayMicroseconds(random);
    if (delay > 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(delay));
    }
    const int status = writer.Kill();
    // An exit code in place of the signal would mean that the writer hit an error of its own, and
    // the round would prove nothing about kills.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped on its own: " << status;
    // The temporary file exists only between its creation and the rename, so finding it means that
    // the kill interrupted a save. Checked before a store is opened, since opening removes it.
    if (fs::exists(directory_.Path() / temporaryName)) {
      ++roundsKilledMidSave;
    }

    Log log;
    Quiet(log);
    FilePreferenceStore store(path_, log);
    // Any error here would mean that the reader found a damaged or unreadable file.
    ASSERT_TRUE(Errors(log).empty()) << Errors(log)[0];
    const int generation = store.GetInt("generation", -1);
    // The first save of each round already exceeds the number read in the round before, so an
    // equal or lower one means that a completed save was lost.
    ASSERT_GT(generation, lastGeneration);
    // Written as a plain comparison so that a failure does not print two payloads of 64 KiB.
    ASSERT_TRUE(store.GetString("payload") == Payload(generation)) << "payload is not all of generation " << generation;
    lastGeneration = generation;
  }

  RecordProperty("rounds", round);
  RecordProperty("roundsKilledMidSave", roundsKilledMidSave);
  // If all kills fell between saves, the checks above would pass without having tested an
  // interrupted one.
  EXPECT_GT(roundsKilledMidSave, 0) << "no kill landed inside a save, so nothing was shown";
  // The leftovers of killed writers are gone once a store has opened the file.
  EXPECT_EQ(Names(directory_.Path()), std::set<std::string>{"preferences.json"});
}

}  // namespace
}  // namespace engine
