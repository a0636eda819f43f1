/* The host interface headers must stay valid C for plug-ins written in C. */
#include "host/engine/desktop_host_engine_api.h"
#include "kestrel_plugin/kestrel_plugin_c_api.h"

size_t desktopHostMessageRecordSize(void) {
    return sizeof(DesktopHostMessage);
}
