// Secure map files: a ds_map stored as a header bound to this machine followed
// by the base64 text of the map's JSON, in a file of the save area or in a
// buffer. The header is no cipher: it only tells whether this machine wrote
// the data; the JSON is merely encoded.
#pragma once

#include <string>

constexpr size_t kDsMapSecureHeaderLength = 80;

// The 80 lower-case hexadecimal characters of this machine's header.
std::string DsMapSecure_MakeHeader();
// True when the 80 characters equal the header built now (case counts).
bool DsMapSecure_CheckHeader(const char* header);

// Binds ds_map_secure_save, _load, _save_buffer and _load_buffer.
void Function_DsSecure_Register();
