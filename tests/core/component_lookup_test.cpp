// Component look-ups keep each class's answer: they must give what dynamic_cast gives,
// for every class met, in any order, however many classes share the table.
#include <gtest/gtest.h>

#include <utility>

#include "engine/core/world.h"

using namespace eng;

namespace {

struct Base : Component {};
struct Derived : Base {};
struct Other : Component {};
// A second base before the component part: the cast moves the pointer.
struct Tagged {
  virtual ~Tagged() = default;
  int tag = 7;
};
struct Mixed : Tagged, Derived {};

// Many classes, more than the table has places, so they share and push each other out.
template <int N>
struct Many : Base {};

template <int... N>
void AddMany(GameObject* go, std::integer_sequence<int, N...>) {
  (go->AddComponent<Many<N>>(), ...);
}

template <class T>
T* Expected(GameObject* go) {
  for (Component* c : go->Components())
    if (auto* t = dynamic_cast<T*>(c)) return t;
  return nullptr;
}

}  // namespace

TEST(ComponentLookup, GivesWhatTheRuntimeCastGivesEveryTimeAClassIsMet) {
  World w;
  GameObject* plain = w.CreateObject("plain");
  plain->AddComponent<Other>();
  GameObject* derived = w.CreateObject("derived");
  derived->AddComponent<Derived>();
  GameObject* mixed = w.CreateObject("mixed");
  mixed->AddComponent<Mixed>();
  GameObject* many = w.CreateObject("many");
  AddMany(many, std::make_integer_sequence<int, 80>{});
  many->AddComponent<Mixed>();

  // Twice round: the first look-up of each class works the answer out, the second reads it.
  for (int round = 0; round < 2; ++round)
    for (GameObject* go : {plain, derived, mixed, many}) {
      SCOPED_TRACE(go->Name() + " round " + std::to_string(round));
      EXPECT_EQ(go->GetComponent<Base>(), Expected<Base>(go));
      EXPECT_EQ(go->GetComponent<Derived>(), Expected<Derived>(go));
      EXPECT_EQ(go->GetComponent<Other>(), Expected<Other>(go));
      EXPECT_EQ(go->GetComponent<Tagged>(), Expected<Tagged>(go));
      EXPECT_EQ(go->GetComponent<Mixed>(), Expected<Mixed>(go));
      EXPECT_EQ(go->GetComponent<Many<79>>(), Expected<Many<79>>(go));
    }
  ASSERT_NE(mixed->GetComponent<Tagged>(), nullptr);
  EXPECT_EQ(mixed->GetComponent<Tagged>()->tag, 7) << "the moved pointer reaches the second base";
  EXPECT_EQ(static_cast<Derived*>(mixed->GetComponent<Mixed>()), mixed->GetComponent<Derived>());
  EXPECT_EQ(many->GetComponents<Base>().size(), 81u);
  EXPECT_EQ(w.FindObjectsOfType<Tagged>().size(), 2u);
}
