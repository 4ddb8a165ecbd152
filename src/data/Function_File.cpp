// The ini builtins of the file category, which work on the one open ini file
// of Ini_Main. The file handles, the file system, JSON and the archive and
// process builtins of the category have files of their own beside this one.
#include <cstdlib>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "data/IniFile.h"
#include "data/Ini_Main.h"
#include "foundation/MemoryManager.h"
#include "foundation/RValue.h"

namespace {

// The reading builtins and ini_write_string report the first message; the two delete builtins
// report the second.
constexpr const char* kReadUndefined = "Trying to read from undefined INI file";
constexpr const char* kChangeUndefined = "Trying to change undefined INI file";

// The open ini file, or null after reporting the message.
IniFile* OpenIni(const char* message)
{
    // The file is looked up on each call and the pointer is not kept between builtins, since
    // ini_open and ini_close work on the same one open file.
    IniFile* ini = Ini_Current();
    // Reporting does not end the builtin by itself: null still goes back, so each caller tests the
    // pointer before using it.
    if (ini == nullptr) Error_ReportRuntime(message, false);
    return ini;
}

void SetRealFlag(RValue& result, bool yes)
{
    RValue_SetReal(&result, yes ? 1.0 : 0.0);
}

// ini_open(name)
void F_IniOpen(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Ini_Open(VVGetString(args, 0));
}

// ini_open_from_string(text)
void F_IniOpenFromString(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    Ini_OpenFromString(VVGetString(args, 0));
}

// ini_close(): the text form of the file
void F_IniClose(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    // The c_str() pointer is taken and used within one statement, so a text returned by value
    // still lives while RValue_SetString reads it.
    RValue_SetString(&result, Ini_Close().c_str());
}

// ini_read_string(section, key, default)
void F_IniReadString(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* section = VVGetString(args, 0);
    const char* key = VVGetString(args, 1);
    const IniFile* ini = OpenIni(kReadUndefined);
    // With no file open the result stays as the caller set it; the default is not answered.
    if (ini == nullptr) return;
    // The test is whether the key exists, not whether it has text: a key with an empty value
    // answers "" and not the default.
    if (const IniKey* found = ini->FindKey(section, key)) {
        RValue_SetString(&result, found->value.c_str());
        return;
    }
    // The default is turned into text only when it is needed, from whatever kind was passed. The
    // buffer is this function's to free, and only after the result has been set from it.
    char* text = RValue_ToText(&args[2]);
    RValue_SetString(&result, text);
    MemoryManager_Free(text);
}

// ini_read_real(section, key, default)
void F_IniReadReal(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* section = VVGetString(args, 0);
    const char* key = VVGetString(args, 1);
    // OpenIni is not asked here: the default is converted first and goes to Ini_ReadReal with the
    // names, whose return value is the answer in every case.
    RValue_SetReal(&result, Ini_ReadReal(section, key, VVGetReal(args, 2)));
}

// ini_write_string(section, key, value)
void F_IniWriteString(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* section = VVGetString(args, 0);
    const char* key = VVGetString(args, 1);
    const char* value = VVGetString(args, 2);
    // The three arguments are read before the file is looked up; with none open, the report is all
    // that happens.
    if (IniFile* ini = OpenIni(kReadUndefined)) ini->Write(section, key, value);
}

// ini_write_real(section, key, value)
void F_IniWriteReal(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* section = VVGetString(args, 0);
    const char* key = VVGetString(args, 1);
    // As in ini_read_real, the lookup of the open file is left to the Ini_Main call.
    Ini_WriteReal(section, key, VVGetReal(args, 2));
}

// ini_key_exists(section, key)
void F_IniKeyExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* section = VVGetString(args, 0);
    const char* key = VVGetString(args, 1);
    // A missing key answers 0, but a missing file answers nothing: the result is then left
    // untouched after the report.
    if (const IniFile* ini = OpenIni(kReadUndefined))
        SetRealFlag(result, ini->FindKey(section, key) != nullptr);
}

// ini_section_exists(section)
void F_IniSectionExists(RValue& result, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* section = VVGetString(args, 0);
    // The same split as in ini_key_exists: 0 is for an absent section, an untouched result for no
    // open file.
    if (const IniFile* ini = OpenIni(kReadUndefined))
        SetRealFlag(result, ini->FindSection(section) != nullptr);
}

// ini_key_delete(section, key)
void F_IniKeyDelete(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* section = VVGetString(args, 0);
    const char* key = VVGetString(args, 1);
    // Nothing is answered, so game code has to ask ini_key_exists to learn whether a key was
    // there.
    if (IniFile* ini = OpenIni(kChangeUndefined)) ini->DeleteKey(section, key);
}

// ini_section_delete(section)
void F_IniSectionDelete(RValue&, CInstance*, CInstance*, int argc, RValue* argv)
{
    const BuiltinArgs args(argc, argv);
    const char* section = VVGetString(args, 0);
    if (IniFile* ini = OpenIni(kChangeUndefined)) ini->DeleteSection(section);
}

} // namespace

// Ties each ini name to its function. The functions have internal linkage, so a builtin added
// above cannot be reached by name until it gets a line here.
void Function_File_Register()
{
    Function_Bind("ini_open_from_string", F_IniOpenFromString);
    Function_Bind("ini_open", F_IniOpen);
    Function_Bind("ini_close", F_IniClose);
    Function_Bind("ini_read_string", F_IniReadString);
    Function_Bind("ini_read_real", F_IniReadReal);
    Function_Bind("ini_write_string", F_IniWriteString);
    Function_Bind("ini_write_real", F_IniWriteReal);
    Function_Bind("ini_key_exists", F_IniKeyExists);
    Function_Bind("ini_section_exists", F_IniSectionExists);
    Function_Bind("ini_key_delete", F_IniKeyDelete);
    Function_Bind("ini_section_delete", F_IniSectionDelete);
}
