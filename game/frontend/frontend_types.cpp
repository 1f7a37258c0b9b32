#include "game/frontend/ui_manager.h"
#include "platform/type_registry.h"

void registerFrontendTypes(qf::TypeRegistry& types) { types.add<UIManager>("UIManager"); }
