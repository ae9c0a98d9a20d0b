#include "gui/win32/dragdrop/Clipboard.h"

#include "gui/win32/dragdrop/DragDropData.h"
#include "platform/winui/api/winui.h"

#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

namespace Orvel::GUI
{

using namespace WinUi;

namespace
{
constexpr int kOpenAttempts = 10;
constexpr std::chrono::milliseconds kOpenRetryDelay{10};
} // namespace

// A block of the clipboard, read in place; holds one count of the open count.
class CClipboard::CGlobalDataBuffer : public Core::IConstBuffer
{
public:
    CGlobalDataBuffer(CClipboard& owner, HGLOBAL block) : m_owner(owner), m_block(block) {}
    CGlobalDataBuffer(const CGlobalDataBuffer&) = delete;
    CGlobalDataBuffer& operator=(const CGlobalDataBuffer&) = delete;
    ~CGlobalDataBuffer() override
    {
        if (m_locked != nullptr)
            GlobalUnlock(m_block);
        m_owner.Close();
    }

    const void* GetData() const override
    {
        if (m_locked == nullptr)
            m_locked = GlobalLock(m_block);
        return m_locked;
    }
    int GetSize() const override
    {
        const std::size_t size = GlobalSize(m_block);
        return size > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
    }

private:
    CClipboard& m_owner;
    HGLOBAL m_block;
    mutable void* m_locked = nullptr;
};

// The clipboard's format names, in the clipboard's order; holds one count of the open count.
class CClipboard::CFormatsIter : public Core::IConstValueIterator<const char*>
{
public:
    explicit CFormatsIter(CClipboard& owner) : m_owner(owner) { First(); }
    CFormatsIter(const CFormatsIter&) = delete;
    CFormatsIter& operator=(const CFormatsIter&) = delete;
    ~CFormatsIter() override { m_owner.Close(); }

    bool IsEnd() const override { return m_format == 0; }
    void End() override
    {
        m_format = 0;
        m_name[0] = '\0';
    }
    void First() override
    {
        m_format = 0;
        Next();
    }
    void Next() override
    {
        m_format = EnumClipboardFormats(m_format);
        m_name[0] = '\0';
        if (m_format != 0)
            GetClipboardFormatNameText(m_format, m_name, sizeof(m_name));
    }
    const char* GetCurrent() const override { return m_name; }

private:
    CClipboard& m_owner;
    UINT m_format = 0;
    char m_name[257] = {};
};

bool CClipboard::Open()
{
    if (m_openCount == 0)
    {
        bool opened = false;
        for (int attempt = 0; attempt < kOpenAttempts && !opened; ++attempt)
        {
            if (attempt > 0)
                std::this_thread::sleep_for(kOpenRetryDelay);
            opened = OpenClipboard(nullptr) != FALSE;
        }
        if (!opened)
            return false;
    }
    ++m_openCount;
    return true;
}

void CClipboard::Close()
{
    if (m_openCount > 0 && --m_openCount == 0)
        CloseClipboard();
}

bool CClipboard::Clear()
{
    if (!Open())
        return false;
    const bool emptied = EmptyClipboard() != FALSE;
    Close();
    return emptied;
}

bool CClipboard::SetData(const void* data, int size, const char* type)
{
    if (data == nullptr || size <= 0)
        return false;
    const UINT format = GetClipboardFormatId(type);
    if (format == 0 || !Open())
        return false;
    bool accepted = false;
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<std::size_t>(size)))
    {
        if (void* bytes = GlobalLock(block))
        {
            std::memcpy(bytes, data, static_cast<std::size_t>(size));
            GlobalUnlock(block);
            accepted = SetClipboardData(format, block) != nullptr;
        }
        if (!accepted)
            GlobalFree(block);
    }
    Close();
    return accepted;
}

bool CClipboard::HasData(const char* type)
{
    if (type == nullptr)
        return false;
    const UINT format = GetClipboardFormatId(type);
    if (format == 0 || !Open())
        return false;
    const bool available = IsClipboardFormatAvailable(format) != FALSE;
    Close();
    return available;
}

int CClipboard::GetSequenceNumber()
{
    return static_cast<int>(GetClipboardSequenceNumber());
}

Core::IConstBuffer* CClipboard::GetData(const char* type)
{
    const UINT format = GetClipboardFormatId(type);
    if (format == 0 || !Open())
        return nullptr;
    HANDLE block = IsClipboardFormatAvailable(format) ? GetClipboardData(format) : nullptr;
    if (block == nullptr)
    {
        Close();
        return nullptr;
    }
    return new CGlobalDataBuffer(*this, static_cast<HGLOBAL>(block));
}

Core::IConstValueIterator<const char*>* CClipboard::CreateTypesIterator()
{
    if (!Open())
        return nullptr;
    return new CFormatsIter(*this);
}

System::IClipboard& GetSystemClipboard()
{
    static CClipboard clipboard;
    return clipboard;
}

} // namespace Orvel::GUI
