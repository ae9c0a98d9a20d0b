#pragma once

// What the processor offers beyond the build's baseline, asked once per
// process. Loops built a second time for AVX2 (never with fused
// multiply-adds, so their lanes give the plain build's bits) pick that build
// where it runs.

namespace Orvel::Audio::DSP
{

inline bool ProcessorHasAvx2()
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool has = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

} // namespace Orvel::Audio::DSP
