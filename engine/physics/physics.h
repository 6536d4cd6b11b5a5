#pragma once
// Everything game code needs from the physics module, at a glance:
//
//   auto& physics = world.GetSystem<PhysicsWorld>();   // or PhysicsWorld::Current()
//   physics.SetGravity({0, -40, 0});
//
//   GameObject* car = world.CreateObject("car");
//   car->AddComponent<BoxCollider>(vec3(2, 1.5f, 4));          // size, centre
//   auto* rb = car->AddComponent<RigidBody>();
//   rb->SetConstraints(Constraints::FreezeRotation);          // Constraints::None releases all
//   rb->MovePosition(rb->Position() + vec3(0, 0, 10 * dt));   // in OnPhysicsStep
//   rb->AddForce({0, 100, 0}, ForceMode::VelocityChange);
//   car->GetComponent<Collider>()->SetTrigger(true);           // from the next step
//
//   void OnContactEnter(const Contact& c) override { c.gameObject->CompareTag("Car"); }
//   void OnTriggerEnter(Collider& other) override { other.gameObject()->SetActive(false); }
//
//   RaycastHit hit;
//   if (physics.Raycast(origin, kForward, 10, hit)) { hit.collider; hit.distance; }
//   for (const RaycastHit& h : physics.RaycastAll(from, -kForward, 60)) { ... }   // nearest first
//   physics.SphereCast(1, origin, kRight, kInfinity, hit, QueryTriggers::Ignore);
#include "engine/physics/collider.h"
#include "engine/physics/contact.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
