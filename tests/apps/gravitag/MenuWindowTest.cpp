// The game in a real window on a virtual display, driven as a player would:
// the X server gets the mouse clicks and key presses, the test photographs
// the screen after each step and checks what it shows, then reads the
// settings the game wrote.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/View.h"
#include "engine/ui/Image.h"
#include "game/content/ArenaCatalog.h"
#include "game/content/Content.h"
#include "game/content/MenuLayout.h"
#include "game/menu/ColorManager.h"
#include "tests/apps/gravitag/Picture.h"

namespace {

using apps_test::Near;
using apps_test::Picture;
using engine::Vec2;
namespace layout = game::content::menu_layout;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Generous: a sanitizer build on a busy machine draws slowly.
constexpr double kStepSeconds = 30.0;

// A program started with fork and exec; killed, if still running, when it goes.
class Child {
 public:
  // `keepFd` stays open in the child (Xvfb's -displayfd).
  Child(std::vector<std::string> argv, std::vector<std::string> env = {}, int keepFd = -1) {
    pid_ = fork();
    if (pid_ != 0) return;
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    dup2(devnull, STDERR_FILENO);
    (void)keepFd;
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  ~Child() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The exit status once the program has ended within the time, else -1.
  int WaitForExit(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

struct MenuDriver {
  std::filesystem::path dir;
  std::string display;
  engine::ScreenView screen{static_cast<float>(kWidth), static_cast<float>(kHeight)};
  int shots = 0;

  std::string Env() const { return "DISPLAY=" + display + " "; }
  bool Run(const std::string& command) const { return std::system((Env() + command + " >/dev/null 2>&1").c_str()) == 0; }

  Vec2 Pixel(Vec2 reference, Vec2 anchor = engine::anchors::kCenter) const { return screen.ToPixels(reference, anchor); }
  bool Click(Vec2 reference, Vec2 anchor = engine::anchors::kCenter) const {
    const Vec2 p = Pixel(reference, anchor);
    return Run("xdotool mousemove " + std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y)) + " click 1");
  }
  bool Key(const std::string& name) const { return Run("xdotool key " + name); }

  // Photographs the screen until the check holds; false after the time.
  bool WaitFor(const std::string& step, const std::function<bool(const Picture&)>& check) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStepSeconds);
    const std::filesystem::path file = dir / (std::to_string(++shots) + "-" + step + ".png");
    while (std::chrono::steady_clock::now() < until) {
      if (Run("import -window root '" + file.string() + "'")) {
        const Picture p = apps_test::Load(file);
        if (p.w == kWidth && p.h == kHeight && check(p)) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
  }
};


TEST(MenuWindow, APlayerSetsUpAMatchWithMouseAndKeysPlaysItAndComesBack) {
  for (const char* program : {"Xvfb", "xdotool", "import"}) {
    if (!apps_test::OnPath(program)) GTEST_SKIP() << program << " was not found (packages xvfb, xdotool, imagemagick)";
  }
  MenuDriver d;
  d.dir = std::filesystem::temp_directory_path() / ("gravitag-menu-window-" + std::to_string(::getpid()));
  std::filesystem::remove_all(d.dir);
  std::filesystem::create_directories(d.dir);
  const std::filesystem::path prefs = d.dir / "prefs.json";
  // The news panel, which opens once 5 s into a first menu, is taken as read:
  // on a slow machine it would otherwise come up over a step of the drive.
  std::ofstream(prefs) << R"({"Update_Topic": 1})";

  // The X server picks a free display and says which once it listens.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Child xvfb({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24",
              "-nolisten", "tcp"},
             {}, fds[1]);
  close(fds[1]);
  char number[16] = {};
  ASSERT_GT(read(fds[0], number, sizeof number - 1), 0) << "the virtual display did not start";
  close(fds[0]);
  d.display = ":" + std::string(number, strcspn(number, "\n"));

  Child game({GRAVITAG_PROGRAM, "--prefs", prefs.string(), "--size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "--seed", "3",
              "--quit-after", "600"},
             {"DISPLAY=" + d.display, "ASAN_OPTIONS=detect_leaks=0"});

  const std::vector<engine::Color> seats = game::content::SeatColors();
  const engine::Color play{0.13f, 0.62f, 0.34f, 1.0f};
  // A spot of a plate away from its text, and the body of a figure.
  const Vec2 playSpot = d.Pixel(layout::kPlayButton.centre + Vec2{170.0f, -45.0f}, engine::anchors::kBottom);
  auto body = [&](int seat) { return d.Pixel(layout::FigurePoint(seat) + Vec2{0.0f, -18.0f}); };
  auto at = [](const Picture& p, Vec2 px, engine::Color c) { return Near(p, static_cast<int>(px.x), static_cast<int>(px.y), c); };
  auto menuShown = [&](const Picture& p) { return at(p, playSpot, play); };

  // The splash, then the menu: one player and bots.
  ASSERT_TRUE(d.WaitFor("menu", [&](const Picture& p) {
    return menuShown(p) && at(p, body(0), seats[0]) && at(p, body(1), engine::Color::White());
  })) << "no menu in " << d.dir;

  // A second player.
  ASSERT_TRUE(d.Click(layout::kMorePlayers));
  ASSERT_TRUE(d.WaitFor("two-players", [&](const Picture& p) { return at(p, body(1), seats[1]); })) << d.dir;

  // Seat 1's colour from the presets, applied.
  ASSERT_TRUE(d.Click(layout::kColoursButton, engine::anchors::kBottom));
  const Vec2 picture = d.Pixel(layout::kPicture + Vec2{0.0f, -60.0f});
  ASSERT_TRUE(d.WaitFor("colours", [&](const Picture& p) { return at(p, picture, seats[0]); })) << d.dir;
  ASSERT_TRUE(d.Click(layout::SwatchPoint(5)));
  ASSERT_TRUE(d.WaitFor("purple", [&](const Picture& p) { return at(p, picture, seats[5]); })) << d.dir;
  ASSERT_TRUE(d.Click(layout::kApplyColours, engine::anchors::kBottom));
  ASSERT_TRUE(d.WaitFor("applied", [&](const Picture& p) { return menuShown(p) && at(p, body(0), seats[5]); })) << d.dir;

  // The first arena forbidden: its card shows the cross.
  ASSERT_TRUE(d.Click(layout::kArenasButton, engine::anchors::kBottom));
  const layout::Place card = layout::ArenaCard(0, 1);
  const Vec2 cardMin = d.Pixel(card.centre + Vec2{card.size.x / 2.0f - 140.0f, card.size.y / 2.0f});
  const Vec2 cardMax = d.Pixel(card.centre + Vec2{card.size.x / 2.0f, -card.size.y / 2.0f});
  const engine::Color cross{1.0f, 0.45f, 0.4f, 1.0f};
  const engine::Color tick{0.45f, 0.95f, 0.55f, 1.0f};
  auto marks = [&](const Picture& p, engine::Color c) {
    return apps_test::CountNear(p, c, static_cast<int>(cardMin.y), static_cast<int>(cardMax.y), static_cast<int>(cardMin.x),
                                static_cast<int>(cardMax.x));
  };
  ASSERT_TRUE(d.WaitFor("arenas", [&](const Picture& p) { return marks(p, tick) > 30; })) << d.dir;
  ASSERT_TRUE(d.Click(card.centre));
  ASSERT_TRUE(d.WaitFor("forbidden", [&](const Picture& p) { return marks(p, cross) > 30 && marks(p, tick) == 0; })) << d.dir;
  ASSERT_TRUE(d.Click(layout::kScreenBack, engine::anchors::kBottom));
  ASSERT_TRUE(d.WaitFor("back", menuShown)) << d.dir;

  // Escape asks before quitting, and again answers no.
  const Vec2 staySpot = d.Pixel(layout::kStay + Vec2{130.0f, -35.0f});
  ASSERT_TRUE(d.Key("Escape"));
  ASSERT_TRUE(d.WaitFor("question", [&](const Picture& p) { return !menuShown(p) && at(p, staySpot, play); })) << d.dir;
  ASSERT_TRUE(d.Key("Escape"));
  ASSERT_TRUE(d.WaitFor("stay", menuShown)) << d.dir;

  // Enter plays: the first seat's button shows in its new colour.
  ASSERT_TRUE(d.Key("Return"));
  const engine::Color under{0.075f, 0.08f, 0.125f, 1.0f};
  const engine::Color c = seats[5];
  const engine::Color button{0.8f * c.r + 0.2f * under.r, 0.8f * c.g + 0.2f * under.g, 0.8f * c.b + 0.2f * under.b, 1.0f};
  ASSERT_TRUE(d.WaitFor("level", [&](const Picture& p) { return !menuShown(p) && apps_test::CountNear(p, button, 0, kHeight / 5) > 300; }))
      << d.dir;

  // The ready press lets the match run.
  const Vec2 readyMin = d.Pixel({960.0f - 300.0f, 540.0f + 110.0f});
  const Vec2 readyMax = d.Pixel({960.0f + 300.0f, 540.0f - 110.0f});
  auto readyText = [&](const Picture& p) {
    return apps_test::CountNear(p, engine::Color::White(), static_cast<int>(readyMin.y), static_cast<int>(readyMax.y),
                                static_cast<int>(readyMin.x), static_cast<int>(readyMax.x));
  };
  ASSERT_TRUE(d.WaitFor("ready", [&](const Picture& p) { return readyText(p) > 1500; })) << d.dir;
  ASSERT_TRUE(d.Key("Return"));
  ASSERT_TRUE(d.WaitFor("running", [&](const Picture& p) { return readyText(p) < 300; })) << d.dir;

  // The pause offers the menu.
  const engine::Color panelButton{0.2f, 0.23f, 0.34f, 1.0f};
  const Vec2 menuSpot = d.Pixel({960.0f + 180.0f, 240.0f - 40.0f});
  ASSERT_TRUE(d.Key("Escape"));
  ASSERT_TRUE(d.WaitFor("pause", [&](const Picture& p) { return at(p, menuSpot, panelButton); })) << d.dir;
  ASSERT_TRUE(d.Click({960.0f, 240.0f}));
  ASSERT_TRUE(d.WaitFor("menu-again", [&](const Picture& p) { return menuShown(p) && at(p, body(1), seats[1]); })) << d.dir;

  // Out by the question's quit.
  ASSERT_TRUE(d.Key("Escape"));
  ASSERT_TRUE(d.WaitFor("question-again", [&](const Picture& p) { return at(p, staySpot, play); })) << d.dir;
  ASSERT_TRUE(d.Click(layout::kConfirmQuit));
  EXPECT_EQ(game.WaitForExit(kStepSeconds), 0);

  // What the player chose, as the store keeps it.
  std::ifstream in(prefs);
  const nlohmann::json saved = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(saved.value("PlayerCount", 0), 2);
  EXPECT_EQ(saved.value("ColorPlayer0", std::string()), game::FormatHexColor(seats[5]));
  std::vector<std::string> errors;
  const std::vector<game::content::MenuArena> arenas = game::content::MenuArenas(*game::content::LoadArenaCatalog(errors));
  ASSERT_FALSE(arenas.empty());
  EXPECT_EQ(saved.value("AllowedGameScenes" + std::to_string(arenas[0].mapId), -1), 0);
  std::filesystem::remove_all(d.dir);
}

}  // namespace
