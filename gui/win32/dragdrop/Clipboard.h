#pragma once

// The desktop clipboard as an IClipboard: the windowing layer's process clipboard,
// which the X11 backend bridges to the CLIPBOARD selection (text both ways, the
// framework's own formats under their names). GUI thread only; nothing is locked.

#include "core/system/Clipboard.h"

namespace Orvel::GUI
{

class CClipboard : public virtual System::IClipboard
{
public:
    CClipboard() = default;
    CClipboard(const CClipboard&) = delete;
    CClipboard& operator=(const CClipboard&) = delete;
    ~CClipboard() override = default;

    bool Clear() override;
    // The bytes go into a new block under the format (registered when new); the other
    // formats stay. False for null data, size <= 0 or an unknown format, without opening.
    bool SetData(const void* data, int size, const char* type) override;
    bool HasData(const char* type) override;
    // Read without opening.
    int GetSequenceNumber() override;
    // The buffer keeps the clipboard open until it is deleted, so its bytes stay valid.
    Core::IConstBuffer* GetData(const char* type) override;
    // The iterator keeps the clipboard open until it is deleted; null when it cannot be opened.
    Core::IConstValueIterator<const char*>* CreateTypesIterator() override;

    // How many operations, buffers and iterators hold the clipboard open now.
    int GetOpenCount() const { return m_openCount; }

private:
    class CFormatsIter;
    class CGlobalDataBuffer;

    // Opens the layer's clipboard at the first hold, retrying while another thread
    // holds it (10 attempts, 10 ms apart).
    bool Open();
    void Close();

    int m_openCount = 0;
};

// The process-wide desktop clipboard, made on first use (thread-safe), destroyed at exit.
System::IClipboard& GetSystemClipboard();

} // namespace Orvel::GUI
