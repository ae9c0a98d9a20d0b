#pragma once

// A string object whose text is a parameter's list of value names separated
// by ";". Every change of the text turns the parameter's converter into an
// enumeration of those names (starting at the minimum, rounded half away from
// zero) and sets the maximum so that each name has one integer value; an empty
// list brings the plain converter back when there is one. The rebuild runs
// before the value-changed event fires. The minimum is never changed.
//
// The description is not owned and must outlive the builder or be disconnected
// first. While connected it refers to one of the builder's converters without
// owning it; disconnecting (and destruction) installs an owned clone of that
// converter in the description first, so it never holds a deleted converter.

#include "core/strings/CharString.h"
#include "datamodel/capture/objects/CaptureObjects.h"

namespace Orvel::DataModel::Objects
{

class CParamTextEnumValueBuilderString : public virtual CCaptureString,
                                         public virtual TICaptureObjectWrapper<const char*, IConstStringInfo>
{
public:
    // `plainConverter` (may be null) is owned by the builder and installed in
    // the description at once, not owned by it.
    CParamTextEnumValueBuilderString(IParamInfo* paramInfo, IParamValueToText* plainConverter);
    CParamTextEnumValueBuilderString(const CParamTextEnumValueBuilderString&) = delete;
    CParamTextEnumValueBuilderString& operator=(const CParamTextEnumValueBuilderString&) = delete;
    ~CParamTextEnumValueBuilderString() override;

    // No rebuild.
    void SetCaseSensitive(bool caseSensitive);
    // The text of values that name no item; then rebuilds.
    void SetOutOfBoundsText(const char* text);

    // Detaches from the description's changed event and forgets the description.
    void Disconnect() override;

    const CEnumToText& GetEnumConverter() const;

protected:
    void StoreText(const char* text) override;

private:
    class CEnumConverter;

    void Rebuild();
    void OnParamInfoChanged();
    int GetFirstValueOfRange() const;

    CEnumConverter* m_enumConverter;
    IParamValueToText* m_plainConverter = nullptr;
    IParamInfo* m_paramInfo = nullptr;
    Core::TCommand<CParamTextEnumValueBuilderString> m_infoCommand{
        this, &CParamTextEnumValueBuilderString::OnParamInfoChanged};
};

} // namespace Orvel::DataModel::Objects
