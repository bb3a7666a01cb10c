/*
 * Checks that a registry makes one object of each type on first request and destroys them with its
 * engine, and which engine counts as in use. First and Second report their destruction through a
 * shared pointer to a vector, which must stay valid until the engine holding them is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/engine.hpp"

namespace {

std::vector<std::string>* gone = nullptr;

struct Tally {
  int count = 0;
};
struct First {
  ~First() { gone->push_back("First"); }
};
struct Second {
  // Made while the registry makes another object: asks for a third as it is built.
  Second() : tally(Engine_()->services.registry.Get<Tally>()) {}
  ~Second() { gone->push_back("Second"); }
  static engine::Engine* Engine_() { return engine::Engine::InUse(); }
  Tally& tally;
};

TEST(Registry, MakesEachKindOnceAndDestroysTheLastMadeFirst) {
  std::vector<std::string> order;
  gone = &order;
  {
    engine::Engine e;
    engine::Registry& r = e.services.registry;
    // Find only looks, so nothing is made before the first Get.
    EXPECT_EQ(r.Find<Tally>(), nullptr);
    r.Get<First>();
    Second& s = r.Get<Second>();
    EXPECT_EQ(&s.tally, r.Find<Tally>());
    EXPECT_EQ(&r.Get<Second>(), &s);
    ++r.Get<Tally>().count;
    EXPECT_EQ(s.tally.count, 1);
  }
  // The destructors fill this vector as the engine leaves its block, so the pointer is cleared
  // only afterwards.
  EXPECT_EQ(order, (std::vector<std::string>{"Second", "First"}));
  gone = nullptr;
}

TEST(Registry, TwoEnginesShareNothingAndEachFrameRunsInItsOwn) {
  // Held by pointer so it can be destroyed while b is still alive.
  auto a = std::make_unique<engine::Engine>();
  engine::Engine b;
  EXPECT_EQ(engine::Engine::InUse(), a.get()) << "the first made is in use outside frames";
  a->services.registry.Get<Tally>().count = 5;
  EXPECT_EQ(b.services.registry.Find<Tally>(), nullptr);

  engine::Engine* seen = nullptr;
  b.RegisterScene("s", [&](engine::Scene&) {
    seen = engine::Engine::InUse();
  });
  b.LoadScene("s");
  EXPECT_EQ(seen, &b) << "a scene is built in its own engine";
  {
    engine::Engine::InUseScope use(b);
    EXPECT_EQ(engine::Engine::InUse(), &b);
    engine::Engine::InUse()->services.registry.Get<Tally>().count = 7;
  }
  EXPECT_EQ(engine::Engine::InUse(), a.get());
  EXPECT_EQ(a->services.registry.Get<Tally>().count, 5);
  EXPECT_EQ(b.services.registry.Get<Tally>().count, 7);

  a.reset();
  EXPECT_EQ(engine::Engine::InUse(), &b) << "the oldest still alive takes over";

  // Another thread has no engine in use until it runs one.
  engine::Engine* onThread = &b;
  // The variable starts at b, so a null afterwards proves the thread wrote it.
  std::thread([&] { onThread = engine::Engine::InUse(); }).join();
  EXPECT_EQ(onThread, nullptr);
}

TEST(Registry, NoEngineIsInUseOnceEveryOneIsGone) {
  { engine::Engine e; }
  EXPECT_EQ(engine::Engine::InUse(), nullptr);
}

}  // namespace
