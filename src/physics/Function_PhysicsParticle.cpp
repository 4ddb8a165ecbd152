// The particle builtins of the physics world.

#include "code/Code_Function.h"

void Function_PhysicsParticle_Register()
{
}
