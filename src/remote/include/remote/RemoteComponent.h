#pragma once
// What the program holds of the remote once its module (fareboard-remote.so, modules/RemoteModule.h) is
// loaded: the server and its console page, made over the program's backend. The server's libraries
// (Qt Network, WebSockets, zxing-cpp) stay in the module, so a start that does not use the remote does
// not load them; this header and RemoteBackend.h are all the program sees of the layer.

#include "base/UserSettings.h"

class QWidget;

namespace fb::remote {

class RemoteServer;

// Whether the server runs is the one key the program reads before the module is loaded: when it was
// left on, the module loads at start. The other keys are RemoteSettings.h's.
namespace keys {
inline const base::Setting<bool> kEnabled{"remote/enabled", false};
}  // namespace keys

class RemoteComponent {
public:
    virtual ~RemoteComponent() = default;
    virtual RemoteServer& server() = 0;
    // The console's page (RemotePage.h); whoever shows it takes it over, and it goes before the component.
    virtual QWidget* page() = 0;
    // Takes the stored settings and starts the server when it was left on.
    virtual void restore() = 0;
    // Closes the port and every connection.
    virtual void stop() = 0;
};

}  // namespace fb::remote
