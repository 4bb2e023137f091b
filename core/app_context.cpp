// The one registry pointer, here beside its class so the object classes need nothing above core.
#include "core/app_context.h"

AppContext* context = nullptr;
