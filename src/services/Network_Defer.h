// Deferred deletion of sockets and servers: a networking event runs game code
// that may destroy the very socket or server whose read raised it. While any
// scope below is open, destroyed ones are closed and kept aside, so the
// reader that is still inside them can see that they are gone and stop; the
// outermost scope deletes them. Main thread only.
#pragma once

class vvSocket;
class vvServer;

class NetworkDeferScope {
public:
    NetworkDeferScope();
    ~NetworkDeferScope();
    NetworkDeferScope(const NetworkDeferScope&) = delete;
    NetworkDeferScope& operator=(const NetworkDeferScope&) = delete;
    // True when the object was destroyed while a scope was open.
    bool Doomed(const vvSocket* socket) const;
    bool Doomed(const vvServer* server) const;
};

// Deletes now, or at the end of the outermost open scope.
void Network_Delete(vvSocket* socket);
void Network_Delete(vvServer* server);
