// Keeps the DSP library non-empty while its first classes are being written.
namespace Orvel::Audio::DSP
{
int DSPLibraryAnchor = 0;
}
