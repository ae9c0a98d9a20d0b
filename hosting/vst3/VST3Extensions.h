#pragma once

// The maker's private extension interface of hosted VST 3 plug-ins: one
// operation, Call(code, data, size), whose non-zero result means the plug-in
// handled the call. Codes the host sends (data, size):
//   0 read the extension version (int, 4)     1 the host supports them (int 1, 4)
//   2 a host state lock begins (null, 0)      3 it ends (null, 0)
//   4 the editor's scale factor (double, 8)

#include "platform/vst3/VST3Base.h"

namespace Orvel::Audio::VST3Host
{

enum EVST3ExtensionCode : int
{
    kVST3ExtGetVersion = 0,
    kVST3ExtHostSupports = 1,
    kVST3ExtBeginStateLock = 2,
    kVST3ExtEndStateLock = 3,
    kVST3ExtSetEditorScale = 4
};

class IZentrikExtensions : public Platform::VST3::FUnknown
{
public:
    ORVEL_VST3_IID(0xB0329C7B, 0xD864426B, 0x84713A66, 0x4E32C530);
    virtual int Call(int code, void* data, int* size) = 0;
};

} // namespace Orvel::Audio::VST3Host
