/*
 * Checks the table of files that phones can fetch, first filled by hand and then loaded from a
 * folder. A lookup compares the name as it stands and gives a null pointer for a name not in the
 * table.
 */
#include "engine/remote/ServedFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"

namespace engine::remote {
namespace {

ServedFiles PageTable() {
  ServedFiles files;
  files.Add({"index.html", "text/html", "<p>page</p>"});
  files.Add({"pad.js", "text/javascript", "js"});
  return files;
}

TEST(ServedFiles, OnlyTheExactNamesOfTheTableAreFound) {
  const ServedFiles files = PageTable();
  EXPECT_EQ(files.Find("")->body, "<p>page</p>") << "the folder itself is the page";
  EXPECT_EQ(files.Find("index.html")->body, "<p>page</p>");
  EXPECT_EQ(files.Find("pad.js")->contentType, "text/javascript");
  // Nothing is decoded, folded or cut off before the comparison, so a changed case, a query or a
  // stray space or slash is enough to miss.
  for (const char* name : {"../index.html", "/index.html", "index.html/", "./pad.js", "INDEX.HTML", "pad.js?v=1", "pad.js%00",
                           "..%2fpad.js", "..", "/etc/passwd", "../../../../etc/passwd", "pad.css", " pad.js"}) {
    EXPECT_EQ(files.Find(name), nullptr) << name;
  }
}

TEST(ServedFiles, LoadsTheListedFilesAndNothingBesideThem) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gravitag-served-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the text is on disk before Load
  // reads it.
  std::ofstream(dir / "index.html") << "<p>hi</p>";
  std::ofstream(dir / "secret.txt") << "not for phones";
  Log log;
  log.StartCapture();
  // One file is listed but missing, the other is there but not listed. The missing one costs an
  // error line, and the rest still loads.
  const ServedFiles files = ServedFiles::Load(dir, {{"index.html", "text/html"}, {"pad.css", "text/css"}}, log);
  EXPECT_EQ(files.Count(), 1u);
  EXPECT_EQ(files.Find("index.html")->body, "<p>hi</p>");
  EXPECT_EQ(files.Find("secret.txt"), nullptr);
  EXPECT_EQ(files.Find("pad.css"), nullptr);
  EXPECT_EQ(log.CapturedTexts(LogLevel::Error),
            (std::vector<std::string>{"phones: the page file " + (dir / "pad.css").string() + " cannot be read; phones get no pad.css"}));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine::remote
