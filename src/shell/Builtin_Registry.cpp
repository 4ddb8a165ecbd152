/*
 * Ties each category of builtins to the function that registers its names and to the registrars
 * that bind routines to those names. The data is one constant table, and Builtin_InstallCategories
 * hands it whole to the function table without calling a registrar itself. A module therefore
 * takes part through two entries here: a declaration in the list and a place in one category's
 * row. The grouping follows the name tables, so related modules may sit in different categories.
 */
#include "shell/Builtin_Registry.h"

#include "builtins/Builtin_Names.h"
#include "code/Function_Table.h"

// The registrars of the modules whose routines exist: each binds its routines
// to their names once every table is registered.
void Function_Debug_Register();
// Declared by hand instead of through headers, so a misspelt or removed registrar is reported by
// the linker, when the table below takes its address, and not by the compiler. The opposite slip
// is silent: a registrar declared here but missing from the table still builds, and this registry
// never passes it on.
void Function_Misc_Register();
void Function_Date_Register();
void Function_Variable_Register();
// Bound under "Graphic..", while the layer and tilemap registrars further down belong to "Tavi..".
void Function_Tile_Register();
void Function_Room_Register();
void Function_Instance_Register();
void Function_CollisionList_Register();
void Function_Matrix_Register();
void Function_GpuState_Register();
void Function_D3D_Register();
void Function_D3DModel_Register();
// Vertex formats are bound with "Shaders..", but the vertex routines on the next line with
// "Buffers..". Moving either one means editing a different row.
void Function_VertexFormat_Register();
void Function_Vertex_Register();
void Function_Colour_Register();
void Function_Draw_Register();
void Function_Surface_Register();
void Function_Shader_Register();
void Function_Data_Structures_Register();
void Function_DsListMap_Register();
void Function_DsGrid_Register();
void Function_DsText_Register();
void Function_Game_Register();
void Function_Geometry_Register();
void Function_Motion_Register();
void Function_GameSave_Register();
void Function_TimeLine_Register();
void Function_Object_Register();
void Function_MotionPlanning_Register();
void Function_Math_Register();
void Function_String_Register();
void Function_Array_Register();
void Function_File_Register();
void Function_FileHandles_Register();
void Function_FileSystem_Register();
void Function_FileJson_Register();
void Function_FileProcess_Register();
// Listed in the "File.." row, after the file modules, and not under "Networking..".
void Function_Http_Register();
void Function_DsSecure_Register();
void Function_Physics_Register();
void Function_PhysicsJoint_Register();
void Function_PhysicsParticle_Register();
void Function_Text_Register();
void Function_Sprite_Register();
void Function_Vector_Register();
void Function_Skeleton_Register();
void Function_BackgroundDraw_Register();
void Function_Texture_Register();
void Function_SpriteResource_Register();
void Function_Resource_Register();
void Function_TextureCache_Register();
void Function_SoundResource_Register();
void Function_FontResource_Register();
void Function_PathResource_Register();
// Binds the highscore routines in the "Interaction.." row. Loading the table is separate and
// belongs to the "HighScore.." row, which has no names and no registrars.
void Function_Highscore_Register();
// The highscore table read from its file, at the "HighScore.." step.
void Highscore_Load();
void Function_Display_Register();
void Function_Audio_Register();
void Function_Sound_Register();
void Function_Buffer_Register();
void Function_BufferAsync_Register();
void Function_Network_Register();
// Input is spread over three rows: virtual keys and input devices under "Tavi..",
// Function_Input_Register under "Interaction.." and the gamepad under its own category.
void Function_VirtualKey_Register();
void Function_Input_Register();
void Function_InputDevice_Register();
void Function_Gamepad_Register();
void Function_ExtensionStub_Register();
void Function_TestHarness_Register();
void Function_Hash_Register();
void Function_OsQueries_Register();
void Function_ServiceStubs_Register();
void Function_Url_Register();
void Function_PlatformWindow_Register();
void Function_ConsoleStubs_Register();
void Function_Gui_Register();
void Function_External_Register();
void Function_Layer_Register();
void Function_LayerElement_Register();
void Function_Tilemap_Register();
void Function_Action_Register();
void Function_ActionDraw_Register();
void Function_ActionShell_Register();
void Function_TryBlocks_Register();
void Function_ScriptFunctions_Register();
void Function_ObjectOperators_Register();
void Function_Particle_Register();
// Sits in the "Action.." row with the other action modules; "Particle.." holds only
// Function_Particle_Register.
void Function_ActionParticle_Register();
void Function_PathDraw_Register();
void Function_Achievement_Register();
void Function_IAP_Register();
// Bound under "Shaders..", unlike the achievement and IAP registrars above it, which are in
// "Tavi..".
void Function_Storefront_Register();

namespace {

// Each row holds a label, the function that registers the category's names, the list of registrars
// that bind them, and an optional load step. "HighScore.." is the one row with a load step: its
// name function is null and its list empty, so code that walks the table must accept both. The
// other rows leave the last member out and get its default. Each registrar declared above appears
// in exactly one row, so a module moved to another category has to be taken out of its old row as
// well.
const BuiltinCategory kCategories[] = {
    {"HighScore..", nullptr, {}, Highscore_Load},
    {"Game..", BuiltinNames_Game,
     {Function_Instance_Register, Function_CollisionList_Register, Function_Game_Register,
      Function_Geometry_Register, Function_Motion_Register, Function_MotionPlanning_Register,
      Function_GameSave_Register}},
    {"Math..", BuiltinNames_Math,
     {Function_Math_Register, Function_String_Register, Function_Array_Register}},
    {"Graphic..", BuiltinNames_Graphic,
     {Function_Colour_Register, Function_Draw_Register, Function_Tile_Register, Function_Text_Register,
      Function_Sprite_Register, Function_BackgroundDraw_Register, Function_Texture_Register,
      Function_Display_Register, Function_Surface_Register, Function_PathDraw_Register, Function_Vector_Register,
      Function_Skeleton_Register}},
    {"Action..", BuiltinNames_Action,
     {Function_Action_Register, Function_ActionDraw_Register, Function_ActionShell_Register,
      Function_ActionParticle_Register}},
    {"File..", BuiltinNames_File,
     {Function_File_Register, Function_FileHandles_Register, Function_FileSystem_Register,
      Function_FileJson_Register, Function_FileProcess_Register, Function_Http_Register}},
    {"Resource..", BuiltinNames_Resource,
     {Function_Room_Register, Function_TimeLine_Register, Function_Object_Register, Function_SpriteResource_Register,
      Function_Resource_Register, Function_TextureCache_Register, Function_SoundResource_Register,
      Function_FontResource_Register, Function_PathResource_Register}},
    {"Interaction..", BuiltinNames_Interaction, {Function_Input_Register, Function_Highscore_Register}},
    {"3D..", BuiltinNames_D3D, {Function_Matrix_Register, Function_GpuState_Register, Function_D3D_Register,
                              Function_D3DModel_Register}},
    {"Particle..", BuiltinNames_Particle, {Function_Particle_Register}},
    {"Misc..", BuiltinNames_Misc, {Function_Debug_Register, Function_Misc_Register, Function_External_Register,
                                    Function_Date_Register, Function_Variable_Register}},
    {"DS..", BuiltinNames_DS,
     {Function_Data_Structures_Register, Function_DsListMap_Register, Function_DsGrid_Register,
      Function_DsText_Register, Function_DsSecure_Register}},
    {"Sound..", BuiltinNames_Sound, {Function_Sound_Register, Function_Audio_Register}},
    {"Physics..", BuiltinNames_Physics, {Function_Physics_Register, Function_PhysicsJoint_Register, Function_PhysicsParticle_Register}},
    {"Gamepad..", BuiltinNames_Gamepad, {Function_Gamepad_Register}},
    {"Buffers..", BuiltinNames_Buffers, {Function_Buffer_Register, Function_BufferAsync_Register, Function_Vertex_Register}},
    {"Networking..", BuiltinNames_Networking, {Function_Network_Register}},
    {"Shaders..", BuiltinNames_Shaders, {Function_Shader_Register, Function_VertexFormat_Register, Function_Storefront_Register}},
    {"Tavi..", BuiltinNames_Tavi,
     {Function_VirtualKey_Register, Function_InputDevice_Register, Function_ExtensionStub_Register,
      Function_Hash_Register, Function_OsQueries_Register, Function_ServiceStubs_Register,
      Function_Url_Register, Function_PlatformWindow_Register, Function_ConsoleStubs_Register,
      Function_Gui_Register, Function_Layer_Register, Function_LayerElement_Register, Function_Tilemap_Register,
      Function_TestHarness_Register, Function_TryBlocks_Register, Function_ScriptFunctions_Register,
      Function_ObjectOperators_Register, Function_Achievement_Register, Function_IAP_Register}},
};

} // namespace

void Builtin_InstallCategories()
{
    // The table has static storage, so a reference to it kept after this call stays valid for the
    // whole run.
    Function_InstallCategories(kCategories);
}
