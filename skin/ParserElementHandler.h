#pragma once

// The entry of the skin parser's element pipeline: elements read from a
// document and elements replayed from templates, repeats and recorded content
// all come in through it.

namespace Orvel::Core
{
class INamedAttributes;
}

namespace Orvel::Skin
{

class IParserElementHandler
{
public:
    // The attributes are writable: the pipeline completes and rewrites them in
    // place. Answers whether the element was handled without error.
    virtual bool BeginElement(const char* name, Core::INamedAttributes& attributes) = 0;
    virtual bool EndElement(const char* name) = 0;

    virtual ~IParserElementHandler() = default;
};

} // namespace Orvel::Skin
