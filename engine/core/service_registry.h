#pragma once
// Where the parts of a program find its long-lived services: one slot per service
// type. A provider puts itself in the slot when it takes up its duty and withdraws
// when it leaves. A provider that lives in the scene names its component as the
// owner, and once that component is destroyed the slot reads as null, withdrawn or
// not. Only the provider in the slot can withdraw it: an older one leaving never
// takes out the newer one that replaced it. Every caller copes with null.
//
//   eng::Services::Provide<Radio>(this, this);   // in OnCreate
//   eng::Services::Withdraw<Radio>(this);        // in OnDestroy
//   if (Radio* r = eng::Services::Get<Radio>()) r->Play();
//
// A provider outside the scene (a stand-in the program owns) is held by a Provision,
// which withdraws it when the Provision goes.
#include <utility>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace eng {

class Services {
 public:
  template <class S>
  static S* Get() {
    return Slot<S>::owned && !Slot<S>::owner.Get() ? nullptr : Slot<S>::service;
  }

  // `owner` bounds the service's life; null for a provider outside the scene, which
  // withdraws itself before it goes.
  template <class S>
  static void Provide(S* service, Component* owner = nullptr) {
    Slot<S>::service = service;
    Slot<S>::owner = owner;
    Slot<S>::owned = owner != nullptr;
  }

  template <class S>
  static void Withdraw(S* service) {
    if (!service || Slot<S>::service != service) return;
    Slot<S>::service = nullptr;
    Slot<S>::owner.Reset();
    Slot<S>::owned = false;
  }

 private:
  template <class S>
  struct Slot {
    static inline S* service = nullptr;
    static inline Ref<Component> owner;
    static inline bool owned = false;
  };
};

// Provides a service outside the scene for as long as it lives.
template <class S>
class Provision {
 public:
  Provision() = default;
  explicit Provision(S* service) : service_(service) { Services::Provide<S>(service); }
  Provision(Provision&& o) noexcept : service_(std::exchange(o.service_, nullptr)) {}
  Provision& operator=(Provision&& o) noexcept {
    if (this != &o) {
      Services::Withdraw<S>(service_);
      service_ = std::exchange(o.service_, nullptr);
    }
    return *this;
  }
  Provision(const Provision&) = delete;
  Provision& operator=(const Provision&) = delete;
  ~Provision() { Services::Withdraw<S>(service_); }

 private:
  S* service_ = nullptr;
};

}  // namespace eng
