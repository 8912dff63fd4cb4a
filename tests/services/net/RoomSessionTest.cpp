// The room session as components see it: instanced templates become
// entities on every device, typed remote procedures reach the methods that
// registered them, and calls a sender may not send, or whose arguments do
// not fit, are refused and counted.

#include "services/net/RoomSession.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/Runtime.h"
#include "services/net/NetTestRig.h"
#include "services/net/NetworkBehaviour.h"
#include "services/net/NetworkView.h"
#include "services/net/StateObserver.h"

namespace net {
namespace {

// With the All target the sender runs this call too, besides the other devices, so the first test
// finds one call on the sender before anything is pumped.
constexpr RpcDescriptor kEverything{"Everything", RpcTarget::All, RpcSender::Anyone};
constexpr RpcDescriptor kByAnyone{"ByAnyone", RpcTarget::Others, RpcSender::Anyone};
constexpr RpcDescriptor kByMaster{"ByMaster", RpcTarget::Others, RpcSender::MasterClient};
constexpr RpcDescriptor kByController{"ByController", RpcTarget::Others, RpcSender::Controller};
// The one descriptor here with a buffered target. The late joiner test depends on that: a kept
// call under this name still runs when its sender has since lost the master role, while a kept
// "ByMaster" call is refused.
constexpr RpcDescriptor kKeptByMaster{"KeptByMaster", RpcTarget::OthersBuffered, RpcSender::MasterClient};

// Receives every kind of argument, counts its calls and streams a number.
class Probe : public NetworkBehaviour, public StateObserver {
 public:
  // Counts accepted runs only: Positive returns its refusal before the increment. Three names
  // share Count, so this number alone cannot tell which of them ran.
  int calls = 0;
  int i = 0;
  float f = 0.0f;
  bool b = false;
  engine::Vec3 v;
  engine::Quat q;
  std::vector<int> a;
  // Written by the controller's side through OnWriteState and overwritten on the others by
  // OnReadState.
  int streamed = 0;
  int entered = 0;

  RpcRefusal Everything(int iv, float fv, bool bv, engine::Vec3 vv, engine::Quat qv, std::vector<int> av) {
    ++calls;
    // Nothing else writes these fields, so an i that is still 0 shows that no call got as far as
    // this method.
    i = iv, f = fv, b = bv, v = vv, q = qv, a = std::move(av);
    return kAccepted;
  }
  RpcRefusal Count() {
    ++calls;
    return kAccepted;
  }
  // The arguments fit here and the method itself says no, which the session must count like a
  // refusal of its own. The value is not stored, so accepting 5 leaves i at 0.
  RpcRefusal Positive(int value) {
    if (value <= 0) return "not positive";
    ++calls;
    return kAccepted;
  }
  // Uses the view of its own entity unchecked, so an entity with a Probe needs a NetworkView as
  // well; both builders below add the view first.
  void Awake() override {
    NetworkView* view = entity().GetComponent<NetworkView>();
    view->RegisterRpc(kEverything, *this, &Probe::Everything);
    view->RegisterRpc(kByAnyone, *this, &Probe::Positive);
    view->RegisterRpc(kByMaster, *this, &Probe::Count);
    view->RegisterRpc(kByController, *this, &Probe::Count);
    view->RegisterRpc(kKeptByMaster, *this, &Probe::Count);
    // Puts the probe on the view's list of observed objects, which is what ties OnWriteState and
    // OnReadState to the state stream.
    view->observed.emplace_back(this);
  }
  void OnPlayerEnteredRoom(ActorNumber) override { ++entered; }
  // Appends exactly one integer. OnReadState takes exactly one off again, so the two must change
  // together.
  void OnWriteState(std::vector<Value>& values) override {
    values.emplace_back(std::in_place_type<std::int32_t>, streamed);
  }
  // The span is passed by reference and moved past what was read, so {42, x} leaves {x} for
  // whoever reads next. A missing or wrongly typed value is refused before streamed or the span is
  // touched.
  RpcRefusal OnReadState(std::span<const Value>& values, double) override {
    if (values.empty() || !std::holds_alternative<std::int32_t>(values[0])) return "not a number";
    streamed = std::get<std::int32_t>(values[0]);
    values = values.subspan(1);
    return kAccepted;
  }
};

engine::Entity& BuildProbe(engine::Runtime& rt) {
  engine::Entity& e = rt.CreateEntity("Probe");
  e.AddComponent<NetworkView>();
  e.AddComponent<Probe>();
  return e;
}

struct Device {
  explicit Device(std::uint16_t port) {
    // Captured log texts are what the refusal test searches for its error messages.
    runtime.log().SetEchoToStderr(false);
    runtime.log().StartCapture();
    runtime.RegisterTemplate("Probe", BuildProbe);
    // Registered but left out of AllowNetworkTemplate below. The device knows how to build it, so
    // a refused instancing comes from the permission and not from an unknown name.
    runtime.RegisterTemplate("Secret", [](engine::Runtime& rt) -> engine::Entity& { return BuildProbe(rt); });
    runtime.RegisterScene("Room", [](engine::Runtime& rt) {
      engine::Entity& scene = rt.CreateEntity("SceneProbe");
      // Each device gives its scene view the same key, and the devices are expected to end up with
      // the same viewId for it.
      scene.AddComponent<NetworkView>().sceneViewKey = "Probe";
      scene.AddComponent<Probe>();
    });
    RoomSession& session = RoomSession::Ensure(runtime);
    // Settings, endpoint and allowed templates are all in place before Join calls Connect.
    session.clientSettings = nettest::NetTestRig::FastClientSettings();
    session.SetEndpoint("127.0.0.1", port);
    session.AllowNetworkTemplate("Probe");
    runtime.LoadSceneNow("Room");
  }
  RoomSession& Session() {
    // Several devices live in one process, so the instance is read while this device's runtime is
    // in scope. The scope ends on return, which is why the tests open one of their own around the
    // calls they send.
    engine::Runtime::Scope scope(runtime);
    return *RoomSession::instance;
  }
  // Gives null while the view is unknown here, so a test can poll it until the instancing has
  // arrived.
  Probe* ProbeOf(ViewId id) {
    engine::Runtime::Scope scope(runtime);
    NetworkView* view = Session().FindView(id);
    return view ? view->entity().GetComponent<Probe>() : nullptr;
  }
  Probe& SceneProbe() { return *runtime.FindByName("SceneProbe")->GetComponent<Probe>(); }
  // Position and angle are fixed; the first test looks for y = 2 and 90 degrees on the other
  // device.
  engine::Entity* Spawn(const char* name, bool roomObject) {
    engine::Runtime::Scope scope(runtime);
    return roomObject ? Session().InstantiateRoomObject(name, {1.0f, 2.0f, 0.0f}, 90.0f)
                      : Session().Instantiate(name, {1.0f, 2.0f, 0.0f}, 90.0f);
  }
  engine::Runtime runtime;
};

class RoomSessionTest : public ::testing::Test {
 protected:
  // The server is started here because Join and Member ask for its port.
  RoomSessionTest() : service(nettest::NetTestRig::QuietSettings()) { service.Start(); }
  ~RoomSessionTest() override {
    // Devices are destroyed while the server still runs. The bare members go after the destructor
    // body, yet before service, since they are declared after it.
    devices.clear();
    service.Stop();
  }

  Device& Join(bool create) {
    // Held by pointer so that the references returned by earlier calls stay valid when the vector
    // grows.
    devices.push_back(std::make_unique<Device>(service.Port()));
    Device& d = *devices.back();
    // Connecting and entering a room are separate steps, and each is pumped to its end before the
    // next. Joining in turn also gives the tests their actor numbers: 1 for the creator, then 2
    // and 3.
    EXPECT_TRUE(d.Session().Connect("1.0"));
    EXPECT_TRUE(Until([&] { return d.Session().IsConnected(); }));
    if (create) {
      d.Session().CreateRoom(10);
    } else {
      d.Session().JoinRandomRoom();
    }
    EXPECT_TRUE(Until([&] { return d.Session().InRoom(); }));
    return d;
  }

  // The one place where devices and members make progress: a test that waits in any other way
  // would see nothing arrive. The condition is tested before the first pass, so one that already
  // holds costs nothing, and after 15 seconds the result is false.
  bool Until(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      for (auto& d : devices) d->runtime.Step(0.02f);
      for (auto& m : members) m->client->Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Lets what is on its way arrive.
  void Settle() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    // The result is ignored because the condition turns true by the clock alone, well within
    // Until's own limit.
    Until([&] { return std::chrono::steady_clock::now() > end; });
  }
  // A bare client without a runtime or a session. It passes on whatever names and arguments it is
  // given, which is how the tests send calls that no registered method fits.
  nettest::TestPeer& Member() {
    members.push_back(std::make_unique<nettest::TestPeer>());
    nettest::TestPeer& m = *members.back();
    m.client = std::make_unique<Client>(m.listener, nettest::NetTestRig::FastClientSettings());
    m.client->Connect("127.0.0.1", service.Port(), "1.0");
    EXPECT_TRUE(Until([&] { return m.listener.connected == 1; }));
    m.client->JoinRandomRoom();
    EXPECT_TRUE(Until([&] { return m.client->InRoom(); }));
    return m;
  }

  server::Server service;
  std::vector<std::unique_ptr<Device>> devices;
  std::vector<std::unique_ptr<nettest::TestPeer>> members;
};

TEST_F(RoomSessionTest, AnInstancedTemplateAppearsOnEveryDeviceAndTypedCallsReachIt) {
  Device& a = Join(true);
  Device& b = Join(false);
  engine::Entity* mine = a.Spawn("Probe", false);
  ASSERT_NE(mine, nullptr);
  const ViewId id = mine->GetComponent<NetworkView>()->viewId;
  ASSERT_TRUE(Until([&] { return b.ProbeOf(id) != nullptr; }));
  const NetworkView& theirs = *b.Session().FindView(id);
  EXPECT_EQ(theirs.owner, a.Session().LocalActor());
  EXPECT_FALSE(theirs.isRoomObject);
  EXPECT_FALSE(theirs.IsMine());
  EXPECT_FLOAT_EQ(theirs.transform().Position().y, 2.0f);
  EXPECT_NEAR(theirs.transform().RotationDegrees(), 90.0f, 1e-3f);

  {
    engine::Runtime::Scope scope(a.runtime);
    mine->GetComponent<NetworkView>()->Rpc(kEverything, 7, 2.5f, true, engine::Vec3{1, 2, 3},
                                           engine::Quat::FromZDegrees(30.0f), std::vector<int>{4, 5, 6});
  }
  EXPECT_EQ(mine->GetComponent<Probe>()->calls, 1);  // "All" runs on the sender at once
  // The pointer is used unchecked because the wait above has shown that b knows the view.
  ASSERT_TRUE(Until([&] { return b.ProbeOf(id)->calls == 1; }));
  const Probe& got = *b.ProbeOf(id);
  EXPECT_EQ(got.i, 7);
  EXPECT_FLOAT_EQ(got.f, 2.5f);
  EXPECT_TRUE(got.b);
  EXPECT_EQ(got.v, (engine::Vec3{1, 2, 3}));
  EXPECT_NEAR(got.q.ZDegrees(), 30.0f, 1e-3f);
  EXPECT_EQ(got.a, (std::vector<int>{4, 5, 6}));

  // The state stream of the view's controller reaches the others.
  mine->GetComponent<Probe>()->streamed = 42;
  // Setting the field is enough: the sender's probe is asked for its values while Until steps the
  // devices.
  EXPECT_TRUE(Until([&] { return b.ProbeOf(id)->streamed == 42; }));
}

TEST_F(RoomSessionTest, CallsThatDoNotFitTheirMethodAreRefusedAndCounted) {
  Device& a = Join(true);
  Device& b = Join(false);
  nettest::TestPeer& m = Member();
  const ViewId id = a.Spawn("Probe", false)->GetComponent<NetworkView>()->viewId;
  ASSERT_TRUE(Until([&] { return b.ProbeOf(id) != nullptr && m.client->FindView(id) != nullptr; }));

  // Six calls for six refusals, four of them under "ByAnyone". The last case has the right number
  // of arguments and fails on the type of the sixth alone.
  const std::vector<std::pair<const char*, std::vector<Value>>> cases = {
      {"ByAnyone", {}},                                     // too few
      {"ByAnyone", {std::int32_t{1}, std::int32_t{2}}},     // too many
      {"ByAnyone", {1.0f}},                                 // a float for an int
      {"ByAnyone", {std::int32_t{-3}}},                     // refused by the method
      {"NoSuchCall", {std::int32_t{1}}},                    // answered by nobody
      {"Everything", {std::int32_t{1}, 1.0f, true, Vec3{}, Quat{}, std::string("no array")}},
  };
  for (const auto& [name, args] : cases) m.client->SendRpc(id, name, RpcTarget::Others, args);
  // The one good call goes last. Once b has run it, the six bad ones sent before it have been
  // dealt with, so the counts below are final.
  m.client->SendRpc(id, "ByAnyone", RpcTarget::Others, std::vector<Value>{std::int32_t{5}});
  ASSERT_TRUE(Until([&] { return b.ProbeOf(id)->calls == 1; }));
  EXPECT_EQ(b.Session().RefusedMessages(), cases.size());
  EXPECT_EQ(b.Session().RefusedMessages("ByAnyone"), 4u);
  EXPECT_EQ(b.ProbeOf(id)->i, 0);
  const auto errors = b.runtime.log().CapturedTexts(engine::LogLevel::Error);
  // The member joined third, hence player 3 in the messages.
  EXPECT_THAT(errors, ::testing::Contains(::testing::HasSubstr("\"NoSuchCall\" from player 3: no such procedure")));
  EXPECT_THAT(errors, ::testing::Contains(::testing::HasSubstr("\"ByAnyone\" from player 3: wrong arguments")));
}

TEST_F(RoomSessionTest, EachSenderRuleAcceptsItsSenderOnly) {
  Device& a = Join(true);   // master client, actor 1
  Device& b = Join(false);  // actor 2
  nettest::TestPeer& m = Member();  // actor 3
  // One view controlled by player 2 and one room object controlled by the master, so that
  // controller and master are different players on the first and the same on the second.
  const ViewId ofB = b.Spawn("Probe", false)->GetComponent<NetworkView>()->viewId;
  const ViewId ofRoom = a.Spawn("Probe", true)->GetComponent<NetworkView>()->viewId;
  ASSERT_TRUE(Until([&] { return a.ProbeOf(ofB) && b.ProbeOf(ofRoom) && m.client->FindView(ofB) &&
                                 m.client->FindView(ofRoom); }));

  struct Case {
    const char* name;
    bool onRoomObject;
    int sender;  // 1, 2 or 3
    bool accepted;
  };
  // For example, "ByMaster" on b's view is accepted from player 1, who does not control it, and
  // refused from player 2, who does.
  const Case cases[] = {
      {"ByController", false, 2, true},  {"ByController", false, 1, false}, {"ByController", false, 3, false},
      {"ByController", true, 1, true},   {"ByController", true, 2, false},  {"ByMaster", false, 1, true},
      {"ByMaster", false, 2, false},     {"ByMaster", true, 3, false},      {"ByAnyone", true, 3, true},
  };
  for (const Case& c : cases) {
    const ViewId view = c.onRoomObject ? ofRoom : ofB;
    // "ByAnyone" takes one positive integer and the others take nothing. Arguments that did not
    // fit would be refused as well and hide the rule about senders.
    const std::vector<Value> args = std::string(c.name) == "ByAnyone" ? std::vector<Value>{std::int32_t{1}}
                                                                       : std::vector<Value>{};
    // The judge is a device that did not send the call.
    Device& judge = c.sender == 1 ? b : a;
    Probe& probe = *judge.ProbeOf(view);
    // Probes and counters are reused from row to row, so each row compares against their state
    // just before its call.
    const int before = probe.calls;
    const std::uint64_t refusedBefore = judge.Session().RefusedMessages();
    if (c.sender == 3) {
      m.client->SendRpc(view, c.name, RpcTarget::Others, args);
    } else {
      Device& sender = c.sender == 1 ? a : b;
      engine::Runtime::Scope scope(sender.runtime);
      sender.Session().SendRpc(view, c.name, RpcTarget::Others, args);
    }
    // Either outcome ends the wait, so a wrong decision shows up in the check below instead of as
    // a timeout.
    ASSERT_TRUE(Until([&] { return probe.calls > before || judge.Session().RefusedMessages() > refusedBefore; }))
        << c.name << " from " << c.sender;
    EXPECT_EQ(probe.calls > before, c.accepted) << c.name << " from " << c.sender;
  }
}

TEST_F(RoomSessionTest, AJoinerTakesTheKeptCallsOfAFormerMasterButNotKeptCallsOfAKindNeverKept) {
  Device& a = Join(true);
  Device& b = Join(false);
  const ViewId room = a.Spawn("Probe", true)->GetComponent<NetworkView>()->viewId;
  ASSERT_TRUE(Until([&] { return b.ProbeOf(room) != nullptr; }));
  {
    engine::Runtime::Scope scope(a.runtime);
    a.Session().SendRpc(room, "KeptByMaster", RpcTarget::OthersBuffered, {});
    // A kind that is never kept, kept all the same.
    a.Session().SendRpc(room, "ByMaster", RpcTarget::OthersBuffered, {});
    // Handed over after both calls, so they were sent while a was still master and b accepts both
    // live.
    a.Session().SetMasterClient(b.Session().LocalActor());
  }
  ASSERT_TRUE(Until([&] { return b.Session().IsMasterClient() && b.ProbeOf(room)->calls == 2; }));

  Device& c = Join(false);
  // Of the two kept calls c should run one and refuse one. Waiting for the refusal alone does not
  // show that nothing more follows, hence the Settle.
  ASSERT_TRUE(Until([&] { return c.ProbeOf(room) != nullptr && c.Session().RefusedMessages() == 1; }));
  Settle();
  EXPECT_EQ(c.ProbeOf(room)->calls, 1);
  EXPECT_EQ(c.Session().RefusedMessages("ByMaster"), 1u);
  // Live, a call of the former master is refused.
  {
    engine::Runtime::Scope scope(a.runtime);
    // The same name and sender as the kept call c has just accepted; what differs is that it is
    // sent after the handover.
    a.Session().SendRpc(room, "KeptByMaster", RpcTarget::OthersBuffered, {});
  }
  ASSERT_TRUE(Until([&] { return c.Session().RefusedMessages("KeptByMaster") == 1; }));
  EXPECT_EQ(c.ProbeOf(room)->calls, 1);
}

TEST_F(RoomSessionTest, SceneViewsAreSharedAndOnlyAllowedTemplatesAreInstanced) {
  Device& a = Join(true);
  Device& b = Join(false);
  const NetworkView& sceneA = *a.runtime.FindByName("SceneProbe")->GetComponent<NetworkView>();
  ASSERT_TRUE(sceneA.IsBound());
  EXPECT_TRUE(sceneA.isRoomObject);
  ASSERT_TRUE(Until([&] { return b.runtime.FindByName("SceneProbe")->GetComponent<NetworkView>()->IsBound(); }));
  EXPECT_EQ(b.runtime.FindByName("SceneProbe")->GetComponent<NetworkView>()->viewId, sceneA.viewId);
  // The scene probe is the single Probe on b; a second one would mean the shared view had been
  // built again from the template.
  EXPECT_EQ(b.runtime.FindAll<Probe>().size(), 1u);  // bound, not instanced again
  {
    engine::Runtime::Scope scope(a.runtime);
    a.Session().SendRpc(sceneA.viewId, "ByMaster", RpcTarget::Others, {});
  }
  ASSERT_TRUE(Until([&] { return b.SceneProbe().calls == 1; }));
  // Arrivals are told to those already present: a saw b enter, while b is not told of itself or of
  // a.
  EXPECT_EQ(b.SceneProbe().entered, 0);
  EXPECT_EQ(a.SceneProbe().entered, 1);

  // Another device may not make this one build a template it did not allow.
  a.Spawn("Secret", false);
  // Refused instancings are counted under the name "instantiate", not under the template's name.
  ASSERT_TRUE(Until([&] { return b.Session().RefusedMessages("instantiate") == 1; }));
  EXPECT_EQ(b.runtime.FindAll<Probe>().size(), 1u);
}

}  // namespace
}  // namespace net
