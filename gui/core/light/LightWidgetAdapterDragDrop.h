#pragma once

// The one drag source and the one drop target a light-widget host registers with its
// native widget. Each finds the light widget under the point, takes that widget's
// source or target, and forwards the operation to it in the widget's coordinates.
// Neither owns the widgets, sources or targets it points to; the host's input
// manager makes and deletes them and tells them when a widget leaves the tree.

#include "gui/core/events/DragDrop.h"
#include "gui/core/light/LightWidget.h"

#include <map>
#include <string>

namespace Orvel::GUI
{

class CLightWidgetAdapterDragSource : public virtual IDragDropSource
{
public:
    explicit CLightWidgetAdapterDragSource(ILightWidget* content) : m_content(content) {}

    bool HitTest(const Core::C2DPoint& point) const override;
    Graphics::I2DGraphics* GetDragImage() const override;
    // In host coordinates: the source widget's position plus the source's own origin.
    Core::C2DPoint& GetDragImageOrigin(Core::C2DPoint& out) const override;
    bool HasDataForType(const char* type) const override;
    int BeginDrag(const Core::C2DPoint& pressPoint, const IMouseEvent& event) override;
    bool GiveFeedback(DragDropOperation current) override;
    void EndDrag(DragDropOperation performed) override;
    Core::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override;
    bool SaveDataForType(IClipboard& clipboard, const char* type) const override;

    // The widget (or one below it) leaves the tree.
    void ForgetWidget(ILightWidget* widget);

private:
    IDragDropSource* m_currentSource = nullptr;
    ILightWidget* m_currentWidget = nullptr;
    ILightWidget* m_content;
};

class CLightWidgetAdapterDropTarget : public virtual IDragDropTarget
{
public:
    explicit CLightWidgetAdapterDropTarget(ILightWidget* content) : m_content(content) {}

    bool HitTest(const Core::C2DPoint& point) const override;
    Core::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override;
    DragDropOperation DragEnter(IClipboard& data, const IMouseEvent& event, int allowedOperations) override;
    DragDropOperation DragOver(IClipboard& data, const IMouseEvent& event, int allowedOperations) override;
    void DragLeave() override;
    DragDropOperation QueryDrop(IClipboard& data, const IMouseEvent& event, int allowedOperations) override;
    // Drops on the current target (the one under the last DragOver), wherever the point.
    DragDropOperation Drop(IClipboard& data, const IMouseEvent& event, int allowedOperations) override;

    // Counts one more or one fewer registration of the type.
    void UpdateType(const char* type, bool add);
    bool HasTypes() const { return !m_acceptedTypes.empty(); }
    void ForgetWidget(ILightWidget* widget);

private:
    void RefreshCache(const Core::C2DPoint& point) const;
    // Leaves the current target and enters the cached one when they differ.
    DragDropOperation SwitchToCached(IClipboard& data, const IMouseEvent& event, int allowed, bool& switched);
    void ClearAll();

    std::map<std::string, int> m_acceptedTypes;
    ILightWidget* m_content;
    IDragDropTarget* m_currentTarget = nullptr;
    ILightWidget* m_currentWidget = nullptr;
    bool m_inDrag = false;
    mutable IDragDropTarget* m_cachedTarget = nullptr;
    mutable ILightWidget* m_cachedWidget = nullptr;
    mutable Core::C2DPoint m_cachedPoint;
};

} // namespace Orvel::GUI
