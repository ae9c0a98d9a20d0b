// Keeps the math library non-empty while its first classes are being written.
namespace Orvel::Math
{
int MathLibraryAnchor = 0;
}
