// The GL entry points the GL device uses, loaded from the current context
// through the platform layer (the program does not link a GL library).
#pragma once

#include <GL/glcorearb.h>

// X(type suffix, name): the member gl.Name has the type PFNGL<SUFFIX>PROC.
#define GR_GL_REQUIRED(X)                                                  \
    X(GETSTRING, GetString)                                                \
    X(GETINTEGERV, GetIntegerv)                                            \
    X(GETERROR, GetError)                                                  \
    X(ENABLE, Enable)                                                      \
    X(DISABLE, Disable)                                                    \
    X(CLEAR, Clear)                                                        \
    X(CLEARCOLOR, ClearColor)                                              \
    X(CLEARDEPTH, ClearDepth)                                              \
    X(CLEARSTENCIL, ClearStencil)                                          \
    X(VIEWPORT, Viewport)                                                  \
    X(SCISSOR, Scissor)                                                    \
    X(DEPTHRANGE, DepthRange)                                              \
    X(BLENDFUNC, BlendFunc)                                                \
    X(DEPTHFUNC, DepthFunc)                                                \
    X(DEPTHMASK, DepthMask)                                                \
    X(COLORMASK, ColorMask)                                                \
    X(CULLFACE, CullFace)                                                  \
    X(FRONTFACE, FrontFace)                                                \
    X(POLYGONMODE, PolygonMode)                                            \
    X(STENCILFUNC, StencilFunc)                                            \
    X(STENCILOP, StencilOp)                                                \
    X(STENCILMASK, StencilMask)                                            \
    X(PROVOKINGVERTEX, ProvokingVertex)                                    \
    X(PIXELSTOREI, PixelStorei)                                            \
    X(FINISH, Finish)                                                      \
    X(GENTEXTURES, GenTextures)                                            \
    X(DELETETEXTURES, DeleteTextures)                                      \
    X(BINDTEXTURE, BindTexture)                                            \
    X(ACTIVETEXTURE, ActiveTexture)                                        \
    X(TEXIMAGE2D, TexImage2D)                                              \
    X(TEXSUBIMAGE2D, TexSubImage2D)                                        \
    X(TEXPARAMETERI, TexParameteri)                                        \
    X(GENSAMPLERS, GenSamplers)                                            \
    X(DELETESAMPLERS, DeleteSamplers)                                      \
    X(BINDSAMPLER, BindSampler)                                            \
    X(SAMPLERPARAMETERI, SamplerParameteri)                                \
    X(GENFRAMEBUFFERS, GenFramebuffers)                                    \
    X(DELETEFRAMEBUFFERS, DeleteFramebuffers)                              \
    X(BINDFRAMEBUFFER, BindFramebuffer)                                    \
    X(FRAMEBUFFERTEXTURE2D, FramebufferTexture2D)                          \
    X(FRAMEBUFFERRENDERBUFFER, FramebufferRenderbuffer)                    \
    X(CHECKFRAMEBUFFERSTATUS, CheckFramebufferStatus)                      \
    X(GENRENDERBUFFERS, GenRenderbuffers)                                  \
    X(DELETERENDERBUFFERS, DeleteRenderbuffers)                            \
    X(BINDRENDERBUFFER, BindRenderbuffer)                                  \
    X(RENDERBUFFERSTORAGE, RenderbufferStorage)                            \
    X(BLITFRAMEBUFFER, BlitFramebuffer)                                    \
    X(GETFRAMEBUFFERATTACHMENTPARAMETERIV, GetFramebufferAttachmentParameteriv) \
    X(READPIXELS, ReadPixels)                                              \
    X(READBUFFER, ReadBuffer)                                              \
    X(DRAWBUFFERS, DrawBuffers)                                            \
    X(GENBUFFERS, GenBuffers)                                              \
    X(DELETEBUFFERS, DeleteBuffers)                                        \
    X(BINDBUFFER, BindBuffer)                                              \
    X(BUFFERDATA, BufferData)                                              \
    X(BUFFERSUBDATA, BufferSubData)                                        \
    X(MAPBUFFERRANGE, MapBufferRange)                                      \
    X(UNMAPBUFFER, UnmapBuffer)                                            \
    X(FENCESYNC, FenceSync)                                                \
    X(CLIENTWAITSYNC, ClientWaitSync)                                      \
    X(DELETESYNC, DeleteSync)                                              \
    X(FLUSH, Flush)                                                        \
    X(GENVERTEXARRAYS, GenVertexArrays)                                    \
    X(DELETEVERTEXARRAYS, DeleteVertexArrays)                              \
    X(BINDVERTEXARRAY, BindVertexArray)                                    \
    X(VERTEXATTRIBPOINTER, VertexAttribPointer)                            \
    X(ENABLEVERTEXATTRIBARRAY, EnableVertexAttribArray)                    \
    X(DISABLEVERTEXATTRIBARRAY, DisableVertexAttribArray)                  \
    X(VERTEXATTRIB4F, VertexAttrib4f)                                      \
    X(DRAWARRAYS, DrawArrays)                                              \
    X(DRAWELEMENTS, DrawElements)                                          \
    X(CREATESHADER, CreateShader)                                          \
    X(SHADERSOURCE, ShaderSource)                                          \
    X(COMPILESHADER, CompileShader)                                        \
    X(GETSHADERIV, GetShaderiv)                                            \
    X(GETSHADERINFOLOG, GetShaderInfoLog)                                  \
    X(DELETESHADER, DeleteShader)                                          \
    X(CREATEPROGRAM, CreateProgram)                                        \
    X(ATTACHSHADER, AttachShader)                                          \
    X(BINDATTRIBLOCATION, BindAttribLocation)                              \
    X(LINKPROGRAM, LinkProgram)                                            \
    X(GETPROGRAMIV, GetProgramiv)                                          \
    X(GETPROGRAMINFOLOG, GetProgramInfoLog)                                \
    X(DELETEPROGRAM, DeleteProgram)                                        \
    X(USEPROGRAM, UseProgram)                                              \
    X(GETUNIFORMLOCATION, GetUniformLocation)                              \
    X(UNIFORM1I, Uniform1i)                                                \
    X(UNIFORM1F, Uniform1f)                                                \
    X(UNIFORM2F, Uniform2f)                                                \
    X(UNIFORM4F, Uniform4f)                                                \
    X(UNIFORM1FV, Uniform1fv)                                              \
    X(UNIFORM2FV, Uniform2fv)                                              \
    X(UNIFORM3FV, Uniform3fv)                                              \
    X(UNIFORM4FV, Uniform4fv)                                              \
    X(UNIFORMMATRIX4FV, UniformMatrix4fv)                                  \
    X(UNIFORMMATRIX2FV, UniformMatrix2fv)                                  \
    X(UNIFORMMATRIX3FV, UniformMatrix3fv)                                  \
    X(UNIFORM1IV, Uniform1iv)                                              \
    X(UNIFORM2IV, Uniform2iv)                                              \
    X(UNIFORM3IV, Uniform3iv)                                              \
    X(UNIFORM4IV, Uniform4iv)                                              \
    X(GETACTIVEUNIFORM, GetActiveUniform)

// Entry points of later GL versions, used when the context has them.
#define GR_GL_OPTIONAL(X) X(CLIPCONTROL, ClipControl)

// A table of GL function pointers, one member for each entry of the two lists above, so that a
// call reads gl.Clear(...) with the usual arguments. The lists are the single source: Load expands
// them again to fill the members, so one new X line both declares an entry point and loads it.
// Every member is null until Load has run with a GL context current, and calling through a null
// one is undefined behaviour. When Load returns false, the entry points that were found stay set
// and the others are null, so the result has to be checked before the table is used.
struct GRGLFunctions {
// Turns a list entry into a member: X(CLEARCOLOR, ClearColor) becomes `PFNGLCLEARCOLORPROC
// ClearColor = nullptr;`. The suffix has to be the upper-case spelling glcorearb.h uses in its
// type names, and the name is the GL function's without its "gl", since Load builds the string
// "glClearColor" from it. The two must belong to the same function: Load casts whatever address it
// gets to the suffix's type, so a pair that does not match still compiles when both names are
// valid, and then calls the function with the wrong signature. The semicolon is part of the macro
// because the lists put nothing between their entries.
#define GR_GL_MEMBER(suffix, name) PFNGL##suffix##PROC name = nullptr;
    // Both lists become members in the same way; they differ only in how Load treats a miss. An
    // absent required entry makes Load fail, while an absent optional one leaves its member null
    // and the result unchanged. ClipControl is core only from GL 4.5, so a 3.3 context may lack
    // it, and code has to test for it before calling. Moving an entry from the required list to
    // the optional one therefore puts that duty on each of its callers. GR_GL_MEMBER is dropped
    // after use, but the lists stay defined because Load needs them.
    GR_GL_REQUIRED(GR_GL_MEMBER)
    GR_GL_OPTIONAL(GR_GL_MEMBER)
#undef GR_GL_MEMBER

    // Loads every entry point of the current context; false (naming the first
    // missing one in missing) when a required one is absent.
    bool Load(const char*& missing);
};
