// The buffer_* builtins over the buffer table. An index that names no buffer
// is the fatal error "Illegal Buffer Index %d" unless a builtin says
// otherwise; reading past the end and a file that cannot be loaded are errors
// the game survives.
#include <cstring>
#include <string>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/Buffer_Manager.h"
#include "data/IBuffer.h"
#include "foundation/Error_Report.h"
#include "foundation/MemoryManager.h"
#include "foundation/RValue.h"
#include "foundation/Size_Bound.h"
#include "gpu/GR_Surface.h"

namespace {

// The buffer of argument `at`, or null after the fatal error.
IBuffer* BufferArg(const BuiltinArgs& args, int at)
{
    // The index is kept in a local so that the error text can name it. Callers test for null and
    // return, since the code after Error_Fatal is written to run on if that call comes back.
    const int32_t index = VVGetInt32(args, at);
    IBuffer* buffer = Buffer_FromIndex(index);
    if (buffer == nullptr) Error_Fatal("Illegal Buffer Index %d", index);
    return buffer;
}

// The buffer an argument names without any report: null for kinds that are
// no index and for indices that name no buffer.
IBuffer* QuietBufferArg(RValue* arg)
{
    // A missing argument counts as undefined and ends in the default case. The kind is tested
    // before the conversion, so RValue_ToInt32 is reached only for the five kinds listed, and a
    // query with an odd argument gets null instead of a conversion.
    switch (arg != nullptr ? RValue_Kind(arg) : VALUE_UNDEFINED) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
        return Buffer_FromIndex(RValue_ToInt32(arg));
    default:
        return nullptr;
    }
}

// Replaces the result with a real. The release comes first because the result may already hold
// something that needs letting go, such as a string. That lets a builtin store its failure value
// at the start and overwrite it later with the true answer.
void SetReal(RValue& result, double x)
{
    RValue_Release(&result);
    RValue_SetReal(&result, x);
}

// buffer_create(size, kind, alignment)
void F_BufferCreate(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The failure value goes in before any check, so both early returns below leave -1 and no
    // valid-looking index.
    SetReal(result, -1);
    const int32_t size = VVGetInt32(args, 0);
    const int32_t kind = VVGetInt32(args, 1);
    const int32_t alignment = VVGetInt32(args, 2);
    // Sizes from 1 to kBufferMaxSize pass; 0 and negative sizes stop here, before anything is
    // allocated.
    if (!Size_Allowed("buffer_create", size, 1, kBufferMaxSize, "bytes")) return;
    // Both ends are checked because the alignment comes straight from game code: 0 or -4 is
    // refused as well as anything above kBufferMaxAlignment, and Buffer_Create sees only 1 up to
    // that limit.
    if (alignment < 1 || alignment > kBufferMaxAlignment) {
        Error_Fatal("buffer_create: Illegal alignment size %d", alignment);
        return;
    }
    SetReal(result, Buffer_Create(size, kind, alignment));
}

// buffer_delete(buffer)
void F_BufferDelete(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The lookup is done here and not through BufferArg because an index that names no buffer is
    // ignored: deleting it does nothing and reports nothing.
    const int32_t index = VVGetInt32(args, 0);
    IBuffer* buffer = Buffer_FromIndex(index);
    if (buffer == nullptr) return;
    // A count above 0 means something else still holds this buffer. It then stays in the table
    // untouched, since freeing it would leave those holders with a dead pointer.
    if (buffer->m_useCount > 0) {
        Error_Fatal("Cannot delete buffer, it's in use by %d others", buffer->m_useCount);
        return;
    }
    Buffer_FreeIndex(index);
}

// buffer_write(buffer, type, value)
void F_BufferWrite(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetReal(result, -1);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    // Write takes the value by address, so it is given a local RValue.
    RValue value = args[2];
    SetReal(result, buffer->Write(VVGetInt32(args, 1), &value));
}

// buffer_read(buffer, type)
void F_BufferRead(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetReal(result, 0);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    // Three things must hold before this counts as a read past the end: a nonzero status, a real
    // result and the marker value. A stored number that happens to equal the marker is kept when
    // the status is 0, and the kind is tested before val because val means a number only for
    // reals.
    if (buffer->Read(VVGetInt32(args, 1), &result) != 0 && RValue_Kind(&result) == VALUE_REAL &&
        result.val == kBufferReadPastEndValue) {
        // A bad packet or a short file must not end the game.
        Error_ReportRuntime("Attempting to read from outside the buffer, returning 0", false);
        // The marker is swapped for the promised 0, so game code does not take it for data.
        SetReal(result, 0);
    }
}

// buffer_poke(buffer, offset, type, value)
void F_BufferPoke(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    // The value is argument 3 here, one later than in buffer_write, because the offset comes
    // before the type.
    RValue value = args[3];
    buffer->Poke(VVGetInt32(args, 1), VVGetInt32(args, 2), &value);
}

// buffer_peek(buffer, offset, type)
void F_BufferPeek(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    // The old result is released and made undefined before Peek gets it, so a Peek that stores
    // nothing leaves undefined and not a stale value.
    RValue_Release(&result);
    RValue_SetUndefined(&result);
    buffer->Peek(VVGetInt32(args, 1), VVGetInt32(args, 2), &result);
}

// buffer_seek(buffer, origin, offset)
void F_BufferSeek(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Stands only when the buffer is missing; otherwise Seek's own return value replaces it below.
    SetReal(result, -1);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    SetReal(result, buffer->Seek(VVGetInt32(args, 1), VVGetInt32(args, 2)));
}

// buffer_save(buffer, name): 0 when written, -1 when the file could not be.
void F_BufferSave(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Success is assumed first and only a failed Save turns it into -1. A missing buffer therefore
    // leaves 0 behind, after its fatal error.
    SetReal(result, 0);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    if (!buffer->Save(VVGetString(args, 1), 0, -1)) SetReal(result, -1);
}

// buffer_save_ext(buffer, name, offset, size)
void F_BufferSaveExt(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    // Save answers true or false, while game code expects a status: true becomes 0 and false
    // becomes -1.
    const bool written = buffer->Save(VVGetString(args, 1), VVGetInt32(args, 2), VVGetInt32(args, 3));
    SetReal(result, written ? 0 : -1);
}

// Reports a file that could not be loaded; the game goes on with -1.
void ReportNotLoaded(const char* name)
{
    // A null name is replaced by an empty text, because adding a null char pointer to a
    // std::string is undefined behaviour.
    const std::string text = std::string("Cannot load buffer file ") + (name != nullptr ? name : "");
    Error_ReportRuntime(text.c_str(), false);
}

// buffer_load(name): a new grow buffer holding the whole file
void F_BufferLoad(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetReal(result, -1);
    const char* name = VVGetString(args, 0);
    // The new buffer belongs to this function until Buffer_Adopt gives it an index. Loading comes
    // first, so a file that fails to load uses up no index and the buffer only has to be deleted.
    IBuffer* buffer = new Buffer_Standard();
    if (!buffer->Load(name, 0, -1, 0)) {
        delete buffer;
        ReportNotLoaded(name);
        return;
    }
    SetReal(result, Buffer_Adopt(buffer));
}

// buffer_load_ext(buffer, name, offset)
void F_BufferLoadExt(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The offset is passed as Load's last argument, the position in the buffer and not in the
    // file: with offset 16 the file is read from its start and its first byte lands at byte 16.
    if (IBuffer* buffer = BufferArg(args, 0))
        buffer->Load(VVGetString(args, 1), 0, -1, VVGetInt32(args, 2));
}

// buffer_load_partial(buffer, name, source offset, size, destination offset)
void F_BufferLoadPartial(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (IBuffer* buffer = BufferArg(args, 0))
        buffer->Load(VVGetString(args, 1), VVGetInt32(args, 2), VVGetInt32(args, 3), VVGetInt32(args, 4));
}

// buffer_copy(source, source offset, size, destination, destination offset)
void F_BufferCopy(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetReal(result, 0);
    // Both indices are looked up directly and not through BufferArg, so that the error can say
    // which side was wrong. The source is checked first; when both are bad, only the source is
    // reported.
    const int32_t from = VVGetInt32(args, 0);
    const int32_t to = VVGetInt32(args, 3);
    IBuffer* source = Buffer_FromIndex(from);
    if (source == nullptr) {
        Error_Fatal("Illegal Source Buffer Index %d", from);
        return;
    }
    IBuffer* dest = Buffer_FromIndex(to);
    if (dest == nullptr) {
        Error_Fatal("Illegal Destination Buffer Index %d", to);
        return;
    }
    // The pointers are compared, not the ranges, so copying within one buffer is refused even
    // where the two areas would not overlap, such as 16 bytes from offset 0 to offset 64.
    if (source == dest) {
        Error_Fatal("Source and Destination buffers can't be the same");
        return;
    }
    // Argument 3 is missing from this call because it is the destination index, already resolved
    // to dest.
    source->Copy(VVGetInt32(args, 1), VVGetInt32(args, 2), dest, VVGetInt32(args, 4));
}

// buffer_exists(buffer)
void F_BufferExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    RValue_Release(&result);
    // With no arguments argv is not touched; the null leads QuietBufferArg to null, and the answer
    // is false.
    RValue_SetBool(&result, QuietBufferArg(argc > 0 ? argv : nullptr) != nullptr);
}

// buffer_get_type(buffer)
void F_BufferGetType(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const IBuffer* buffer = QuietBufferArg(argc > 0 ? argv : nullptr);
    // The quiet lookup lets game code probe an index it is unsure of: a bad one gives -1 and no
    // fatal error.
    SetReal(result, buffer != nullptr ? buffer->m_kind : -1);
}

// buffer_get_alignment(buffer)
void F_BufferGetAlignment(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const IBuffer* buffer = QuietBufferArg(argc > 0 ? argv : nullptr);
    SetReal(result, buffer != nullptr ? buffer->m_alignment : -1);
}

// buffer_fill(buffer, offset, type, value, size)
void F_BufferFill(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    RValue value = args[3];
    // The order changes on the way: game code gives offset, type, value, size, but Fill wants the
    // size second. buffer_fill(b, 0, t, v, 64) becomes Fill(0, 64, t, &v, -1, true).
    buffer->Fill(VVGetInt32(args, 1), VVGetInt32(args, 4), VVGetInt32(args, 2), &value, -1, true);
}

// buffer_get_size(buffer)
void F_BufferGetSize(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetReal(result, -1);
    // The -1 above is overwritten only when the buffer exists.
    if (IBuffer* buffer = BufferArg(args, 0)) SetReal(result, buffer->m_size);
}

// buffer_tell(buffer)
void F_BufferTell(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetReal(result, -1);
    if (IBuffer* buffer = BufferArg(args, 0)) SetReal(result, buffer->m_position);
}

// buffer_resize(buffer, size)
void F_BufferResize(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The buffer is resized in place under its index, so game code goes on using the same number.
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->Resize(VVGetInt32(args, 1));
}

// buffer_md5(buffer, offset, size)
void F_BufferMd5(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // MD5 stores its answer straight into the result; without a buffer the result is left as it
    // came in.
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->MD5(&result, VVGetInt32(args, 1), VVGetInt32(args, 2));
}

// buffer_sha1(buffer, offset, size)
void F_BufferSha1(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->SHA1(&result, VVGetInt32(args, 1), VVGetInt32(args, 2));
}

// buffer_base64_encode(buffer, offset, size)
void F_BufferBase64Encode(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The encoded text goes straight into the result, as with the two hashes above.
    if (IBuffer* buffer = BufferArg(args, 0))
        buffer->Base64Encode(&result, VVGetInt32(args, 1), VVGetInt32(args, 2));
}

// buffer_base64_decode(text): a new grow buffer of the decoded bytes
void F_BufferBase64Decode(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetReal(result, -1);
    IBuffer* buffer = new Buffer_Standard();
    // Follows the same ownership as buffer_load: decode first, adopt after, delete on failure. The
    // difference is that failure here is a fatal error and not one the game survives.
    if (!buffer->Base64Decode(VVGetString(args, 0), 0, -1)) {
        delete buffer;
        Error_Fatal("buffer_base64_decode: no text to decode");
        return;
    }
    SetReal(result, Buffer_Adopt(buffer));
}

// buffer_base64_decode_ext(buffer, text, offset)
void F_BufferBase64DecodeExt(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // The offset is passed where buffer_base64_decode passes 0, while the last argument stays -1
    // in both.
    if (IBuffer* buffer = BufferArg(args, 0)) buffer->Base64Decode(VVGetString(args, 1), VVGetInt32(args, 2), -1);
}

// buffer_sizeof(type)
void F_BufferSizeof(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    // Takes a type and not a buffer, so there is no index to check.
    SetReal(result, IBuffer_TypeSize(VVGetInt32(args, 0)));
}

// buffer_get_address(buffer): a pointer value
void F_BufferGetAddress(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return;
    // The result is filled in by hand as a bare pointer to the buffer's bytes. It does not raise
    // m_useCount, so it keeps nothing alive: the address is good only as long as the buffer keeps
    // this block.
    RValue_Release(&result);
    result.ptr = buffer->m_pData;
    result.flags = 0;
    result.kind = VALUE_PTR;
}

// The buffer and surface of buffer_get_surface and buffer_set_surface, or
// null after the fatal error for either.
IBuffer* SurfaceBufferArgs(const BuiltinArgs& args, int32_t& surface)
{
    IBuffer* buffer = BufferArg(args, 0);
    if (buffer == nullptr) return nullptr;
    // The surface number is stored before it is checked, so on failure the caller's variable holds
    // the refused number. Callers may use it only when the returned buffer is not null.
    surface = VVGetInt32(args, 1);
    if (Surface_Exists(surface)) return buffer;
    Error_Fatal("surface does not exist %d", surface);
    return nullptr;
}

// buffer_get_surface(buffer, surface, mode, offset, row gap)
void F_BufferGetSurface(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    int32_t surface = -1;
    if (IBuffer* buffer = SurfaceBufferArgs(args, surface))
        buffer->GetSurface(surface, VVGetInt32(args, 2), VVGetInt32(args, 3), VVGetInt32(args, 4));
}

// buffer_set_surface(buffer, surface, mode, offset, row gap)
void F_BufferSetSurface(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    int32_t surface = -1;
    // SetSurface takes no mode, so argument 2 is passed over and the offset and row gap still come
    // from arguments 3 and 4, as in buffer_get_surface.
    if (IBuffer* buffer = SurfaceBufferArgs(args, surface))
        buffer->SetSurface(surface, VVGetInt32(args, 3), VVGetInt32(args, 4));
}

// A block made by a transform, as a new fixed buffer that owns it.
void SetBlockBuffer(RValue& result, uint8_t* block, int32_t length)
{
    // Leaves the result alone when there is no block, so callers must have stored their -1
    // beforehand.
    if (block == nullptr) return;
    // An empty block becomes no buffer, so nothing else would ever free it; it is released here
    // and the caller's -1 stands.
    if (length <= 0) {
        MemoryManager_Free(block);
        return;
    }
    SetReal(result, Buffer_WrapMemory(block, length, true));
}

// buffer_compress(buffer, offset, size)
void F_BufferCompress(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetReal(result, -1);
    // A bad index is a runtime error the game survives, unlike in most builtins here, so the
    // lookup bypasses BufferArg.
    IBuffer* buffer = Buffer_FromIndex(VVGetInt32(args, 0));
    if (buffer == nullptr) {
        Error_ReportRuntime("Error in buffer_compress(): Illegal Buffer Index", false);
        return;
    }
    // Starts at 0 so that a transform that sets no length is treated as empty by SetBlockBuffer.
    int32_t length = 0;
    uint8_t* block = buffer->Compress(VVGetInt32(args, 1), VVGetInt32(args, 2), &length);
    SetBlockBuffer(result, block, length);
}

// buffer_decompress(buffer)
void F_BufferDecompress(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    SetReal(result, -1);
    IBuffer* buffer = Buffer_FromIndex(VVGetInt32(args, 0));
    if (buffer == nullptr) {
        Error_ReportRuntime("Error in buffer_decompress(): Illegal Buffer Index", false);
        return;
    }
    int32_t length = 0;
    // Takes no offset or size from game code, unlike Compress. The block it returns passes to
    // SetBlockBuffer, which either wraps it or frees it.
    uint8_t* block = buffer->Decompress(&length);
    SetBlockBuffer(result, block, length);
}

} // namespace

// The handlers above have internal linkage, so this table is the only way to reach them from
// outside: a new builtin needs its line here. The text is the name the handler is bound under, so
// changing it breaks game code that uses the old one.
void Function_Buffer_Register()
{
    Function_Bind("buffer_create", F_BufferCreate);
    Function_Bind("buffer_delete", F_BufferDelete);
    Function_Bind("buffer_write", F_BufferWrite);
    Function_Bind("buffer_read", F_BufferRead);
    Function_Bind("buffer_poke", F_BufferPoke);
    Function_Bind("buffer_peek", F_BufferPeek);
    Function_Bind("buffer_seek", F_BufferSeek);
    Function_Bind("buffer_save", F_BufferSave);
    Function_Bind("buffer_save_ext", F_BufferSaveExt);
    Function_Bind("buffer_load", F_BufferLoad);
    Function_Bind("buffer_load_ext", F_BufferLoadExt);
    Function_Bind("buffer_load_partial", F_BufferLoadPartial);
    Function_Bind("buffer_copy", F_BufferCopy);
    Function_Bind("buffer_exists", F_BufferExists);
    Function_Bind("buffer_get_type", F_BufferGetType);
    Function_Bind("buffer_get_alignment", F_BufferGetAlignment);
    Function_Bind("buffer_fill", F_BufferFill);
    Function_Bind("buffer_get_size", F_BufferGetSize);
    Function_Bind("buffer_tell", F_BufferTell);
    Function_Bind("buffer_resize", F_BufferResize);
    Function_Bind("buffer_md5", F_BufferMd5);
    Function_Bind("buffer_sha1", F_BufferSha1);
    Function_Bind("buffer_base64_encode", F_BufferBase64Encode);
    Function_Bind("buffer_base64_decode", F_BufferBase64Decode);
    Function_Bind("buffer_base64_decode_ext", F_BufferBase64DecodeExt);
    Function_Bind("buffer_sizeof", F_BufferSizeof);
    Function_Bind("buffer_get_address", F_BufferGetAddress);
    Function_Bind("buffer_get_surface", F_BufferGetSurface);
    Function_Bind("buffer_set_surface", F_BufferSetSurface);
    Function_Bind("buffer_compress", F_BufferCompress);
    Function_Bind("buffer_decompress", F_BufferDecompress);
}
