#pragma once

// Inside skin/ only: the SAX side of CSkinParser, the reader's callbacks turned
// into the parser's element pipeline.

#include <string>

#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>

#include "core/strings/Utf8Converter.h"
#include "skin/SkinParser.h"

namespace Orvel::Skin
{

// Sets Xerces-C up once per process (the first parser does) and takes it
// down at exit.
void InitializeXerces();

struct CSkinParser::CXercesBridge : public xercesc::DefaultHandler
{
    explicit CXercesBridge(CSkinParser& owner) : parser(owner) {}

    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                      const xercesc::Attributes& attributes) override;
    void endElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname) override;
    void setDocumentLocator(const xercesc::Locator* const documentLocator) override
    {
        locator = documentLocator;
    }
    // Level 1; the parse goes on.
    void warning(const xercesc::SAXParseException& exception) override;
    // Level 0; the parse fails.
    void error(const xercesc::SAXParseException& exception) override;
    void fatalError(const xercesc::SAXParseException& exception) override;

    CSkinParser& parser;
    xercesc::SAX2XMLReader* reader = nullptr;
    const xercesc::Locator* locator = nullptr;
    // One converter for the whole document: every tag's texts go through it.
    System::Utf8Converter converter;
    std::string attributeText;

private:
    void Report(const xercesc::SAXParseException& exception, int level, const char* format);
};

} // namespace Orvel::Skin
