// Keeps the data-model library non-empty while its first classes are being written.
namespace Orvel::DataModel
{
int DataModelLibraryAnchor = 0;
}
