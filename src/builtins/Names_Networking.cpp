/*
 * Holds the networking builtins' names with two numbers apiece in a constant table that one
 * accessor returns.
 */
#include "builtins/Builtin_Names.h"

// Static linkage keeps this kNames apart from tables of the same name in other source files.
static const BuiltinName kNames[] = {
    // sockets and servers
    {"network_create_socket", 1, 0},
    {"network_create_socket_ext", 2, 0},
    {"network_create_server", 3, 0},
    {"network_create_server_raw", 3, 0},
    {"network_connect", 3, 0},
    {"network_connect_raw", 3, 0},
    // sending
    {"network_send_packet", 3, 0},
    {"network_send_raw", 3, 0},
    {"network_send_broadcast", 4, 0},
    {"network_send_udp", 5, 0},
    {"network_send_udp_raw", 5, 0},
    {"network_resolve", 1, 0},
    {"network_destroy", 1, 0},
    {"network_set_timeout", 3, 0},
    {"network_set_config", 2, 0},
};

BuiltinNameTable BuiltinNames_Networking()
{
    return kNames;
}
