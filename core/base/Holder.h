#pragma once

#include <type_traits>
#include <utility>

namespace Orvel::Core
{

// Holds one T by value, for a class that must own an object built before its
// other bases: deriving from THolder first constructs the held object first
// and destroys it last. N tells apart two holders of the same T in one class.
template <typename T, int N = 0>
class THolder
{
public:
    // The arguments are passed on to T's constructor.
    template <typename... Args>
        requires(!(sizeof...(Args) == 1 && (std::is_same_v<std::remove_cvref_t<Args>, THolder> && ...)))
    explicit THolder(Args&&... args) : m_held(std::forward<Args>(args)...)
    {
    }

    T& GetHeld() { return m_held; }
    const T& GetHeld() const { return m_held; }

private:
    T m_held;
};

} // namespace Orvel::Core
