// Keeps the serialization library non-empty while its first classes are being written.
namespace Orvel::Serialization
{
int SerializationLibraryAnchor = 0;
}
