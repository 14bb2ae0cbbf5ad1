#pragma once
// The entry of fareboard-remote.so, the module that holds the remote's web server, its console page and
// their libraries. Unlike the MIDI module it hands over C++ objects (remote/RemoteComponent.h), so a
// program takes only a module of its own build: the same ABI number and the same Qt. A change of any
// class the two share raises FB_REMOTE_MODULE_ABI.

#include <QtGlobal>

namespace fb::base {
class UserSettings;
}  // namespace fb::base

namespace fb::remote {
class RemoteBackend;
class RemoteComponent;
}  // namespace fb::remote

#define FB_REMOTE_MODULE_ABI 1
#define FB_REMOTE_MODULE_ENTRY "fareboard_remote_api"

struct fb_remote_api {
    int abi;             // FB_REMOTE_MODULE_ABI
    unsigned qtVersion;  // QT_VERSION of the module's build
    // The server (off) and its page over backend, keeping the remote/* keys in settings; both outlive it.
    fb::remote::RemoteComponent* (*create)(fb::remote::RemoteBackend& backend, fb::base::UserSettings& settings);
};

extern "C" {
typedef const fb_remote_api* (*fb_remote_entry_fn)(void);
}
