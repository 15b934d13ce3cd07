#pragma once
namespace engine {
// Registers Rigidbody, BoxCollider, SphereCollider, CapsuleCollider and TerrainCollider with their
// saved fields, for scene files and templates. Safe to call more than once.
void RegisterPhysicsTypes();
} // namespace engine
