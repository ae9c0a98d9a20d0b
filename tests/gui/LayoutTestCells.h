#pragma once

// Small real cells for the layout tests: a leaf box is a group cell with auto
// size off, so it keeps the size it is given, and it records its placements.

#include "core/base/Command.h"
#include "gui/layout/GroupLayoutCell.h"

namespace Orvel::Layout::Testing
{

class CBoxCell : public CGroupLayoutCell
{
public:
    CBoxCell(int width, int height) : CGroupLayoutCell(width, height, 0, 0, 0, ELayoutType::Vertical)
    {
        SetAutoWidth(false);
        SetAutoHeight(false);
    }

    void Place(const C2DDoublePoint& origin, const C2DPoint& position) override
    {
        ++places;
        lastOrigin = origin;
        lastPosition = position;
        CGroupLayoutCell::Place(origin, position);
    }

    int places = 0;
    C2DDoublePoint lastOrigin;
    C2DPoint lastPosition;
};

struct CCounter
{
    void Hit() { ++count; }
    int count = 0;
    Core::TCommand<CCounter> command{this, &CCounter::Hit};
};

inline CLayoutOptions FlexOptions(double flex)
{
    CLayoutOptions options;
    options.SetFlex(flex);
    return options;
}

// Adds an owned box to the group and returns it.
inline CBoxCell* AddBox(IGroupLayoutCell& group, int width, int height, const CLayoutOptions& options = {})
{
    auto* box = new CBoxCell(width, height);
    group.AddChild(box, options, 1);
    return box;
}

} // namespace Orvel::Layout::Testing
