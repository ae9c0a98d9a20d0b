#pragma once

// Timers of a widget or window on Win32 timers of its window. The command pointer is
// the timer identifier. Records outlive the window: timers added before the window
// exists are only recorded, and every record is armed again when the window is
// created (a window destroyed and made anew gets its timers back).

#include "core/base/Command.h"
#include "core/timers/TimerProvider.h"
#include "platform/winui/api/winui.h"

#include <cstdint>
#include <list>
#include <unordered_map>
#include <utility>

namespace Orvel::GUI
{

template <typename Owner>
class TGUIWin32TimerProvider : public System::ITimerProvider
{
public:
    // The owner yields its window (null before creation) through HandleOf.
    explicit TGUIWin32TimerProvider(Owner* owner) : m_owner(owner) {}
    TGUIWin32TimerProvider(const TGUIWin32TimerProvider&) = delete;
    TGUIWin32TimerProvider& operator=(const TGUIWin32TimerProvider&) = delete;

    // A command that already has a record keeps its first period for later arming,
    // although the running Win32 timer takes the new one at once.
    void AddTimer(int periodMs, Core::ICommand* command) override
    {
        WinUi::HWND window = HandleOf(m_owner);
        if (window != nullptr)
            WinUi::SetTimer(window, Id(command), static_cast<WinUi::UINT>(periodMs), nullptr);
        if (m_index.contains(command))
            return;
        m_records.emplace_back(command, periodMs);
        m_index.emplace(command, std::prev(m_records.end()));
    }

    void RemoveTimer(Core::ICommand* command, bool deleteCommand) override
    {
        WinUi::HWND window = HandleOf(m_owner);
        if (window != nullptr)
            WinUi::KillTimer(window, Id(command));
        auto found = m_index.find(command);
        if (found != m_index.end())
        {
            m_records.erase(found->second);
            m_index.erase(found);
        }
        if (deleteCommand)
            delete command;
    }

    // Arms every record on the new window.
    void ArmAll(WinUi::HWND window)
    {
        for (const auto& [command, period] : m_records)
            WinUi::SetTimer(window, Id(command), static_cast<WinUi::UINT>(period), nullptr);
    }

    // Runs the command of the WM_TIMER identifier; false for an identifier without a
    // record.
    bool Run(WinUi::WPARAM id)
    {
        auto found = m_index.find(reinterpret_cast<Core::ICommand*>(id));
        if (found == m_index.end())
            return false;
        found->first->Execute();
        return true;
    }

    // The period a record keeps, -1 without one.
    int GetRecordedPeriod(Core::ICommand* command) const
    {
        auto found = m_index.find(command);
        return found != m_index.end() ? found->second->second : -1;
    }

private:
    static WinUi::UINT_PTR Id(Core::ICommand* command) { return reinterpret_cast<WinUi::UINT_PTR>(command); }

    Owner* m_owner;
    std::list<std::pair<Core::ICommand*, int>> m_records;
    std::unordered_map<Core::ICommand*, typename std::list<std::pair<Core::ICommand*, int>>::iterator>
        m_index;
};

} // namespace Orvel::GUI
