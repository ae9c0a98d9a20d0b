/*
 * Opens, sizes and closes an effect's editor through dispatcher calls and keeps its last known
 * size for the host. Sizes come from the effect's rectangle or from SetSize, and both end in
 * StoreSize, which ignores a repeat. A non-null m_parent marks the editor as open, so Open sets it
 * before effEditOpen and Close clears it after effEditClose.
 */
#include "hosting/vst2/VSTEditorAdapter.h"

#include "platform/vst2/VST2Extensions.h"
#include "platform/winui/queue/backend.h"

namespace Orvel::Audio::VSTHost
{

using namespace Platform::VST2;

CVSTEditorAdapter::CVSTEditorAdapter(AEffect* effect, int extensionsVersion)
    : m_effect(effect), m_extensionsVersion(extensionsVersion)
{
}

CVSTEditorAdapter::~CVSTEditorAdapter()
{
    Close();
}

Core::C2DSize CVSTEditorAdapter::GetSize() const
{
    std::lock_guard<std::mutex> guard(m_sizeLock);
    return m_size;
}

void CVSTEditorAdapter::StoreSize(int width, int height)
{
    {
        // The lock ends before the resize and the event, so a listener that calls GetSize does not
        // lock the same mutex twice.
        std::lock_guard<std::mutex> guard(m_sizeLock);
        if (m_size.width == width && m_size.height == height)
            return;
        m_size = Core::C2DSize(width, height);
    }
    if (m_parent != nullptr && width > 0 && height > 0)
        WinUi::ResizeNativeChildWindow(m_parent, width, height);
    m_sizeChanged.Notify();
}

void CVSTEditorAdapter::UpdateSize()
{
    CVSTRect* rect = nullptr;
    m_effect->dispatcher(m_effect, effEditGetRect, 0, 0, &rect, 0.0f);
    if (rect == nullptr)
        return;
    StoreSize(rect->right - rect->left, rect->bottom - rect->top);
}

bool CVSTEditorAdapter::Open(WinGdi::HWND__* parent)
{
    Close();
    if (parent == nullptr)
        return false;
    const unsigned long native = WinUi::GetNativeChildWindow(parent);
    if (native == 0)
        return false;
    // m_parent is still null, so StoreSize leaves the window alone here; the resize below fits it
    // before the editor opens inside.
    UpdateSize();
    m_parent = parent;
    m_nativeWindow = native;
    const Core::C2DSize size = GetSize();
    if (size.width > 0 && size.height > 0)
        WinUi::ResizeNativeChildWindow(parent, size.width, size.height);
    m_effect->dispatcher(m_effect, effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(native)),
                         0.0f);
    // The rectangle may differ once the editor exists; m_parent is set now, so StoreSize resizes
    // the window itself.
    UpdateSize();
    return true;
}

void CVSTEditorAdapter::Close()
{
    if (m_parent != nullptr)
    {
        m_effect->dispatcher(m_effect, effEditClose, 0, 0, nullptr, 0.0f);
        m_parent = nullptr;
        m_nativeWindow = 0;
    }
    // Runs for a closed editor too, where a size already at 0 by 0 fires no event.
    StoreSize(0, 0);
}

bool CVSTEditorAdapter::SetScaleFactor(double factor)
{
    if (m_extensionsVersion < 1)
        return false;
    int size = 8;
    return m_effect->dispatcher(m_effect, effVendorSpecific, ORVEL_VST2_EXTENSIONS_MAGIC,
                                reinterpret_cast<intptr_t>(&size), &factor,
                                static_cast<float>(kVstExtSetDisplayScale)) == ORVEL_VST2_EXTENSIONS_MAGIC;
}

void CVSTEditorAdapter::Idle()
{
    m_effect->dispatcher(m_effect, effIdle, 0, 0, nullptr, 0.0f);
    m_effect->dispatcher(m_effect, effEditIdle, 0, 0, nullptr, 0.0f);
    if (m_pollSize.load())
        UpdateSize();
}

void CVSTEditorAdapter::SetSize(int width, int height)
{
    StoreSize(width, height);
}

} // namespace Orvel::Audio::VSTHost
