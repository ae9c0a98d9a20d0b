#pragma once

// The objects of a 3-D view's scene: each has a visibility, an opacity in [0, 1], a
// position relative to its parent and owned children drawn in list order, and
// announces every change through one changed event. A change climbs the tree only
// through visible objects, so hiding an object redraws the view while changing what
// lies under a hidden one does not. GUI thread only.

#include "core/base/Command.h"
#include "core/threads/EventProvider.h"

#include <list>

namespace Orvel::GUI::OpenGL
{

class I3DObject
{
public:
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetOpacity(float opacity) = 0;
    virtual float GetOpacity() const = 0;
    virtual void SetPosition(float x, float y, float z) = 0;
    // Draws the object and its visible children with the current GL context; the
    // object's own visibility is the caller's to check.
    virtual void Draw() = 0;
    // Takes ownership of the child and inserts it before `before` when that is one of
    // the children, else at the end.
    virtual void AddChild(I3DObject* child, I3DObject* before) = 0;
    // Takes ownership of the child and inserts it right after `after` when that is one
    // of the children, first when `after` is null, else at the end: a builder that
    // remembers the last child it added keeps its children in the order it made them.
    virtual void AddChildAfter(I3DObject* child, I3DObject* after) = 0;
    virtual Core::IEventProvider& GetChangedEvent() = 0;
    virtual ~I3DObject() = default;
};

class C3DObjectBase : public virtual I3DObject
{
public:
    C3DObjectBase() = default;
    C3DObjectBase(const C3DObjectBase&) = delete;
    C3DObjectBase& operator=(const C3DObjectBase&) = delete;
    // Deletes the children in list order, each after leaving its changed event.
    ~C3DObjectBase() override;

    // Fires when the flag changes, either way.
    void SetVisible(bool visible) override;
    bool IsVisible() const override { return m_visible; }
    // Limited to [0, 1] (NaN is 0); a change fires only while visible.
    void SetOpacity(float opacity) override;
    float GetOpacity() const override { return m_opacity; }
    // Always fires.
    void SetPosition(float x, float y, float z) override;
    void Draw() override;
    void AddChild(I3DObject* child, I3DObject* before) override;
    void AddChildAfter(I3DObject* child, I3DObject* after) override;
    Core::IEventProvider& GetChangedEvent() override { return m_changed; }

    // A child (or the object's own property) changed: fires while visible.
    void OnChildChanged();

protected:
    // The object's own geometry in its local coordinates.
    virtual void DrawObject() = 0;

    Core::TCommand<C3DObjectBase> m_childChanged{this, &C3DObjectBase::OnChildChanged};

private:
    float m_opacity = 1.0f;
    bool m_visible = true;
    float m_position[3] = {0.0f, 0.0f, 0.0f};
    Core::CEventProvider m_changed;
    std::list<I3DObject*> m_children;
};

// A group that draws nothing of its own: the root of a VIEW_3D scene.
class C3DCompositeObject : public C3DObjectBase
{
protected:
    void DrawObject() override {}
};

} // namespace Orvel::GUI::OpenGL
