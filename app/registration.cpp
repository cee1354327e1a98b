#include "app/registration.h"

#include "platform/runtime/registry.h"

void RegisterSystemComponents(rt::Registry& registry) { (void)registry; }
