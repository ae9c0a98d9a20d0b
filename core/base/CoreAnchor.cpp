// Keeps the core library non-empty while its first classes are being written.
namespace Orvel::Core
{
int CoreLibraryAnchor = 0;
}
