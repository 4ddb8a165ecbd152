/*
 * Looks functions up by exact name down the tree of packages, files and functions, and keeps
 * argument types inside their fixed array.
 */
#include "services/Extension_Class.h"

int32_t CExtensionFunction::GetArgType(int32_t index) const
{
    return index >= 0 && index < kExtensionMaxArguments ? m_argumentTypes[index] : kExtensionTypeReal;
}

void CExtensionFunction::SetArgType(int32_t index, int32_t type)
{
    if (index >= 0 && index < kExtensionMaxArguments) m_argumentTypes[index] = type;
}

const CExtensionFunction* CExtensionFile::FindFunction(const char* name) const
{
    if (name == nullptr) return nullptr;
    // Names compare byte for byte, so case counts.
    for (const auto& function : functions)
        if (function->name == name) return function.get();
    return nullptr;
}

const CExtensionFunction* CExtensionPackage::FindFunction(const char* name) const
{
    // File order decides between equal names; a null name finds nothing.
    for (const auto& file : files)
        if (const CExtensionFunction* function = file->FindFunction(name)) return function;
    return nullptr;
}
