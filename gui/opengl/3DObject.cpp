/*
 * Holds a tree of drawable objects in which change notices travel up and drawing travels down.
 * Adding a child hooks the parent's m_childChanged into the child's event, so a notice is passed
 * on level by level.
 */
#include "gui/opengl/3DObject.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace Orvel::GUI::OpenGL
{

C3DObjectBase::~C3DObjectBase()
{
    for (I3DObject* child : m_children)
    {
        child->GetChangedEvent().Disconnect(&m_childChanged);
        delete child;
    }
}

void C3DObjectBase::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    // Notifies directly, since OnChildChanged would swallow the notice of an object that has just
    // been hidden.
    m_changed.Notify();
}

void C3DObjectBase::SetOpacity(float opacity)
{
    // std::clamp would let NaN through, and NaN equals nothing, so each later call would count as
    // a change.
    const float limited = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
    if (limited == m_opacity)
        return;
    m_opacity = limited;
    if (m_visible)
        m_changed.Notify();
}

void C3DObjectBase::SetPosition(float x, float y, float z)
{
    m_position[0] = x;
    m_position[1] = y;
    m_position[2] = z;
    m_changed.Notify();
}

void C3DObjectBase::AddChild(I3DObject* child, I3DObject* before)
{
    if (child == nullptr)
        return;
    auto at = before != nullptr ? std::find(m_children.begin(), m_children.end(), before) : m_children.end();
    child->GetChangedEvent().AddListener(&m_childChanged);
    m_children.insert(at, child);
    m_changed.Notify();
}

void C3DObjectBase::AddChildAfter(I3DObject* child, I3DObject* after)
{
    if (child == nullptr)
        return;
    auto at = m_children.begin();
    if (after != nullptr)
    {
        at = std::find(m_children.begin(), m_children.end(), after);
        if (at != m_children.end())
            ++at;
    }
    child->GetChangedEvent().AddListener(&m_childChanged);
    m_children.insert(at, child);
    m_changed.Notify();
}

void C3DObjectBase::OnChildChanged()
{
    if (m_visible)
        m_changed.Notify();
}

void C3DObjectBase::Draw()
{
    glPushMatrix();
    // Positions add up: a child at x 0.25 under a parent at 0.5 is drawn at 0.75. Opacity is not
    // handed down here.
    glTranslatef(m_position[0], m_position[1], m_position[2]);
    DrawObject();
    for (I3DObject* child : m_children)
        if (child->IsVisible())
            child->Draw();
    glPopMatrix();
}

} // namespace Orvel::GUI::OpenGL
