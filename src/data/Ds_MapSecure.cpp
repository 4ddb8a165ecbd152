#include "data/Ds_MapSecure.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "code/Code_Function.h"
#include "data/Buffer_Manager.h"
#include "data/Digest.h"
#include "data/IBuffer.h"
#include "data/Json_Convert.h"
#include "data/LoadSave.h"
#include "foundation/MemoryManager.h"
#include "foundation/Platform_Queries.h"
#include "foundation/RValue.h"
#include "foundation/RefString.h"

namespace {

// The header's fixed constants: which character of the machine id picks the
// insertion point, and the two masks of the mixed code. Changing them makes
// every stored file unreadable.
constexpr size_t kIndexConstant = 0x2F1D;
constexpr uint8_t kOddMask = 0x5A;
constexpr uint8_t kEvenMask = 0xC3;

void Sha1Words(const std::string& bytes, uint32_t words[5])
{
    Sha1Context context;
    Sha1_Reset(&context);
    // Each text is digested with its terminating zero.
    Sha1_Input(&context, bytes.c_str(), bytes.size() + 1);
    Sha1_Result(&context);
    std::memcpy(words, context.hash, sizeof(context.hash));
}

// The stored form of the map: header, then base64 of the JSON with its zero.
std::string SecureText(int32_t mapIndex)
{
    std::string json;
    if (!Json_EncodeMapToText(mapIndex, json)) json = "{ }";
    std::string encoded(Base64_EncodedLength(json.size() + 1), '\0');
    Base64_Encode(json.c_str(), json.size() + 1, encoded.data());
    return DsMapSecure_MakeHeader() + encoded;
}

// A new map from the base64 text after the header, or -1.
int32_t MapFromEncoded(const char* encoded, size_t length)
{
    const size_t capacity = (3 * (length + 1)) / 4 + 4;
    auto* decoded = static_cast<uint8_t*>(MEMORY_ALLOC_CLEAR(capacity));
    Base64_Decode(encoded, capacity, decoded, true);
    const int32_t index = Json_DecodeText(reinterpret_cast<const char*>(decoded), -1);
    MemoryManager_Free(decoded);
    return index;
}

// ds_map_secure_save(map, name): the real 0 whatever happens.
void F_DsMapSecureSave(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, 0.0);
    const int32_t map = VVGetInt32(args, 0);
    const char* name = VVGetString(args, 1);
    if (name == nullptr) return;
    const std::string text = SecureText(map);
    LoadSave_WriteToSaveArea(name, text.data(), text.size());
}

// ds_map_secure_load(name): a new map, or -1.
void F_DsMapSecureLoad(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, -1.0);
    const char* name = VVGetString(args, 0);
    if (name == nullptr) return;
    size_t size = 0;
    LoadSaveBlock content = LoadSave_ReadFromSaveArea(name, &size);
    if (content == nullptr || size < kDsMapSecureHeaderLength) return;
    char header[kDsMapSecureHeaderLength + 1] = {};
    std::memcpy(header, content.get(), kDsMapSecureHeaderLength);
    if (!DsMapSecure_CheckHeader(header)) return;
    // The rest as a text of its own: the file need not end in a zero.
    const std::string encoded(reinterpret_cast<const char*>(content.get()) + kDsMapSecureHeaderLength,
                              size - kDsMapSecureHeaderLength);
    RValue_SetReal(&result, double(MapFromEncoded(encoded.c_str(), encoded.size())));
}

// ds_map_secure_save_buffer(map, buffer): the status of the text write.
void F_DsMapSecureSaveBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const int32_t map = VVGetInt32(args, 0);
    const int32_t buffer = VVGetInt32(args, 1);
    const std::string text = SecureText(map);
    RValue value{};
    value.pRefString = RefString_CreateN(text.data(), int32_t(text.size()));
    value.flags = 0;
    value.kind = VALUE_STRING;
    const int32_t status = Buffer_WriteValue(buffer, eBuffer_Text, &value);
    RValue_Release(&value);
    RValue_SetReal(&result, double(status));
}

// ds_map_secure_load_buffer(buffer): a new map from the buffer's position, or -1.
void F_DsMapSecureLoadBuffer(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    RValue_SetReal(&result, -1.0);
    IBuffer* buffer = Buffer_FromIndex(VVGetInt32(args, 0));
    if (buffer == nullptr) return;
    char header[kDsMapSecureHeaderLength + 1] = {};
    buffer->ReadBytes(header, 1, int32_t(kDsMapSecureHeaderLength));
    if (!DsMapSecure_CheckHeader(header)) return;
    const int32_t length = buffer->m_size - int32_t(kDsMapSecureHeaderLength) + 1;
    if (length <= 0) return;
    auto* encoded = static_cast<char*>(MEMORY_ALLOC_CLEAR(size_t(length) + 1));
    buffer->ReadBytes(encoded, 1, length);
    RValue_SetReal(&result, double(MapFromEncoded(encoded, size_t(length))));
    MemoryManager_Free(encoded);
}

} // namespace

std::string DsMapSecure_MakeHeader()
{
    const std::string id = Platform_GetMachineGuid();
    const size_t length = id.size();
    const size_t at = uint8_t(id[kIndexConstant % length]) % length;
    const uint8_t code = uint8_t(id[at]) ^ ((at & 1) != 0 ? kOddMask : kEvenMask);
    char mixed[4];
    std::snprintf(mixed, sizeof(mixed), "%03u", unsigned(code));
    const std::string inserted = id.substr(0, at) + mixed + id.substr(at);

    uint32_t a[5];
    uint32_t b[5];
    Sha1Words(inserted, a);
    Sha1Words(mixed, b);
    char header[kDsMapSecureHeaderLength + 1];
    for (int i = 0; i < 5; ++i) std::snprintf(header + 16 * i, 17, "%08x%08x", a[i], b[i]);
    return std::string(header, kDsMapSecureHeaderLength);
}

bool DsMapSecure_CheckHeader(const char* header)
{
    return header != nullptr &&
           std::memcmp(header, DsMapSecure_MakeHeader().data(), kDsMapSecureHeaderLength) == 0;
}

void Function_DsSecure_Register()
{
    Function_Bind("ds_map_secure_save", F_DsMapSecureSave);
    Function_Bind("ds_map_secure_load", F_DsMapSecureLoad);
    Function_Bind("ds_map_secure_load_buffer", F_DsMapSecureLoadBuffer);
    Function_Bind("ds_map_secure_save_buffer", F_DsMapSecureSaveBuffer);
}
