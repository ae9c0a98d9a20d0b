#include "datamodel/capture/links/ParamDataToText.h"

#include "core/objects/NamedObjectsFactory.h"
#include "core/threads/ThreadInvoker.h"
#include "datamodel/description/ParamInfo.h"

#include <cstring>
#include <memory>

namespace Orvel::DataModel::Objects
{

namespace
{

// Takes over a text handed out as a new char array.
std::unique_ptr<const char[]> Adopt(const char* text)
{
    return std::unique_ptr<const char[]>(text);
}

void AppendOwned(std::string& out, char* text)
{
    std::unique_ptr<char[]> owned(text);
    if (owned != nullptr)
        out += owned.get();
}

char* NewText(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

} // namespace

CParamDataToText::CParamDataToText(System::IThreadInvoker* invoker) : m_invoker(invoker)
{
    m_numberFormat.GetChangedEvent().AddListener(&m_refreshCommand);
}

CParamDataToText::~CParamDataToText()
{
    m_refreshGate.Close();
    m_numberFormat.GetChangedEvent().Disconnect(&m_refreshCommand);
    if (m_info != nullptr)
        m_info->GetChangedEvent().Disconnect(&m_infoChangedCommand);
    m_info = nullptr;
    DropMetadataItems();
}

void CParamDataToText::SetTemplate(const char* text)
{
    const char* wanted = text != nullptr ? text : "";
    if (m_template == wanted)
        return;
    m_template = wanted;
    m_changedEvent.Notify();
}

void CParamDataToText::SetInfo(const IConstParamInfo* info)
{
    if (m_info != nullptr)
        m_info->GetChangedEvent().Disconnect(&m_infoChangedCommand);
    if (info != nullptr)
        info->GetChangedEvent().Connect(&m_infoChangedCommand);
    m_info = info;
    UpdateMetadata();
}

void CParamDataToText::Format(const IConstCaptureParam& param, char** out) const
{
    *out = nullptr;
    if (m_info == nullptr)
        return;
    const std::string& text = m_template;
    std::string result;
    std::size_t start = 0;
    std::size_t open = text.find('{');
    while (open != std::string::npos)
    {
        result.append(text, start, open - start);
        start = open;
        if (open + 1 < text.size() && text[open + 1] == '{')
        {
            result += '{';
            start = open + 2;
            open = text.find('{', start);
            continue;
        }
        const std::size_t close = text.find('}', open);
        if (close == std::string::npos)
            break; // no placeholder can close any more: the rest is literal
        AppendPlaceholder(result, text.substr(open, close - open + 1), param);
        start = close + 1;
        open = text.find('{', start);
    }
    result.append(text, start, std::string::npos);
    *out = NewText(result);
}

void CParamDataToText::AppendPlaceholder(std::string& out, const std::string& name,
                                         const IConstCaptureParam& param) const
{
    if (name == "{value}")
        AppendNumber(out, param.GetValue());
    else if (name == "{unit}")
        out += m_unitItem != nullptr ? Adopt(m_unitItem->GetValueText()).get() : m_info->GetUnit();
    else if (name == "{min}")
        AppendNumber(out, m_info->GetMin());
    else if (name == "{max}")
        AppendNumber(out, m_info->GetMax());
    else if (name == "{default}")
        AppendNumber(out, m_info->GetDefault());
    else if (name == "{comment}")
        out += m_info->GetDescription();
    else if (name == "{name}")
        out += m_info->GetName();
    else if (name == "{display_name}")
        out += m_displayNameItem != nullptr ? Adopt(m_displayNameItem->GetValueText()).get() : m_info->GetName();
    else if (name == "{text_value}")
    {
        char* converted = nullptr;
        m_info->GetValueToText().ValueToText(param.GetValue(), &converted);
        AppendOwned(out, converted);
    }
    else if (name == "{as_string}")
        AppendOwned(out, const_cast<char*>(param.GetValueText()));
    else
        out += name;
}

void CParamDataToText::AppendNumber(std::string& out, double value) const
{
    char* number = nullptr;
    m_numberFormat.ValueToText(value, &number);
    AppendOwned(out, number);
}

void CParamDataToText::Refresh()
{
    m_pendingRefresh = false;
    m_changedEvent.Notify();
}

// May run on any thread: only hands a refresh to the owner's invoker.
void CParamDataToText::OnDisplayChanged()
{
    if (m_invoker == nullptr || m_pendingRefresh.exchange(true))
        return;
    if (!m_refreshGate.Post(*m_invoker, m_refreshCommand))
        m_pendingRefresh = false;
}

void CParamDataToText::UpdateMetadata()
{
    const Runtime::IClonableNamedObjectsFactory* userData = m_info != nullptr ? m_info->GetUserData() : nullptr;
    if (userData != m_lastUserData)
    {
        m_lastUserData = userData;
        DropMetadataItems();
        if (m_info != nullptr && userData != nullptr)
        {
            m_unitItem = Runtime::GetNamedObject<IConstCaptureString>(*userData, "unit");
            m_displayNameItem = Runtime::GetNamedObject<IConstCaptureString>(*userData, "display_name");
            m_displayChangedItem = Runtime::GetNamedObject<Core::IEventProvider>(*userData, "display_changed");
            if (m_invoker != nullptr)
            {
                if (m_unitItem != nullptr)
                    m_unitItem->GetValueChangedEvent().AddListener(&m_displayChangedCommand);
                if (m_displayNameItem != nullptr)
                    m_displayNameItem->GetValueChangedEvent().AddListener(&m_displayChangedCommand);
                if (m_displayChangedItem != nullptr)
                    m_displayChangedItem->AddListener(&m_displayChangedCommand);
            }
        }
    }
    m_changedEvent.Notify();
}

void CParamDataToText::DropMetadataItems()
{
    if (m_invoker != nullptr)
    {
        if (m_unitItem != nullptr)
            m_unitItem->GetValueChangedEvent().Disconnect(&m_displayChangedCommand);
        if (m_displayNameItem != nullptr)
            m_displayNameItem->GetValueChangedEvent().Disconnect(&m_displayChangedCommand);
        if (m_displayChangedItem != nullptr)
            m_displayChangedItem->Disconnect(&m_displayChangedCommand);
    }
    delete m_unitItem;
    delete m_displayNameItem;
    delete m_displayChangedItem;
    m_unitItem = nullptr;
    m_displayNameItem = nullptr;
    m_displayChangedItem = nullptr;
}

} // namespace Orvel::DataModel::Objects
