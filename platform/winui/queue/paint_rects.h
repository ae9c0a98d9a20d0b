#pragma once

// Rectangle arithmetic of the windowing layer (update regions, window DCs, the virtual
// screen): empty rectangles are those with right <= left or bottom <= top.

#include "platform/winui/api/winui.h"

#include <algorithm>

namespace Orvel::WinUi::Detail
{

inline bool IsEmptyRect(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

inline RECT IntersectionOf(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

inline bool RectsOverlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Grows `into` to hold `r` as well; an empty `r` adds nothing.
inline void UnionRect(RECT& into, const RECT& r)
{
    if (IsEmptyRect(r))
        return;
    if (IsEmptyRect(into))
    {
        into = r;
        return;
    }
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

} // namespace Orvel::WinUi::Detail
